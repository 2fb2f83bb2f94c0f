// The JavaScript kit with a test row, in-process in the plug-in test kit on the real
// parser, project model and help manager: the row's help handlers parked and switched,
// the row's per-document handlers given to parsed documents while on and taken out by
// name when off, documents that cannot take them skipped, and bad input around the
// switch.

#include "App/tests/kit/PluginRows.h"
#include "App/tests/kit/PluginTestKit.h"

#include "Guidepost/GuidepostManager.h"
#include "Interface/IACManager.h"
#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPortfolio.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/Exceptions.h"
#include "Lib/GRBase/reader.h"
#include "PluginLib/Framework/FrameworkDocManager.h"
#include "PluginLib/JavaScript/JsComponent.h"

#include <boost/make_shared.hpp>

#include <QtTest>

#include <functional>
#include <memory>

namespace {

using TE::SyntaxParser::GRDocumentPtr;

// A help handler without topics. Its class name is all the tests look at: it tells them in which
// of the help manager's lists the handler stands.
class CTestHelpHandler final : public TE::DynHelp::IGuidepostHandler
{
public:
    explicit CTestHelpHandler(std::wstring name)
        : m_sName(std::move(name))
    {}
    void GetTopics(const std::wstring &, TE::DynHelp::HelpTopics &, const std::wstring &) override
    {}
    std::wstring GetHelpLink(const std::wstring &, const std::wstring &) override { return {}; }
    void Reload(TE::SDK::IApplication *) override {}
    // Hands out a reference, so the index is a member that lives as long as the handler.
    const TE::DynHelp::THelpIndex &GetIndex() override { return m_index; }
    std::wstring GetTitleSuffix() override { return L" : Test"; }
    bool FindSymbolAtCaret() override { return false; }
    std::wstring GetClassName() override { return m_sName; }

private:
    std::wstring m_sName;
    TE::DynHelp::THelpIndex m_index;
};

// A completion handler that offers nothing. The name it is made with must equal the class name of
// its row, because the kit takes handlers out of a document by name.
class CTestACHandler final : public TE::SyntaxParser::IACHandler
{
public:
    explicit CTestACHandler(std::wstring name)
        : m_sName(std::move(name))
    {}
    bool IsTriggerChar(const wchar_t *) override { return false; }
    bool IsMyItem(const TE::SyntaxParser::ACItemPtr &) override { return false; }
    bool FillItems(int, int) override { return false; }
    void
    GetItemsForChar(TE::SyntaxParser::ACItems &, const TE::Base::CTextPoint &, wchar_t) override
    {}
    void GetItems(TE::SyntaxParser::ACItems &, int, int) override {}
    void
    GetItemsFor(TE::SyntaxParser::ACItems &, int, int, const TE::SyntaxParser::ACItemPtr &) override
    {}
    std::wstring GetName() override { return m_sName; }

private:
    std::wstring m_sName;
};

// The tooltip counterpart with a fixed name, which has to stay the same as the class name of the
// tooltip row in TestRow, or switching off would leave it in the document.
class CTestTipHandler final : public TE::SyntaxParser::IFunctionToolTipHandler
{
public:
    bool PrepareByName(const std::wstring &, const std::wstring &) override { return false; }
    bool Prepare(int, int, bool) override { return false; }
    std::vector<std::wstring> GetOwnerNames(const TE::Base::CTextPoint &) override { return {}; }
    std::wstring GetText() override { return {}; }
    // Never shown in these tests.
    TE::Editor::CViewIterator GetStartPos() override
    {
        throw TE::Base::CWorkError(L"not shown", __LINE__, __FILE__);
    }
    TE::Editor::CViewTextRange GetHotRange() override
    {
        throw TE::Base::CWorkError(L"not shown", __LINE__, __FILE__);
    }
    std::wstring GetName() override { return L"CTestFunctionTTHandler"; }
};

// Before each completion handler is made; may throw or close documents.
std::function<void(const GRDocumentPtr &)> g_beforeMaking;

// Describes a plug-in with two help handlers and three handlers per document: two for completion,
// then one for tooltips. Tests change the returned traits before they build a component from them,
// for example by clearing the help rows for a kit that has no help manager.
TE::PluginLib::SJsPluginTraits TestRow(bool editorDocumentNeeded)
{
    using namespace TE::PluginLib;
    SJsPluginTraits traits;
    traits.pluginName = L"Test Plugin";
    traits.className = L"CTestComponent";
    traits.settingsKey = L"JsKitTest";
    traits.projectLibraries = {L"test.js"};
    // With the exact rule "test.js" switches the plug-in on, while "test.jsx", which only begins
    // the same way, does not.
    traits.libraryRule = ELibraryRule::Exact;
    traits.libraryMatches = {L"test.js"};
    // The lambda copies the pointer, and a string literal lasts as long as the program, so the
    // maker can be called long after this loop has ended.
    for (const wchar_t *name : {L"CTestDynHelpHandler", L"CTestUIDynHelpHandler"})
        traits.help.push_back({name, [name](TE::SDK::IApplication *) {
                                   return boost::make_shared<CTestHelpHandler>(name);
                               }});
    for (const wchar_t *name : {L"CTestACHandler", L"CTestMHtmlACHandler"}) {
        SJsDocumentRow row;
        row.className = name;
        row.completion = [name](const GRDocumentPtr &document, TE::SDK::IApplication *) {
            // Runs before the handler exists: when the hook throws, this row adds nothing to the
            // document, and when it closes documents, the kit is still in the middle of equipping
            // one.
            if (g_beforeMaking)
                g_beforeMaking(document);
            return boost::make_shared<CTestACHandler>(name);
        };
        traits.documents.push_back(row);
    }
    SJsDocumentRow tip;
    tip.className = L"CTestFunctionTTHandler";
    // Has the row use its toolTip maker; the two rows above leave the kind at its default and set
    // the completion maker.
    tip.kind = EJsHandlerKind::ToolTip;
    tip.toolTip = [](const GRDocumentPtr &, TE::SDK::IApplication *) {
        return boost::make_shared<CTestTipHandler>();
    };
    traits.documents.push_back(tip);
    // When true, a parsed document with no editor document behind it is refused; when false, it
    // gets its handlers like the others.
    traits.editorDocumentNeeded = editorDocumentNeeded;
    return traits;
}

} // namespace

