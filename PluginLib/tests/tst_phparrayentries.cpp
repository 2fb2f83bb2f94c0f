// The database handlers' reader of a PHP array literal in a configuration text: one
// table of texts, each also run through php, whose reading of the array's scalar
// entries the reader must give back exactly.

#include "PluginLib/Framework/FrameworkDBConnectionHandler.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using TE::PluginLib::CFrameworkDBConnectionHandler;

namespace {

const char kOpening[] = "\\$config\\s*=\\s*";

QString Joined(const std::map<QString, QString> &entries)
{
    QStringList parts;
    for (const auto &entry : entries)
        parts << entry.first + QLatin1Char('=') + entry.second;
    return parts.join(QLatin1Char('|'));
}

// php's reading of $config: its scalar entries as texts (false and null as empty, true
// as "1"), nested arrays as empty texts; "-" when php fails.
QString PhpReading(const QString &text)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.php"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("-");
    file.write(text.toUtf8());
    file.close();
    QProcess php;
    php.setStandardInputFile(QProcess::nullDevice());
    php.start(QStringLiteral("php"),
              {QStringLiteral("-r"),
               QStringLiteral("include $argv[1]; $out = []; foreach ($config as $k => $v) "
                              "{ $out[$k] = is_array($v) ? '' : (string)$v; } ksort($out, SORT_STRING); "
                              "echo json_encode($out, JSON_FORCE_OBJECT);"),
               path});
    if (!php.waitForFinished(60000) || php.exitCode() != 0)
        return QStringLiteral("-");
    const QJsonObject object = QJsonDocument::fromJson(php.readAllStandardOutput()).object();
    std::map<QString, QString> entries;
    for (auto it = object.begin(); it != object.end(); ++it)
        entries[it.key()] = it.value().toString();
    return Joined(entries);
}

} // namespace

class tst_PhpArrayEntries : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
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
    QTest::newRow("single-quote escapes") << "<?php $config = ['p' => 'a\\'b\\\\c\\d$e'];" << "p=a'b\\c\\d$e" << true;
    QTest::newRow("double-quote escapes") << "<?php $config = [\"p\" => \"a\\\"b\\\\c\\$d\\q\"];" << "p=a\"b\\c$d\\q"
                                          << true;
    QTest::newRow("tab escape") << "<?php $config = ['p' => \"a\\tb\"];" << "p=a\tb" << true;
    QTest::newRow("numbers and words") << "<?php $config = ['port' => 3307, 'on' => TRUE, 'off' => false];"
                                       << "off=false|on=TRUE|port=3307" << false;
    QTest::newRow("nested array skipped") << "<?php $config = ['f' => array('x' => ['y' => 1]), 'a' => 'b'];"
                                          << "a=b|f=" << true;
    QTest::newRow("block comment") << "<?php $config = [ /* 'a' => 'old', */ 'a' => 'new' ];" << "a=new" << true;
    QTest::newRow("last of a key counts") << "<?php $config = ['a' => 'one', 'a' => 'two'];" << "a=two" << true;
    QTest::newRow("lines joined") << "<?php\n$config = [\n\t'a'\t=>\t'x',\n\t'b' => 'y'\n];\n" << "a=x|b=y" << true;
    QTest::newRow("utf-8") << "<?php $config = ['p' => 'p\u00e4\u00df'];" << "p=p\u00e4\u00df" << true;
    QTest::newRow("entries before a fault stay") << "<?php $config = ['a' => 'x', 'b' => 'y' 'c' => 'z'];" << "a=x|b=y"
                                                 << false;
    QTest::newRow("unclosed literal") << "<?php $config = ['a' => 'x', 'b' => 'y" << "a=x" << false;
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

QTEST_GUILESS_MAIN(tst_PhpArrayEntries)
#include "tst_phparrayentries.moc"
