<?php
// Writes Data/ContextHelp/php.xml, the PHP help index: every internal function, class,
// interface and method that this php-cli knows (with the extensions installed by
// scripts/deps.sh --test), each with its page of the PHP manual.
//
//   php scripts/make-php-help.php > Data/ContextHelp/php.xml
//
// Only names and page names are written. "web" pages are those of the online manual,
// "chm" pages those inside the manual's compiled-help file.

function page_id(string $name): string
{
    // The manual names its pages after the lower-case name, "_" and "\" becoming "-".
    return str_replace(['_', '\\'], '-', strtolower($name));
}

function method_page(string $class, string $method): string
{
    return page_id($class) . '.' . page_id(ltrim($method, '_'));
}

function attr(string $text): string
{
    return htmlspecialchars($text, ENT_QUOTES | ENT_XML1, 'UTF-8');
}

function links(string $page): string
{
    return '<link name="web" location="' . attr($page) . '.php"/>'
        . '<link name="chm" location="' . attr($page) . '.html"/>';
}

$out = [];
$out[] = '<?xml version="1.0" encoding="UTF-8"?>';
$out[] = '<help>';
$out[] = '<root name="web" dispname="www.php.net"/>';
$out[] = '<root name="chm" dispname="www.php.net/chm"/>';

$functions = get_defined_functions()['internal'];
sort($functions, SORT_STRING);
foreach ($functions as $name) {
    $shown = (new ReflectionFunction($name))->getName();
    $out[] = '<topic name="' . attr($shown) . '" dispname="' . attr($shown) . '">'
        . links('function.' . page_id($shown)) . '</topic>';
}

$types = [];
foreach (array_merge(get_declared_classes(), get_declared_interfaces()) as $name) {
    $class = new ReflectionClass($name);
    if ($class->isInternal())
        $types[$class->getName()] = $class;
}
ksort($types, SORT_STRING | SORT_FLAG_CASE);
foreach ($types as $name => $class) {
    $element = $class->isInterface() ? 'interface' : 'class';
    $out[] = '<' . $element . ' name="' . attr($name) . '">' . links('class.' . page_id($name));
    $methods = [];
    foreach ($class->getMethods() as $method) {
        // Inherited methods are found through the base classes.
        if ($method->getDeclaringClass()->getName() === $name)
            $methods[] = $method->getName();
    }
    sort($methods, SORT_STRING);
    foreach ($methods as $method) {
        $out[] = '<topic name="' . attr($method) . '" dispname="' . attr($method) . '">'
            . links(method_page($name, $method)) . '</topic>';
    }
    $out[] = '</' . $element . '>';
}
$out[] = '</help>';
echo implode("\n", $out), "\n";