// Each test gets a new kit from init, and most build a component of the test row in it. What a
// document holds is compared as one string from Handlers, so a missing, doubled or misplaced
// handler shows up as a different text. SwitchState toggles, so a test has to keep count of
// whether the plug-in is on.
class tst_JsKit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void helpHandlersParkedAndSwitched();
    void documentsFollowTheSwitch();
    void documentWithoutEditorDocument();
    void documentWithoutCompletionManagerIsSkipped();
    void failingMakerSkipsOneDocument();
    void documentClosedWhileEnabling();
    void libraryWhileOnAddsNothing();
    void failedSwitchKeepsTheState();
    void noProjectModel();
    void closingLetsGo();
    void frameworkProjectEquipsDocuments();
    void frameworkRowNeedsTheProjectModel();
    void rowClasses();
    void dataReadOnceSwitchedOn();
    void dataReadAtOnceWhenSwitchedOnWithoutDocuments();

private:
    // The handler names of the document: completion ones, then tooltip ones, by "+".
    static QString Handlers(const GRDocumentPtr &document);
    QString Handlers(CTesselDoc *document) const { return Handlers(m_pKit->Parsed(document)); }
    // The application has to be attached before InitComponent, which parks the help handlers and
    // starts following the parser and the project. The plug-in is off afterwards. A component made
    // earlier is destroyed by the assignment, before the new one is attached.
    void Make(bool editorDocumentNeeded = true)
    {
        m_pComponent = std::make_unique<TE::PluginLib::CJsComponent>(TestRow(editorDocumentNeeded));
        m_pComponent->AttachApplication(m_pKit->App());
        m_pComponent->InitComponent(m_pKit->App());
    }
    // The kit again, without a project model and help.
    void PlainKit()
    {
        m_pKit.reset();
        m_pKit = std::make_unique<CPluginTestKit>();
    }
    // A component of the row made, attached and started: what its start reports as a
    // critical error, empty when nothing.
    QString InitError(const TE::PluginLib::SJsPluginTraits &traits)
    {
        m_pComponent = std::make_unique<TE::PluginLib::CJsComponent>(traits);
        m_pComponent->AttachApplication(m_pKit->App());
        try {
            m_pComponent->InitComponent(m_pKit->App());
        } catch (const TE::Base::CCriticalError &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    // A parsed document without an editor document, built by the HTML factory.
    GRDocumentPtr Bare(const QString &text = QStringLiteral("<p>x</p>\n")) const
    {
        return m_pKit->Parser()->GetDocManager()->CreateDocument(
            boost::make_shared<TE::SyntaxParser::CSimpleReader>(text.toStdWString()),
            (m_pKit->WorkDir() + QStringLiteral("/bare.html")).toStdWString(),
            L"HTMLGRDocFactory");
    }

    // Two open JavaScript documents; fewer when one did not open.
    QList<CTesselDoc *> OpenTwo() const
    {
        QList<CTesselDoc *> documents;
        for (const QString &name : {QStringLiteral("first.js"), QStringLiteral("second.js")}) {
            CTesselDoc *document = m_pKit->Open(name, QStringLiteral("var a;\n"));
            if (document && m_pKit->Parsed(document))
                documents << document;
        }
        return documents;
    }
    // The plug-in switched on, then off: each time "on: " or "off: " and the documents'
    // handlers, joined by " | "; the documents are closed after.
    QStringList SwitchOnAndOff(const QList<CTesselDoc *> &documents)
    {
        QStringList seen;
        for (const QString &state : {QStringLiteral("on: "), QStringLiteral("off: ")}) {
            m_pComponent->SwitchState();
            QStringList handlers;
            for (CTesselDoc *document : documents)
                handlers << Handlers(document);
            seen << state + handlers.join(QStringLiteral(" | "));
        }
        for (CTesselDoc *document : documents)
            m_pKit->Close(document);
        return seen;
    }

    // Declared before the component, so it is destroyed after it: members go in reverse order, and
    // the component needs the kit's application until its end.
    std::unique_ptr<CPluginTestKit> m_pKit;
    std::unique_ptr<TE::PluginLib::CJsComponent> m_pComponent;
};

// Qt Test calls this before every test function. The test row needs both options: its library rule
// asks for the project model and its help rows for the help manager.
void tst_JsKit::init()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    options.help = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
}

