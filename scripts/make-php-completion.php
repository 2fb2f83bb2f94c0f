<?php
// Writes Data/Completion/php.xml, the completion catalogue of PHP: every internal
// function, class, interface and constant that this php-cli knows (with the extensions
// installed by scripts/deps.sh --test), functions and methods with their signatures.
//
//   php scripts/make-php-completion.php > Data/Completion/php.xml
//
// Only names and signatures are written, in the completion library format described in
// Outside/Parser/ACLibraries.h.

function attr(string $text): string
{
    return htmlspecialchars($text, ENT_QUOTES | ENT_XML1 | ENT_SUBSTITUTE, 'UTF-8');
}

function type_text(?ReflectionType $type): string
{
    return $type === null ? '' : (string)$type;
}

function parameter_text(ReflectionParameter $p): string
{
    $text = type_text($p->getType());
    $text .= $text === '' ? '' : ' ';
    if ($p->isPassedByReference())
        $text .= '&';
    if ($p->isVariadic())
        $text .= '...';
    $text .= '$' . $p->getName();
    if ($p->isOptional() && !$p->isVariadic()) {
        $default = null;
        try {
            if ($p->isDefaultValueAvailable())
                $default = $p->isDefaultValueConstant() ? $p->getDefaultValueConstantName()
                                                        : var_export($p->getDefaultValue(), true);
        } catch (Throwable $e) {
            $default = null;
        }
        // Control characters of a default string are shown escaped, as PHP writes them.
        if ($default !== null)
            $default = preg_replace_callback('/[\x00-\x1F\x7F]/', fn($m) => sprintf('\\x%02X', ord($m[0])), $default);
        $text .= ' = ' . ($default === null ? '?' : $default);
    }
    return $text;
}

function signature(ReflectionFunctionAbstract $f): string
{
    $parameters = array_map('parameter_text', $f->getParameters());
    $text = $f->getName() . '(' . implode(', ', $parameters) . ')';
    $returns = type_text($f->hasTentativeReturnType() ? $f->getTentativeReturnType() : $f->getReturnType());
    return $returns === '' ? $text : $text . ': ' . $returns;
}

$out = [];
$out[] = '<?xml version="1.0" encoding="UTF-8"?>';
$out[] = '<library name="PHP">';

$functions = get_defined_functions()['internal'];
sort($functions, SORT_STRING);
foreach ($functions as $name) {
    $function = new ReflectionFunction($name);
    $out[] = '<item kind="function" name="' . attr($function->getName()) . '" signature="'
        . attr(signature($function)) . '"/>';
}

$types = [];
foreach (array_merge(get_declared_classes(), get_declared_interfaces(), get_declared_traits()) as $name) {
    $class = new ReflectionClass($name);
    if ($class->isInternal())
        $types[$class->getName()] = $class;
}
ksort($types, SORT_STRING | SORT_FLAG_CASE);
foreach ($types as $name => $class) {
    $kind = $class->isInterface() ? 'interface' : 'class';
    $bases = [];
    if ($class->getParentClass())
        $bases[] = $class->getParentClass()->getName();
    foreach ($class->getInterfaceNames() as $interface)
        $bases[] = $interface;
    $out[] = '<item kind="' . $kind . '" name="' . attr($name) . '"'
        . ($bases ? ' bases="' . attr(implode(',', $bases)) . '"' : '') . '>';
    $members = [];
    foreach ($class->getMethods() as $method) {
        // Inherited members are found through the bases.
        if ($method->getDeclaringClass()->getName() !== $name)
            continue;
        $members[$method->getName()] = '<item kind="method" name="' . attr($method->getName())
            . '" signature="' . attr(signature($method)) . '"'
            . ($method->isStatic() ? ' static="1"' : '') . '/>';
    }
    foreach ($class->getReflectionConstants() as $constant) {
        if ($constant->getDeclaringClass()->getName() === $name)
            $members[$constant->getName()] = '<item kind="constant" name="' . attr($constant->getName()) . '"/>';
    }
    foreach ($class->getProperties() as $property) {
        if ($property->getDeclaringClass()->getName() === $name && $property->isPublic())
            $members['$' . $property->getName()] = '<item kind="property" name="' . attr($property->getName()) . '"'
                . ($property->isStatic() ? ' static="1"' : '') . '/>';
    }
    ksort($members, SORT_STRING);
    foreach ($members as $member)
        $out[] = '  ' . $member;
    $out[] = '</item>';
}

$constants = [];
foreach (get_defined_constants(true) as $group => $names) {
    if ($group === 'user')
        continue;
    foreach ($names as $name => $value)
        $constants[$name] = true;
}
$constants = array_keys($constants);
sort($constants, SORT_STRING);
foreach ($constants as $name)
    $out[] = '<item kind="constant" name="' . attr($name) . '"/>';

$out[] = '</library>';
echo implode("\n", $out), "\n";
