// The Vantor objects in the parsed documents, through the plug-in test kit on the real
// parser, editor and project model: which documents get a hooks handler and for which
// module, by the open site and the active version; one object of each name per
// document whatever is switched how often; the hooks of the site's version.

#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginTestKit.h"

#include "App/App/PluginManager.h"
#include "App/App/ResourceManager.h"
#include "App/Document/TesselDoc.h"
#include "Interface/IACManager.h"
#include "Interface/IApplication.h"
#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IPlugin.h"
#include "Interface/IViewEdit.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using TE::Base::CTextPoint;

namespace {

// How many of the document's completion handlers, tooltip handlers and components have
// each Vantor name.
QMap<QString, int> VantorObjects(const TE::SyntaxParser::GRDocumentPtr &document)
{
    // Only names that were met get an entry, so a count is never 0 inside the map. Callers read a
    // missing name through value(), which gives 0 without inserting it.
    QMap<QString, int> names;
    // A null document gives the same empty map as a document without Vantor objects, so callers
    // that need the difference check the document themselves.
    if (!document)
        return names;
    // The filter goes by the prefix alone: handlers of other plug-ins are dropped, while a Vantor
    // name the tests don't list by hand still shows up. The first ++ on a name starts from the 0
    // that QMap inserts.
    auto count = [&names](const std::wstring &name) {
        const QString text = QString::fromStdWString(name);
        if (text.startsWith(QLatin1String("CVantor")))
            ++names[text];
    };
    for (const auto &component : document->GetComponents(L"IACManager")) {
        // The component list is typed by the base interface, and handlers are reachable only
        // through the manager's own type. A component that isn't one is skipped.
        if (auto *completion = dynamic_cast<TE::SyntaxParser::IACManager *>(component.get())) {
            for (const auto &handler : completion->GetHandlers())
                count(handler->GetName());
        }
    }
    for (const auto &component : document->GetComponents(L"IFunctionHelpTTManager")) {
        if (auto *tips
            = dynamic_cast<TE::SyntaxParser::IFunctionHelpTTManager *>(component.get())) {
            for (const auto &handler : tips->GetHandlers())
                count(handler->GetName());
        }
    }
    // The document's own components: the region parsers.
    for (const wchar_t *parser : {L"CVantorFieldsParser", L"CVantorMenuParser"}) {
        // Components are fetched by exact name, so a further parser is counted here only once its
        // name joins the list above.
        for (const auto &component : document->GetComponents(parser))
            count(component->GetComponentName());
    }
    return names;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, a _data slot feeding the test
// of the same name and cleanup() following every row. One kit with one installed plug-in serves
// them all, so whatever a test opens or switches on must be undone before the next.
class tst_VantorDocs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    // First: no site version is known yet.
    void moduleFilesGetAHooksHandler_data();
    void moduleFilesGetAHooksHandler();
    void noProjectNoVersionNoHandlers();
    void siteAloneEquipsNewDocuments_data();
    void siteAloneEquipsNewDocuments();
    void oneOfEachNameWhateverIsSwitched();

private:
    TE::SDK::IPlugin *Plugin() const { return m_pKit->Plugins()->GetPlugin(L"Vantor Plugin"); }
    // Activation handlers are found by position, counted from version 6: version 7 is index 1,
    // version 8 index 2. A version below 6 would wrap round to a huge index.
    void Activate(int version, bool on)
    {
        Plugin()->GetActivateHandlers().at(size_t(version - 6))->Activate(on);
    }
    void DeactivateAll();
    // The Vantor hook items offered at the position.
    QStringList Hooks(CTesselDoc *document, const CTextPoint &at);
    // Completes the hook item of that name at the position.
    bool ChooseHook(CTesselDoc *document, const CTextPoint &at, const QString &name);
    QString MakeSite(const QString &name, const QString &description, const QByteArray &content);

    // Members are destroyed in reverse order, so the resources below would go before the kit. That
    // is why cleanupTestCase() drops the kit by hand.
    std::unique_ptr<CPluginTestKit> m_pKit;
    CResourceManager m_resources;
    // Every document a test opens belongs in here right after its null check, since cleanup()
    // closes just these.
    std::vector<CTesselDoc *> m_open;
    // Counts up over the whole run and is never reset, which keeps site folders of different rows
    // apart.
    int m_nSites = 0;
};

void tst_VantorDocs::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    options.help = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    // The cast is unchecked and needs the application object to be a CPluginKitApp. The resources
    // are set before the plug-in is installed and started.
    static_cast<CPluginKitApp *>(qApp)->m_pResources = &m_resources;
    const QString library
        = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libVantor.so");
    // With TESSEL_BIN_DIR unset the path shrinks to /Plugins/libVantor.so. Printing it on failure
    // shows which of the two, variable or build, is missing.
    QVERIFY2(QFileInfo::exists(library), qPrintable(library));
    QVERIFY(m_pKit->InstallPlugin(library));
    QVERIFY(m_pKit->Start());
    QVERIFY(Plugin());
}