// Runs after a failed test too. The hook goes first because its lambdas refer to local variables
// of the test that has just ended; the component goes before the kit it is attached to.
void tst_JsKit::cleanup()
{
    g_beforeMaking = nullptr;
    m_pComponent.reset();
    m_pKit.reset();
}

// Handlers whose names do not start with "CTest" are left out, so what else the document carries
// does not disturb the comparison. A handler added twice is listed twice, as in
// "CTestACHandler+CTestACHandler", which is how the tests notice a second set.
QString tst_JsKit::Handlers(const GRDocumentPtr &document)
{
    if (!document)
        return QStringLiteral("<no document>");
    QStringList names;
    for (const auto &component : document->GetComponents(L"IACManager")) {
        if (auto *completion = dynamic_cast<TE::SyntaxParser::IACManager *>(component.get())) {
            for (const auto &handler : completion->GetHandlers()) {
                if (QString::fromStdWString(handler->GetName()).startsWith(QLatin1String("CTest")))
                    names << QString::fromStdWString(handler->GetName());
            }
        }
    }
    for (const auto &component : document->GetComponents(L"IFunctionHelpTTManager")) {
        if (auto *tips
            = dynamic_cast<TE::SyntaxParser::IFunctionHelpTTManager *>(component.get())) {
            for (const auto &handler : tips->GetHandlers()) {
                if (QString::fromStdWString(handler->GetName()).startsWith(QLatin1String("CTest")))
                    names << QString::fromStdWString(handler->GetName());
            }
        }
    }
    return names.join(QLatin1Char('+'));
}

