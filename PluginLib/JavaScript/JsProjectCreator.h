#pragma once
// A new project of a JavaScript framework made by the framework's own tools through
// Node.js: the plug-in's row of texts and tools, and the creator that checks the folder,
// splits it into the tools' working folder and the project name, and runs the tools (an
// install of the command-line package, locally in the user data folder or globally, then
// its "new"; or one program such as npx) through the plug-in's runner. Every failure is
// the plug-in's own project exception.

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace PluginLib {

class CJsProjectWizard;
class CTaskExecutor;

struct SJsProjectRow
{
    // The project type in the new-project dialog.
    std::wstring typeName;    // "Empty React Project"
    std::wstring description; // "Empty project based on React Library"
    std::wstring picture;     // ":/res/reactproject.png"
    std::wstring iconKey;     // "kinetra"

    // The wizard: the framework's name in its texts and in the creator's messages, the
    // header image below the application folder, the page, the tool the user is to
    // have ("NPX") and the entry of the tool folder that tells it is there ("npx"), the
    // caption of the global install (empty: no choice, nothing is installed).
    std::wstring framework;       // "React"
    std::wstring headerImage;     // "Plugins/KinetraData/rjs_head.png"
    std::wstring pageName;        // "NPX folder"
    std::wstring pageDescription; // "Choose NPX location"
    std::wstring toolName;        // "NPX"
    std::wstring testedEntry;     // "npx"
    std::wstring globalCaption;

    // The creator: the source named in its exceptions, the package installed first
    // (none: no install step) with "-g" before or after "install", the program that
    // makes the project (a bare name is looked up in the tools' PATH; with an install
    // step, the installed package's program) and its arguments before the name.
    std::string sourceFile;      // "Components/Project/RJSProjectCreator"
    std::wstring installPackage; // "ember-cli"
    bool globalOptionFirst = false;
    std::wstring program;                       // "npx", "ember"
    std::vector<std::wstring> programArguments; // {"--yes", "create-react-app"}, {"new"}
};

class CJsProjectCreator
{
public:
    explicit CJsProjectCreator(const SJsProjectRow &row);
    virtual ~CJsProjectCreator();
    CJsProjectCreator(const CJsProjectCreator &) = delete;
    CJsProjectCreator &operator=(const CJsProjectCreator &) = delete;

    // The wizard gives the tool folder and the choice of install; the runner runs the tools.
    void Init(SDK::IApplication *app, CJsProjectWizard *wizard, CTaskExecutor *runner);
    void SetRunner(CTaskExecutor *runner) { m_pRunner = runner; }

    // The project in folder (its last component is the project's name); true, or the
    // plug-in's exception.
    bool Create(const std::wstring &folder);

    // The project folder without one closing "/": the working folder of the tools ("/"
    // for a folder right below the root) and the project name. False when it has no "/".
    static bool SplitFolder(const std::wstring &folder, std::wstring &parent, std::wstring &name);

    const SJsProjectRow &Row() const { return m_row; }

protected:
    // Throws the plug-in's exception with the text.
    [[noreturn]] virtual void Fail(const std::wstring &text, int line) const = 0;

private:
    void CheckEmpty(const std::wstring &folder) const;
    bool RunTool(const std::vector<std::wstring> &arguments, const std::wstring &folder) const;
    // The bin folder of the global installs of the npm in the tool folder ("<prefix>/bin/").
    std::wstring GlobalBinFolder(const std::wstring &folder) const;

    const SJsProjectRow &m_row;
    SDK::IApplication *m_pApp = nullptr;
    CJsProjectWizard *m_pWizard = nullptr;
    CTaskExecutor *m_pRunner = nullptr;
};

// The creator throwing the plug-in's exception TException (built from a text, a line
// and the source file).
template<class TException> class CJsProjectCreatorOf : public CJsProjectCreator
{
public:
    using CJsProjectCreator::CJsProjectCreator;

protected:
    [[noreturn]] void Fail(const std::wstring &text, int line) const override
    {
        throw TException(text, line, Row().sourceFile.c_str());
    }
};

} // namespace PluginLib
} // namespace TE
