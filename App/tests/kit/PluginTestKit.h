#pragma once
// The plug-in test kit: a plug-in's library run in-process on the real parser and
// editor components, in the host's order, without the program's windows.
//
// The kit's application (CPluginKitApp, the running QApplication: start a test with
// TESSEL_PLUGIN_KIT_MAIN) holds the editor and parser components, and the project model
// and the dynamic help component when asked for them, over a settings store, the
// preferences, the document manager and a main frame with a real tooltip manager, each
// in temporary folders. A plug-in is
// installed as AppSandbox installs it (its library and its Plugins/<Name>Data folder),
// then loaded by the program's own plug-in manager: attach and InitComponent for each,
// PostInitComponent for each, the main frame's creation, LoadState. Destroying the
// kit closes as the program does: SaveState, sigAppClosing, the documents closed, the
// components released.
//
// Documents open from text as the program opens a file: the text is written to a file
// in the kit's work folder and loaded by a real document, whose parsed document the
// parser's own factories build (sigDocumentCreated raised, the first pass run). Each
// document gets a real view (a view edit over its buffer) that becomes the active one.
// Edits go through that view as the editor makes them; the debounced pass can be run
// at once. One kit per test program: a plug-in library is loaded once per process.

#include "App/tests/TestApp.h"
#include "Interface/IACManager.h"
#include "Interface/IParserComponent.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class CPluginManager;
class CTesselDoc;
class CToolTipManager;

namespace TE {
namespace DynHelp {
class CGuidepostManager;
}
namespace Editor {
class IViewEdit;
}
namespace Portfolio {
class IPortfolio;
}
} // namespace TE

class CPluginKitApp : public CTestApplication<QApplication>
{
public:
    CPluginKitApp(int &argc, char **argv);
    ~CPluginKitApp() override;

    std::wstring GetAppPath() override { return m_sAppPath.toStdWString(); }
    std::wstring GetUserDataPath() override { return m_sUserDataPath.toStdWString(); }
    TE::Encoding::IEncoding *GetEncoding() override;
    TE::SDK::IDocManager *GetDocManager() override { return m_pDocs; }
    TE::Editor::IViewEdit *GetActiveViewEdit() override { return m_pActiveEdit; }
    TE::Editor::IViewEdit *FindActiveViewEdit() override { return m_pActiveEdit; }
    TE::SDK::IPlugin *GetPlugin(const std::wstring &name) override;
    std::vector<std::wstring> GetPluginNames() override;
    CPluginManager *GetPluginManager() override { return m_pPlugins; }

    // Set by the kit.
    QString m_sAppPath;
    QString m_sUserDataPath;
    TE::SDK::IDocManager *m_pDocs = nullptr;
    TE::Editor::IViewEdit *m_pActiveEdit = nullptr;
    CPluginManager *m_pPlugins = nullptr;

private:
    struct SPrivate;
    std::unique_ptr<SPrivate> m_p;
};

// Runs a Qt Test class with the kit's application.
#define TESSEL_PLUGIN_KIT_MAIN(TestClass) \
    int main(int argc, char **argv) \
    { \
        CPluginKitApp app(argc, argv); \
        TestClass test; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&test, argc, argv); \
    }

class CPluginTestKit
{
public:
    struct SOptions
    {
        // The project model ("IPMComponent") beside the editor and the parser.
        bool project = false;
        // The dynamic help component ("IGuidepostComponent") with its help manager.
        bool help = false;
        // The code analyzer ("ICAComponent"): its errors manager and HTML checker's
        // custom names.
        bool linter = false;
    };

    CPluginTestKit();
    explicit CPluginTestKit(const SOptions &options);
    ~CPluginTestKit();
    CPluginTestKit(const CPluginTestKit &) = delete;
    CPluginTestKit &operator=(const CPluginTestKit &) = delete;

