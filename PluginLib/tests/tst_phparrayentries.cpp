// The database handlers' readers of PHP configuration texts: a PHP array literal, and
// the constants of define() calls; one table each, every text also run through php,
// whose reading the reader must give back exactly.

#include "PluginLib/Framework/FrameworkDBConnectionHandler.h"
#include "PluginLib/tests/CreatorTestHelpers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using TE::PluginLib::CFrameworkDBConnectionHandler;

namespace {

// As a regular expression this is \$config\s*=\s*: the dollar is escaped because a bare one would
// mean the end of the text. It stops right before the value, so ArrayEntries must itself decide
// whether an array follows.
const char kOpening[] = "\\$config\\s*=\\s*";

// The map sorts by key, so the order in the PHP text is lost and expected texts must be written in
// key order: port, on, off in the source becomes "off=false|on=TRUE|port=3307". No entries give an
// empty text. "=" and "|" inside values are not escaped.
QString Joined(const std::map<QString, QString> &entries)
{
    QStringList parts;
    for (const auto &entry : entries)
        parts << entry.first + QLatin1Char('=') + entry.second;
    return parts.join(QLatin1Char('|'));
}

// What "php -r code" prints for the text in a file of its own, read as a JSON object's
// members (as texts); "-" when php fails.
QString PhpOn(const QString &code, const QString &text)
{
    // Each call gets its own directory, which is removed with the file when the function returns,
    // so rows cannot see each other's texts.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.php"));
    if (!dir.isValid() || !CreatorTest::WriteFile(path, text.toUtf8()))
        return QStringLiteral("-");
    // The path after the code reaches php as $argv[1], which is what both snippets below include.
    const QByteArray out = CreatorTest::Php({QStringLiteral("-r"), code, path});
    // No row expects "-", so a failed run fails the comparison and is not taken for a text without
    // entries, which reads as "".
    if (out.startsWith("FAILED "))
        return QStringLiteral("-");
    // Output that is not pure JSON parses to an empty object and so reads as no entries. Code
    // passed in here must keep other output away from the JSON.
    const QJsonObject object = QJsonDocument::fromJson(out).object();
    std::map<QString, QString> entries;
    // toString() gives an empty text for a JSON number or boolean, so the snippets cast values to
    // strings in php first.
    for (auto it = object.begin(); it != object.end(); ++it)
        entries[it.key()] = it.value().toString();
    return Joined(entries);
}

// php's reading of $config: its scalar entries as texts (false and null as empty, true
// as "1"), nested arrays as empty texts; "-" when php fails.
QString PhpReading(const QString &text)
{
    // JSON_FORCE_OBJECT matters for lists: with keys 0, 1, 2 php would otherwise print a JSON
    // array, and PhpOn, which asks for an object, would find nothing.
    return PhpOn(QStringLiteral("include $argv[1]; $out = []; foreach ($config as $k => $v) "
                                "{ $out[$k] = is_array($v) ? '' : (string)$v; } ksort($out, SORT_STRING); "
                                "echo json_encode($out, JSON_FORCE_OBJECT);"),
                 text);
}

// php's user constants after including the text, "name=value" joined by "|" in name
// order (every value as a text); "-" when php fails.
QString PhpConstants(const QString &text)
{
    // Text outside the php tags is printed by the include; the output buffer swallows it so that
    // it cannot spoil the JSON. The 'user' group is absent when the text defines no constant,
    // hence the fallback to an empty array.
    return PhpOn(QStringLiteral("ob_start(); include $argv[1]; ob_end_clean(); $out = []; "
                                "foreach (get_defined_constants(true)['user'] ?? [] as $k => $v) "
                                "{ $out[$k] = (string)$v; } ksort($out, SORT_STRING); "
                                "echo json_encode($out, JSON_FORCE_OBJECT);"),
                 text);
}

} // namespace

// Qt Test runs each slot once per row of the _data function with the same name. A row's expected
// text is compared with the reader's result first and, where the oracle flag is set, with php's
// afterwards, so both are tied to the same text. A failed QCOMPARE leaves the slot, so php is not
// asked after a reader mismatch.
class tst_PhpArrayEntries : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void constants_data();
    void constants();
};

