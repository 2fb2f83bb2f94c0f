// Twig completion without the keyword file, in the kit: no keywords, filters or
// functions, nothing breaks, and the project's template variables are still offered.

#include "App/tests/kit/PluginTestKit.h"

#include "Interface/IPlugin.h"
#include "Interface/ISymbolStore.h"
#include "App/App/PluginManager.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using TE::Base::CTextPoint;

// Asks for completions at four caret positions in a started kit whose keyword file was deleted
// beforehand. The project file is written by hand with one template variable, and the requests
// wait until the symbol store has signalled its load. The entry texts of each request are joined
// into one string, so the final comparison also catches entries that should not be there.
class tst_TwigNoKeywords : public QObject
{
    Q_OBJECT

private slots:
    void variablesWithoutKeywordFile();
};

void tst_TwigNoKeywords::variablesWithoutKeywordFile()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    CPluginTestKit kit(options);
    QVERIFY(kit.IsValid());
    QVERIFY(kit.InstallPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libTwig.so")));
    // Deleted after the installation, which put the file there, and before the start, so the
    // plug-in finds none when it loads. A remove that fails, also because the path is wrong, stops
    // the test instead of letting it run with the keywords present.
    const QString keywords = QString::fromStdWString(kit.App()->GetAppPath()) + QStringLiteral("Plugins/TwigData/keywords.xml");
    QVERIFY2(QFile::remove(keywords), qPrintable(keywords));
    QVERIFY(kit.Start());
    TE::SDK::IPlugin *twig = kit.Plugins()->GetPlugin(L"Twig Plugin");
    QVERIFY(twig);
    // Called once only, since a second call would switch the plug-in off again.
    twig->GetActivateHandlers().at(0)->Activate(true);

    const QString folder = kit.MakeFolder(QStringLiteral("site"), {});
    // The project file carries the name of its folder, so the name is taken from the path that
    // MakeFolder returned.
    QFile project(folder + QStringLiteral("/") + QFileInfo(folder).fileName() + QStringLiteral(".tepprj"));
    QVERIFY(project.open(QIODevice::WriteOnly));
    project.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"site\">\n<settings/>\n<twigtemplate>"
                  "<template name=\"index.twig\"><file name=\"a.php\"><var tname=\"v\" pname=\"p\"/></file></template>"
                  "</twigtemplate>\n</project>\n");
    project.close();
    bool loaded = false;
    // Connected before the project is opened, so that the signal cannot be missed. The connection
    // is declared after the flag it sets and is therefore cut before the flag goes.
    boost::signals2::scoped_connection load
        = kit.Parser()->GetSymbolStore()->sigLoad.connect([&loaded] { loaded = true; });
    QVERIFY(kit.OpenProject(folder));
    QVERIFY(QTest::qWaitFor([&loaded] { return loaded; }, 60000));

    // The ^ marks the caret: inside a tag, after the bar, before an opener and directly behind
    // one.
    const QStringList cases{QStringLiteral("{{ ^ }}"), QStringLiteral("{{ v|^ }}"), QStringLiteral("^{{"),
                            QStringLiteral("{{^")};
    QStringList got;
    for (const QString &text : cases) {
        CTextPoint caret;
        CTesselDoc *document = kit.OpenWithCaret(folder + QStringLiteral("/index.twig"), text, &caret);
        QVERIFY(document);
        const TE::SyntaxParser::ACHandlerPtr handler = kit.CompletionHandler(document, L"CTwigSemanticACHandler");
        QVERIFY(handler);
        TE::SyntaxParser::ACItems items;
        handler->GetItems(items, caret.x, caret.y);
        QStringList texts;
        for (const auto &item : items)
            texts << QString::fromStdWString(item->GetText());
        got << texts.join(QLatin1Char(','));
        // The next round opens the same file name with another text.
        kit.Close(document);
    }
    // The variable everywhere but after the bar, where only filters would be.
    QCOMPARE(got, (QStringList{QStringLiteral("v"), QString(), QStringLiteral("v"), QStringLiteral("v")}));
    kit.CloseProject();
}

TESSEL_PLUGIN_KIT_MAIN(tst_TwigNoKeywords)
#include "tst_twignokeywords.moc"
