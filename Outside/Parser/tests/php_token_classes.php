<?php
// php_token_classes.php [--parse] <list file>
// For every path in the list (one a line) prints one line with a class per byte of
// that file, as php's own tokenizer sees it: 'c' a comment (T_COMMENT, T_DOC_COMMENT),
// 's' a string, 'h' text outside PHP (T_INLINE_HTML), 'd' the data after
// __halt_compiler(); and '.' anything else. A string is a T_CONSTANT_ENCAPSED_STRING,
// or all of an interpolated string, backtick string or heredoc from its opening
// delimiter to its closing one, interpolated variables and expressions included.
// With --parse a file that php does not parse prints "!" instead.

$args = array_slice($argv, 1);
$parse = $args && $args[0] === '--parse';
if ($parse) {
    array_shift($args);
}
$paths = file($args[0], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES);
foreach ($paths as $path) {
    $src = file_get_contents($path);
    if ($parse) {
        try {
            $tokens = token_get_all($src, TOKEN_PARSE);
        } catch (Throwable $e) {
            echo "!\n";
            continue;
        }
    } else {
        $tokens = token_get_all($src);
    }
    $out = '';
    // Open delimiters: '"', '`', 'h' (heredoc) and '{' (an expression inside one).
    $open = [];
    // The tokens still due after __halt_compiler, blanks and comments not counted.
    $halt = -1;
    foreach ($tokens as $t) {
        $id = is_array($t) ? $t[0] : null;
        $s = is_array($t) ? $t[1] : $t;
        $top = $open ? $open[count($open) - 1] : null;
        // An interpolated string opens with a token of its own ('"', '`'), with a binary
        // prefix as one token: b" or b`. Text that is only a quote is no such token: HTML
        // between two PHP blocks may be just a '"' (a block in an attribute value, then one
        // right after the value).
        $quote = $id !== null ? null : (strlen($s) === 2 && ($s[0] === 'b' || $s[0] === 'B') ? $s[1] : $s);
        if ($halt === 0) {
            $c = 'd';
        } elseif ($open) {
            $c = 's';
        } elseif ($id === T_COMMENT || $id === T_DOC_COMMENT) {
            $c = 'c';
        } elseif ($id === T_CONSTANT_ENCAPSED_STRING) {
            $c = 's';
        } elseif ($id === T_INLINE_HTML) {
            $c = 'h';
        } else {
            $c = '.';
        }
        if ($id === T_HALT_COMPILER && !$open) {
            $halt = 3;
        } elseif ($halt > 0 && $id !== T_WHITESPACE && $id !== T_COMMENT && $id !== T_DOC_COMMENT) {
            --$halt;
        }
        if ($top === null || $top === '{') {
            if ($quote === '"' || $quote === '`') {
                $c = 's';
                $open[] = $quote;
            } elseif ($id === T_START_HEREDOC) {
                $c = 's';
                $open[] = 'h';
            } elseif ($top === '{' && ($s === '{' || $id === T_CURLY_OPEN || $id === T_DOLLAR_OPEN_CURLY_BRACES)) {
                $open[] = '{';
            } elseif ($top === '{' && $s === '}') {
                array_pop($open);
            }
        } elseif ($id === T_CURLY_OPEN || $id === T_DOLLAR_OPEN_CURLY_BRACES) {
            $open[] = '{';
        } elseif (($top === '"' && $s === '"') || ($top === '`' && $s === '`')
                  || ($top === 'h' && $id === T_END_HEREDOC)) {
            array_pop($open);
        }
        $out .= str_repeat($c, strlen($s));
    }
    echo $out, "\n";
}