void tst_PhpArrayEntries::entries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entries");
    // Whether php reads the same (numbers and words php turns into other texts do not).
    QTest::addColumn<bool>("oracle");

    QTest::newRow("array()") << "<?php $config = array('a' => 'x', 'b' => 'y');" << "a=x|b=y" << true;
    QTest::newRow("brackets, trailing comma") << "<?php $config = ['a' => 'x', 'b' => 'y',];" << "a=x|b=y" << true;
    QTest::newRow("ARRAY in capitals") << "<?php $config = ARRAY ( 'a' => 'x' );" << "a=x" << true;
    // Without the C++ escaping the PHP literal is 'a\'b\\c\d$e'. Single quotes know just two
    // escapes, \' and \\, so \d keeps its backslash and $e stays text.
    QTest::newRow("single-quote escapes") << "<?php $config = ['p' => 'a\\'b\\\\c\\d$e'];" << "p=a'b\\c\\d$e" << true;
    // Here \$ gives a plain dollar, while \q, which is no escape, keeps its backslash.
    QTest::newRow("double-quote escapes") << "<?php $config = [\"p\" => \"a\\\"b\\\\c\\$d\\q\"];" << "p=a\"b\\c$d\\q"
                                          << true;
    QTest::newRow("tab escape") << "<?php $config = ['p' => \"a\\tb\"];" << "p=a\tb" << true;
    QTest::newRow("octal, hex and code points")
        << "<?php $config = ['p' => \"\\101\\x42\\x4a1\\u{e4}\\u{1F600}\\xc3\\xa4\\303\\237\\8\\x\\u\"];"
        << "p=ABJ1\u00e4\U0001F600\u00e4\u00df\\8\\x\\u" << true;
    // The reader keeps words as spelled, whereas php's cast turns TRUE into "1" and false into "",
    // so php cannot confirm this row.
    QTest::newRow("numbers and words") << "<?php $config = ['port' => 3307, 'on' => TRUE, 'off' => false];"
                                       << "off=false|on=TRUE|port=3307" << false;
    // The outer key stays with an empty value; the inner keys x and y must not surface as entries,
    // and reading must resume after the matching bracket.
    QTest::newRow("nested array skipped") << "<?php $config = ['f' => array('x' => ['y' => 1]), 'a' => 'b'];"
                                          << "a=b|f=" << true;
    QTest::newRow("block comment") << "<?php $config = [ /* 'a' => 'old', */ 'a' => 'new' ];" << "a=new" << true;
    QTest::newRow("last of a key counts") << "<?php $config = ['a' => 'one', 'a' => 'two'];" << "a=two" << true;
    QTest::newRow("lines joined") << "<?php\n$config = [\n\t'a'\t=>\t'x',\n\t'b' => 'y'\n];\n" << "a=x|b=y" << true;
    QTest::newRow("utf-8") << "<?php $config = ['p' => 'p\u00e4\u00df'];" << "p=p\u00e4\u00df" << true;
    // The comma missing after 'y' ends the reading, but a and b are kept. php rejects the whole
    // text, so there is no oracle.
    QTest::newRow("entries before a fault stay") << "<?php $config = ['a' => 'x', 'b' => 'y' 'c' => 'z'];" << "a=x|b=y"
                                                 << false;
    // The value of b never ends, so b is dropped, while the completed entry before it stays.
    QTest::newRow("unclosed literal") << "<?php $config = ['a' => 'x', 'b' => 'y" << "a=x" << false;
    // The opening matches, but a call follows; its argument 'a' must not be taken for an entry.
    QTest::newRow("no array after the opening") << "<?php $config = load('a');" << "" << false;
    QTest::newRow("no opening") << "<?php $other = ['a' => 'x'];" << "" << false;
}

void tst_PhpArrayEntries::entries()
{
    QFETCH(QString, text);
    QFETCH(QString, entries);
    QFETCH(bool, oracle);
    QCOMPARE(Joined(CFrameworkDBConnectionHandler::ArrayEntries(text, QLatin1String(kOpening))), entries);
    if (oracle)
        QCOMPARE(PhpReading(text), entries);
}

