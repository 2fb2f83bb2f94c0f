/*
 * Builds a small host inside the running kit application and drives plug-ins and documents through
 * it. The constructor creates the managers in a private struct, points the application's raw
 * pointers at them, then adds the components and initialises them. Start loads what was installed
 * before it; OpenFile pairs a loaded document with a window and a view in a list, where the other
 * document methods look it up by pointer. Completion, tooltips and passes go from there to the
 * parsed document or the frame. Shutdown takes it down in a fixed order, clearing the
 * application's pointers as the objects behind them go.
 */
#include "App/tests/kit/PluginTestKit.h"

#include "App/App/DocManager.h"
#include "App/App/PluginManager.h"
#include "App/App/TERegistryManager.h"
#include "App/Document/Encoding.h"
#include "App/Document/TesselDoc.h"
#include "App/tests/AppSandbox.h"
#include "App/tests/kit/KitFrame.h"
#include "Components/TEPreferences/ASManager.h"
#include "Components/ToolTip/ToolTipManager.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IPortfolio.h"
#include "Interface/IViewEdit.h"
#include "Lib/MessageBox.h"
#include "Outside/Editor/Editor.h"
#include "Outside/Editor/tests/TestWnd.h"
#include "Outside/Parser/ParserComponent.h"
#include "Guidepost/GuidepostComponent.h"
#include "Linter/CAComponent.h"
#include "Portfolio/PortfolioComponent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QtTest>

#include <boost/make_shared.hpp>

#include <algorithm>

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;

// --- the application -----------------------------------------------------------------

struct CPluginKitApp::SPrivate
{
    // GetEncoding hands out a pointer to this object, so it lives as long as the application and
    // not just as long as a kit.
    TE::Encoding::CEncoding encoding;
};

CPluginKitApp::CPluginKitApp(int &argc, char **argv)
    : CTestApplication<QApplication>(argc, argv)
    , m_p(std::make_unique<SPrivate>())
{}

// Defined here because the unique_ptr can only delete SPrivate where that struct is complete; the
// header merely declares it.
CPluginKitApp::~CPluginKitApp() = default;

TE::Encoding::IEncoding *CPluginKitApp::GetEncoding()
{
    return &m_p->encoding;
}

TE::SDK::IPlugin *CPluginKitApp::GetPlugin(const std::wstring &name)
{
    // The manager exists only between a kit's construction and its shutdown; outside that time the
    // answer is null, or an empty list of names below.
    return m_pPlugins ? m_pPlugins->GetPlugin(name) : nullptr;
}

std::vector<std::wstring> CPluginKitApp::GetPluginNames()
{
    return m_pPlugins ? m_pPlugins->GetPluginNames() : std::vector<std::wstring>();
}

namespace {

CPluginKitApp *kitApp()
{
    // Null when no application runs or it is not the kit's class, so callers test the result
    // before using it; App() passes the null on.
    return dynamic_cast<CPluginKitApp *>(QCoreApplication::instance());
}

bool WriteText(const QString &path, const QString &text)
{
    // QFile does not create missing folders, so a name such as "sub/a.php" needs its parent made
    // first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // An empty text writes 0 bytes and still counts as success; only -1 is a failure.
    return file.write(text.toUtf8()) >= 0;
}

} // namespace

// --- the kit -------------------------------------------------------------------------

struct CPluginTestKit::SDocument
{
    // Members are destroyed in reverse order, so the window goes before the document. The view is
    // a raw pointer and has to be released by hand before the entry is dropped.
    std::unique_ptr<CTesselDoc> document;
    std::unique_ptr<CTestWnd> wnd;
    TE::Editor::IViewEdit *edit = nullptr;
};