    bool IsValid() const { return m_bValid; }
    // A folder for the test's files (projects, documents).
    QString WorkDir() const;
    // A new folder below the work folder, its name made of a running number and name,
    // holding the files given: a path ending in "/" is a folder, any other a file
    // holding "<?php\n".
    QString MakeFolder(const QString &name, const QStringList &files);

    // --- plug-ins --------------------------------------------------------------------
    // Installs a built plug-in library and its <Name>Data folder (beside it) into the
    // kit's Plugins folder; Start loads what is installed.
    bool InstallPlugin(const QString &libraryPath);
    // Loads and starts the installed plug-ins in the host's order; true when there are
    // some and none of them failed a step.
    bool Start();
    CPluginManager *Plugins() const;
    TE::SDK::IApplication *App() const;
    TE::SyntaxParser::IParserComponent *Parser() const;
    // The help manager (with SOptions::help), null without one.
    TE::DynHelp::CGuidepostManager *HelpManager() const;

    // --- documents -------------------------------------------------------------------
    // Opens a file of that name in the work folder holding text; null when it fails.
    CTesselDoc *Open(const QString &name, const QString &text);
    // Opens an existing file.
    CTesselDoc *OpenFile(const QString &path);
    void Close(CTesselDoc *document);
    TE::SyntaxParser::GRDocumentPtr Parsed(CTesselDoc *document) const;
    TE::Editor::IViewEdit *View(CTesselDoc *document) const;
    // Makes the document's view the active one.
    void Activate(CTesselDoc *document);
    QString Text(CTesselDoc *document) const;

    // Puts the caret at the position (column, line) and types the text key by key into
    // the view, as the keyboard does.
    void Type(CTesselDoc *document, const TE::Base::CTextPoint &at, const QString &text);
    // Replaces from..to with text in one step, as a paste over a selection does (an
    // empty text deletes, an empty range inserts).
    void Replace(CTesselDoc *document, const TE::Base::CTextPoint &from, const TE::Base::CTextPoint &to,
                 const QString &text);
    void Undo(CTesselDoc *document);
    // Runs the pass the edits made due, now instead of after the typing pause.
    void RunPendingPass(CTesselDoc *document);

    // The completion items the document's completion manager collects at the position
    // (typed: the character just typed, or null for an explicit request).
    TE::SyntaxParser::ACItems Completion(CTesselDoc *document, const TE::Base::CTextPoint &at,
                                         const wchar_t *typed = nullptr);
    QStringList CompletionTexts(CTesselDoc *document, const TE::Base::CTextPoint &at, const wchar_t *typed = nullptr);
    // How many completion handlers of that name the document's "IACManager" holds.
    int HandlerCount(CTesselDoc *document, const std::wstring &name) const;
    // Chooses the item of that text from the list at the position: it completes into
    // the document's view. False when the list has no such item.
    bool ChooseItem(CTesselDoc *document, const TE::Base::CTextPoint &at, const QString &text);
    // The text of the tooltip the mouse resting over the character at the position
    // would show; empty when no handler has one.
    QString ToolTipText(CTesselDoc *document, const TE::Base::CTextPoint &at);

    // --- projects (with SOptions::project) -----------------------------------------------
    // Writes a project file into the folder (made when missing) and opens it; the
    // project's files are those below the folder.
    bool OpenProject(const QString &folder);
    void CloseProject();
    TE::Portfolio::IPortfolio *Project() const;

private:
    struct SDocument;
    SDocument *Find(CTesselDoc *document) const;
    void Shutdown();

    struct SPrivate;
    std::unique_ptr<SPrivate> m_p;
    bool m_bValid = false;
};

// The position (column, line) of the first occurrence of marker in text, moved by offset.
TE::Base::CTextPoint PointOf(const QString &text, const QString &marker, int offset = 0);
// The position right after the first occurrence of marker.
TE::Base::CTextPoint PointAfter(const QString &text, const QString &marker);
// The position of the first "|" in text, which is taken out; (0, 0) when there is none.
TE::Base::CTextPoint TakeCaret(QString &text);