void tst_VantorDocs::cleanupTestCase()
{
    // The kit goes first, while the application still points at the resources.
    m_pKit.reset();
    static_cast<CPluginKitApp *>(qApp)->m_pResources = nullptr;
}

void tst_VantorDocs::cleanup()
{
    // Documents are closed before their project, and versions are switched off last, so closing
    // the project can't leave one active for the next row.
    for (CTesselDoc *document : m_open)
        m_pKit->Close(document);
    m_open.clear();
    if (m_pKit->Project())
        m_pKit->CloseProject();
    DeactivateAll();
}

void tst_VantorDocs::DeactivateAll()
{
    for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers()) {
        // Only active handlers are switched off, so a test that activated nothing causes no extra
        // switching here.
        if (handler->IsActive())
            handler->Activate(false);
    }
}

QStringList tst_VantorDocs::Hooks(CTesselDoc *document, const CTextPoint &at)
{
    QStringList names;
    for (const auto &item : m_pKit->Completion(document, at)) {
        // Completion offers items of other sources as well. An empty result therefore means no
        // Vantor hooks, not an empty completion list.
        if (item->GetGroup() == L"Vantor" && item->GetType() == L"Hook")
            names << QString::fromStdWString(item->GetText());
    }
    return names;
}

bool tst_VantorDocs::ChooseHook(CTesselDoc *document, const CTextPoint &at, const QString &name)
{
    m_pKit->Activate(document);
    // Complete() is given no position, so the document is made the active one and its caret is put
    // at the point, with an empty selection, before the items are asked for.
    m_pKit->View(document)->GetPositioning()->GetCaret()->SetDocSelection(at, at);
    for (const auto &item : m_pKit->Completion(document, at)) {
        if (item->GetGroup() == L"Vantor" && item->GetType() == L"Hook"
            && QString::fromStdWString(item->GetText()) == name) {
            // Completing changes the text the list was made for, so the loop ends with the first
            // match.
            item->Complete();
            return true;
        }
    }
    return false;
}

QString
tst_VantorDocs::MakeSite(const QString &name, const QString &description, const QByteArray &content)
{
    const QString site = m_pKit->WorkDir() + QStringLiteral("/site%1-").arg(++m_nSites) + name;
    // Written for every site, so the folder exists even when no description is asked for. The
    // first call with the name "s" makes site1-s.
    writeAll(site + QStringLiteral("/index.php"), "<?php\n");
    if (!description.isEmpty())
        writeAll(site + QLatin1Char('/') + description, content);
    return site;
}

void tst_VantorDocs::moduleFilesGetAHooksHandler_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("module");
    QTest::newRow("mymod.module") << "mymod.module"
                                  << "mymod";
    // The module is the part before the first dot, not all that precedes the extension.
    QTest::newRow("a.b.module") << "a.b.module"
                                << "a";
    // The extension has to come last: here it is php, and an empty module stands for no hooks
    // handler.
    QTest::newRow("mymod.module.php") << "mymod.module.php"
                                      << "";
    QTest::newRow("x.module.bak") << "x.module.bak"
                                  << "";
    QTest::newRow("plain php") << "page.php"
                               << "";
    // Only the file name counts, the dot in the folder name doesn't cut the module short.
    QTest::newRow("in a folder named .module") << "lib.module/tools.module"
                                               << "tools";
}

