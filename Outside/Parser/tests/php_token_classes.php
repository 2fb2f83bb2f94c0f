<?php
// php_token_classes.php <list file>
// For every path in the list (one a line) prints one line with a class per byte of
// that file, as php's own tokenizer sees it: 'c' a comment (T_COMMENT, T_DOC_COMMENT),
// 's' a string, '.' anything else. A string is a T_CONSTANT_ENCAPSED_STRING, or all
// of an interpolated string, backtick string or heredoc from its opening delimiter to
// its closing one, interpolated variables and expressions included.

$paths = file($argv[1], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES);
foreach ($paths as $path) {
    $src = file_get_contents($path);
    $out = '';
    // Open delimiters: '"', '`', 'h' (heredoc) and '{' (an expression inside one).
    $open = [];
    foreach (token_get_all($src) as $t) {
        $id = is_array($t) ? $t[0] : null;
        $s = is_array($t) ? $t[1] : $t;
        $top = $open ? $open[count($open) - 1] : null;
        if ($open) {
            $c = 's';
        } elseif ($id === T_COMMENT || $id === T_DOC_COMMENT) {
            $c = 'c';
        } elseif ($id === T_CONSTANT_ENCAPSED_STRING) {
            $c = 's';
        } else {
            $c = '.';
        }
        if ($top === null || $top === '{') {
            if ($s === '"' || $s === '`') {
                $c = 's';
                $open[] = $s;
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
