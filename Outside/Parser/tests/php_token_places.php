<?php
// php_token_places.php <list file>
// For every path in the list (one a line) prints one line: the tokens of that file that
// the editor's PHP token kinds are checked against, as "<mark>:<byte offset>:<byte length>"
// separated by blanks. Marks: 'S' a ";", 'V' a T_VARIABLE, 'N' a T_LNUMBER or T_DNUMBER,
// 'O' an opening bracket ("(", "[", "{"), 'C' a closing one, 'I' a comment or doc
// comment, 'A' an attribute from its "#[" to its "]". Only code counts: nothing inside
// strings, heredocs, attributes or after __halt_compiler().

$paths = file($argv[1], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES);
foreach ($paths as $path) {
    $src = file_get_contents($path);
    $tokens = token_get_all($src);
    $out = [];
    $offset = 0;
    // Open strings and expressions in them, as in php_token_classes.php.
    $open = [];
    // Depth of the attribute being read, its start.
    $attribute = 0;
    $attributeAt = 0;
    $halted = false;
    // Tokens still due after __halt_compiler, blanks and comments not counted.
    $halt = -1;
    foreach ($tokens as $t) {
        $id = is_array($t) ? $t[0] : null;
        $s = is_array($t) ? $t[1] : $t;
        $len = strlen($s);
        $at = $offset;
        $offset += $len;
        if ($halted) {
            continue;
        }
        $top = $open ? $open[count($open) - 1] : null;
        // An interpolated string opens with a token of its own ('"', '`'), with a binary
        // prefix as one token: b" or b`. Text that is only a quote is no such token: HTML
        // between two PHP blocks may be just a '"' (a block in an attribute value, then one
        // right after the value).
        $quote = $id !== null ? null : (strlen($s) === 2 && ($s[0] === 'b' || $s[0] === 'B') ? $s[1] : $s);
        if ($top === null || $top === '{') {
            if ($quote === '"' || $quote === '`') {
                $open[] = $quote;
                continue;
            }
            if ($id === T_START_HEREDOC) {
                $open[] = 'h';
                continue;
            }
            if ($top === '{') {
                if ($s === '{' || $id === T_CURLY_OPEN || $id === T_DOLLAR_OPEN_CURLY_BRACES) {
                    $open[] = '{';
                } elseif ($s === '}') {
                    array_pop($open);
                }
                continue;
            }
        } else {
            if ($id === T_CURLY_OPEN || $id === T_DOLLAR_OPEN_CURLY_BRACES) {
                $open[] = '{';
            } elseif (($top === '"' && $s === '"') || ($top === '`' && $s === '`')
                      || ($top === 'h' && $id === T_END_HEREDOC)) {
                array_pop($open);
            }
            continue;
        }
        if ($attribute > 0) {
            if ($s === '[' || $id === T_ATTRIBUTE) {
                ++$attribute;
            } elseif ($s === ']') {
                if (--$attribute === 0) {
                    $out[] = "A:$attributeAt:" . ($offset - $attributeAt);
                }
            }
            continue;
        }
        if ($id === T_HALT_COMPILER) {
            // Its "(", ")" and ";" still count; the data after them does not.
            $halt = 3;
        }
        if ($id === T_ATTRIBUTE) {
            $attribute = 1;
            $attributeAt = $at;
        } elseif ($s === ';') {
            $out[] = "S:$at:1";
        } elseif ($id === T_VARIABLE) {
            $out[] = "V:$at:$len";
        } elseif ($id === T_LNUMBER || $id === T_DNUMBER) {
            $out[] = "N:$at:$len";
        } elseif ($s === '(' || $s === '[' || $s === '{') {
            $out[] = "O:$at:1";
        } elseif ($s === ')' || $s === ']' || $s === '}') {
            $out[] = "C:$at:1";
        } elseif ($id === T_COMMENT || $id === T_DOC_COMMENT) {
            $out[] = "I:$at:$len";
        }
        if ($halt >= 0 && $id !== T_WHITESPACE && $id !== T_COMMENT && $id !== T_DOC_COMMENT) {
            if ($halt-- === 0) {
                $halted = true;
            }
        }
    }
    echo implode(' ', $out), "\n";
}
