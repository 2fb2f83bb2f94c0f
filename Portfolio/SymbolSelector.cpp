/*
 * Select turns a stored symbol range into a selection in the editor, and gives up at the first
 * object it cannot get. It splits the document's text into lines and hands them to Narrow, which
 * does the text work without touching the editor. Narrow joins the lines into one string, moves
 * two offsets inwards until they enclose the name, and converts them back to column and line.
 */
#include "Portfolio/SymbolSelector.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IViewEdit.h"

#include <QWidget>

namespace TE {
namespace Portfolio {

namespace {

// The declared name without its namespace or class: "A\B" gives "B", "Shop::add" "add".
QString OwnName(const std::wstring &qualified)
{
    // The member part is cut off first and the namespace second, so "A\B::c" gives "c". Without a
    // backslash lastIndexOf returns -1, and mid(0) keeps the whole name.
    QString name = QString::fromStdWString(qualified);
    const int member = name.lastIndexOf(QStringLiteral("::"));
    if (member >= 0)
        name = name.mid(member + 2);
    return name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
}

} // namespace

bool CSymbolSelector::Narrow(const std::wstring &name,
                             const SyntaxParser::SSymbolRange &range,
                             const QStringList &lines,
                             QPoint &start,
                             QPoint &end)
{
    // Gives the offset in the joined text; the 1 added per line stands for its line end. Columns
    // are clamped to the line, but the line number must be valid, which the check below ensures
    // before the first call.
    const auto offsetOf = [&lines](int column, int line) {
        int offset = 0;
        for (int i = 0; i < line; ++i)
            offset += lines[i].size() + 1;
        return offset + qBound(0, column, lines[line].size());
    };
    if (range.startLine < 0 || range.endLine < 0 || range.startLine >= lines.size() || range.endLine >= lines.size())
        return false;
    const QString text = lines.join(QLatin1Char('\n'));
    int from = offsetOf(range.startColumn, range.startLine);
    // A range whose end precedes its start becomes empty instead of negative.
    int to = std::max(from, offsetOf(range.endColumn, range.endLine));
    // Blanks and line ends before the declaration.
    while (from < to && (text[from] == QLatin1Char(' ') || text[from] == QLatin1Char('\t')
                         || text[from] == QLatin1Char('\n') || text[from] == QLatin1Char('\r')))
        ++from;
    // The name itself, after whatever keywords and modifiers come first.
    QString own = OwnName(name);
    // The "$" is taken off for the search and put back below if the text has one in front of the
    // match.
    const bool dollar = own.startsWith(QLatin1Char('$'));
    if (dollar)
        own.remove(0, 1);
    int length = own.size();
    if (!own.isEmpty()) {
        // The name as a whole word, not the tail of a keyword before it ("on" in "function").
        const auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() >= 0x80; };
        const QString part = text.mid(from, to - from);
        int found = part.indexOf(own);
        while (found >= 0
               && ((found > 0 && isWord(part[found - 1]))
                   || (found + own.size() < part.size() && isWord(part[found + own.size()]))))
            found = part.indexOf(own, found + 1);
        // If the name is not found, from stays at the first character that is not blank, and the
        // name's length is still used for the selection.
        if (found >= 0) {
            const int at = from + found;
            // A variable keeps its "$".
            if (at > from && text[at - 1] == QLatin1Char('$')) {
                // In "public $count" the name is found at 8 and the "$" at 7, so from is 7, length
                // 6 and the end 13.
                from = at - 1;
                ++length;
            } else {
                from = at;
            }
        }
    }
    if (to - from > length)
        to = from + length;
    const auto pointOf = [&lines](int offset) {
        int line = 0;
        // The reverse of offsetOf. An offset equal to the line's size stays at the end of that
        // line, since only a greater one lies past the line end.
        while (line + 1 < lines.size() && offset > lines[line].size()) {
            offset -= lines[line].size() + 1;
            ++line;
        }
        return QPoint(offset, line);
    };
    start = pointOf(from);
    end = pointOf(to);
    return true;
}

void CSymbolSelector::Select(const SFoundSymbol &symbol)
{
    try {
        SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
        if (!documents || symbol.range.file.empty())
            return;
        auto *document = dynamic_cast<SDK::IStandartDocument *>(documents->OpenFile(symbol.range.file, nullptr));
        if (!document)
            return;
        auto *view = dynamic_cast<SDK::IStandartView *>(document->GetActiveView());
        Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
        if (!edit)
            return;
        // Asking for "\n" line ends keeps the split lines free of "\r" and matches the single
        // character per line end that Narrow counts.
        const QString text = QString::fromStdWString(document->GetBuffer()->GetDocBuffer()->GetWholeText(L"\n"));
        QPoint start, end;
        if (!Narrow(symbol.name, symbol.range, text.split(QLatin1Char('\n')), start, end))
            return;
        Editor::IPositioning *positioning = edit->GetPositioning();
        positioning->GetCaret()->SetDocSelection(CTextPoint(start.x(), start.y()), CTextPoint(end.x(), end.y()));
        positioning->GetScroller()->EnsureVisible(3);
        if (QWidget *widget = edit->GetEditWidget())
            widget->setFocus(Qt::OtherFocusReason);
    } catch (...) {
        // A document that went away or a place outside its text: nothing is selected.
    }
}

} // namespace Portfolio
} // namespace TE
