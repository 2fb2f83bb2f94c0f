// The Morwen plug-in in the real program, switched off: a Blade view opens as a Blade
// document with its directive in the keyword colour, its echo braces in the echo colour
// and the echo's code on the area background, its HTML coloured as in any PHP file; an
// unmatched bracket of a directive shows on the invalid-code background; the
// "Plug&ins" > "Morwen" sub-menu lists "Create Project", the site command and a
// separator. A Morwen project switches it on: "Cache::" lists the members of the class the facade stands
// for, a Blade view lists its directives after "@" and its variables after "{{ $", and
// after the project closed and opened again the facade still completes from what the
// project file kept.

#include "App/tests/ProbeRun.h"
#include "App/tests/TestHelpers.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class tst_MorwenProgram : public QObject
{
    Q_OBJECT

private slots:
    void bladeViewWhileOff();
    void completionInAProject();
};

void tst_MorwenProgram::bladeViewWhileOff()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libMorwen.so")));
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    // Line 0: "@if" at 0, the "{{" at 9, "$name" at 12; line 1: the directive's "(" at 3
    // has no partner (the inner pair takes the ")").
    const QByteArray view = "@if($a)  {{ $name }}<p>x</p>\n@if(($b)\n";
    box.writeFile(QStringLiteral("work/welcome.blade.php"), view);
    box.writeFile(QStringLiteral("work/plain.php"), view);
    const QJsonArray points{QJsonArray{1, 0}, QJsonArray{9, 0}, QJsonArray{13, 0}, QJsonArray{21, 0},
                            QJsonArray{3, 1}, QJsonArray{4, 1}};
    auto colours = [&](const QString &doc) {
        return step(QStringLiteral("colours"), {{QStringLiteral("doc"), doc}, {QStringLiteral("points"), points}});
    };
    const QJsonArray steps{
        open(root + QStringLiteral("/work/welcome.blade.php"), QStringLiteral("b")), // 0
        open(root + QStringLiteral("/work/plain.php"), QStringLiteral("p")),         // 1
        waitMs(800),                                                                 // 2
        colours(QStringLiteral("b")),                                                // 3
        colours(QStringLiteral("p")),                                                // 4
        step(QStringLiteral("menu"), {{QStringLiteral("menu"), QStringLiteral("Plugins")},
                                      {QStringLiteral("sub"), QStringLiteral("Morwen")},
                                      {QStringLiteral("text"), QString()}}),       // 5
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());
    QCOMPARE(run.results.size(), steps.size());

    const QJsonObject blade = resultAt(run, 3);
    const QJsonObject plain = resultAt(run, 4);
    QCOMPARE(blade.value(QStringLiteral("factory")).toString(), QStringLiteral("Blade"));
    const QJsonArray texts = blade.value(QStringLiteral("colors")).toArray();
    const QJsonArray backs = blade.value(QStringLiteral("backs")).toArray();
    QCOMPARE(texts.size(), points.size());
    QCOMPARE(backs.size(), points.size());
    // "Blade:Blade Keyword"; the echo's braces in "Blade:Blade Base", whose colour the
    // first region of that name declared (black on white), outside the area; the code
    // inside on the "Blade:Area" background.
    QCOMPARE(texts[0].toDouble(), double(0x0000FF));
    QCOMPARE(texts[1].toDouble(), double(0x000000));
    QCOMPARE(backs[1].toDouble(), double(0xFFFFFF));
    QCOMPARE(backs[2].toDouble(), double(0xFEFCF5));
    QCOMPARE(texts[2].toDouble(), double(0x880000));
    // The tag's colours are those of the same text in a PHP file.
    const QJsonArray plainTexts = plain.value(QStringLiteral("colors")).toArray();
    QCOMPARE(texts[3].toDouble(), plainTexts[3].toDouble());
    QVERIFY(texts[3].toDouble() != texts[0].toDouble());
    // The "(" without its partner on the default of "Editor:Invalid code"; the text
    // after it is not.
    QCOMPARE(backs[4].toDouble(), double(0xFFC8C8));
    QVERIFY(backs[5].toDouble() != double(0xFFC8C8));

    const QJsonObject menu = resultAt(run, 5);
    QCOMPARE(menu.value(QStringLiteral("items")).toVariant().toStringList(),
             (QStringList{QStringLiteral("Create Project"), QStringLiteral("Go to www.morwen-php.org"), QStringLiteral("-")}));
    QCOMPARE(messageTexts(run), QStringList{});
    // Off all along: stored off when the program closed.
    QSettings settings(box.configFile(), QSettings::NativeFormat);
    QCOMPARE(settings.value(QStringLiteral("Plugins/Morwen")).toString(), QStringLiteral("none"));
}

