#pragma once
// The colour page "Editor/Colors". It keeps what the colour settings collect: the colour
// groups with their variables in declaration order and each group's sample text. The
// page's controls (schemes, items, colour combos, preview) are built on top of this.

#include "Interface/IPreferences.h"

#include <QMetaObject>

#include <boost/signals2/connection.hpp>

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SDK {

class CColorSettings;
class CColorPreview;
class CColorTabLabel;
class CFontCheckBox;
class CGroupCombo;
class CPFColorCombo;
class CSaveAsButton;
class CSchemeCombo;
class CVarsListBox;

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

    // Keeps the sample file's runs as the group's sample text (read on first use of the
    // samples). A file that cannot be opened throws CXmlError at once and changes nothing.
    void RegisterColors(const std::wstring &group, const std::wstring &samplePath);
    // Only a group that has a variable takes a caption.
    void SetGroupCaption(const std::wstring &group, const std::wstring &caption);

    // "&amp;", "&lt;", "&gt;", "&apos;", "&quot;" replaced one after another, each over the
    // whole text.
    static std::wstring UnescapeXmlEntities(const std::wstring &text);

    // The name stored as the selected scheme, up to its first NUL.
    std::wstring GetSelectedSchemeName() const;

    // Handlers of the page's controls.
    void OnColorChanged() {}
    void OnSchemeChanged();
    void OnGroupChanged();
    void OnItemActivated();
    void OnPreviewClicked(IPreferenceVariable *variable);
    void OnDeleteScheme();
    void OnSaveAs();

    // The controls while the page is built (null otherwise).
    CSchemeCombo *GetSchemeCombo() const { return m_pSchemeCombo; }
    CSaveAsButton *GetSaveAsButton() const { return m_pSaveAs; }
    CSaveAsButton *GetDeleteButton() const { return m_pDelete; }
    CGroupCombo *GetGroupCombo() const { return m_pGroupCombo; }
    CVarsListBox *GetItemsList() const { return m_pItems; }
    CPFColorCombo *GetForeCombo() const { return m_pForeCombo; }
    CPFColorCombo *GetBackCombo() const { return m_pBackCombo; }
    CFontCheckBox *GetFontBox(int index) const { return m_aFontBoxes[index]; }
    CColorPreview *GetPreview() const { return m_pPreview; }
    const std::wstring &GetPageSchemeName() const { return m_sPageScheme; }

    const std::vector<CColorGroup> &GetGroups() const { return m_aGroups; }
    const std::map<std::wstring, std::vector<CSampleRun>> &GetSamples() const;

    int m_nValid = TE::Base::IBase::Alive;

private:
    ~CColorTab() override;

    // Every variable of every group.
    template<typename Visit>
    void ForEachVariable(Visit visit);

    void ReadPendingSamples() const;
    std::vector<CSampleRun> ReadSample(const std::wstring &group, const std::wstring &samplePath) const;
    void FillItemsList();
    void OnItemSelected();
    void UpdateFontBoxes();
    void WriteFontFlags();
    void ShowComboValues();
    void ForgetControls();
    void EnableDelete();
    IPreferenceVariable *CurrentVariable() const;
    const CColorGroup *GroupOfCaption(const QString &caption) const;
    QWidget *MainWindow() const;
    float ScaleFactor() const;

    CSchemeCombo *m_pSchemeCombo = nullptr;
    CColorTabLabel *m_pSchemeLabel = nullptr;
    CSaveAsButton *m_pSaveAs = nullptr;
    CSaveAsButton *m_pDelete = nullptr;
    bool m_bPageBuilt = false;
    std::vector<CColorGroup> m_aGroups;
    std::vector<TE::Base::IBase *> m_aOwned;
    CGroupCombo *m_pGroupCombo = nullptr;
    CVarsListBox *m_pItems = nullptr;
    CPFColorCombo *m_pForeCombo = nullptr;
    CPFColorCombo *m_pBackCombo = nullptr;
    int m_nFontFlags = 0;
    CFontCheckBox *m_aFontBoxes[3] = {nullptr, nullptr, nullptr};
    CColorPreview *m_pPreview = nullptr;
    mutable std::map<std::wstring, std::vector<CSampleRun>> m_mapSamples;
    // Registered sample files not read yet, by group.
    mutable std::map<std::wstring, std::wstring> m_mapPendingSamples;
    std::wstring m_sPageScheme;
    bool m_bPageSchemeKnown = false;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
    QMetaObject::Connection m_pageGone;
    CColorSettings *m_pSettings;
    IASManager *m_pManager;
};

} // namespace SDK
} // namespace TE