// Declaration order matters: the temporary folder comes first so that it is removed last, after
// the settings store whose ini file lies in it. The plug-in manager is not reset in Shutdown and
// lives until this struct is destroyed.
struct CPluginTestKit::SPrivate
{
    QTemporaryDir dir;
    CTERegistryManager store;
    std::unique_ptr<TE::SDK::CASManager> prefs;
    std::unique_ptr<CTEDocManager> docs;
    std::unique_ptr<CKitFrame> frame;
    std::unique_ptr<CPluginManager> plugins;
    boost::shared_ptr<CParserComponent> parser;
    boost::shared_ptr<TE::Portfolio::CPortfolioComponent> projects;
    boost::shared_ptr<TE::DynHelp::CGuidepostComponent> help;
    // Filled in the order of adding; it drives both the initialisation and the removal of the
    // components.
    std::vector<std::wstring> componentNames;
    // Entries are held by pointer, so an SDocument that Find returned stays where it is when the
    // vector grows.
    std::vector<std::unique_ptr<SDocument>> open;
    int folders = 0;
    bool started = false;
};

CPluginTestKit::CPluginTestKit()
    : CPluginTestKit(SOptions())
{}

CPluginTestKit::CPluginTestKit(const SOptions &options)
    : m_p(std::make_unique<SPrivate>())
{
    // Without the kit's application or a usable temporary folder the constructor stops here.
    // IsValid() then stays false, and Start, OpenFile and Shutdown do nothing.
    CPluginKitApp *app = kitApp();
    if (!app || !m_p->dir.isValid())
        return;
    const QString root = m_p->dir.path();
    // Both paths end in a slash because folder names such as "Plugins" are appended to them
    // directly.
    app->m_sAppPath = root + QStringLiteral("/app/");
    app->m_sUserDataPath = root + QStringLiteral("/data/");
    QDir().mkpath(app->m_sAppPath + QStringLiteral("Plugins"));
    QDir().mkpath(app->m_sUserDataPath);
    QDir().mkpath(WorkDir());
    // The program's data files (completion catalogues, language lists) where the
    // program has them.
    const QString bin = qEnvironmentVariable("TESSEL_BIN_DIR");
    // With the variable unset or empty no link is made and the kit still comes up, only without
    // those data files.
    if (!bin.isEmpty())
        QFile::link(bin + QStringLiteral("/Data"), app->m_sAppPath + QStringLiteral("Data"));

    // The ini format keeps the settings in the temporary folder, away from the user's own
    // settings.
    m_p->store.Init(app, L"Software\\Tessel\\TesselIDE\\",
                    new QSettings(root + QStringLiteral("/settings.ini"), QSettings::IniFormat));
    // The application holds plain pointers that own nothing. Each is set as soon as its object
    // exists, so what is built next can already reach it through the application.
    app->SetRegistry(&m_p->store);
    m_p->prefs = std::make_unique<TE::SDK::CASManager>(app);
    app->m_pASManager = m_p->prefs.get();
    m_p->frame = std::make_unique<CKitFrame>();
    app->m_pMainFrame = m_p->frame->Frame();
    m_p->docs = std::make_unique<CTEDocManager>(app);
    app->m_pDocs = m_p->docs.get();
    m_p->plugins = std::make_unique<CPluginManager>(app);
    app->m_pPlugins = m_p->plugins.get();

    // The built-in components the plug-ins stand on, in the program's order.
    const auto add = [this, app](boost::shared_ptr<TE::SDK::IComponent1<TE::SDK::IApplication>> component) {
        m_p->componentNames.push_back(component->GetComponentName());
        app->AddComponent(component);
    };
    add(boost::make_shared<TE::Editor::CEditor>());
    m_p->parser = boost::make_shared<CParserComponent>();
    add(m_p->parser);
    if (options.project) {
        m_p->projects = boost::make_shared<TE::Portfolio::CPortfolioComponent>();
        add(m_p->projects);
    }
    if (options.help) {
        m_p->help = boost::make_shared<TE::DynHelp::CGuidepostComponent>();
        add(m_p->help);
    }
    if (options.linter)
        add(boost::make_shared<TE::Linter::CCAComponent>());
    // Initialisation waits until the last component is added, so one component's InitComponent can
    // already find the others by name.
    for (const std::wstring &name : m_p->componentNames)
        app->GetComponent(name)->InitComponent(app);
    // Set last, so that a constructor that returned early leaves nothing for Shutdown to undo.
    m_bValid = true;
}