void tst_MorwenProgram::completionInAProject()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("shop"));
    const QString project = folder + QStringLiteral("/shop.tepprj");
    const QString provider = folder + QStringLiteral("/app/Providers/CacheServiceProvider.php");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/vendor/morwen")));
    QVERIFY(writeAll(project, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"shop\">\n<settings/>\n"
                              "</project>\n"));
    QVERIFY(writeAll(folder + QStringLiteral("/app/Facades/Cache.php"),
                     "<?php\nnamespace Morwen\\Support\\Facades;\nclass Cache extends Facade\n{\n"
                     "    protected static function getFacadeAccessor() { return 'cache'; }\n}\n"));
    QVERIFY(writeAll(provider, "<?php\nclass CacheServiceProvider\n{\n    public function register()\n    {\n"
                               "        $this->app->singleton('cache', \\Morwen\\Cache\\CacheManager::class);\n"
                               "    }\n}\n"));
    QVERIFY(writeAll(folder + QStringLiteral("/app/Cache/CacheManager.php"),
                     "<?php\nnamespace Morwen\\Cache;\nclass CacheManager\n{\n"
                     "    public function remember($key) {}\n    public function forgetAll() {}\n}\n"));
    const QString page = folder + QStringLiteral("/app/use.php");
    const QString view = folder + QStringLiteral("/resources/views/welcome.blade.php");
    QVERIFY(writeAll(page, "<?php\n\n"));
    QVERIFY(writeAll(view, "<h1>{{ $title }}</h1>\n\n\n"));

    AppSandbox box;
    QVERIFY(box.isValid());
    QVERIFY(box.installPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libMorwen.so")));
    const QString p = QStringLiteral("p");
    const QString b = QStringLiteral("b");
    const QString list = QStringLiteral("list");
    const QString noList = QStringLiteral("noList");
    const QStringList escape{QStringLiteral("Escape")};
    const QJsonArray steps{
        openProjectStep(project), // 0
        pluginsManagerStep(), // 1
        open(page, p), // 2
        step(QStringLiteral("waitReady"), {{QStringLiteral("ms"), 60000}}), // 3
        setLine(p, 1, QStringLiteral("Cache:")), // 4
        setCaret(p, 1, 6), // 5
        completeStep(p, {QStringLiteral(":")}, list), // 6
        completeStep(p, escape, noList), // 7
        open(view, b), // 8
        setCaret(b, 1, 0), // 9
        completeStep(b, {QStringLiteral("@")}, list), // 10
        completeStep(b, escape, noList), // 11
        setLine(b, 2, QStringLiteral("{{ ")), // 12
        setCaret(b, 2, 3), // 13
        completeStep(b, {QStringLiteral("$")}, list), // 14
        completeStep(b, escape, noList), // 15
        closeDocs({p, b}), // 16
        closeProjectStep(), // 17
        pluginsManagerStep(), // 18
    };
    const SRun run = runSteps(box, steps, {}, {}, {}, onTestDisplay());
    QVERIFY2(run.ok, run.stderrText.right(3000).constData());
    QCOMPARE(pluginRowsSeen(resultAt(run, 1), QStringLiteral("Morwen"), EPluginRows::Ticked),
             QStringList{QStringLiteral("Morwen")});
    const QStringList members = textsOf(resultAt(run, 6).value(QStringLiteral("entries")));
    QVERIFY2(members.contains(QStringLiteral("remember")) && members.contains(QStringLiteral("forgetAll")),
             qPrintable(members.join(QLatin1Char(' '))));
    const QStringList directives = textsOf(resultAt(run, 10).value(QStringLiteral("entries")));
    QVERIFY2(directives.contains(QStringLiteral("foreach")) && directives.contains(QStringLiteral("endif")),
             qPrintable(directives.join(QLatin1Char(' '))));
    const QStringList variables = textsOf(resultAt(run, 14).value(QStringLiteral("entries")));
    QVERIFY2(variables.contains(QStringLiteral("$title")), qPrintable(variables.join(QLatin1Char(' '))));
    QCOMPARE(pluginRowsSeen(resultAt(run, 18), QStringLiteral("Morwen"), EPluginRows::Ticked), QStringList());
    // Only the edited documents' save questions.
    for (const QString &message : messageTexts(run))
        QVERIFY2(message.startsWith(QLatin1String("Save changes to ")), qPrintable(message));

    // Opened again with the provider gone: the binding comes from the project file.
    QVERIFY(QFile::remove(provider));
    QVERIFY(writeAll(page, "<?php\n\n"));
    const QJsonArray again{
        openProjectStep(project), // 0
        open(page, p), // 1
        step(QStringLiteral("waitReady"), {{QStringLiteral("ms"), 60000}}), // 2
        setLine(p, 1, QStringLiteral("Cache:")), // 3
        setCaret(p, 1, 6), // 4
        completeStep(p, {QStringLiteral(":")}, list), // 5
        completeStep(p, escape, noList), // 6
    };
    const SRun second = runSteps(box, again, {}, {}, {}, onTestDisplay());
    QVERIFY2(second.ok, second.stderrText.right(3000).constData());
    const QStringList kept = textsOf(resultAt(second, 5).value(QStringLiteral("entries")));
    QVERIFY2(kept.contains(QStringLiteral("remember")), qPrintable(kept.join(QLatin1Char(' '))));
}

QTEST_GUILESS_MAIN(tst_MorwenProgram)
#include "tst_morwenprogram.moc"