// Each switch must move both handlers together from one list to the other, with none lost, doubled
// or left in both.
void tst_JsKit::helpHandlersParkedAndSwitched()
{
    Make();
    TE::DynHelp::CGuidepostManager *help = m_pKit->HelpManager();
    const QString prefix = QStringLiteral("CTest");
    const QStringList both{QStringLiteral("CTestDynHelpHandler"),
                           QStringLiteral("CTestUIDynHelpHandler")};
    // Registered parked, in the row's order.
    QCOMPARE(HelpHandlerNames(help->GetParkedHandlers(), prefix), both);
    QCOMPARE(HelpHandlerNames(help->GetActiveHandlers(), prefix), QStringList());
    for (int i = 1; i <= 10; ++i) {
        m_pComponent->SwitchState();
        // The plug-in starts off, so odd rounds switch it on and even ones off: round 1 is on,
        // round 10 ends with it off.
        const bool on = i % 2 == 1;
        QCOMPARE(m_pComponent->IsOn(), on);
        QStringList active = HelpHandlerNames(help->GetActiveHandlers(), prefix);
        QStringList parked = HelpHandlerNames(help->GetParkedHandlers(), prefix);
        // Only the first registration has a promised order. After a move the names are sorted, and
        // "both" is already in sorted order.
        active.sort();
        parked.sort();
        QCOMPARE(active, on ? both : QStringList());
        QCOMPARE(parked, on ? QStringList() : both);
    }
}

// A document can meet the switch in three ways: it is open when the plug-in goes on, it is created
// while it is on, or it is opened in between while it is off. The test takes one document through
// each.
void tst_JsKit::documentsFollowTheSwitch()
{
    Make();
    CTesselDoc *before = m_pKit->Open(QStringLiteral("before.js"), QStringLiteral("var a = 1;\n"));
    QVERIFY(before && m_pKit->Parsed(before));
    // Parsed while off: nothing.
    QCOMPARE(Handlers(before), QString());
    const QString all = QStringLiteral("CTestACHandler+CTestMHtmlACHandler+CTestFunctionTTHandler");
    m_pComponent->SwitchState();
    QCOMPARE(Handlers(before), all);
    // Parsed while on: at creation.
    CTesselDoc *during = m_pKit->Open(QStringLiteral("during.html"), QStringLiteral("<p>x</p>\n"));
    QVERIFY(during && m_pKit->Parsed(during));
    QCOMPARE(Handlers(during), all);
    m_pComponent->SwitchState();
    QCOMPARE(Handlers(before), QString());
    QCOMPARE(Handlers(during), QString());
    // Parsed while off again: nothing; on again: once each.
    CTesselDoc *after = m_pKit->Open(QStringLiteral("after.js"), QStringLiteral("f();\n"));
    QVERIFY(after && m_pKit->Parsed(after));
    QCOMPARE(Handlers(after), QString());
    m_pComponent->SwitchState();
    // Two of the three had handlers before. If switching off had left one behind, its name would
    // now appear twice.
    for (CTesselDoc *document : {before, during, after})
        QCOMPARE(Handlers(document), all);
    m_pComponent->SwitchState();
    for (CTesselDoc *document : {before, during, after}) {
        QCOMPARE(Handlers(document), QString());
        m_pKit->Close(document);
    }
}

// A row can insist on an editor document. The test covers the refusal, then the removal, which
// takes place without that condition, and at last a row that does not insist.
void tst_JsKit::documentWithoutEditorDocument()
{
    Make();
    m_pComponent->SwitchState();
    GRDocumentPtr bare = Bare();
    QVERIFY(bare && !bare->GetDocument());
    // Created while on, but no editor document behind it: nothing.
    QCOMPARE(Handlers(bare), QString());
    QVERIFY(!m_pComponent->GetDocumentManager().AttachHandlers(bare));
    QCOMPARE(Handlers(bare), QString());
    // Taking out is asked of it all the same.
    TE::PluginLib::CFrameworkDocManager::AddCompletionHandler(
        bare, boost::make_shared<CTestACHandler>(L"CTestACHandler"));
    TE::PluginLib::CFrameworkDocManager::AddToolTipHandler(bare,
                                                           boost::make_shared<CTestTipHandler>());
    QCOMPARE(Handlers(bare), QStringLiteral("CTestACHandler+CTestFunctionTTHandler"));
    m_pComponent->GetDocumentManager().DetachHandlers(bare);
    QCOMPARE(Handlers(bare), QString());

    // A row that does not need one equips it.
    m_pComponent->SwitchState();
    Make(false);
    m_pComponent->SwitchState();
    const GRDocumentPtr other = Bare();
    // The document was created while this row was on and is now offered the handlers directly as
    // well; the result still has to be a single set.
    QVERIFY(m_pComponent->GetDocumentManager().AttachHandlers(other));
    QCOMPARE(Handlers(other),
             QStringLiteral("CTestACHandler+CTestMHtmlACHandler+CTestFunctionTTHandler"));
}

