<?php
// The site's settings.
//
// Database URL format:
//   $db_url = 'mysql://username:password@localhost/databasename';

$db_url = 'mysql://username:password@localhost/databasename';
$db_prefix = '';

ini_set('session.cache_limiter', 'none');
