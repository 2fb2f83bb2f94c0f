#pragma once
// Pages of property grids (the Properties bar, grids in dialogs, grids on preference
// pages) and the grids that dialogs and preference pages hold.

#include "Components/TEPreferences/PreferencesList.h"
#include "Interface/IPreferences.h"
#include "Interface/IPropertyBar.h"
#include "Lib/Exceptions.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {

// A page of the Properties bar.
class CPropertyPage : public ITEPropertyPage
{
public:
    // grid: the list the page fills; owner: the bar (null for dialog pages).
    CPropertyPage(const std::wstring &name, IPropertyBar *owner, CPreferencesList *grid);
    CPropertyPage(const CPropertyPage &) = delete;
    CPropertyPage &operator=(const CPropertyPage &) = delete;

    void AddProperty(IPreferenceVariable *property, const std::wstring &group) override;
    void Release() override;
    std::vector<IPreferenceVariable *> GetProperties() override;
    std::vector<IPreferenceVariable *> FindProperties(const std::wstring &group) override;
    void Clear() override;
    // Fills the grid group by group; the number of groups.
    int Fill();

    const std::wstring &GetName() const { return m_sName; }

    int m_nValid = TE::Base::IBase::Alive;

protected:
    ~CPropertyPage() override;
    // The flag passed with every property row.
    virtual int Flag() const { return 0; }

    struct SRecord
    {
        IPreferenceVariable *pProperty;
        std::wstring sGroup;
    };

    std::wstring m_sName;
    std::vector<std::wstring> m_aGroups;
    std::vector<SRecord> m_aRecords;
    IPropertyBar *m_pOwner;
    CPreferencesList *m_pGrid;
};

// A page of a dialog grid; Release only empties it.
class CDlgPropertyPage : public CPropertyPage
{
public:
    CDlgPropertyPage(const std::wstring &name, CPreferencesList *grid, int flag);

    void Release() override;
    // The grid that made the page ends it.
    void Destroy() { delete this; }

protected:
    int Flag() const override { return m_nFlag; }

private:
    int m_nFlag;
};

// A page of a grid on a preference page: flag 0; Release empties and ends it.
class CPreferencesPropertyPage : public CDlgPropertyPage
{
public:
    CPreferencesPropertyPage(const std::wstring &name, CPreferencesList *grid);

    void Release() override;
};

// A property grid inside a dialog.
class CTEPropertyList : public CPreferencesList, public IDlgPropertyCtrl
{
    Q_OBJECT

public:
    CTEPropertyList();
    ~CTEPropertyList() override;

    void Clear() override;
    ITEPropertyPage *CreatePage(const std::wstring &name, int flag) override;
    ITEPropertyPage *GetPage() override { return m_pPage; }
    void SetPage(ITEPropertyPage *page) override;
    void Release() override;
    QWidget *GetWidget() override { return this; }

    int m_nValid = TE::Base::IBase::Alive;

private:
    ITEPropertyPage *m_pPage = nullptr;
    // The dialog pages made here; they end with the grid.
    std::vector<CDlgPropertyPage *> m_aPages;
};

// The grid of a preference page.
class CTEPreferencesPropertyList : public CTEPropertyList
{
    Q_OBJECT

public:
    ITEPropertyPage *CreatePreferencesPage(const std::wstring &name);
    QWidget *Init();
};

// Registered on a preference page: makes a grid each time the page is built and hands it
// to whoever connected to the signal.
class CTEPreferencesPropertyListCreator final : public IPFCustomControlCreator,
                                                public IDlgPropertyCtrlCreator
{
public:
    CTEPreferencesPropertyListCreator() = default;

    void Release() override;
    QWidget *CreateControl() override;
    void Reserved() override {}

    int m_nValid = TE::Base::IBase::Alive;
    int m_nCreatorValid = TE::Base::IBase::Alive;

private:
    ~CTEPreferencesPropertyListCreator() override = default;
};

} // namespace SDK
} // namespace TE