void tst_VantorDocs::moduleFilesGetAHooksHandler()
{
    QFETCH(QString, file);
    QFETCH(QString, module);
    Activate(7, true);
    // Needed for the row with a folder. For a bare file name path() is "." and nothing new is
    // made.
    QDir(m_pKit->WorkDir()).mkpath(QFileInfo(file).path());
    CTesselDoc *document = m_pKit->Open(file, QStringLiteral("<?php\n\n"));
    QVERIFY(document);
    m_open.push_back(document);
    const QMap<QString, int> objects = VantorObjects(m_pKit->Parsed(document));
    QCOMPARE(objects.value(QStringLiteral("CVantorHooksACHandler")), module.isEmpty() ? 0 : 1);
    if (module.isEmpty()) {
        QCOMPARE(Hooks(document, CTextPoint(0, 1)), QStringList());
        return;
    }
    // No site version known yet: version 8's hooks.
    const QStringList hooks = Hooks(document, CTextPoint(0, 1));
    QVERIFY2(hooks.contains(QStringLiteral("entity_presave")), qPrintable(hooks.join(',')));
    QVERIFY(hooks.contains(QStringLiteral("help")));
    // Version 7 is the active one, yet block_info, a hook the version 7 site offers in the last
    // test, is absent. The known site version picks the list, not the activation.
    QVERIFY(!hooks.contains(QStringLiteral("block_info")));
    QVERIFY(hooks.contains(QStringLiteral("define")));
    QVERIFY(hooks.contains(QStringLiteral("function")));
    QVERIFY(ChooseHook(document, CTextPoint(0, 1), QStringLiteral("menu")));
    // The empty line is replaced by the whole function, with its own line end kept behind the
    // brace. For mymod.module the name becomes mymod_menu.
    QCOMPARE(m_pKit->Text(document),
             QStringLiteral(
                 "<?php\n/**\n* Implementation of hook_menu().\n*/\nfunction %1_menu() {\n  \n}\n")
                 .arg(module));
}

void tst_VantorDocs::noProjectNoVersionNoHandlers()
{
    CTesselDoc *document = m_pKit->Open(QStringLiteral("bare.module"), QStringLiteral("<?php\n"));
    QVERIFY(document);
    m_open.push_back(document);
    QCOMPARE(VantorObjects(m_pKit->Parsed(document)).value(QStringLiteral("CVantorHooksACHandler")),
             0);
    QCOMPARE(Hooks(document, CTextPoint(0, 1)), QStringList());
    // The theme-call tooltip alone.
    const QMap<QString, int> tooltipOnly{{QStringLiteral("CVantorThemeToolTip"), 1}};
    // Comparing the whole map also rules out any other Vantor name and a second tooltip.
    QCOMPARE(VantorObjects(m_pKit->Parsed(document)), tooltipOnly);
}

void tst_VantorDocs::siteAloneEquipsNewDocuments_data()
{
    // Descriptions without a version: the site is one, but no version switches on.
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("site");
    QTest::newRow("modules/system/system.info") << "modules/system/system.info" << true;
    QTest::newRow("core/modules/system/system.info.yml")
        << "core/modules/system/system.info.yml" << true;
    QTest::newRow("neither") << "" << false;
    // The right folder with the wrong file name doesn't make a site.
    QTest::newRow("another description") << "modules/system/system.yml" << false;
}

void tst_VantorDocs::siteAloneEquipsNewDocuments()
{
    QFETCH(QString, description);
    QFETCH(bool, site);
    const QString folder = MakeSite(QStringLiteral("s"), description, "name = System\n");
    CTesselDoc *before = m_pKit->Open(QStringLiteral("before.module"), QStringLiteral("<?php\n"));
    QVERIFY(before);
    m_open.push_back(before);
    QVERIFY(m_pKit->OpenProject(folder));
    // Makes sure that what the new document gets below comes from the site and not from an active
    // version.
    for (TE::SDK::IPluginActivateHandler *handler : Plugin()->GetActivateHandlers())
        QVERIFY(!handler->IsActive());
    CTesselDoc *document
        = m_pKit->Open(QStringLiteral("sitemod.module"), QStringLiteral("<?php\n"));
    QVERIFY(document);
    m_open.push_back(document);
    QCOMPARE(VantorObjects(m_pKit->Parsed(document)).value(QStringLiteral("CVantorHooksACHandler")), site ? 1 : 0);
    QCOMPARE(VantorObjects(m_pKit->Parsed(document)).value(QStringLiteral("CVantorThemesACHandler")), site ? 1 : 0);
    QCOMPARE(VantorObjects(m_pKit->Parsed(document)).value(QStringLiteral("CVantorThemeToolTip")), 1);
    // A document already open waits for the next activation.
    QCOMPARE(VantorObjects(m_pKit->Parsed(before)).value(QStringLiteral("CVantorHooksACHandler")),
             0);
    // Then a version: both have one, the one the site equipped no second.
    Activate(7, true);
    QCOMPARE(VantorObjects(m_pKit->Parsed(document)).value(QStringLiteral("CVantorHooksACHandler")),
             1);
    QCOMPARE(VantorObjects(m_pKit->Parsed(before)).value(QStringLiteral("CVantorHooksACHandler")),
             1);
    // Closing the project ends the site.
    m_pKit->CloseProject();
    // Version 7 was switched on by hand just before, yet a module file opened now gets no hooks
    // handler.
    CTesselDoc *after = m_pKit->Open(QStringLiteral("after.module"), QStringLiteral("<?php\n"));
    QVERIFY(after);
    m_open.push_back(after);
    QCOMPARE(VantorObjects(m_pKit->Parsed(after)).value(QStringLiteral("CVantorHooksACHandler")),
             0);
}

