/*
 * Collects what one page holds through the Add calls, each kind in its own vector, and makes
 * widgets of it only when CreatePage is called. The dialog drives the rest: it has StoreControls
 * run before it looks for changes or saves, and it may build and destroy the same page many times.
 * The entries therefore have to outlast DestroyPage, while the layouts and controls belong to a
 * single build.
 */
#pragma once
// The generic preferences page: variables, groups, texts, items and custom controls,
// laid out from the variables' view descriptions when the dialog builds the page.

#include "Interface/IPreferences.h"

#include <QRect>

#include <map>
#include <string>
#include <vector>

class QBoxLayout;

namespace TE {
namespace SDK {

class CPreferenceTab final : public IPreferenceTab
{
public:
    // AddVariable takes the stretch first and the position last, while this entry keeps the
    // stretch last. All three are plain ints, so a swapped pair compiles without complaint.
    struct SVariableEntry
    {
        IPreferenceVariable *pVariable = nullptr;
        int nGroup = -1;
        int nPosition = -1;
        int nStretch = 0;
    };
    struct SGroup
    {
        int nHorizontal = 0;
        int nParent = -1;
    };
    struct SText
    {
        int nPosition = 0;
        std::wstring sText;
        int nEnd = -1;
    };
    struct SItem
    {
        QRect rect;
        std::wstring sText;
        int nValue = 0;
    };
    struct SCustomControl
    {
        IPFCustomControlCreator *pCreator = nullptr;
        int nGroup = -1;
        int nPosition = -1;
        int nStretch = 0;
    };

    // name is the translated path.
    explicit CPreferenceTab(const std::wstring &name);
    CPreferenceTab(const CPreferenceTab &) = delete;
    CPreferenceTab &operator=(const CPreferenceTab &) = delete;

    std::wstring GetName() override { return m_sName; }
    int AddGroup(int horizontal, int parentGroup) override;
    void AddVariable(IPreferenceVariable *variable, int stretch, int group, int position) override;
    void AddText(int position, const std::wstring &text) override;
    void AddCustomControl(IPFCustomControlCreator *creator,
                          int stretch,
                          int group,
                          int position) override;
    void AddItem(const QRect &rect, const std::wstring &text, int value) override;
    // The control list receives the widgets of the page's controls.
    void CreatePage(QWidget *parent, std::vector<QWidget *> &controls) override;
    // The dialog deletes the parent widget it gave to CreatePage before it calls this, and Qt
    // deletes child widgets with their parent. Pointers to those widgets may be dropped here but
    // not followed.
    void DestroyPage() override;
    void RestoreDefaults() override;
    void Cancel() override;
    void Apply() override;
    void StoreControls() override;
    void Release() override;
    // Called for the pages when the dialog fills its tree, not when this page is shown, so the
    // flag does not tell whether widgets exist.
    void OnDialogOpened() override { m_bOpened = true; }

    bool IsOpened() const { return m_bOpened; }
    const std::vector<SVariableEntry> &GetVariables() const { return m_aVariables; }
    const std::vector<SGroup> &GetGroups() const { return m_aGroups; }
    const std::vector<SText> &GetTexts() const { return m_aTexts; }
    const std::vector<SItem> &GetItems() const { return m_aItems; }
    const std::vector<SCustomControl> &GetCustomControls() const { return m_aCustomControls; }

    int m_nValid = TE::Base::IBase::Alive;

    const std::vector<CPFControl *> &GetControls() const { return m_aControls; }

private:
    // Private, so that outside code can neither delete a page nor put one on the stack.
    ~CPreferenceTab() override;
    // The layout of a group, made (inside its parent's) when first asked for.
    QBoxLayout *GroupLayout(int group);
    void Place(QWidget *widget, int group, int position, int stretch);

    std::wstring m_sName;
    bool m_bOpened = false;
    std::vector<SVariableEntry> m_aVariables;
    std::vector<SGroup> m_aGroups;
    std::map<int, QBoxLayout *> m_mapGroupLayouts;
    QBoxLayout *m_pTopLayout = nullptr;
    std::vector<CPFControl *> m_aControls;
    std::vector<SText> m_aTexts;
    std::vector<SItem> m_aItems;
    std::vector<SCustomControl> m_aCustomControls;
};

} // namespace SDK
} // namespace TE