CPluginTestKit::~CPluginTestKit()
{
    Shutdown();
}

void CPluginTestKit::Shutdown()
{
    CPluginKitApp *app = kitApp();
    if (!app || !m_bValid)
        return;
    // Cleared before the work starts: a second call returns at once, and OpenFile refuses new
    // documents while the kit closes.
    m_bValid = false;
    // The program's closing order: states saved, the closing event, documents closed,
    // components released.
    if (m_p->started) {
        m_p->plugins->SavePluginStates();
        app->sigAppClosing();
    }
    if (Project() && Project()->IsProjectOpen())
        Project()->CloseProject(1);
    // Cleared before the views are released, so GetActiveViewEdit never hands out a released view.
    app->m_pActiveEdit = nullptr;
    for (const std::unique_ptr<SDocument> &entry : m_p->open) {
        if (entry->edit)
            entry->edit->Release();
        entry->edit = nullptr;
    }
    m_p->open.clear();
    // Objects handed to deleteLater would otherwise wait for an event loop; they are deleted now,
    // while the components are still registered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const std::wstring &name : m_p->componentNames)
        app->RemoveComponent(name);
    // The kit's own references go after the removal, so they do not keep the components alive past
    // this point.
    m_p->help.reset();
    m_p->projects.reset();
    m_p->parser.reset();
    // From here on the application's pointer is cleared before its object is destroyed, except for
    // the frame, which first gets its Release call.
    app->m_pDocs = nullptr;
    m_p->docs.reset();
    if (m_p->frame)
        m_p->frame->Release();
    app->m_pMainFrame = nullptr;
    m_p->frame.reset();
    app->m_pASManager = nullptr;
    m_p->prefs.reset();
    app->m_pPlugins = nullptr;
    // The store is a member of the private struct and dies with it, while the application lives
    // on, so the application must let go of it here.
    app->SetRegistry(nullptr);
}

QString CPluginTestKit::WorkDir() const
{
    return m_p->dir.path() + QStringLiteral("/work");
}

QString CPluginTestKit::MakeFolder(const QString &name, const QStringList &files)
{
    // The number rises with every call, so the same name can be used twice: "site" gives "f1-site"
    // first and "f2-site" next. arg() works on the literal alone, so a "%1" inside name is left as
    // it is.
    const QString folder = WorkDir() + QStringLiteral("/f%1-").arg(++m_p->folders) + name;
    QDir().mkpath(folder);
    for (const QString &file : files) {
        const QString path = folder + QLatin1Char('/') + file;
        if (file.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
            continue;
        }
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write("<?php\n");
    }
    return folder;
}

int CPluginTestKit::HandlerCount(CTesselDoc *document, const std::wstring &name) const
{
    const TE::SyntaxParser::GRDocumentPtr parsed = Parsed(document);
    if (!parsed)
        return 0;
    int count = 0;
    for (const auto &component : parsed->GetComponents(L"IACManager")) {
        // Components are looked up by a string, so the cast confirms the type. Counts are added up
        // over the managers found, and null handlers count as none.
        if (auto *manager = dynamic_cast<TE::SyntaxParser::IACManager *>(component.get())) {
            for (const auto &handler : manager->GetHandlers())
                count += handler && handler->GetName() == name ? 1 : 0;
        }
    }
    return count;
}

bool CPluginTestKit::InstallPlugin(const QString &libraryPath)
{
    CPluginKitApp *app = kitApp();
    return app && installPluginFiles(libraryPath, app->m_sAppPath + QStringLiteral("Plugins"));
}

