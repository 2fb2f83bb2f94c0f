<?php
// Lists the calls of PHP files with php's own tokenizer, one line each:
//   <file index> TAB <called name as written> TAB <line from 1>
// A call is a name (plain or namespace-qualified) followed by "(", comments and blanks
// between them allowed, that does not declare a function ("function name(") and is not
// in a string, a heredoc or an attribute. php's own constructs (isset, list, exit, ...)
// are tokens of their own and no names. The files are named one a line in the file
// given as the argument; a file php cannot parse gives one line: <file index> TAB error.

function calls(string $code): array
{
    $skip = [T_WHITESPACE => 1, T_COMMENT => 1, T_DOC_COMMENT => 1];
    $names = [T_STRING => 1, T_NAME_QUALIFIED => 1, T_NAME_FULLY_QUALIFIED => 1, T_NAME_RELATIVE => 1];
    $tokens = [];
    foreach (token_get_all($code, TOKEN_PARSE) as $t) {
        if (!(is_array($t) && isset($skip[$t[0]])))
            $tokens[] = $t;
    }
    $out = [];
    $inString = false;
    $attribute = 0;
    $heredoc = 0;
    $previous = null;
    $count = count($tokens);
    for ($i = 0; $i < $count; $i++) {
        $t = $tokens[$i];
        if ($t === '"') {
            $inString = !$inString;
        } elseif (is_array($t) && $t[0] === T_START_HEREDOC) {
            $heredoc++;
        } elseif (is_array($t) && $t[0] === T_END_HEREDOC) {
            $heredoc--;
        } elseif (is_array($t) && $t[0] === T_ATTRIBUTE) {
            $attribute = 1;
        } elseif ($attribute > 0 && ($t === '[')) {
            $attribute++;
        } elseif ($attribute > 0 && $t === ']') {
            $attribute--;
        } elseif (!$inString && $heredoc === 0 && $attribute === 0 && is_array($t) && isset($names[$t[0]])
                  && $i + 1 < $count && $tokens[$i + 1] === '(') {
            $declares = is_array($previous) && ($previous[0] === T_FUNCTION || $previous[0] === T_FN);
            $byReference = $previous === '&' && $i >= 2 && is_array($tokens[$i - 2])
                           && ($tokens[$i - 2][0] === T_FUNCTION || $tokens[$i - 2][0] === T_FN);
            if (!$declares && !$byReference)
                $out[] = [$t[1], $t[2]];
        }
        $previous = $t;
    }
    return $out;
}

$files = file($argv[1], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES);
foreach ($files as $index => $path) {
    try {
        foreach (calls(file_get_contents($path)) as [$name, $line])
            echo "$index\t$name\t$line\n";
    } catch (ParseError $e) {
        echo "$index\terror\n";
    }
}