// Without a completion manager the two completion rows have nowhere to go, but the tooltip row
// must still reach that document, and the other document must get its full set.
void tst_JsKit::documentWithoutCompletionManagerIsSkipped()
{
    Make();
    QList<CTesselDoc *> documents = OpenTwo();
    QCOMPARE(documents.size(), 2);
    m_pKit->Parsed(documents.at(1))->RemoveComponent(L"IACManager");
    QVERIFY(m_pKit->Parsed(documents.at(1))->GetComponents(L"IACManager").empty());
    QCOMPARE(SwitchOnAndOff(documents),
             (QStringList{
                 QStringLiteral("on: CTestACHandler+CTestMHtmlACHandler+CTestFunctionTTHandler | "
                                "CTestFunctionTTHandler"),
                 QStringLiteral("off:  | ")}));
}

void tst_JsKit::failingMakerSkipsOneDocument()
{
    Make();
    QList<CTesselDoc *> documents = OpenTwo();
    QCOMPARE(documents.size(), 2);
    const GRDocumentPtr failing = m_pKit->Parsed(documents.at(0));
    int made = 0;
    g_beforeMaking = [&](const GRDocumentPtr &document) {
        // The count goes up only for the failing document. Its first maker passes, so
        // "CTestACHandler" is in; its second throws, and the tooltip row after it is not reached.
        if (document == failing && ++made == 2)
            throw TE::Base::CWorkError(L"no room", __LINE__, __FILE__);
    };
    // The failing document keeps what it got before the error; the other gets all.
    QCOMPARE(
        SwitchOnAndOff(documents),
        (QStringList{
            QStringLiteral(
                "on: CTestACHandler | CTestACHandler+CTestMHtmlACHandler+CTestFunctionTTHandler"),
            QStringLiteral("off:  | ")}));
}

// The open documents may change while the kit goes through them. Whichever is served first, both
// are closed during its first maker, so the other is gone before its turn, and the switch must
// still finish as on.
void tst_JsKit::documentClosedWhileEnabling()
{
    Make();
    QList<CTesselDoc *> documents = OpenTwo();
    QCOMPARE(documents.size(), 2);
    CTesselDoc *first = documents.at(0);
    CTesselDoc *second = documents.at(1);
    bool closed = false;
    g_beforeMaking = [&](const GRDocumentPtr &) {
        if (closed)
            return;
        // Set before the closing, so a further maker call, even one made during it, does not close
        // the same documents again.
        closed = true;
        // The first handler made closes both documents.
        m_pKit->Close(first);
        m_pKit->Close(second);
    };
    m_pComponent->SwitchState();
    QVERIFY(m_pComponent->IsOn());
    QVERIFY(closed);
    QCOMPARE(int(m_pKit->Parser()->GetDocManager()->GetDocuments().size()), 0);
    m_pComponent->SwitchState();
    QVERIFY(!m_pComponent->IsOn());
}

