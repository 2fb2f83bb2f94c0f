// Template-tag completion in the real program on the test's display: in a theme file of a
// site opened as a project, typing a wp_list_pages call up to "&" lists the tag's
// parameter names; choosing "depth" writes "depth=" and the list then offers depth's
// values.

#include "App/tests/PluginProgramSteps.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A completion request in the theme file; with choose, that entry picked as the user does.
QJsonObject Complete(const QStringList &keys, const QString &until, const QString &choose = {})
{
    QJsonObject request = completeStep(QStringLiteral("t"), keys, until);
    if (!choose.isEmpty())
        request[QStringLiteral("choose")] = choose;
    return request;
}

} // namespace

class tst_InkwellTagsProgram : public QObject
{
    Q_OBJECT

private slots:
    void parameterNameThenValues();
};

void tst_InkwellTagsProgram::parameterNameThenValues()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString site = dir.filePath(QStringLiteral("site"));
    QVERIFY(QDir().mkpath(site + QStringLiteral("/wp-content/themes/t1")));
    const QString project = writeProjectFile(site, QStringLiteral("site"));
    QVERIFY(!project.isEmpty());
    const QString page = site + QStringLiteral("/wp-content/themes/t1/index.php");
    // The block is opened already: "<" typed in HTML would open the tag list.
    QVERIFY(writeAll(page, "<?php \n"));

    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libInkwell.so")));
    const QJsonArray script{
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}), // 0
        open(page, QStringLiteral("t")),                                      // 1
        setCaret(QStringLiteral("t"), 0, 6),                                  // 2
        step(QStringLiteral("type"), {{QStringLiteral("doc"), QStringLiteral("t")},
                                      {QStringLiteral("keys"), typingKeys(QStringLiteral("wp_list_pages('title_li="))}}), // 3
        Complete({QStringLiteral("&")}, QStringLiteral("list"), QStringLiteral("depth")),           // 4
        Complete({}, QStringLiteral("list")),                                                        // 5
        Complete({QStringLiteral("Escape")}, QStringLiteral("noList")),                               // 6
        step(QStringLiteral("text"), {{QStringLiteral("doc"), QStringLiteral("t")}}),                           // 7
    };
    const SRun run = runSteps(box, script, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QJsonObject names = resultAt(run, 4);
    const QStringList entries = textsOf(names.value(QStringLiteral("entries")));
    for (const char *name : {"depth", "title_li", "sort_column", "exclude"})
        QVERIFY2(entries.contains(QLatin1String(name)), qPrintable(entries.join(QLatin1Char(' '))));
    QVERIFY(names.value(QStringLiteral("chosen")).toBool());
    const QStringList values = textsOf(resultAt(run, 5).value(QStringLiteral("entries")));
    for (const char *value : {"0", "-1", "1", "2"})
        QVERIFY2(values.contains(QLatin1String(value)), qPrintable(values.join(QLatin1Char(' '))));
    QVERIFY2(!values.contains(QStringLiteral("depth")), qPrintable(values.join(QLatin1Char(' '))));
    const QString text = resultAt(run, 7).value(QStringLiteral("text")).toString();
    QVERIFY2(text.startsWith(QStringLiteral("<?php wp_list_pages('title_li=&depth=")), qPrintable(text));
    QCOMPARE(messageTexts(run), QStringList());
}

QTEST_GUILESS_MAIN(tst_InkwellTagsProgram)
#include "tst_inkwelltagsprogram.moc"
