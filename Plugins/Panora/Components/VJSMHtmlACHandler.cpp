/*
 * Works out what completion to offer at a caret in HTML. FillItems runs Analyse, which turns the
 * parser's symbol path and the text of the caret's line into a tag name, an attribute name and a
 * mode. GetItems passes these three to the data holder and ignores its own position arguments, so
 * it depends on a FillItems call for the same caret. A false from FillItems means the handler does
 * not serve that place, which differs from serving it with an empty list.
 */
#include "Components/VJSMHtmlACHandler.h"

#include "Components/VJSACItemsGetter.h"

#include "Interface/IDocBuffer.h"
#include "Interface/IParserComponent.h"
#include "JavaScript/DocumentText.h"
#include "JavaScript/HtmlContext.h"

#include <QString>

#include <algorithm>

namespace TE {
namespace Panora {

namespace {

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool IsAttributeChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-');
}

// The caret's line up to its end, in UTF-16 units as columns count.
QString LineText(Editor::IDocBuffer *buffer, int line)
{
    // A missing buffer or a line out of range yields an empty text, which Analyse can index safely
    // only because it limits the column to the text's length.
    if (!buffer || line < 0 || line >= buffer->GetLinesCount())
        return QString();
    return QString::fromStdWString(buffer->GetRangeText(
        Base::CTextPoint(0, line), Base::CTextPoint(buffer->GetLineLength(line), line), L"\n"));
}

// The caret stands in the attribute's name or right after it.
bool InAttributeName(const SyntaxParser::SHtmlSymbolRecord &attribute, const Base::CTextPoint &pos)
{
    // The length is taken from the QString to count in UTF-16 units like the columns. Both ends
    // are included: a name "v-on" starting at column 5 covers carets 5 to 9.
    const QString name = QString::fromStdWString(attribute.GetName());
    return pos.y == attribute.GetStart().y && pos.x >= attribute.GetStart().x
           && pos.x <= attribute.GetStart().x + name.size();
}

} // namespace

CVJSMHtmlACHandler::CVJSMHtmlACHandler(const CVJSACItemsGetter &items,
                                       SyntaxParser::IGRDocument *document,
                                       SDK::IApplication *app)
    : m_items(items)
    , m_pDocument(document)
    , m_pApp(app)
{}

bool CVJSMHtmlACHandler::IsTriggerChar(const wchar_t *c)
{
    return c && (*c == L' ' || *c == L':' || *c == L'<' || *c == L'@');
}

void CVJSMHtmlACHandler::ResetContext()
{
    m_sTagName.clear();
    m_sAttributeName.clear();
    m_sMode.clear();
}

bool CVJSMHtmlACHandler::IsTagSymbol(int kind)
{
    return PluginLib::IsHtmlTagSymbolKind(kind);
}

std::vector<SyntaxParser::SHtmlSymbolRecord> CVJSMHtmlACHandler::GetSymbolPath(int column,
                                                                               int line) const
{
    return PluginLib::HtmlSymbolPathAt(m_pDocument, Base::CTextPoint(column, line));
}

bool CVJSMHtmlACHandler::FillItems(int column, int line)
{
    // An exception of the program's own base type counts as a declined caret; other exceptions
    // pass through.
    try {
        return Analyse(Base::CTextPoint(column, line));
    } catch (const Base::CException &) {
        return false;
    }
}

bool CVJSMHtmlACHandler::Analyse(const Base::CTextPoint &pos)
{
    SyntaxParser::ILanguageKeeper *languages
        = m_pDocument ? m_pDocument->GetLanguageKeeper() : nullptr;
    if (!languages || languages->GetLanguageAt(pos) != L"HTML")
        return false;
    // The branches below set only some of the three strings. An attribute name left from an
    // earlier caret would make GetItems offer nothing.
    ResetContext();
    std::vector<SyntaxParser::SHtmlSymbolRecord> path = GetSymbolPath(pos.x, pos.y);
    if (path.empty())
        return false;
    const QString text = LineText(PluginLib::DocumentBuffer(m_pDocument), pos.y);
    const int column = std::min(pos.x, int(text.size()));
    const bool atStart = pos.x == 0 && pos.y == 0;

    // The parser gives the attribute whose name is being typed ("@", ":", "v-on:") a
    // symbol of its own; the caret in that name is the start tag's.
    if (path.size() > 1 && PluginLib::HtmlKindOf(path.back()) == PluginLib::HtmlKindAttribute
        && PluginLib::IsHtmlStartTagKind(PluginLib::HtmlKindOf(path[path.size() - 2]))
        && InAttributeName(path.back(), pos))
        path.pop_back();
    const int kind = PluginLib::HtmlKindOf(path.back());
    if (IsTagSymbol(kind)) {
        m_sTagName = PluginLib::LowerTrimmed(path.back().GetName());
        if (!atStart) {
            int at = column - 1;
            // Blanks between "<" and the caret are skipped: with "<" at 0, a blank at 1 and the
            // caret at 2, the scan goes from 1 to 0 and finds the "<".
            while (at >= 0 && IsBlank(text.at(at)))
                --at;
            if (at >= 0 && text.at(at) == QLatin1Char('<')) {
                m_sMode = L"tag";
                return true;
            }
        }
        return false;
    }
    if (kind == PluginLib::HtmlKindAttributeValue) {
        path.pop_back();
        if (!path.empty() && PluginLib::HtmlKindOf(path.back()) == PluginLib::HtmlKindAttribute) {
            // The attribute's name with an empty mode is the sign by which GetItems offers
            // nothing, although the caret is accepted.
            m_sAttributeName = PluginLib::LowerTrimmed(path.back().GetName());
            return true;
        }
        return false;
    }
    if (PluginLib::IsHtmlStartTagKind(kind)) {
        m_sTagName = PluginLib::LowerTrimmed(path.back().GetName());
        // A caret directly before a "<" stands in front of another tag, so the start tag found by
        // the parser is not completed there.
        if (column < text.size() && text.at(column) == QLatin1Char('<'))
            return false;
        if (!atStart && column > 0) {
            const QChar before = text.at(column - 1);
            if (before == QLatin1Char(':')) {
                m_sMode = L"attr";
                int from = column - 1;
                // In a line where "v-on:" starts at column 5, the colon is at 9 and the caret at
                // 10. The scan moves from 9 back to 5, and mid(5, 4) yields "v-on". A lone ":"
                // yields an empty name.
                while (from > 0 && IsAttributeChar(text.at(from - 1)))
                    --from;
                m_sAttributeName = text.mid(from, column - 1 - from).toStdWString();
            } else if (before == QLatin1Char('@')) {
                m_sMode = L"event";
            }
        }
        // Without ":" or "@" before the caret the mode stays empty, which asks for the tag's props
        // and the directives.
        return true;
    }
    return false;
}

void CVJSMHtmlACHandler::GetItems(SyntaxParser::ACItems &items, int, int)
{
    // In an attribute's value nothing is offered.
    if (!m_sAttributeName.empty() && m_sMode != L"attr")
        return;
    // In "attr" mode the name goes along too, so that "v-on:" can list its events before the
    // bindable attributes.
    m_items.GetHtmlItems(items, m_sTagName, m_sMode, m_sAttributeName);
}

} // namespace Panora
} // namespace TE