bool CPluginTestKit::Start()
{
    CPluginKitApp *app = kitApp();
    if (!app || !m_bValid || m_p->started)
        return false;
    // Set before loading, so Shutdown still saves states and raises the closing event when a
    // plug-in failed, and a second Start is refused.
    m_p->started = true;
    // The program's own loading and its order of calls.
    m_p->plugins->LoadPlugins();
    m_p->plugins->InitPlugins();
    // The main frame builds its menus: its tooltip manager comes, then the news of the
    // frame's creation.
    m_p->frame->Build(app);
    m_p->plugins->LoadPluginStates();
    app->sigAppStarted();
    // Lets work that was queued during the start run before the result is judged.
    QCoreApplication::processEvents();
    // A plug-in that failed a step is reported in the trace and gets no further calls.
    const std::vector<TE::SDK::IPlugin *> plugins = m_p->plugins->GetPlugins();
    // none_of is true for an empty list, so having no plug-ins at all needs its own test.
    return !plugins.empty()
           && std::none_of(plugins.begin(), plugins.end(),
                           [this](TE::SDK::IPlugin *plugin) { return m_p->plugins->IsFailed(plugin); });
}

TE::DynHelp::CGuidepostManager *CPluginTestKit::HelpManager() const
{
    return m_p->help ? m_p->help->GetManager() : nullptr;
}

CPluginManager *CPluginTestKit::Plugins() const
{
    return m_p->plugins.get();
}

TE::SDK::IApplication *CPluginTestKit::App() const
{
    return kitApp();
}

IParserComponent *CPluginTestKit::Parser() const
{
    return m_p->parser.get();
}

// --- documents -----------------------------------------------------------------------

CTesselDoc *CPluginTestKit::Open(const QString &name, const QString &text)
{
    // Opening the same name again overwrites the earlier file, since WriteText truncates it.
    const QString path = QDir(WorkDir()).filePath(name);
    if (!WriteText(path, text))
        return nullptr;
    return OpenFile(path);
}

CTesselDoc *CPluginTestKit::OpenFile(const QString &path)
{
    CPluginKitApp *app = kitApp();
    if (!app || !m_bValid)
        return nullptr;
    // Stays local until the load has succeeded, so a failed load destroys the document and leaves
    // no entry behind.
    auto entry = std::make_unique<SDocument>();
    entry->document = std::make_unique<CTesselDoc>();
    QStringList warnings;
    // Boxes shown during the load are answered "Ok" so the test does not block on them; their
    // texts are kept for the failure message.
    TE::Base::SetMessageBoxAnswerer([&warnings](const QString &, const QString &text, int) {
        warnings << text;
        return int(QMessageBox::Ok);
    });
    // Read as UTF-8, as the program reads a file whose bytes are UTF-8.
    CTEDocManager::PendingEncoding() = app->GetEncoding()->FindByMib(106);
    const int loaded = entry->document->LoadFile(QFileInfo(path).absoluteFilePath().toStdWString());
    // The pending encoding is shared state, so it is cleared at once to keep it from applying to a
    // later load.
    CTEDocManager::PendingEncoding() = nullptr;
    // The answerer refers to the local list and must be gone before this method returns. This also
    // drops one set earlier, so call RecordMessageBoxes after opening a document, not before.
    TE::Base::SetMessageBoxAnswerer({});
    if (!loaded) {
        qWarning() << "the kit could not open" << path << warnings;
        return nullptr;
    }
    // As the program's document manager goes on after a load: the document's file type,
    // then the news of the opened document.
    if (TE::SDK::IFileType *type = m_p->docs->CreateDocumentFileType(entry->document.get()))
        entry->document->SetLinkedObject(type);
    // Raised before the window and view exist, so a handler of this signal sees a document without
    // a view in the kit.
    m_p->docs->sigDocumentOpened(entry->document.get());
    entry->wnd = std::make_unique<CTestWnd>();
    entry->edit = entry->document->GetBuffer()->CreateViewEdit(entry->wnd.get(), nullptr);
    // The view's document, as the program's views tell their edit.
    entry->edit->SetDocument(entry->document.get());
    entry->wnd->show();
    CTesselDoc *document = entry->document.get();
    // The entry has to be in the list before Activate, which finds the view through it; the raw
    // pointer was taken first because the move empties entry.
    m_p->open.push_back(std::move(entry));
    Activate(document);
    return document;
}

CPluginTestKit::SDocument *CPluginTestKit::Find(CTesselDoc *document) const
{
    for (const std::unique_ptr<SDocument> &entry : m_p->open) {
        if (entry->document.get() == document)
            return entry.get();
    }
    // A null or closed document ends here, which turns Type, Replace and Undo into no-ops for it.
    return nullptr;
}

