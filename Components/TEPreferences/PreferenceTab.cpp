#include "Components/TEPreferences/PreferenceTab.h"

namespace TE {
namespace SDK {

CPreferenceTab::CPreferenceTab(const std::wstring &name)
    : m_sName(name)
{}

CPreferenceTab::~CPreferenceTab()
{
    for (SCustomControl &control : m_aCustomControls) {
        if (control.pCreator)
            control.pCreator->Release();
    }
    m_nValid = TE::Base::IBase::Dead;
}

void CPreferenceTab::Release()
{
    delete this;
}

int CPreferenceTab::AddGroup(int horizontal, int parentGroup)
{
    m_aGroups.push_back({horizontal, parentGroup});
    return static_cast<int>(m_aGroups.size()) - 1;
}

void CPreferenceTab::AddVariable(IPreferenceVariable *variable, int stretch, int group, int position)
{
    // Groups may be added after their members (the language choice joins group 0 of
    // "IDE/General" before anyone adds it), so the index is only resolved when the page
    // is built.
    if (!variable)
        return;
    m_aVariables.push_back({variable, group, position, stretch});
}

void CPreferenceTab::AddText(int position, const std::wstring &text)
{
    if (!m_aTexts.empty())
        m_aTexts.back().nEnd = position - 10;
    m_aTexts.push_back({position, text, -1});
}

void CPreferenceTab::AddCustomControl(IPFCustomControlCreator *creator,
                                      int stretch,
                                      int group,
                                      int position)
{
    if (!creator)
        return;
    m_aCustomControls.push_back({creator, group, position, stretch});
}

void CPreferenceTab::AddItem(const QRect &rect, const std::wstring &text, int value)
{
    m_aItems.push_back({rect, text, value});
}

void CPreferenceTab::CreatePage(QWidget *parent, std::vector<CPFControl *> &controls)
{
    // The page's widgets come with the property-form controls; until then a page shows
    // no controls and hands none to the dialog.
    Q_UNUSED(parent)
    Q_UNUSED(controls)
}

void CPreferenceTab::DestroyPage()
{
    m_aControls.clear();
    m_mapGroupLayouts.clear();
    m_pTopLayout = nullptr;
}

void CPreferenceTab::RestoreDefaults()
{
    for (const SVariableEntry &entry : m_aVariables)
        entry.pVariable->DefaultToSaved();
}

// Cancel, Apply and StoreControls act on the controls of the built page; a page
// without widgets has none.
void CPreferenceTab::Cancel() {}

void CPreferenceTab::Apply() {}

void CPreferenceTab::StoreControls() {}

} // namespace SDK
} // namespace TE