void tst_PhpArrayEntries::constants_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("constants");
    // Whether php defines the same (values that are no literal are not read).
    QTest::addColumn<bool>("oracle");

    QTest::newRow("single quotes") << "<?php define('A', 'x'); define('B', 'y');" << "A=x|B=y" << true;
    QTest::newRow("double quotes") << "<?php define(\"A\", \"x\");" << "A=x" << true;
    QTest::newRow("blanks and lines") << "<?php\ndefine (\n\t'A' ,\n\t'x'\n) ;\n" << "A=x" << true;
    QTest::newRow("single-quote escapes") << "<?php define('P', 'p\\'w\\\\x$y');" << "P=p'w\\x$y" << true;
    // Escapes are decoded once: \x5c gives a backslash that does not escape the following \x24,
    // and the resulting dollar starts no variable. The value is p'w\$y and a sharp s.
    QTest::newRow("hex escapes") << "<?php define('P', \"p\\x27w\\x5c\\x24y\\u{df}\");" << "P=p'w\\$y\u00df" << true;
    QTest::newRow("double-quote escapes") << "<?php define('P', \"a\\\"b\\\\c\\$d\\q\\te\");" << "P=a\"b\\c$d\\q\te" << true;
    QTest::newRow("any case") << "<?php DEFINE('A', 'x'); Define('B', 'y');" << "A=x|B=y" << true;
    QTest::newRow("global name") << "<?php \\define('A', 'x');" << "A=x" << true;
    // The opposite of array keys, where the last one wins: php refuses to redefine a constant. The
    // "@" silences its message and must not confuse the reader.
    QTest::newRow("first definition counts") << "<?php define('A', 'one'); @define('A', 'two');" << "A=one" << true;
    QTest::newRow("third argument") << "<?php define('A', 'x', false);" << "A=x" << true;
    QTest::newRow("number") << "<?php define('N', 3307);" << "N=3307" << true;
    QTest::newRow("line comment") << "<?php\n// define('A', 'old');\ndefine('A', 'new');\n" << "A=new" << true;
    QTest::newRow("hash comment") << "<?php\n# define('A', 'old');\ndefine('B', 'y');\n" << "B=y" << true;
    QTest::newRow("block comment") << "<?php /* define('A', 'old');\n */ define('A', 'new');" << "A=new" << true;
    QTest::newRow("comment inside the call") << "<?php define( /* name */ 'A', // value\n 'x' );" << "A=x" << true;
    // Quoted text, heredocs and nowdocs have to be skipped as units, or the define() inside them
    // would add A.
    QTest::newRow("in a string") << "<?php $s = \"define('A', 'x');\"; define('B', 'y');" << "B=y" << true;
    QTest::newRow("in a heredoc") << "<?php $s = <<<EOT\ndefine('A', 'x');\nEOT;\ndefine('B', 'y');\n" << "B=y" << true;
    QTest::newRow("in a nowdoc") << "<?php $s = <<<'EOT'\ndefine('A', 'x');\nEOT;\ndefine('B', 'y');\n" << "B=y" << true;
    // A stands before the opening tag and C after the closing one, so php prints both as plain
    // text and defines only B.
    QTest::newRow("outside the code") << "define('A', 'x');\n<?php define('B', 'y'); ?>\ndefine('C', 'z');\n"
                                      << "B=y" << true;
    // The closing tag ends code even inside a line comment; the next opening tag must start it
    // again.
    QTest::newRow("line comment ends at ?>") << "<?php // note ?>\n<?php define('A', 'x');" << "A=x" << true;
    QTest::newRow("utf-8") << "<?php define('P', 'p\u00e4\u00df\U0001F600');" << "P=p\u00e4\u00df\U0001F600" << true;
    // The name alone is not enough: after "->", "::" or the word function it is not php's
    // define().
    QTest::newRow("methods of that name") << "<?php class K { static function define($a, $b) {} }\n"
                                             "(new K)->define('A', 'x'); K::define('C', 'z'); define('B', 'y');"
                                          << "B=y" << true;
    QTest::newRow("another namespace's function") << "<?php namespace N; function define($a, $b) {}\n"
                                                     "\\N\\define('A', 'x'); \\define('B', 'y');"
                                                  << "B=y" << true;
    // A must be left out entirely, not read as "x" from the first part of the expression, and
    // reading must go on to C. php evaluates the expressions, so its constants differ.
    QTest::newRow("not a literal") << "<?php define('A', 'x' . 'y'); define('B', $b); define('C', 'z');" << "C=z"
                                   << false;
    QTest::newRow("nothing") << "<?php $a = 1;" << "" << true;
}

void tst_PhpArrayEntries::constants()
{
    QFETCH(QString, text);
    QFETCH(QString, constants);
    QFETCH(bool, oracle);
    QCOMPARE(Joined(CFrameworkDBConnectionHandler::DefinedConstants(text)), constants);
    if (oracle)
        QCOMPARE(PhpConstants(text), constants);
}

// The guiless main needs no display. The moc file is included below because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(tst_PhpArrayEntries)
#include "tst_phparrayentries.moc"
