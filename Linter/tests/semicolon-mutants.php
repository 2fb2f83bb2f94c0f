<?php
// Writes ";"-deletion mutants of PHP files for the statement checker's tests and its
// benchmark. Usage: php semicolon-mutants.php LIST OUTDIR COUNT SEED
// LIST holds one path a line. For a seeded sample of files, one ";" each is deleted
// that ends a statement (outside brackets) and is followed by the next statement on a
// later line. Each mutant is written to OUTDIR/N.php, and OUTDIR/manifest.txt gets
// "N.php <TAB> first line <TAB> last line <TAB> source": the lines (from 1) from the
// start of the statement that lost its ";" to the end of the statement after it.
[$self, $list, $out, $count, $seed] = $argv + [null, null, null, 100, 1];
$files = file($list, FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES);
mt_srand((int)$seed);
@mkdir($out, 0777, true);
$manifest = fopen("$out/manifest.txt", 'w');
$made = 0;
$tries = 0;
while ($made < (int)$count && $tries < 50 * (int)$count && $files) {
    $tries++;
    $path = $files[mt_rand(0, count($files) - 1)];
    $src = file_get_contents($path);
    if ($src === false || strlen($src) > 2000000) {
        continue;
    }
    $tokens = token_get_all($src);
    // Offsets, lines and the significant tokens (no blanks, comments or inline HTML).
    $sig = [];
    $offset = 0;
    $line = 1;
    foreach ($tokens as $t) {
        $text = is_array($t) ? $t[1] : $t;
        $id = is_array($t) ? $t[0] : null;
        if (!in_array($id, [T_WHITESPACE, T_COMMENT, T_DOC_COMMENT, T_INLINE_HTML, T_OPEN_TAG], true)) {
            $sig[] = ['text' => $text, 'id' => $id, 'offset' => $offset, 'line' => $line];
        }
        $offset += strlen($text);
        $line += substr_count($text, "\n");
    }
    // Candidates: ";" at bracket depth 0 whose next token starts a statement on a later line.
    $depth = 0;
    $candidates = [];
    $n = count($sig);
    for ($i = 0; $i < $n; $i++) {
        $text = $sig[$i]['text'];
        if ($text === '(' || $text === '[') {
            $depth++;
        } elseif ($text === ')' || $text === ']') {
            $depth--;
        } elseif ($text === ';' && $depth === 0 && $i + 1 < $n && $i > 0) {
            $next = $sig[$i + 1];
            if ($next['line'] > $sig[$i]['line'] && !in_array($next['text'], ['}', ')', ']'], true)
                && $next['id'] !== T_CLOSE_TAG && $next['id'] !== T_HALT_COMPILER) {
                $candidates[] = $i;
            }
        }
    }
    if (!$candidates) {
        continue;
    }
    $i = $candidates[mt_rand(0, count($candidates) - 1)];
    // The statement's start: after the previous ";", "{" or "}".
    $first = $sig[$i]['line'];
    for ($k = $i - 1; $k >= 0; $k--) {
        if (in_array($sig[$k]['text'], [';', '{', '}'], true)) {
            break;
        }
        $first = $sig[$k]['line'];
    }
    $last = $sig[$i + 1]['line'];
    for ($k = $i + 1; $k < $n; $k++) {
        $last = $sig[$k]['line'];
        if ($sig[$k]['text'] === ';') {
            break;
        }
    }
    $mutant = substr($src, 0, $sig[$i]['offset']) . substr($src, $sig[$i]['offset'] + 1);
    $name = "$made.php";
    file_put_contents("$out/$name", $mutant);
    fwrite($manifest, "$name\t$first\t$last\t$path\n");
    $made++;
}
fclose($manifest);
