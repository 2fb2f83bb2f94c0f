<?php
declare(strict_types=1);

namespace App\Checked;

use App\Models\{User, Post as Article, function helper, const LIMIT};
use function strlen;
use const PHP_EOL;

#[Attribute(Attribute::TARGET_CLASS | Attribute::TARGET_METHOD)]
final readonly class Point
{
    public function __construct(
        public int $x = 0,
        protected ?int $y = null,
        private readonly int|float $z = 1.5e3,
    ) {
    }
}

enum Suit: string implements HasLabel
{
    case Hearts = 'H';
    case Spades = 'S';

    const Wild = self::Spades;

    public function label(): string
    {
        return match ($this) {
            self::Hearts, self::Spades => ucfirst(strtolower($this->name)),
        };
    }
}

enum Status
{
    case Active;
    case Inactive;
}

interface HasLabel extends \Stringable, \Countable
{
    public function label(): string;
}

trait Greets
{
    public static ?self $instance = null;
    private array $names = [];

    abstract protected function name(): static;
}

abstract class Base implements HasLabel
{
    use Greets { name as protected aliasName; }

    final public const LIMIT_DEFAULT = 10;
    protected readonly \DateTimeImmutable&\Stringable $when;
    public (A&B)|null $dnf = null;
    var $legacy;

    public function __toString(): string { return ''; }
    public function count(): int { return 0; }
    public function never(): never { throw new \LogicException('never'); }
    public function fluent(): static { return $this; }
    public function nullable(?string $s = null, int ...$rest): ?string { return $s; }
}

function &byReference(array &$list): array|false
{
    static $calls = 0, $seen = [];
    global $config;
    $calls++;
    return $list;
}

function generator(iterable $items): \Generator
{
    foreach ($items as $key => $value) {
        $received = yield $key => $value;
        yield;
    }
    yield from other();
    return 1;
}

$a = $b ?? 'default';
$a ??= 'again';
$c = $a ?: 'elvis';
$cmp = 1 <=> 2;
$len = $obj?->child?->name;
$spread = [...$first, ...$second];
$call = foo(...$args);
$named = str_pad(string: 'x', length: 10, pad_type: STR_PAD_LEFT);
$callable = strlen(...);
$method = $obj->method(...);
$static = Foo::create(...);
$result = match (true) {
    $a > 1, $a < -1 => 'far',
    default => 'near',
};
$double = fn(int $x): int => $x * 2;
$staticArrow = static fn($x) => $x;
$closure = function (int $x) use (&$total, $factor): int {
    return $total += $x * $factor;
};
$staticClosure = static function () {
    return new static();
};
$value = $maybe ?? throw new \RuntimeException('missing');
$included = include __DIR__ . '/config.php';
$required = require_once 'vendor/autoload.php';
$printed = print 'x';
$numbers = [1.5e3, 0x1F, 0o17, 0b1010, 1_000_000, .5, 7E-10];
[$first, [$second, $third]] = [1, [2, 3]];
['a' => $one, 'b' => $two] = $pair;
list(, $skip) = $pair;
$anonymous = new class (1, 2) extends Base implements \Countable {
    public function __construct(public int $a, public int $b) {}
};
$object = new (trim(' Foo '));
$cast = (int) '1' + (string )$b . (array) $c;
$heredoc = <<<EOT
    Heredoc with {$a['x']} and ${b} and {$obj->method()}
      <<<INNER
    EOT;
$nowdoc = <<<'EOT'
    Raw $text {$here}
    EOT;
$nested = "Outer {$a[<<<X
    inner
    X]} end";
$shell = `ls -la`;
echo $a, $b, PHP_EOL;
print("done");

if ($a):
    echo 1;
elseif ($b):
    echo 2;
else:
    echo 3;
endif;

foreach ($list as $k => &$v):
    $v++;
endforeach;

for ($i = 0, $j = 10; $i < $j; $i++, $j--):
    continue;
endfor;

while (false):
endwhile;

switch ($a):
    case 1:
    case 2;
        break;
    default:
        break;
endswitch;

switch ($a) {
    case $b ? 1 : 2:
        break 1;
}

try {
    risky();
} catch (\TypeError | \ValueError) {
} catch (Exception $e) {
} finally {
}

do {
    $i--;
} while ($i > 0);

goto done;
done:
declare(ticks=1) {
    tick();
}
unset($a, $b);
$x = isset($a['b']) && empty($c) || !$d and $e or $f xor $g;
$y = $a instanceof Base ? clone $a : null;
$z = @$array['missing'];
$$dynamic = ${'name'};
$obj->{'prop' . $i} = Foo::$static::class;
?>
<div><?= $a ?></div>
<?php if ($a) { ?>
    <span><?= htmlspecialchars($b, ENT_QUOTES) ?></span>
<?php } ?>
<p>Text outside PHP is not checked: if $x { foo(1, 2; class A b {</p>
