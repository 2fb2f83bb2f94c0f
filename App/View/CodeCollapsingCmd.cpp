#include "App/View/CodeCollapsingCmd.h"

using TE::SDK::SHotKey;

namespace {
constexpr int kMinus = Qt::Key_Minus;
constexpr int kPlus = Qt::Key_Plus;
} // namespace

CCodeCollapsingCmd::CCodeCollapsingCmd(TE::SDK::IApplication *app,
                                       const std::wstring &text,
                                       const SHotKey &hotKey)
    : CEmptyCmd(text)
    , m_pApp(app)
    , m_hotKey(hotKey)
{}

void CCodeCollapsingCmd::Update(TE::SDK::ICommandUI *ui)
{
    // Code collapsing needs the editor's blocks; until an editor view offers them the
    // commands stay disabled.
    ui->Enable(0);
}

CCollapseBlockCmd::CCollapseBlockCmd(TE::SDK::IApplication *app)
    : CCodeCollapsingCmd(app, L"Collapse Block", SHotKey{kMinus, SHotKey::Ctrl})
{}

CExpandBlockCmd::CExpandBlockCmd(TE::SDK::IApplication *app)
    : CCodeCollapsingCmd(app, L"Expand Block", SHotKey{kPlus, SHotKey::Ctrl})
{}

CCollapseAllBlocksCmd::CCollapseAllBlocksCmd(TE::SDK::IApplication *app)
    : CCodeCollapsingCmd(app, L"Collapse All Blocks", SHotKey{kMinus, SHotKey::Ctrl | SHotKey::Shift})
{}

CExpandAllBlocksCmd::CExpandAllBlocksCmd(TE::SDK::IApplication *app)
    : CCodeCollapsingCmd(app, L"Expand All Blocks", SHotKey{kPlus, SHotKey::Ctrl | SHotKey::Shift})
{}
