#pragma once
// The Properties bar's widget: the property grid of the page a component shows. The
// docking-bar manager makes it and later the bar named "Properties" around it.

#include "Interface/IPropertyBar.h"
#include "Lib/Exceptions.h"

#include <QWidget>

class CDocBarManager;
class QHBoxLayout;

namespace TE {
namespace SDK {

class CPreferencesList;

class CPropertyBar : public QWidget, public IPropertyBar
{
    Q_OBJECT

public:
    explicit CPropertyBar(CDocBarManager *manager);
    ~CPropertyBar() override;

    ITEPropertyPage *CreatePage(const std::wstring &name) override;
    void ShowPage(ITEPropertyPage *page) override;
    void SetPage(ITEPropertyPage *page) override;
    ITEPropertyPage *GetPage() override { return m_pPage; }
    void Clear() override;
    void Release() override;

    int m_nValid = TE::Base::IBase::Alive;

    CDocBarManager *GetManager() const { return m_pManager; }
    CPreferencesList *GetGrid() const { return m_pGrid; }

private:
    ITEPropertyPage *m_pPage = nullptr;
    CPreferencesList *m_pGrid = nullptr;
    QHBoxLayout *m_pLayout = nullptr;
    CDocBarManager *m_pManager = nullptr;
};

} // namespace SDK
} // namespace TE
