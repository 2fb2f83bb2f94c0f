<!DOCTYPE html>
<html>
<head><title><?php print $title; ?> | <?php print $site_name; ?></title></head>
<body class="garland">
<div id="header"><h1><?php print $site_name; ?></h1></div>
<div id="main"><h2><?php print $title; ?></h2><?php print $content; ?></div>
</body>
</html>
