#pragma once
// "Create MVC": a two-page wizard for one controller, one model and the view templates
// of the controller's actions in a Tortel application. Finish checks the names, writes
// src/Controller/<Name>Controller.php, src/Model/<Model>.php and
// src/Template/<Name>/<action>.ctp (UTF-8, each with the author's header), adds them to
// the open project and opens them, in that order. A file that cannot be written ends
// the run: nothing is added or opened.

#include "Framework/Creator/GeneratedFiles.h"
#include "Interface/IWizardHandler.h"
#include "Interface/SDKImpl.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Tortel {

class CCakeMVCCreator : public SDK::IWizardHandler
{
public:
    // The entered values, overwritten by every result.
    std::wstring loaddir;
    std::wstring controller;
    std::wstring model;
    std::wstring author;
    std::wstring authormail;
    std::wstring authorurl;
    std::wstring copyright;
    std::wstring license;

    void Init(SDK::IApplication *app) { m_pApp = app; }

    // The pages with the default folder, run in the wizard dialog (modal).
    void RunWizard();
    // The open project's folder + "/src" when that is a folder; empty otherwise.
    std::wstring DefaultFolder() const;
    std::wstring BuildPageXml(const std::wstring &folder) const;

    std::wstring OnFinish(std::wstring resultXml) override;
    void SetResult(std::wstring) override {}
    void OnControlChanged(std::wstring, std::wstring, SDK::IHTMLWizard *) override {}

    // One result page's controls, the names normalised and the actions split.
    void ReadResult(const std::wstring &pageXml);
    // The messages of the checks, each ended by "\n"; empty when the entries pass.
    std::wstring CheckValues() const;
    // Writes the files; false with the error text set. On success the files are added
    // to the open project and opened.
    bool Generate();

    // "Users" from "userscontroller" or "UsersController"; the first letter upper-case.
    static std::wstring ControllerName(const std::wstring &typed);
    // The action names of "index; view ;edit": trimmed, non-empty, letters, digits and
    // "_" only.
    static std::vector<std::wstring> SplitActions(const std::wstring &text);
    // Letters, digits (any script) and "_" only; the empty name passes.
    static bool IsName(const std::wstring &name);

    std::wstring BuildHeader() const;
    std::wstring ControllerText() const;
    std::wstring ModelText() const;
    std::wstring TemplateText() const;

    const std::vector<std::wstring> &GetActions() const { return m_actions; }
    const std::wstring &GetErrorText() const { return m_files.GetErrorText(); }
    const std::vector<std::wstring> &GetWrittenFiles() const { return m_files.GetFiles(); }

private:
    SDK::IApplication *m_pApp = nullptr;
    std::vector<std::wstring> m_actions;
    PluginLib::CGeneratedFiles m_files;
};

class CCakeMVCCreatorCmd : public SDK::CEmptyCmd
{
public:
    explicit CCakeMVCCreatorCmd(CCakeMVCCreator *creator)
        : CEmptyCmd(L"Create MVC")
        , m_pCreator(creator)
    {}
    void Execute(int) override
    {
        if (m_pCreator)
            m_pCreator->RunWizard();
    }
    std::wstring GetName() override { return L"CCakeMVCCreatorCmd"; }

private:
    CCakeMVCCreator *m_pCreator;
};

} // namespace Tortel
} // namespace TE
