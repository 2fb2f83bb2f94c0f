<?php
// Lists, per template file, the lines (0-based) at which Debian's Twig engine (php-twig)
// starts an output tag or a statement ({{ or {%): one JSON object of file => lines, or
// null for a file the engine's lexer refuses.
//   php twigtokens.php file...

require_once '/usr/share/php/Twig/autoload.php';

$env = new \Twig\Environment(new \Twig\Loader\ArrayLoader([]));
$out = [];
foreach (array_slice($argv, 1) as $file) {
    try {
        $stream = $env->tokenize(new \Twig\Source(file_get_contents($file), basename($file), $file));
        $lines = [];
        while (!$stream->isEOF()) {
            $token = $stream->next();
            if ($token->test(\Twig\Token::VAR_START_TYPE) || $token->test(\Twig\Token::BLOCK_START_TYPE))
                $lines[] = $token->getLine() - 1;
        }
        $out[$file] = $lines;
    } catch (\Twig\Error\SyntaxError $e) {
        $out[$file] = null;
    }
}
echo json_encode($out, JSON_UNESCAPED_SLASHES), "\n";