// The project names its library here instead of the test calling SwitchState. The same name
// arriving twice must not act as a second toggle or add a second set.
void tst_JsKit::libraryWhileOnAddsNothing()
{
    Make();
    CTesselDoc *page = m_pKit->Open(QStringLiteral("page.js"), QStringLiteral("var a;\n"));
    QVERIFY(page);
    TE::Portfolio::IPortfolio *project = m_pKit->Project();
    project->SetCurrentLibrary(L"test.js");
    QVERIFY(m_pComponent->IsOn());
    const QString all = QStringLiteral("CTestACHandler+CTestMHtmlACHandler+CTestFunctionTTHandler");
    QCOMPARE(Handlers(page), all);
    // While on: no second set.
    project->SetCurrentLibrary(L"test.js");
    QVERIFY(m_pComponent->IsOn());
    QCOMPARE(Handlers(page), all);
    // Another name switches nothing; the project never switches the plug-in off.
    project->SetCurrentLibrary(L"test.jsx");
    QVERIFY(m_pComponent->IsOn());
    // Off by hand, so the next call can show that "test.jsx" does not switch the plug-in on
    // either; while it was on, that could not be seen.
    m_pComponent->SwitchState();
    project->SetCurrentLibrary(L"test.jsx");
    QVERIFY(!m_pComponent->IsOn());
    m_pKit->Close(page);
}

void tst_JsKit::failedSwitchKeepsTheState()
{
    // A row that announces a library in a kit without a project model: the switch
    // reports the missing component and the plug-in stays off, its documents bare.
    PlainKit();
    QVERIFY(m_pKit->IsValid());
    TE::PluginLib::SJsPluginTraits traits = TestRow(true);
    // With this rule and no help rows, InitComponent asks for nothing the plain kit lacks and
    // passes, so the error appears only at the switch.
    traits.libraryRule = TE::PluginLib::ELibraryRule::Never;
    traits.help.clear();
    traits.htmlLinterFlag = true;
    m_pComponent = std::make_unique<TE::PluginLib::CJsComponent>(traits);
    m_pComponent->AttachApplication(m_pKit->App());
    m_pComponent->InitComponent(m_pKit->App());
    CTesselDoc *page = m_pKit->Open(QStringLiteral("page.js"), QStringLiteral("var a;\n"));
    QVERIFY(page);
    QVERIFY_EXCEPTION_THROWN(m_pComponent->SwitchState(), TE::Base::CException);
    QVERIFY(!m_pComponent->IsOn());
    QCOMPARE(Handlers(page), QString());
    // A garbage stored state reads as off: nothing to switch.
    m_pKit->App()->GetRegistryManager()->SetValue(L"Plugins", L"JsKitTest", L"\x01\xfffd active");
    m_pComponent->LoadState();
    QVERIFY(!m_pComponent->IsOn());
    m_pKit->Close(page);
}

void tst_JsKit::noProjectModel()
{
    // A row that follows the project's libraries needs the project model: the host hears
    // of the missing component from InitComponent.
    PlainKit();
    QVERIFY(m_pKit->IsValid());
    TE::PluginLib::SJsPluginTraits traits = TestRow(true);
    // The plain kit has no help manager either; without help rows the project model is what the
    // start finds missing.
    traits.help.clear();
    const QString error = InitError(traits);
    QVERIFY2(error.contains(QLatin1String("Can't find component IPMComponent")), qPrintable(error));
    QVERIFY(!m_pComponent->IsOn());
}

// Once the application announces its closing, the component must not react to new documents or
// library names, though a switch by hand still works.
void tst_JsKit::closingLetsGo()
{
    Make();
    m_pComponent->SwitchState();
    CTesselDoc *before = m_pKit->Open(QStringLiteral("before.js"), QStringLiteral("var a;\n"));
    QVERIFY(before);
    QCOMPARE(Handlers(before),
             QStringLiteral("CTestACHandler+CTestMHtmlACHandler+CTestFunctionTTHandler"));
    m_pKit->App()->sigAppClosing();
    // No longer following the parser or the project.
    CTesselDoc *after = m_pKit->Open(QStringLiteral("after.js"), QStringLiteral("var b;\n"));
    QVERIFY(after);
    QCOMPARE(Handlers(after), QString());
    // The plug-in was still on after the closing, so this toggles it off. Only then can the next
    // line show that the library name no longer switches it on.
    m_pComponent->SwitchState();
    m_pKit->Project()->SetCurrentLibrary(L"test.js");
    QVERIFY(!m_pComponent->IsOn());
    m_pKit->Close(before);
    m_pKit->Close(after);
}

