// The engine in the program: what the document says about the caret (CSS, XML, the
// enclosing element), the editor's indentation settings, and the edit that replaces
// the abbreviation in one undo step.
#include "Plugins/Expando/ZCEngine.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEditor.h"
#include "Interface/IGRDocumentParts.h"
#include "Interface/IGRSemanticTree.h"
#include "Interface/IMainFrame.h"
#include "Interface/IParserComponent.h"
#include "Interface/IStatusBarHandler.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/IViewEdit.h"

#include <QMainWindow>
#include <QString>
#include <QTimer>

namespace TE {
namespace Expando {

using Base::CTextPoint;

namespace {

const int kTagClosed = 3;

// Gives an empty pointer when the application, the document or the parser component is missing, so
// callers test the result before using it.
SyntaxParser::GRDocumentPtr ParsedDocument(SDK::IApplication *app, SDK::IStandartDocument *document)
{
    if (!app || !document)
        return SyntaxParser::GRDocumentPtr();
    auto parser = app->GetComponentAs<SyntaxParser::IParserComponent>(L"IParserComponent");
    if (!parser)
        return SyntaxParser::GRDocumentPtr();
    return parser->GetDocManager()->GetDocument(document);
}

// The cast gives null for an active document of another kind, and callers treat that like having
// no document.
SDK::IStandartDocument *ActiveDocument(SDK::IApplication *app)
{
    if (!app || !app->GetDocManager())
        return nullptr;
    return dynamic_cast<SDK::IStandartDocument *>(app->GetDocManager()->GetActiveDocument());
}

std::wstring LanguageAt(SyntaxParser::IGRDocument *parsed, const CTextPoint &pos)
{
    SyntaxParser::IGRLanguagePart *part = parsed ? parsed->GetLanguageAt(pos) : nullptr;
    return part ? part->GetName() : std::wstring();
}

// Containment of the parser's structure nodes, by kind.
bool Contains(const SyntaxParser::SSemanticItem &item, const CTextPoint &p)
{
    const int kind = item.m_nKind;
    // A position right at the start counts as outside, except for kind 7.
    const bool startOk = item.m_ptStart < p || (kind == 7 && item.m_ptStart == p);
    // For these kinds a position right at the end still counts as inside. With an item from column
    // 0 to 5 and the caret at 5, kind 3 does not contain it and kind 5 does.
    const bool endAtOk = kind == 1 || kind == 5 || kind == 7 || kind == 9 || kind == 11;
    const bool endOk = p < item.m_ptEnd || (endAtOk && item.m_ptEnd == p);
    return startOk && endOk;
}

} // namespace

void CZCEngine::Init(SDK::IApplication *app)
{
    m_pApp = app;
    std::wstring folder;
    // If the path cannot be had, the folder stays empty and the data file is looked for relative
    // to the current directory. As the parts are joined without a separator, the path has to end
    // with one.
    try {
        folder = app ? app->GetAppPath() : std::wstring();
    } catch (...) {
    }
    InitFromFile(folder + L"Plugins/ExpandoData/zc.xml");
}

// True when the language at the position is CSS or the inline CSS parser claims the position. A
// missing document, a missing parse or an exception counts as no.
bool CZCEngine::IsCssContext(const CTextPoint &pos)
{
    try {
        SDK::IStandartDocument *document = ActiveDocument(m_pApp);
        if (!document)
            return false;
        SyntaxParser::GRDocumentPtr parsed = ParsedDocument(m_pApp, document);
        if (!parsed)
            return false;
        if (LanguageAt(parsed.get(), pos) == L"CSS")
            return true;
        // The language part does not say CSS here, so the inline parser has the last word. The
        // cast gives null when the document has no such component, which the return line tests.
        auto inline_ = boost::dynamic_pointer_cast<SyntaxParser::ISpecialSemanticParser>(
            parsed->GetComponent(L"CCSSInlineSemanticParser"));
        return inline_ && inline_->Contains(pos);
    } catch (...) {
        return false;
    }
}

bool CZCEngine::IsXmlContext(const CTextPoint &pos)
{
    try {
        SDK::IStandartDocument *document = ActiveDocument(m_pApp);
        if (!document)
            return false;
        SyntaxParser::GRDocumentPtr parsed = ParsedDocument(m_pApp, document);
        return parsed && LanguageAt(parsed.get(), pos) == L"XML";
    } catch (...) {
        return false;
    }
}

// Finds the deepest structure node around the position and gives its name in lower case. The
// result is empty when there is no HTML tree, no such node, or a node of another kind.
std::wstring CZCEngine::GetEnclosingTagName(const CTextPoint &pos)
{
    try {
        if (!m_pApp || !m_pApp->GetDocManager())
            return std::wstring();
        SDK::IStandartDocument *document = m_pApp->GetDocManager()->GetActiveStandartDocument();
        SyntaxParser::GRDocumentPtr parsed = ParsedDocument(m_pApp, document);
        SyntaxParser::IGRSemanticTree *semantic = parsed ? parsed->GetSemanticTree() : nullptr;
        if (!semantic)
            return std::wstring();
        SyntaxParser::CSemanticTree tree;
        if (!semantic->CopyLanguageTree(L"HTML", tree))
            return std::wstring();
        int innermost = -1;
        // Goes down into a node that contains the position and otherwise on to its sibling. It
        // never goes back up, so the last node entered is the innermost, and the walk ends when a
        // level has no further sibling.
        for (int child = tree.GetFirstChild(tree.Root()); child != SyntaxParser::CSemanticTree::npos;) {
            if (Contains(tree[child], pos)) {
                innermost = child;
                child = tree.GetFirstChild(child);
            } else {
                child = tree.GetNextSibling(child);
            }
        }
        // The innermost node alone decides. If it is of another kind, the elements further out are
        // not tried.
        if (innermost < 0 || tree[innermost].m_nKind != kTagClosed)
            return std::wstring();
        return QString::fromStdWString(tree[innermost].m_sName).toLower().toStdWString();
    } catch (...) {
        return std::wstring();
    }
}

// Each limit starts from its default and is replaced on its own, so one bad setting does not
// affect the other. "5000" is taken; "abc", "0", "-1" and numbers too large for the type keep the
// default. Expand calls this each time, so a changed setting works at once.
void CZCEngine::ReadBudgetSettings()
{
    int elements = kZCDefaultMaxElements;
    size_t characters = kZCDefaultMaxOutput;
    try {
        if (SDK::ITERegistryManager *settings = m_pApp ? m_pApp->GetRegistryManager() : nullptr) {
            bool ok = false;
            const int e = QString::fromStdWString(settings->GetValue(L"Expando", L"MaxElements")).toInt(&ok);
            if (ok && e > 0)
                elements = e;
            const qlonglong c = QString::fromStdWString(settings->GetValue(L"Expando", L"MaxOutput")).toLongLong(&ok);
            if (ok && c > 0)
                characters = size_t(c);
        }
    } catch (...) {
    }
    SetBudget(elements, characters);
}

void CZCEngine::ReleaseNotice()
{
    if (m_pNotice) {
        // The member is cleared before the release, so a call made during the release finds
        // nothing to release a second time.
        SDK::IStatusBarLayer *layer = m_pNotice;
        m_pNotice = nullptr;
        layer->Release();
    }
}

void CZCEngine::ShowTooLarge()
{
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    SDK::IStatusBarHandler *status = frame ? frame->GetStatusBarHandler() : nullptr;
    if (!status)
        return;
    // Expand has released the former notice before this point, so overwriting the pointer loses no
    // layer.
    m_pNotice = status->PushLayer(0, TooLargeMessage());
    // The number ties the timer to its own notice. If one notice appears at 0 seconds and the next
    // at 6, the first timer fires at 10, sees a newer number and leaves the notice; the second
    // removes it at 16.
    const int notice = ++m_nNotice;
    // With the main window as context object, the timer's call is dropped if the window is
    // destroyed first.
    QTimer::singleShot(10000, frame->GetMainWindow(), [this, notice] {
        if (notice == m_nNotice)
            ReleaseNotice();
    });
}

// Takes the line up to the caret, lets ExpandText find and expand the abbreviation at its end, and
// replaces that piece in the view. Nothing in the document changes until the expansion has
// succeeded and the editor allows the edit.
void CZCEngine::Expand()
{
    ReleaseNotice();
    ReadBudgetSettings();
    try {
        Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
        if (!edit)
            return;
        Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
        Editor::IDocBuffer *buffer = edit->GetDocBuffer();
        const CTextPoint caretPos = caret->GetDocCaret();
        // Text after the caret plays no part. With the caret at column 0 the string is empty and
        // the command does nothing.
        const std::wstring line = buffer->GetRangeText(CTextPoint(0, caretPos.y), caretPos, L"\n");
        if (line.empty())
            return;

        SZCContext context;
        // Without the editor component the context keeps its own default indentation.
        if (auto editor = m_pApp->GetComponentAs<Editor::IEditor>(L"IEditor")) {
            context.tabWidth = editor->GetSettings()->GetTabWidth();
            context.indentWithSpaces = editor->GetSettings()->IndentWithSpaces() != 0;
        }
        // The line's wide characters and the editor's columns (UTF-16 units) differ for
        // characters beyond the basic plane.
        auto column = [&line](int index) {
            // With 32-bit wide characters, an emoji before "ul" makes index 1 become column 2,
            // since the emoji takes two UTF-16 units.
            return QString::fromStdWString(line.substr(0, size_t(index))).size();
        };
        context.css = IsCssContext(caretPos);
        // XML is asked for when CSS is ruled out, so the two are never both set.
        context.xml = !context.css && IsXmlContext(caretPos);
        // The abbreviation's start is not known until ExpandText has found it, so the tag is
        // looked up by a call. It refers to local variables here and must not be kept beyond this
        // run.
        context.enclosingTag = [this, &column, &caretPos](int start) {
            return GetEnclosingTagName(CTextPoint(column(start), caretPos.y));
        };
        SZCExpansion expansion;
        if (!ExpandText(line, context, expansion)) {
            // Other failures stay silent; a result over the limits is the one told to the user.
            if (lastOutcome == EZCOutcome::TooLarge)
                ShowTooLarge();
            return;
        }

        const CTextPoint from(column(expansion.start), caretPos.y);
        Editor::CViewIterator begin = edit->GetViewBuffer()->CreateIterator();
        begin.SetPos(from.x, from.y);
        Editor::CViewIterator end = edit->GetViewBuffer()->CreateIterator();
        end.SetPos(caretPos.x, caretPos.y);
        Editor::CViewTextRange range(begin, end);
        // Asked before the selection and the undo group, so a refusal leaves both untouched.
        if (!edit->CanChange(range))
            return;
        caret->SetSelection(range, 0);

        std::unique_ptr<Editor::IUndoGroup> undo = edit->GetUndoGroup();
        undo->Begin(edit, 0);
        if (!range.IsEmpty())
            undo->Add(edit->DeleteRange(range));
        // A new iterator is made because the deletion has changed the text. The start point itself
        // is still right, since the deleted text lay after it.
        Editor::CViewIterator at = edit->GetViewBuffer()->CreateIterator();
        at.SetPos(from.x, from.y);
        Editor::CViewTextRange insertion(at);
        undo->Add(edit->InsertText(insertion, expansion.text, 0));
        if (expansion.caret >= 0) {
            // The caret's place is counted as an offset in UTF-16 units and turned back into a
            // point after the insertion, so an expansion of several lines ends up on the right
            // line. From offset 100 with twelve plain characters before the caret, the target is
            // offset 112.
            const int offset = buffer->ToOffset(from)
                + QString::fromStdWString(expansion.text.substr(0, size_t(expansion.caret))).size();
            const CTextPoint target = buffer->FromOffset(offset);
            caret->SetDocSelection(target, target);
        } else {
            // The expansion names no place for the caret, so it stays where the insertion left it,
            // and the selection made above is dropped.
            const CTextPoint target = caret->GetDocCaret();
            caret->SetDocSelection(target, target);
        }
        undo->End(1);
        edit->GetPositioning()->GetScroller()->EnsureCaretVisible();
    } catch (...) {
        // The command shows nothing: no active view, or an edit the editor refused.
    }
}

} // namespace Expando
} // namespace TE
