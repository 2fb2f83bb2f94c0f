<?php
// php_token_places.php <list file>
// For every path in the list (one a line) prints one line: the tokens of that file that
// the editor's PHP token kinds are checked against, as "<mark>:<byte offset>:<byte length>"
// separated by blanks. Marks: 'S' a ";", 'V' a T_VARIABLE, 'N' a T_LNUMBER or T_DNUMBER,
// 'O' an opening bracket ("(", "[", "{"), 'C' a closing one, 'I' a comment or doc
// comment, 'A' an attribute from its "#[" to its "]"; and for the region roles, besides:
// 'P' a T_OBJECT_OPERATOR or T_NULLSAFE_OBJECT_OPERATOR, 'D' a T_DOUBLE_COLON, 'L' a
// T_COMMENT that runs to the line end ("//", "#"), 'B' one that does not ("/*"), 'K' a
// T_DOC_COMMENT, 'Q' a T_CONSTANT_ENCAPSED_STRING, 'F' a name called: a T_STRING or
// T_NAME_* right before its "(" (blanks between, on one line) that no "function"
// declares. Only code counts: nothing inside strings, heredocs, attributes or after
// __halt_compiler().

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
    // The last token of code that is neither a blank nor a comment, and the one before it.
    $previous = null;
    $beforePrevious = null;
    $names = [T_STRING, T_NAME_QUALIFIED, T_NAME_FULLY_QUALIFIED, T_NAME_RELATIVE];
    foreach ($tokens as $i => $t) {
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
        if ($id === T_OBJECT_OPERATOR || $id === T_NULLSAFE_OBJECT_OPERATOR) {
            $out[] = "P:$at:$len";
        } elseif ($id === T_DOUBLE_COLON) {
            $out[] = "D:$at:$len";
        } elseif ($id === T_COMMENT) {
            $mark = $s[0] === '#' || $s[1] === '/' ? 'L' : 'B';
            $out[] = "$mark:$at:$len";
        } elseif ($id === T_DOC_COMMENT) {
            $out[] = "K:$at:$len";
        } elseif ($id === T_CONSTANT_ENCAPSED_STRING) {
            $out[] = "Q:$at:$len";
        } elseif (in_array($id, $names, true)) {
            $next = $tokens[$i + 1] ?? null;
            if (is_array($next) && $next[0] === T_WHITESPACE && strpos($next[1], "\n") === false) {
                $next = $tokens[$i + 2] ?? null;
            }
            $declared = $previous === T_FUNCTION || ($previous === '&' && $beforePrevious === T_FUNCTION);
            if ($next === '(' && !$declared) {
                $out[] = "F:$at:$len";
            }
        }
        if ($id !== T_WHITESPACE && $id !== T_COMMENT && $id !== T_DOC_COMMENT) {
            $beforePrevious = $previous;
            $previous = $id ?? $s;
        }
        if ($halt >= 0 && $id !== T_WHITESPACE && $id !== T_COMMENT && $id !== T_DOC_COMMENT) {
            if ($halt-- === 0) {
                $halted = true;
            }
        }
    }
    echo implode(' ', $out), "\n";
}
