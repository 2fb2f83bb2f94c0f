#pragma once
// "Create Module": a two-page wizard for a new site module. Finish checks the name and
// the folder, writes mod_<name>.php, helper.php and tmpl/default.php when asked, the
// index file and the manifest into <folder>/mod_<name>, adds that folder to the open
// project and opens the files, the manifest last.

#include "KesmicExtensionFiles.h"

#include "Interface/IWizardHandler.h"
#include "Interface/SDKImpl.h"

#include <QDate>

#include <functional>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Kesmic {

// "January" ... "December" for 1 to 12, empty otherwise.
std::wstring MonthName(int month);

class CKesmicModuleCreator : public SDK::IWizardHandler
{
public:
    std::wstring modulename;   // M, as typed
    std::wstring loaddir;      // receives the module folder
    bool needhelper = false;
    bool needtmpl = false;
    SKesmicExtensionInfo info;

    void Init(SDK::IApplication *app) { m_pApp = app; }
    // The day the manifest's creation date is taken from (today unless set).
    void SetClock(std::function<QDate()> clock) { m_clock = std::move(clock); }

    // The default folder from the open project, the pages, the dialog (modal).
    void Run();
    // The open project's folder + "/modules", whether or not it exists; empty without one.
    std::wstring DefaultFolder() const;
    std::wstring BuildWizardXml(const std::wstring &folder) const;

    std::wstring OnFinish(std::wstring resultXml) override;
    void SetResult(std::wstring) override {}
    void OnControlChanged(std::wstring, std::wstring, SDK::IHTMLWizard *) override {}

    // Writes the module; false with the error text set ("Invalid path" when the module
    // folder cannot be made, "Invalid path: " and the path of a file that cannot be
    // written); nothing is opened then.
    bool CreateModule();
    const std::wstring &GetErrorText() const { return m_files.GetErrorText(); }
    const std::vector<std::wstring> &GetWrittenFiles() const { return m_files.GetFiles(); }

    // F: loaddir/mod_m.
    std::wstring ModuleFolder() const;
    std::wstring LowerName() const;
    std::wstring MakeHeader() const { return info.MakeHeader(); }
    std::wstring EntryText() const;
    std::wstring HelperText() const;
    std::wstring TemplateText() const;
    std::wstring ManifestText() const;

protected:
    // One result page's controls: the two flags off first.
    void ReadValues(const std::wstring &pageXml);
    static void BuildInfoPage(PluginLib::CWizardPageWriter &writer);

    std::wstring WriteEntryFile(const std::wstring &folder);
    std::wstring WriteHelper(const std::wstring &folder);
    std::wstring WriteTemplate(const std::wstring &folder);
    std::wstring WriteManifest(const std::wstring &folder);

private:
    std::wstring Written(const std::wstring &path, const std::wstring &text);

    SDK::IApplication *m_pApp = nullptr;
    std::function<QDate()> m_clock;
    CKesmicFileWriter m_files;
};

class CKesmicModeuleCreatorCmd : public SDK::CEmptyCmd
{
public:
    explicit CKesmicModeuleCreatorCmd(CKesmicModuleCreator *creator)
        : CEmptyCmd(L"Create Module")
        , m_pCreator(creator)
    {}
    void Execute(int) override
    {
        if (m_pCreator)
            m_pCreator->Run();
    }
    std::wstring GetName() override { return L"CKesmicModeuleCreatorCmd"; }

private:
    CKesmicModuleCreator *m_pCreator;
};

} // namespace Kesmic
} // namespace TE
