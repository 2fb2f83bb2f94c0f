#pragma once
// A framework's new-project wizard: it runs the application's wizard dialog over the
// pages the plug-in builds, reads the dialog's result into its values on Finish, checks
// them in order and runs the creator inside that Finish; a failure becomes the text the
// dialog shows while it stays open. Typed passwords are wiped when the run ends.

#include "Interface/IWizardHandler.h"
#include "PluginLib/Framework/WizardValues.h"

#include <functional>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace PluginLib {

class CWizardPageWriter;

// Hands every control of a wizard dialog's result ("/root/page", "/page/control",
// "@name", "@value") to take, in the result's order.
void ReadWizardResult(
    const std::wstring &resultXml,
    const std::function<void(const std::wstring &name, const std::wstring &value)> &take);
// The string value of the first node the query finds in xml; empty when none.
std::wstring QueryStringValue(const std::wstring &xml, const std::wstring &query);
// The project manager's frameworks list; empty without an application, a project
// manager or a list.
std::wstring ReadFrameworksList(SDK::IApplication *app);

// The check of a table prefix the creators write into scripts and statements as it is:
// "Incorrect table prefix" unless it is made of A-Z, a-z, 0-9 and "_" only.
std::wstring CheckTablePrefix(const CWizardValues &values);

// length characters of A-Z, a-z and 0-9, each drawn from the system's secure random
// source (keys and salts of new sites).
std::wstring SecureRandomText(int length);

// How a creator's failure reaches the dialog: a TE::Base::CException gives prefix,
// separator, its message and "\n"; anything else plain and "\n".
struct SWizardFailureTexts
{
    std::wstring prefix; // "Cannot create Kesmic project because error"
    std::wstring separator = L":\n";
    std::wstring plain; // "Cannot create Kesmic project"

    // "Cannot create <name> project because error", ":\n", "Cannot create <name> project".
    static SWizardFailureTexts ForProject(const std::wstring &name);
};

class CFrameworkWizard : public SDK::IWizardHandler, public CWizardValues
{
public:
    // Builds the site in folder; throws on failure.
    using Creator = std::function<void(const std::wstring &folder)>;
    // A check over the values read: empty when they pass, else its message.
    using Check = std::function<std::wstring(const CWizardValues &)>;

    CFrameworkWizard();
    ~CFrameworkWizard() override;

    void Init(SDK::IApplication *app);
    void SetCreator(Creator creator) { m_creator = std::move(creator); }
    // The creator as an object whose Create(folder) builds the project.
    template<typename TCreator> void SetCreatorObject(TCreator *creator)
    {
        SetCreator([creator](const std::wstring &folder) { creator->Create(folder); });
    }
    void SetFailureTexts(SWizardFailureTexts texts) { m_failure = std::move(texts); }
    // Whether a run reads the frameworks list for its pages (on by default); a wizard
    // whose pages do not need it asks the download server for nothing.
    void SetReadsFrameworksList(bool reads) { m_bReadsFrameworksList = reads; }

    // The checks, in order: a required field and its message, or any check.
    void AddRequired(const std::wstring &field, const std::wstring &message);
    void AddCheck(Check check);
    // The checks of a site wizard, in order: the database name, host and user, the
    // administrator's login and password (the fields adminLogin and adminPassword), then
    // the table prefix (CheckTablePrefix).
    void AddSiteChecks(const std::wstring &adminLogin, const std::wstring &adminPassword);
    // A required field checked only when "Use Database" is on.
    void AddRequiredWithDatabase(const std::wstring &field, const std::wstring &message);

    // One run: values and result reset, folder and URL kept, pages built (BuildPages),
    // the dialog run; true when SetResult came during this run. Passwords and the
    // result text are wiped when the dialog has closed.
    bool
    CreateProject(const std::wstring &name, const std::wstring &folder, const std::wstring &url);

    // Reset, result read, checks joined "message\n"; when they pass, the creator.
    std::wstring OnFinish(std::wstring resultXml) override;
    void SetResult(std::wstring resultXml) override;
    void OnControlChanged(std::wstring, std::wstring, SDK::IHTMLWizard *) override {}

    // The dialog's result ("/root/page", "/page/control", "@name", "@value") through
    // the value table; unknown names are ignored.
    void ReadResult(const std::wstring &resultXml);
    // Every failed check's message followed by "\n"; empty when all pass.
    std::wstring CheckValues() const;

    const std::wstring &GetProjectFolder() const { return m_sFolder; }
    const std::wstring &GetProjectUrl() const { return m_sUrl; }
    const std::wstring &GetResult() const { return m_sResult; }
    // The frameworks list as read for the last run's pages.
    const std::wstring &GetFrameworksListText() const { return m_sFrameworksList; }
    SDK::IApplication *GetApp() const { return m_pApp; }

    // The project manager's frameworks list; empty when there is none.
    std::wstring ReadFrameworksList() const;

protected:
    // The wizard XML for a new project of that name (through CWizardPageWriter).
    virtual std::wstring BuildPages(const std::wstring &projectName) = 0;
    // Runs the creator set; without one, fails.
    virtual void RunCreator(const std::wstring &folder);

private:
    SDK::IApplication *m_pApp = nullptr;
    Creator m_creator;
    SWizardFailureTexts m_failure;
    std::vector<Check> m_checks;
    std::wstring m_sResult;
    bool m_bResultSet = false;
    std::wstring m_sFolder;
    std::wstring m_sUrl;
    std::wstring m_sFrameworksList;
    bool m_bReadsFrameworksList = true;
};

} // namespace PluginLib
} // namespace TE
