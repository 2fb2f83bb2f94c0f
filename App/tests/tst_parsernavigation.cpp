// The parser's navigation request in the real program: "Go to Corresponding File"
// (Ctrl+Alt+O) asks the plug-ins' handlers in order until one answers 1, and the
// parser's string request answers 0.
#include "App/tests/ProbeRun.h"

#include <QDir>
#include <QJsonArray>
#include <QtTest>

class tst_ParserNavigation : public QObject
{
    Q_OBJECT

private slots:
    void correspondingFile();
};

namespace {

QJsonObject Navigation(int first = -1)
{
    QJsonObject fields;
    if (first >= 0) {
        fields[QStringLiteral("connect")] = true;
        fields[QStringLiteral("first")] = first;
    }
    return step(QStringLiteral("navigation"), fields);
}

QJsonObject Type(const QString &doc, const QStringList &keys)
{
    return step(QStringLiteral("type"), {{QStringLiteral("doc"), doc}, {QStringLiteral("keys"), QJsonArray::fromStringList(keys)}});
}

QString Calls(const QJsonObject &result)
{
    return QStringLiteral("%1 %2 %3")
        .arg(result.value(QStringLiteral("first")).toInt())
        .arg(result.value(QStringLiteral("second")).toInt())
        .arg(result.value(QStringLiteral("stringAnswer")).toInt());
}

} // namespace

void tst_ParserNavigation::correspondingFile()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("work/c.php"), "<?php\nclass C { function index() {} }\n");
    const QString d = QStringLiteral("d");
    const QJsonArray steps{
        open(root + QStringLiteral("/work/c.php"), d),
        // 1: a handler that does not take the request, then one that does.
        Navigation(0),
        // 2, 3: the hotkey asks both.
        Type(d, {QStringLiteral("Ctrl+Alt+O")}), Navigation(),
        // 4: two more handlers after them, both taking it: the second one of before
        // takes the request first, so neither of the new ones is asked.
        Navigation(1), Type(d, {QStringLiteral("Ctrl+Alt+O")}), Navigation()};
    const SRun run = runSteps(box, steps);
    QVERIFY2(run.ok, run.stderrText.constData());
    QCOMPARE(Calls(resultAt(run, 1)), QStringLiteral("0 0 0"));
    QCOMPARE(Calls(resultAt(run, 3)), QStringLiteral("1 1 0"));
    QCOMPARE(Calls(resultAt(run, 6)), QStringLiteral("2 2 0"));
}

QTEST_GUILESS_MAIN(tst_ParserNavigation)
#include "tst_parsernavigation.moc"