void CPluginTestKit::Close(CTesselDoc *document)
{
    for (auto it = m_p->open.begin(); it != m_p->open.end(); ++it) {
        if ((*it)->document.get() != document)
            continue;
        // No other view takes over as the active one; call Activate for the next document if the
        // test needs it.
        if (kitApp() && kitApp()->m_pActiveEdit == (*it)->edit)
            kitApp()->m_pActiveEdit = nullptr;
        if ((*it)->edit)
            (*it)->edit->Release();
        // Erasing invalidates the iterator, so the method returns without going on with the loop.
        m_p->open.erase(it);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return;
    }
}

GRDocumentPtr CPluginTestKit::Parsed(CTesselDoc *document) const
{
    // Empty for a null document and also after Shutdown, when the parser reference is gone.
    return document && m_p->parser ? m_p->parser->GetDocManager()->FindDocument(document) : GRDocumentPtr();
}

TE::Editor::IViewEdit *CPluginTestKit::View(CTesselDoc *document) const
{
    SDocument *entry = Find(document);
    return entry ? entry->edit : nullptr;
}

void CPluginTestKit::Activate(CTesselDoc *document)
{
    // A document the kit does not hold has no view, so passing one leaves the application with no
    // active view.
    if (kitApp())
        kitApp()->m_pActiveEdit = View(document);
}

QString CPluginTestKit::Text(CTesselDoc *document) const
{
    return document ? QString::fromStdWString(document->GetBuffer()->GetDocBuffer()->GetWholeText(L"\n")) : QString();
}

namespace {

// The edit's insert and delete calls take view positions, so each document point is first made a
// document iterator and then set into a view iterator.
TE::Editor::CViewTextRange RangeOf(TE::Editor::IViewEdit *edit, const CTextPoint &from, const CTextPoint &to)
{
    TE::Editor::IViewBuffer *lines = edit->GetViewBuffer();
    TE::Editor::CViewIterator a = lines->CreateIterator();
    a.SetDocIterator(edit->GetDocBuffer()->CreateIterator(from));
    TE::Editor::CViewIterator b = lines->CreateIterator();
    b.SetDocIterator(edit->GetDocBuffer()->CreateIterator(to));
    return TE::Editor::CViewTextRange(a, b);
}

} // namespace

void CPluginTestKit::Type(CTesselDoc *document, const CTextPoint &at, const QString &text)
{
    TE::Editor::IViewEdit *edit = View(document);
    if (!edit)
        return;
    Activate(document);
    // Start and end are the same point, so an earlier selection is dropped and the typed text
    // replaces nothing.
    edit->GetPositioning()->GetCaret()->SetDocSelection(at, at);
    QTest::keyClicks(edit->GetEditWidget(), text);
}

void CPluginTestKit::Replace(CTesselDoc *document, const CTextPoint &from, const CTextPoint &to, const QString &text)
{
    TE::Editor::IViewEdit *edit = View(document);
    if (!edit)
        return;
    Activate(document);
    TE::Editor::CViewTextRange range = RangeOf(edit, from, to);
    // The group wraps the single delete or insert between Begin and End, so one Undo call is meant
    // to take back the whole replacement.
    std::unique_ptr<TE::Editor::IUndoGroup> group = edit->GetUndoGroup();
    group->Begin(edit, 0);
    if (text.isEmpty())
        group->Add(edit->DeleteRange(range));
    else
        group->Add(edit->InsertText(range, text.toStdWString(), 0));
    group->End(1);
}

void CPluginTestKit::Undo(CTesselDoc *document)
{
    if (TE::Editor::IViewEdit *edit = View(document))
        edit->Undo();
}

void CPluginTestKit::RunPendingPass(CTesselDoc *document)
{
    if (GRDocumentPtr parsed = Parsed(document))
        parsed->Refresh(false);
}

