#pragma once
// "Create Component": a two-page wizard in the program's wizard dialog for a new site
// component. Finish checks the name and the folders and runs the generator of the
// version typed ("3." and more: the version-3 family; anything else the older ones).

#include "KesmicComponentCreator.h"

#include "Interface/IWizardHandler.h"
#include "Interface/SDKImpl.h"

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Kesmic {

// Whether every character of the name is a letter or a number of any script, or "_";
// bad counts those that are not.
bool IsExtensionName(const std::wstring &name, int *bad = nullptr);

class CKesmicComponentWizard : public SDK::IWizardHandler
{
public:
    void Init(SDK::IApplication *app);

    // The defaults from the open project, the pages, the dialog (modal).
    void Run();
    // The wizard XML with the folder defaults given.
    std::wstring BuildWizardXml(const std::wstring &userFolder, const std::wstring &adminFolder) const;
    // The defaults: the open project's "components" and "administrator/components" when
    // they exist, else empty.
    void DefaultFolders(std::wstring &userFolder, std::wstring &adminFolder) const;

    // Values read, checked ("message\n" each), then the generator; an empty answer
    // lets the dialog close.
    std::wstring OnFinish(std::wstring resultXml) override;
    void SetResult(std::wstring) override {}
    void OnControlChanged(std::wstring, std::wstring, SDK::IHTMLWizard *) override {}

    const CKesmicComponentCreator &GetValues() const { return m_values; }
    // The generator of the last Finish: true for the version-3 one.
    bool LastRunWasVersion3() const { return m_bLastThree; }
    const CKesmicComponentCreator &GetGenerator(bool three) const { return three ? m_creator3 : m_creator; }

protected:
    // The controls of one result page into the values.
    void ReadValues(const std::wstring &name, const std::wstring &value);
    // The second page.
    static void BuildInfoPage(PluginLib::CWizardPageWriter &writer);

private:
    SDK::IApplication *m_pApp = nullptr;
    CKesmicComponentCreator m_values;
    CKesmicComponentCreator m_creator3;
    CKesmicComponentCreator m_creator;
    bool m_bLastThree = false;
};

class CKesmicComponentCreatorCmd : public SDK::CEmptyCmd
{
public:
    explicit CKesmicComponentCreatorCmd(CKesmicComponentWizard *wizard)
        : CEmptyCmd(L"Create Component")
        , m_pWizard(wizard)
    {}
    void Execute(int) override
    {
        if (m_pWizard)
            m_pWizard->Run();
    }
    std::wstring GetName() override { return L"CKesmicComponentCreatorCmd"; }

private:
    CKesmicComponentWizard *m_pWizard;
};

} // namespace Kesmic
} // namespace TE
