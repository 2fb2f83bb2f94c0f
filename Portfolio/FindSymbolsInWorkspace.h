#pragma once
// "Find Symbols...": every symbol the parser knows in the workspace in a pop-up, narrowed
// by a part of its qualified name; the chosen definition opens with its name selected.

#include "Interface/SDKImpl.h"
#include "Portfolio/SymbolSelector.h"
#include "Portfolio/WorkSpaceCommandCtrl.h"

#include <memory>

namespace TE {
namespace Portfolio {

class CFindSymbolsInWorkSpaceCtrl : public CWorkSpaceCommandCtrl
{
    Q_OBJECT
public:
    CFindSymbolsInWorkSpaceCtrl(QWidget *parent, SDK::IApplication *app);

    void InitTitle() override;
    QIcon GetItemIcon(Item item) override;
    std::wstring GetDialogName() override { return L"FSCTRL"; }
    const SFoundSymbol *GetResult() const { return m_pResult.get(); }
    // Opens the chosen definition; nothing without a result.
    void OpenResult();

public slots:
    void accept() override;

private:
    std::unique_ptr<SFoundSymbol> m_pResult;
    CSymbolSelector m_selector;
};

class CFindSymbolInWorkSpace : public SDK::CEmptyCmd
{
public:
    explicit CFindSymbolInWorkSpace(SDK::IApplication *app)
        : CEmptyCmd(L"Find Symbols...", std::wstring(), 0)
        , m_pApp(app)
    {}
    SDK::HotKeys GetDefaultHotKeys() override;
    std::wstring GetName() override { return L"CFindSymbolInWorkSpace"; }
    std::wstring GetCategory() override { return L"Project"; }
    void Execute(int) override;

private:
    SDK::IApplication *m_pApp;
};

} // namespace Portfolio
} // namespace TE