ACItems CPluginTestKit::Completion(CTesselDoc *document, const CTextPoint &at, const wchar_t *typed)
{
    GRDocumentPtr parsed = Parsed(document);
    if (!parsed)
        return {};
    for (const auto &component : parsed->GetComponents(L"IACManager")) {
        // The first completion manager found answers alone, unlike HandlerCount, which adds up
        // over several.
        if (auto *manager = dynamic_cast<IACManager *>(component.get()))
            return manager->CollectItems(at, typed);
    }
    return {};
}

QStringList CPluginTestKit::CompletionTexts(CTesselDoc *document, const CTextPoint &at, const wchar_t *typed)
{
    QStringList texts;
    for (const ACItemPtr &item : Completion(document, at, typed))
        texts << QString::fromStdWString(item->GetText());
    return texts;
}

bool CPluginTestKit::ChooseItem(CTesselDoc *document, const CTextPoint &at, const QString &text)
{
    TE::Editor::IViewEdit *edit = View(document);
    if (!edit)
        return false;
    Activate(document);
    // The caret goes to the position before the items are collected, because Complete takes no
    // position and works on the view.
    edit->GetPositioning()->GetCaret()->SetDocSelection(at, at);
    for (const ACItemPtr &item : Completion(document, at)) {
        // The text must match exactly; when several items share it, the first one in the list is
        // completed.
        if (QString::fromStdWString(item->GetText()) == text) {
            item->Complete();
            return true;
        }
    }
    return false;
}

QString CPluginTestKit::ToolTipText(CTesselDoc *document, const CTextPoint &at)
{
    TE::Editor::IViewEdit *edit = View(document);
    CToolTipManager *tips = m_p->frame ? m_p->frame->ToolTips() : nullptr;
    if (!edit || !tips)
        return QString();
    Activate(document);
    // The middle of the character's rectangle stands in for the mouse position, which keeps the
    // point off the border to a neighbouring character.
    const QPoint point = edit->GetCharRect(at).center();
    TE::SDK::IToolTipHandler *handler = tips->FindHandler(point.x(), point.y(), false);
    return handler ? QString::fromStdWString(handler->GetText()) : QString();
}

// --- projects ------------------------------------------------------------------------

TE::Portfolio::IPortfolio *CPluginTestKit::Project() const
{
    return m_p->projects ? m_p->projects->GetPortfolio() : nullptr;
}

bool CPluginTestKit::OpenProject(const QString &folder)
{
    TE::Portfolio::IPortfolio *model = Project();
    if (!model)
        return false;
    // The project file is named after its folder: "f1-site" gets "f1-site/f1-site.tepprj". Pass
    // the folder without a trailing slash, as fileName() is empty with one.
    const QString name = QFileInfo(folder).fileName();
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".tepprj");
    // A project file that is already there is opened unchanged; the minimal one is written only
    // when it is missing.
    if (!QFileInfo::exists(file)
        && !WriteText(file, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project name=\"%1\">\n"
                                           "<settings/>\n</project>\n")
                                .arg(name)))
        return false;
    model->OpenProject(QFileInfo(file).absoluteFilePath().toStdWString());
    return model->IsProjectOpen();
}

void CPluginTestKit::CloseProject()
{
    if (TE::Portfolio::IPortfolio *model = Project())
        model->CloseProject(0);
}

// --- positions -----------------------------------------------------------------------

CTextPoint PointOf(const QString &text, const QString &marker, int offset)
{
    const int at = text.indexOf(marker) + offset;
    const int line = text.left(at).count(QLatin1Char('\n'));
    // The search starts one character back, so a position on a line break still belongs to the
    // line it ends. At 0 it is skipped, because -1 would make lastIndexOf start from the end of
    // the text.
    const int lineStart = at > 0 ? text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1 : 0;
    return CTextPoint(at - lineStart, line);
}

CTextPoint PointAfter(const QString &text, const QString &marker)
{
    return PointOf(text, marker, marker.size());
}

CTextPoint TakeCaret(QString &text)
{
    const int at = text.indexOf(QLatin1Char('|'));
    if (at < 0)
        return CTextPoint(0, 0);
    const CTextPoint caret = PointOf(text, QStringLiteral("|"));
    text.remove(at, 1);
    return caret;
}