// Here a folder inside the project decides, not a library name. Opening such a project switches
// the plug-in on, and closing it switches it off again.
void tst_JsKit::frameworkProjectEquipsDocuments()
{
    TE::PluginLib::SJsPluginTraits traits = TestRow(true);
    traits.libraryRule = TE::PluginLib::ELibraryRule::Never;
    // Appended to the project's folder, hence the leading slash: a project in "fw" is searched for
    // "fw/node_modules/testfw".
    traits.frameworkFolder = L"/node_modules/testfw";
    m_pComponent = std::make_unique<TE::PluginLib::CJsComponent>(traits);
    m_pComponent->AttachApplication(m_pKit->App());
    m_pComponent->InitComponent(m_pKit->App());
    const QString folder
        = m_pKit->MakeFolder(QStringLiteral("fw"), {QStringLiteral("node_modules/testfw/")});
    // Switched on by the project with no document open: only later documents.
    QVERIFY(m_pKit->OpenProject(folder));
    QVERIFY(m_pComponent->IsOn());
    QVERIFY(m_pComponent->GetDocumentManager().IsFrameworkFound());
    const QString all = QStringLiteral("CTestACHandler+CTestMHtmlACHandler+CTestFunctionTTHandler");
    CTesselDoc *page = m_pKit->Open(QStringLiteral("page.js"), QStringLiteral("var a;\n"));
    QVERIFY(page && m_pKit->Parsed(page));
    QCOMPARE(Handlers(page), all);
    // Off and on three times: one of each.
    for (int i = 0; i < 3; ++i) {
        m_pComponent->SwitchState();
        QCOMPARE(Handlers(page), QString());
        m_pComponent->SwitchState();
        QCOMPARE(Handlers(page), all);
    }
    // The closing takes them out and forgets the framework.
    m_pKit->CloseProject();
    QVERIFY(!m_pComponent->IsOn());
    QVERIFY(!m_pComponent->GetDocumentManager().IsFrameworkFound());
    QCOMPARE(Handlers(page), QString());
    // A document opened while off gets them at the next switch-on.
    CTesselDoc *later = m_pKit->Open(QStringLiteral("later.js"), QStringLiteral("var b;\n"));
    QVERIFY(later && m_pKit->Parsed(later));
    QCOMPARE(Handlers(later), QString());
    // The first opening found no documents. This one finds two, one equipped before and one never,
    // and both must end up with one set.
    QVERIFY(m_pKit->OpenProject(folder));
    QCOMPARE(Handlers(page), all);
    QCOMPARE(Handlers(later), all);
    m_pKit->CloseProject();
    m_pKit->Close(page);
    m_pKit->Close(later);

    // Only a directory of that name counts.
    QVERIFY(
        TE::PluginLib::CJsDocumentManager::FolderExists((folder + "/node_modules").toStdWString()));
    // The kit's project file is named after its folder. It does exist, so the refusal below comes
    // from its being a file and not from a wrong path.
    const QString projectFile = folder + "/" + QFileInfo(folder).fileName() + ".tepprj";
    QVERIFY(QFileInfo(projectFile).isFile());
    QVERIFY(!TE::PluginLib::CJsDocumentManager::FolderExists(projectFile.toStdWString()));
    QVERIFY(!TE::PluginLib::CJsDocumentManager::FolderExists(std::wstring()));
}

// The library rule is off, so the framework folder alone must be enough to make the start ask for
// the project model. In failedSwitchKeepsTheState the same rule without a folder gets through the
// start.
void tst_JsKit::frameworkRowNeedsTheProjectModel()
{
    PlainKit();
    QVERIFY(m_pKit->IsValid());
    TE::PluginLib::SJsPluginTraits traits = TestRow(true);
    traits.help.clear();
    traits.libraryRule = TE::PluginLib::ELibraryRule::Never;
    traits.frameworkFolder = L"/node_modules/testfw";
    const QString error = InitError(traits);
    QVERIFY2(error.contains(QLatin1String("Can't find component IPMComponent")), qPrintable(error));
}

namespace {
// Adds nothing to its base: the inherited constructors let the kit build it in place of its own
// class, and its type alone shows that it was used.
class CRowActivateHandler : public TE::PluginLib::CJsActivateHandler
{
public:
    using CJsActivateHandler::CJsActivateHandler;
};
class CRowDocumentManager : public TE::PluginLib::CJsDocumentManager
{
public:
    using CJsDocumentManager::CJsDocumentManager;
};
} // namespace