void tst_VantorDocs::oneOfEachNameWhateverIsSwitched()
{
    const QString folder = MakeSite(QStringLiteral("seven"),
                                    QStringLiteral("modules/system/system.info"),
                                    "version = \"7.59\"\n");
    QVERIFY(m_pKit->OpenProject(folder));
    // Index 1 is version 7: opening the project switched it on from the 7.59 in the description,
    // without a call to Activate().
    QVERIFY(Plugin()->GetActivateHandlers().at(1)->IsActive());
    const QStringList names{
        QStringLiteral("one.module"), QStringLiteral("two.module"), QStringLiteral("page.php")};
    for (const QString &name : names) {
        CTesselDoc *document = m_pKit->Open(name, QStringLiteral("<?php\n"));
        QVERIFY(document);
        m_open.push_back(document);
    }
    auto verifyOnce = [this](int expected) {
        for (CTesselDoc *document : m_open) {
            const QMap<QString, int> objects = VantorObjects(m_pKit->Parsed(document));
            // The search runs over the whole path, so a folder with .module in its name would make
            // page.php count as a module.
            const bool module = document->GetPathName().find(L".module") != std::wstring::npos;
            QCOMPARE(objects.value(QStringLiteral("CVantorHooksACHandler")), module ? expected : 0);
            QCOMPARE(objects.value(QStringLiteral("CVantorFieldsParser")), expected);
            QCOMPARE(objects.value(QStringLiteral("CVantorFieldsACHandler")), expected);
            // The forms parser among the document's components, its handler on it.
            QCOMPARE(int(m_pKit->Parsed(document)->GetComponents(L"CVantorFormsParser").size()), expected);
            QCOMPARE(objects.value(QStringLiteral("CVantorFormAC")), expected);
            QCOMPARE(objects.value(QStringLiteral("CVantorMenuParser")), expected);
            QCOMPARE(objects.value(QStringLiteral("CVantorMenuAC")), expected);
            QCOMPARE(objects.value(QStringLiteral("CVantorCallbackTTHandler")), expected);
            // Covers the names without a line of their own above, such as the theme tooltip. As
            // entries start at 1, an expected 0 passes only when the map is empty.
            for (auto it = objects.begin(); it != objects.end(); ++it)
                QVERIFY2(it.value() == expected, qPrintable(it.key()));
        }
    };
    verifyOnce(1);
    // The site's version decides the hooks now.
    QVERIFY(Hooks(m_open.front(), CTextPoint(0, 1)).contains(QStringLiteral("block_info")));

    // 7 to 8: everything out, then in again.
    Activate(8, true);
    QVERIFY(Plugin()->GetActivateHandlers().at(2)->IsActive());
    verifyOnce(1);
    // Switching on the version that is already active must not add a second set, and switching it
    // off twice below must not bring anything back.
    Activate(8, true);
    verifyOnce(1);
    Activate(8, false);
    verifyOnce(0);
    Activate(8, false);
    verifyOnce(0);
    Activate(7, true);
    verifyOnce(1);
    // The hooks are those of version 7 again after the detour through 8.
    QVERIFY(Hooks(m_open.front(), CTextPoint(0, 1)).contains(QStringLiteral("block_info")));
}

// The class is declared in this source file, so the moc output has to be included here, after it.
TESSEL_PLUGIN_KIT_MAIN(tst_VantorDocs)
#include "tst_vantordocs.moc"
