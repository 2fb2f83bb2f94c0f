#pragma once
// The style rules that name the word under the mouse, shown as a tooltip, and the dialog
// that lets the user pick one rule when several apply.

#include "Interface/IResolveDialog.h"
#include "Interface/IToolTipManager.h"
#include "Lib/FileLink.h"

#include <boost/shared_ptr.hpp>

#include <QDialog>
#include <QRect>
#include <string>
#include <vector>

class QListWidget;

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

class CCSSTTHandler : public TE::SDK::IToolTipHandler
{
public:
    static boost::shared_ptr<CCSSTTHandler> Create(TE::SDK::IToolTipManager *manager,
                                                  TE::SDK::IApplication *app);
    CCSSTTHandler(TE::SDK::IToolTipManager *manager, TE::SDK::IApplication *app);

    bool CheckPosition(int x, int y) override;
    bool HasKeyboardToolTip() override { return false; }
    std::wstring GetText() override { return m_text; }
    TE::Base::CTextPoint GetTextPosition() override;
    QPoint GetScreenPos() override { return QPoint(0, 0); }
    int GetPriority() override { return 50; }
    bool IsHtml() override { return true; }
    QRect GetHotRect() override { return m_hotRect; }

    const std::wstring &GetWord() const { return m_word; }

    // The word of letters, digits, "_" and "-" around the column of the line.
    static std::wstring WordAt(const std::wstring &line, int column, int *start = nullptr);
    // More than ten lines keep the first ten, "...", and the tail after the last line
    // feed; then line feeds become "<br>" and tabs three spaces.
    static std::wstring Shorten(const std::wstring &text);

private:
    TE::SDK::IToolTipManager *m_pManager = nullptr;
    TE::SDK::IApplication *m_pApp = nullptr;
    std::wstring m_word;
    std::wstring m_ruleFile;
    std::wstring m_text;
    QRect m_hotRect;
    CFileLink m_ruleLink;
};

class CCSSResolveDlg : public QDialog, public Controls::IResolveDialog
{
    Q_OBJECT

public:
    explicit CCSSResolveDlg(QWidget *parent);

    void Release() override { delete this; }
    int Run() override;
    CFileLink GetSelected() override;
    void AddItem(const CFileLink &link) override;

    QListWidget *GetList() const { return m_pList; }

    void accept() override;

private:
    QListWidget *m_pList = nullptr;
    std::vector<CFileLink> m_items;
    int m_nSelected = -1;
};
