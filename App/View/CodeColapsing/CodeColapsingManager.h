#pragma once
// The code collapsing manager of a view: the collapsible blocks of the view's document
// (read from the parser's result by the block finders), which of them are collapsed,
// and for every document line whether it is shown. It keeps the blocks in step with
// edits without searching the text, searches again after the next parse only when an
// edit touched a character that opens or closes a block, and folds the editor's lines
// to match: a collapsed block hides the lines after its first line.

#include "App/View/CodeColapsing/CodeColapsingFiller.h"
#include "App/View/CodeColapsing/CodeCollapsingHandler.h"
#include "Interface/ICodeColapsingManager.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IDocument;
class IStandartDocument;
class IApplication;
} // namespace SDK
namespace Editor {
class IDocBuffer;
}
} // namespace TE

class CCCToolTipHandler;

class CCodeColapsingManager final : public TE::Editor::ICodeColapsingManager
{
public:
    using SCollapsingBlock = TE::Editor::SCollapsingBlock;
    using CTextPoint = TE::CTextPoint;

    explicit CCodeColapsingManager(TE::SDK::IDocument *document);
    ~CCodeColapsingManager() override;
    CCodeColapsingManager(const CCodeColapsingManager &) = delete;
    CCodeColapsingManager &operator=(const CCodeColapsingManager &) = delete;

    TE::Editor::IViewEdit *GetViewEdit() override { return m_pEdit; }
    int IsEnabled() override { return m_nEnabled; }
    int IsActive() override { return m_nActive; }
    int FindBlock(int column, int line, SCollapsingBlock &block) override;
    int IsPosShown(int column, int line) override;
    int FindBlockContaining(int column, int line, SCollapsingBlock &block) override;
    int FindInnermostBlock(int column, int line) override;
    SCollapsingBlock GetBlockAtViewLine(int viewLine) override;
    std::wstring GetBlockText(const CTextPoint &pos) override;
    void Attach(TE::Editor::IViewEdit *edit) override;
    void Refresh() override;
    void ToggleBlockAtY(int y) override;
    int ExpandAt(const CTextPoint &pos) override;
    void OnTextInserted(const CTextPoint &start, const CTextPoint &end, const std::wstring &text) override;
    void OnTextRemoving(const CTextPoint &start, const CTextPoint &end) override;
    void Invalidate(int, int) override { UpdateVisibility(); }
    void SetCollapsedBlocks(std::vector<TE::Editor::SBlockRange> blocks) override;
    // Collapsed after the next parse, or at once when the blocks are known already.
    void SetPendingBlocks(std::vector<TE::Editor::SBlockRange> blocks) override;
    void ExpandAll() override;
    void CollapseAll() override;
    std::vector<TE::Editor::SBlockRange> GetCollapsedBlocks() override;
    std::vector<SCollapsingBlock> &GetBlocks() override { return m_blocks; }
    int IsLineVisible(int line) override;
    int IsLineFullyShown(int line) override;
    int MapLine(int index, int toVisible) override;
    int GetFirstVisibleLine() override;
    int GetEndVisibleLine() override;
    void UpdateVisibility() override;
    int CountShownLines() override;
    int CountShownLinesInPage() override;

    // A line filler over this manager's lines (with word wrap when asked): the caller
    // owns it. viewWidth 0 takes the view's width.
    std::unique_ptr<TE::Editor::IFiller> CreateFiller(int wordWrap, int viewWidth = 0);
    // The tag tree of the "XML" finder; throws when there is none.
    TE::SyntaxParser::CTagTree &GetXmlTagTree();
    // The block search over a given parsed document and its text (Refresh uses the
    // parser's document of this view's document).
    void SearchIn(TE::SyntaxParser::IGRDocument &parsed, ICollapsingText &text);
    // What the view does after each parse: search when needed, apply pending blocks.
    void AfterParse();
    // Sets a block's collapsed flag and brings everything in step: count, lines, folds,
    // the signal; when collapsing hides the caret it moves to the block's start.
    void SetCollapsed(int index, int collapsed);
    int GetCollapsedCount() const { return m_nCollapsedCount; }
    // Whether an edit asked for a new search at the next parse.
    int IsFindNeeded() const { return m_nFindNeeded; }
    const std::vector<int> &GetVisibility() const { return m_aVisibility; }
    const std::vector<std::unique_ptr<CCodeCollapsingHandler>> &GetHandlers() const { return m_handlers; }
    const boost::shared_ptr<CCCToolTipHandler> &GetToolTipHandler() const { return m_tooltip; }
    // The text of the document between two positions, lines joined by "\n".
    std::wstring GetText(const CTextPoint &from, const CTextPoint &to);

private:
    struct SFold
    {
        int nHeader = 0;
        int nLast = 0;
        std::wstring sText;
        bool operator==(const SFold &other) const
        {
            return nHeader == other.nHeader && nLast == other.nLast && sText == other.sText;
        }
    };

    TE::Editor::IDocBuffer *Buffer();
    int LineCount();
    void Recount();
    void SearchBlocks();
    // The blocks of every handler, sorted by start.
    void FindAll(TE::SyntaxParser::IGRDocument &parsed,
                 const std::vector<TE::SyntaxParser::CGRArea> &areas,
                 ICollapsingText &text);
    void RestoreCollapsed(const std::vector<SCollapsingBlock> &collapsed);
    void DropBlocks();
    void SyncFolds();
    void ConnectParser();
    void ConnectParsedDocument(const boost::shared_ptr<TE::SyntaxParser::IGRDocument> &parsed);
    void UpdateScrollBars();
    void FireChanged(const SCollapsingBlock *block);
    int DocLineOfViewLine(int viewLine);
    void ShowCaretOf(const SCollapsingBlock &block);

    TE::SDK::IDocument *m_pDocument;
    TE::SDK::IStandartDocument *m_pStdDocument = nullptr;
    TE::SDK::IApplication *m_pApp = nullptr;
    TE::Editor::IViewEdit *m_pEdit = nullptr;
    std::vector<SCollapsingBlock> m_blocks;
    std::vector<int> m_aVisibility;
    std::vector<int> m_aLineMap;
    std::vector<std::unique_ptr<CCodeCollapsingHandler>> m_handlers;
    std::vector<TE::Editor::SBlockRange> m_pending;
    // The folds the editor shows now, their lines moved along with edits.
    std::vector<SFold> m_folds;
    bool m_bFoldsStale = false;
    // A removal waits for the buffer's change signal to lay out lines and folds.
    bool m_bUpdatePending = false;
    int m_nTextConnected = 0;
    int m_nCollapsedCount = 0;
    int m_nActive = 0;
    int m_nFindNeeded = 1;
    int m_nAttached = 0;
    int m_nEnabled = 0;
    int m_nLineHeight = 1;
    int m_nPageLines = 0;
    boost::shared_ptr<CCCToolTipHandler> m_tooltip;
    bool m_bTooltipAdded = false;
    // The view edit the margin item was given to.
    TE::Editor::IViewEdit *m_pItemEdit = nullptr;
    boost::signals2::scoped_connection m_settingChanged;
    std::vector<boost::signals2::scoped_connection> m_connections;
    std::vector<boost::signals2::scoped_connection> m_parsedConnections;
};
