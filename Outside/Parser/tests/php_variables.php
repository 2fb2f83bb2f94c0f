<?php
// Lists the variables php's own tokenizer sees in PHP files, one line each:
//   <file index> TAB <name without "$"> TAB <line from 1>
// Variables interpolated in strings, heredocs and backticks are left out. The files are
// named one a line in the file given as the argument. A file that php cannot parse gives
// one line: <file index> TAB error.

$files = file($argv[1], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES);
foreach ($files as $index => $path) {
    try {
        $tokens = token_get_all(file_get_contents($path), TOKEN_PARSE);
    } catch (Throwable $e) {
        echo "$index\terror\n";
        continue;
    }
    $inString = false;
    foreach ($tokens as $t) {
        if ($t === '"' || $t === '`')
            $inString = !$inString;
        elseif (is_array($t) && $t[0] === T_START_HEREDOC)
            $inString = true;
        elseif (is_array($t) && $t[0] === T_END_HEREDOC)
            $inString = false;
        elseif (is_array($t) && $t[0] === T_VARIABLE && !$inString)
            echo $index, "\t", substr($t[1], 1), "\t", $t[2], "\n";
    }
}
