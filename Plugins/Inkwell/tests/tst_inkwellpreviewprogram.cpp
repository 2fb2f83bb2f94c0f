// The theme preview in the real program on the test's display, with the embedded web
// engine: "Preview" on a theme file of an open site shows the static page built for it
// (its header pulled in from a file that is not open, sample text for its template
// tags); with the plug-in off the same file gets the usual preview.

#include "App/tests/PluginProgramSteps.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

class tst_InkwellPreviewProgram : public QObject
{
    Q_OBJECT

private slots:
    void previewShowsThemePage();
};

namespace {

// The files of one theme; answers the theme's index.php.
QString WriteTheme(const QString &site)
{
    const QString theme = site + QStringLiteral("/wp-content/themes/t1");
    if (!QDir().mkpath(theme))
        return {};
    const bool written
        = writeAll(theme + QStringLiteral("/index.php"),
                   "<?php get_header(); ?><h2><?php the_title(); ?></h2><?php "
                   "wp_list_pages('title_li='); ?>\n")
          && writeAll(theme + QStringLiteral("/header.php"),
                      "<h1>Site Header</h1><?php bloginfo('name'); ?>\n")
          && writeAll(theme + QStringLiteral("/style.css"), "h1 { color: #123456; }\n");
    return written ? theme + QStringLiteral("/index.php") : QString();
}

QStringList PagesIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*_tewptetmp*")}, QDir::Files);
}

} // namespace

void tst_InkwellPreviewProgram::previewShowsThemePage()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("The preview needs a display");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString site = dir.filePath(QStringLiteral("site"));
    const QString index = WriteTheme(site);
    QVERIFY(!index.isEmpty());
    const QString theme = QFileInfo(index).absolutePath();
    const QString project = writeProjectFile(site, QStringLiteral("site"));
    QVERIFY(!project.isEmpty());
    const QString webUrl = QStringLiteral("_tewptetmp.html");

    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                              + QStringLiteral("/Plugins/libInkwell.so")));
    // The site open: the plug-in is on.
    const QJsonArray script{
        step(QStringLiteral("project"), {{QStringLiteral("path"), project}}),               // 0
        open(index, QStringLiteral("t")),                                                   // 1
        step(QStringLiteral("wb"), {{QStringLiteral("click"), QStringLiteral("Preview")}}), // 2
        step(QStringLiteral("web"), {{QStringLiteral("url"), webUrl}}),                     // 3
    };
    const SRun run = runSteps(box, script, {}, {}, {}, webPreviewEnvironment());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    const QJsonObject shown = resultAt(run, 3);
    QVERIFY2(shown.value(QStringLiteral("loaded")).toBool(),
             qPrintable(shown.value(QStringLiteral("href")).toString()));
    const QString address = shown.value(QStringLiteral("address")).toString();
    QVERIFY2(address.startsWith(QStringLiteral("file://")) && address.endsWith(webUrl),
             qPrintable(address));
    const QString text = shown.value(QStringLiteral("text")).toString();
    for (const char *want : {"Site Header", "Weblog Name", "Current Post Title", "Root_Page1"})
        QVERIFY2(text.contains(QLatin1String(want)), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("<?php")), qPrintable(text));
    QCOMPARE(messageTexts(run), QStringList());
    // The page went with the program; the theme's own files stay as they were.
    QCOMPARE(PagesIn(theme), QStringList());
    QCOMPARE(QDir(theme).entryList(QDir::Files),
             (QStringList{QStringLiteral("header.php"),
                          QStringLiteral("index.php"),
                          QStringLiteral("style.css")}));

    // A fresh program with no site open, the plug-in off: the file's usual preview.
    AppSandbox fresh;
    QVERIFY(fresh.isValid());
    QVERIFY(fresh.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                                + QStringLiteral("/Plugins/libInkwell.so")));
    const QJsonArray off{
        open(index, QStringLiteral("t")),                                                   // 0
        step(QStringLiteral("wb"), {{QStringLiteral("click"), QStringLiteral("Preview")}}), // 1
        step(QStringLiteral("web"), {{QStringLiteral("timeout"), 5000}}),                   // 2
    };
    const SRun usual = runSteps(fresh, off, {}, {}, {}, webPreviewEnvironment());
    QVERIFY2(usual.ok, usual.stderrText.right(3000).constData());
    const QJsonObject plain = resultAt(usual, 2);
    QVERIFY(plain.value(QStringLiteral("found")).toBool());
    QVERIFY2(
        !plain.value(QStringLiteral("address")).toString().contains(QStringLiteral("_tewptetmp")),
        qPrintable(plain.value(QStringLiteral("address")).toString()));
    QVERIFY2(
        plain.value(QStringLiteral("address")).toString().endsWith(QStringLiteral("index.php")),
        qPrintable(plain.value(QStringLiteral("address")).toString()));
    QCOMPARE(PagesIn(theme), QStringList());
}

QTEST_GUILESS_MAIN(tst_InkwellPreviewProgram)
#include "tst_inkwellpreviewprogram.moc"
