<?php
// Lists the declarations of PHP files with php's own tokenizer, one line each:
//   <file index> TAB <kind> TAB <qualified name> TAB <line from 1>
// Kinds: class interface trait enum function method constant case const property.
// Methods, class constants, enum cases and properties are written Class::name
// (properties without their "$").
// The files are named one a line in the file given as the argument. A file that php
// cannot parse gives one line: <file index> TAB error.
// Declared: classes, interfaces, traits, enums, functions (also nested in blocks),
// methods, properties (also those a constructor promotes), class constants, enum cases,
// top-level const and define() with a literal name. Not declared: imports, closures, anonymous classes and what they hold, anything
// in strings and comments.

function literalName(string $literal): ?string
{
    $body = substr($literal, 1, -1);
    if ($body === '' || strpos($body, '\\') !== false)
        return null;
    if ($literal[0] === '"' && strpos($body, '$') !== false)
        return null;
    return $body;
}

function declarations(string $code): array
{
    $skip = [T_WHITESPACE => 1, T_COMMENT => 1, T_DOC_COMMENT => 1, T_OPEN_TAG => 1, T_INLINE_HTML => 1];
    $tokens = [];
    foreach (token_get_all($code, TOKEN_PARSE) as $t) {
        if (is_array($t) && isset($skip[$t[0]]))
            continue;
        if (is_array($t) && $t[0] === T_CLOSE_TAG)
            $t = ';';
        $tokens[] = $t;
    }
    $id = fn($i) => isset($tokens[$i]) && is_array($tokens[$i]) ? $tokens[$i][0] : ($tokens[$i] ?? null);
    $text = fn($i) => is_array($tokens[$i]) ? $tokens[$i][1] : $tokens[$i];
    $line = fn($i) => $tokens[$i][2];

    $out = [];
    $frames = [];      // 'block' 'ns' 'class' 'enum' 'anon' 'func' 'interp'
    $owners = [];
    $pending = null;
    $pendingOwner = '';
    $ns = '';
    $modifiers = false;  // a member's modifiers have come since the last ";", "{" or "}"
    $memberModifiers = [T_PUBLIC, T_PROTECTED, T_PRIVATE, T_STATIC, T_VAR, T_READONLY, T_ABSTRACT, T_FINAL];
    $n = count($tokens);
    $hidden = function () use (&$frames) {
        return in_array('anon', $frames, true) || in_array('interp', $frames, true);
    };
    $qualify = function ($name) use (&$ns) {
        return $ns === '' ? $name : $ns . '\\' . $name;
    };
    for ($i = 0; $i < $n; $i++) {
        $k = $id($i);
        $prev = $i > 0 ? $id($i - 1) : null;
        $top = $frames ? end($frames) : null;
        if ($k === '{' || $k === '}' || $k === ';')
            $modifiers = false;
        if (($top === 'class' || $top === 'enum') && in_array($k, $memberModifiers, true)) {
            $modifiers = true;
            continue;
        }
        if ($k === T_VARIABLE && $modifiers && ($top === 'class' || $top === 'enum')) {
            if (!$hidden())
                $out[] = ['property', end($owners) . '::' . substr($text($i), 1), $line($i)];
            continue;
        }
        if ($k === '{') {
            $frames[] = $pending ?? 'block';
            $owners[] = $pendingOwner;
            $pending = null;
            continue;
        }
        if ($k === T_CURLY_OPEN || $k === T_DOLLAR_OPEN_CURLY_BRACES) {
            $frames[] = 'interp';
            $owners[] = '';
            continue;
        }
        if ($k === '}') {
            $f = array_pop($frames);
            array_pop($owners);
            if ($f === 'ns')
                $ns = '';
            continue;
        }
        if ($k === ';') {
            // An abstract method or an unfinished header has no body.
            if ($pending === 'func')
                $pending = null;
            continue;
        }
        if ($k === T_HALT_COMPILER)
            break;
        if ($k === T_NAMESPACE) {
            $nk = $id($i + 1);
            if ($nk === T_STRING || $nk === T_NAME_QUALIFIED) {
                $ns = $text($i + 1);
                if ($id($i + 2) === '{')
                    $pending = 'ns';
                $i++;
            } elseif ($nk === '{') {
                $ns = '';
                $pending = 'ns';
            }
            continue;
        }
        $memberAccess = $prev === T_DOUBLE_COLON || $prev === T_OBJECT_OPERATOR || $prev === T_NULLSAFE_OBJECT_OPERATOR;
        if (in_array($k, [T_CLASS, T_INTERFACE, T_TRAIT, T_ENUM], true) && !$memberAccess) {
            if ($id($i + 1) === T_STRING) {
                $name = $qualify($text($i + 1));
                if (!$hidden())
                    $out[] = [[T_CLASS => 'class', T_INTERFACE => 'interface', T_TRAIT => 'trait', T_ENUM => 'enum'][$k], $name, $line($i + 1)];
                $pending = $k === T_ENUM ? 'enum' : 'class';
                $pendingOwner = $name;
                $i++;
            } elseif ($k === T_CLASS) {
                $pending = 'anon';
            }
            continue;
        }
        if ($k === T_FUNCTION || $k === T_CONST)
            $modifiers = false;
        if ($k === T_FUNCTION && $prev !== T_USE && !$memberAccess) {
            $j = $i + 1;
            while (in_array($id($j), ['&', T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG, T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG], true))
                $j++;
            if ($id($j) === T_STRING) {
                if (!$hidden()) {
                    if ($top === 'class' || $top === 'enum')
                        $out[] = ['method', end($owners) . '::' . $text($j), $line($j)];
                    else
                        $out[] = ['function', $qualify($text($j)), $line($j)];
                }
                // A constructor's parameters with a visibility or "readonly" are properties.
                if (($top === 'class' || $top === 'enum') && strtolower($text($j)) === '__construct' && $id($j + 1) === '(') {
                    $depth = 0;
                    $promoted = false;
                    for ($p = $j + 2; $p < $n; $p++) {
                        $c = $id($p);
                        if ($c === '(' || $c === '[' || $c === '{') {
                            $depth++;
                        } elseif ($c === ')' || $c === ']' || $c === '}') {
                            if ($depth-- === 0)
                                break;
                        } elseif ($depth === 0 && $c === ',') {
                            $promoted = false;
                        } elseif ($depth === 0 && in_array($c, [T_PUBLIC, T_PROTECTED, T_PRIVATE, T_READONLY], true)) {
                            $promoted = true;
                        } elseif ($depth === 0 && $c === T_VARIABLE && $promoted) {
                            if (!$hidden())
                                $out[] = ['property', end($owners) . '::' . substr($text($p), 1), $line($p)];
                            $promoted = false;
                        }
                    }
                }
                $pending = 'func';
                $pendingOwner = '';
                $i = $j;
            }
            continue;
        }
        if ($k === T_CONST && $prev !== T_USE) {
            $member = $top === 'class' || $top === 'enum';
            $topLevel = !array_diff($frames, ['ns']);
            if (!$member && !$topLevel)
                continue;
            $depth = 0;
            for ($j = $i + 1; $j < $n; $j++) {
                $c = $id($j);
                if ($c === '(' || $c === '[' || $c === '{')
                    $depth++;
                elseif ($c === ')' || $c === ']' || $c === '}')
                    $depth--;
                elseif ($c === ';' && $depth === 0)
                    break;
                elseif ($c === '=' && $depth === 0 && $id($j - 1) === T_STRING && !$hidden()) {
                    if ($member)
                        $out[] = ['constant', end($owners) . '::' . $text($j - 1), $line($j - 1)];
                    else
                        $out[] = ['const', $qualify($text($j - 1)), $line($j - 1)];
                }
            }
            $i = $j - 1;
            continue;
        }
        if ($k === T_CASE && $top === 'enum' && $id($i + 1) === T_STRING) {
            if (!$hidden())
                $out[] = ['case', end($owners) . '::' . $text($i + 1), $line($i + 1)];
            continue;
        }
        if (($k === T_STRING && strtolower($text($i)) === 'define' || $k === T_NAME_FULLY_QUALIFIED && strtolower($text($i)) === '\\define')
            && !$memberAccess && $prev !== T_NEW && $prev !== T_FUNCTION
            && $id($i + 1) === '(' && $id($i + 2) === T_CONSTANT_ENCAPSED_STRING && $id($i + 3) === ',') {
            $name = literalName($text($i + 2));
            if ($name !== null && !$hidden())
                $out[] = ['const', $name, $line($i + 2)];
        }
    }
    return $out;
}

$list = file($argv[1], FILE_IGNORE_NEW_LINES);
foreach ($list as $index => $path) {
    $code = @file_get_contents($path);
    if ($code === false) {
        echo "$index\terror\n";
        continue;
    }
    try {
        foreach (declarations($code) as [$kind, $name, $line])
            echo "$index\t$kind\t$name\t$line\n";
    } catch (\Throwable $e) {
        echo "$index\terror\n";
    }
}
