/*
 * Runs a pop-up over the parser's workspace symbol tree and opens the symbol picked there. Execute
 * builds the item source from the tree and hands it to the pop-up's Run; accept turns the selected
 * row into m_pResult, and OpenResult passes that to the selector. OpenResult therefore has to come
 * after Run and before the pop-up is deleted.
 */
#include "Portfolio/FindSymbolsInWorkspace.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IParserComponent.h"
#include "Lib/MessageBox.h"
#include "Polyglot/Polyglot.h"

#include <QMainWindow>

namespace TE {
namespace Portfolio {

CFindSymbolsInWorkSpaceCtrl::CFindSymbolsInWorkSpaceCtrl(QWidget *parent, SDK::IApplication *app)
    : CWorkSpaceCommandCtrl(TE::Base::OnlineHelpSite() + QStringLiteral("#project_find_symbol.html"), parent, app)
    , m_selector(app)
{}

void CFindSymbolsInWorkSpaceCtrl::InitTitle()
{
    setWindowTitle(QString::fromStdWString(Polyglot::CPolyglot::LoadStr(std::wstring(L"Find symbols"))));
}

QIcon CFindSymbolsInWorkSpaceCtrl::GetItemIcon(Item item)
{
    if (item.symbol && item.symbol->GetKind())
        return item.symbol->GetKind()->GetIcon();
    return QIcon();
}

void CFindSymbolsInWorkSpaceCtrl::accept()
{
    // Cleared first, so a missing row or one without a symbol leaves no result from an earlier
    // accept.
    m_pResult.reset();
    if (const Item *row = GetSelectedItem()) {
        if (row->symbol) {
            const std::vector<SyntaxParser::SSymbolRange> places = row->symbol->GetPlaces();
            // Stays default-constructed when no place lies in the row's file; the result is still
            // made. With two places, a row->place of 2 is out of range and the loop below goes by
            // the file instead.
            SyntaxParser::SSymbolRange chosen;
            // The row's own place; else the first place in the row's file.
            if (row->place >= 0 && size_t(row->place) < places.size() && places[size_t(row->place)].file == row->path) {
                chosen = places[size_t(row->place)];
            } else {
                for (const SyntaxParser::SSymbolRange &place : places) {
                    if (place.file == row->path) {
                        chosen = place;
                        break;
                    }
                }
            }
            m_pResult = std::make_unique<SFoundSymbol>(SFoundSymbol{row->name, row->path, chosen, row->symbol->GetKind()});
        }
    }
    CWorkSpaceCommandCtrl::accept();
}

void CFindSymbolsInWorkSpaceCtrl::OpenResult()
{
    if (m_pResult)
        m_selector.Select(*m_pResult);
}

SDK::HotKeys CFindSymbolInWorkSpace::GetDefaultHotKeys()
{
    return {SDK::SHotKey{Qt::Key_S, SDK::SHotKey::Shift | SDK::SHotKey::Alt}};
}

void CFindSymbolInWorkSpace::Execute(int)
{
    SyntaxParser::ISymbolTree *tree = nullptr;
    // A null parser or store just leaves tree null and the pop-up still runs, whereas a CException
    // ends the command quietly.
    try {
        auto parser = m_pApp->GetComponentAs<SyntaxParser::IParserComponent>(L"IParserComponent");
        SyntaxParser::ISymbolStore *store = parser ? parser->GetSymbolStore() : nullptr;
        tree = store ? store->GetWorkspaceTree(0) : nullptr;
    } catch (const TE::Base::CException &) {
        // No parser: no pop-up.
        return;
    }
    CWorkSpaceItemsSource source(tree);
    auto *popup = new CFindSymbolsInWorkSpaceCtrl(MainWindowOf(m_pApp), m_pApp);
    popup->Run(source);
    popup->OpenResult();
    popup->deleteLater();
}

} // namespace Portfolio
} // namespace TE
