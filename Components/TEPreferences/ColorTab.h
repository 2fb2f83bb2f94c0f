#pragma once
// The colour page "Editor/Colors". It keeps what the colour settings collect: the colour
// groups with their variables in declaration order and each group's sample text. The
// page's controls (schemes, items, colour combos, preview) are built on top of this.

#include "Interface/IPreferences.h"

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SDK {

class CColorSettings;

// One colour group: the variables "<name>:<item>" in declaration order.
struct CColorGroup
{
    std::vector<IPreferenceVariable *> aVariables;
    std::wstring sName;
    std::wstring sCaption;
};

// A piece of a group's sample text drawn in one item's colours; either variable may be
// null when that item was never declared.
struct CSampleRun
{
    IPreferenceVariable *pColor = nullptr;
    IPreferenceVariable *pFont = nullptr;
    std::wstring sText;
};

class CColorTab final : public IPreferenceTab
{
public:
    CColorTab(IASManager *manager, CColorSettings *settings);
    CColorTab(const CColorTab &) = delete;
    CColorTab &operator=(const CColorTab &) = delete;

    std::wstring GetName() override;
    int AddGroup(int horizontal, int parentGroup) override;
    void AddVariable(IPreferenceVariable *variable, int stretch, int group, int position) override;
    void AddText(int position, const std::wstring &text) override;
    void AddCustomControl(IPFCustomControlCreator *creator,
                          int stretch,
                          int group,
                          int position) override;
    void AddItem(const QRect &rect, const std::wstring &text, int value) override;
    void CreatePage(QWidget *parent, std::vector<QWidget *> &controls) override;
    void DestroyPage() override;
    void RestoreDefaults() override;
    void Cancel() override;
    void Apply() override;
    void StoreControls() override {}
    void Release() override;
    void OnDialogOpened() override {}

    // Files the variable under the first group of that name, or a new group at the end.
    virtual void AddColorVariable(IPreferenceVariable *variable, const std::wstring &group);
    virtual void Reserved();

    // Reads the sample file and keeps its runs as the group's sample text. A file that
    // cannot be opened throws CXmlError and changes nothing.
    void RegisterColors(const std::wstring &group, const std::wstring &samplePath);
    // Only a group that has a variable takes a caption.
    void SetGroupCaption(const std::wstring &group, const std::wstring &caption);

    // "&amp;", "&lt;", "&gt;", "&apos;", "&quot;" replaced one after another, each over the
    // whole text.
    static std::wstring UnescapeXmlEntities(const std::wstring &text);

    const std::vector<CColorGroup> &GetGroups() const { return m_aGroups; }
    const std::map<std::wstring, std::vector<CSampleRun>> &GetSamples() const { return m_mapSamples; }

    int m_nValid = TE::Base::IBase::Alive;

private:
    ~CColorTab() override;

    // Every variable of every group.
    template<typename Visit>
    void ForEachVariable(Visit visit);

    std::vector<CColorGroup> m_aGroups;
    std::vector<TE::Base::IBase *> m_aOwned;
    std::map<std::wstring, std::vector<CSampleRun>> m_mapSamples;
    CColorSettings *m_pSettings;
    IASManager *m_pManager;
};

} // namespace SDK
} // namespace TE