void tst_JsKit::rowClasses()
{
    TE::PluginLib::SJsPluginTraits traits = TestRow(true);
    // Has to come before the component is made, because the traits tell the component which
    // classes to create.
    TE::PluginLib::UseRowClasses<CRowActivateHandler, CRowDocumentManager>(traits);
    m_pComponent = std::make_unique<TE::PluginLib::CJsComponent>(traits);
    m_pComponent->AttachApplication(m_pKit->App());
    m_pComponent->InitComponent(m_pKit->App());
    QCOMPARE(m_pComponent->GetActivateHandlers().size(), size_t(1));
    QVERIFY(dynamic_cast<CRowActivateHandler *>(m_pComponent->GetActivateHandlers().front()));
    QVERIFY(dynamic_cast<CRowDocumentManager *>(&m_pComponent->GetDocumentManager()));
    // They work as the kit's.
    CTesselDoc *page = m_pKit->Open(QStringLiteral("page.js"), QStringLiteral("var a;\n"));
    QVERIFY(page);
    m_pComponent->GetActivateHandlers().front()->Activate(true);
    QCOMPARE(Handlers(page),
             QStringLiteral("CTestACHandler+CTestMHtmlACHandler+CTestFunctionTTHandler"));
    // The same argument a second time takes the handlers out again: the call works as a toggle
    // here.
    m_pComponent->GetActivateHandlers().front()->Activate(true);
    QCOMPARE(Handlers(page), QString());
    m_pKit->Close(page);
}

// The two kinds of loader are counted apart. Start data is read at the start even while the
// plug-in is off; the rest waits for the first switch-on and is not read again by later ones.
void tst_JsKit::dataReadOnceSwitchedOn()
{
    int data = 0;
    int start = 0;
    TE::PluginLib::SJsPluginTraits traits = TestRow(true);
    traits.dataLoaders.push_back([&data](TE::SDK::IApplication *) { ++data; });
    traits.startDataLoaders.push_back([&start, &data](TE::SDK::IApplication *) {
        // Before the rest of the data.
        QCOMPARE(data, 0);
        ++start;
    });
    QCOMPARE(InitError(traits), QString());
    // Lets the event loop run, so a read that was merely put off would have happened by now and be
    // counted.
    QTest::qWait(50);
    // Off: only what it tells the others.
    QCOMPARE(start, 1);
    QCOMPARE(data, 0);
    CTesselDoc *document = m_pKit->Open(QStringLiteral("off.js"), QStringLiteral("var a;\n"));
    QVERIFY(document && m_pKit->Parsed(document));
    QCOMPARE(data, 0);
    // On: a document takes the handlers that read the data, so it is there at once.
    m_pComponent->SwitchState();
    QCOMPARE(data, 1);
    QTest::qWait(50);
    m_pComponent->SwitchState();
    // Off and on once more: the data from the first time is kept, so the count stays at 1.
    m_pComponent->SwitchState();
    QTest::qWait(50);
    QCOMPARE(data, 1);
    QCOMPARE(start, 1);
    m_pKit->Close(document);
}

void tst_JsKit::dataReadAtOnceWhenSwitchedOnWithoutDocuments()
{
    // No window to wait for (the program's start is over): switched on, the plug-in reads
    // its data at once, so that its help has it for the first question.
    int data = 0;
    TE::PluginLib::SJsPluginTraits traits = TestRow(true);
    traits.dataLoaders.push_back([&data](TE::SDK::IApplication *) { ++data; });
    QCOMPARE(InitError(traits), QString());
    QTest::qWait(50);
    QCOMPARE(data, 0);
    m_pComponent->SwitchState();
    // Compared before the event loop runs, so a read that was only queued would fail here; the
    // second comparison, after the wait, catches one that comes on top.
    QCOMPARE(data, 1);
    QTest::qWait(50);
    QCOMPARE(data, 1);
}

TESSEL_PLUGIN_KIT_MAIN(tst_JsKit)
#include "tst_jskit.moc"
