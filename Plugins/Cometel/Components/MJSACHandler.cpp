#include "Components/MJSACHandler.h"

#include "Components/MJSACItemsGetter.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IGRDocumentParts.h"
#include "Interface/IGRStructure.h"
#include "Interface/IScopes.h"
#include "Interface/IViewEdit.h"
#include "Interface/SDKImpl.h"
#include "Lib/Exceptions.h"
#include "PluginLib/ComponentQuery.h"

#include <algorithm>

namespace TE {
namespace Cometel {

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The name that ends before end, blanks before end skipped; its first index in start.
QString NameBefore(const QString &text, int end, int *start)
{
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    int first = end;
    while (first > 0 && IsNameChar(text[first - 1]))
        --first;
    *start = first;
    return text.mid(first, end - first);
}

// The names before the "." at dot, nearest first: each the run of name characters before
// a ".", blanks between a name and its "." skipped; the chain ends after a name that no
// "." precedes, or at an empty name.
std::vector<std::wstring> CollectNameChain(const QString &text, int dot)
{
    std::vector<std::wstring> chain;
    int i = dot;
    while (i >= 0 && text[i] == QLatin1Char('.')) {
        int start = 0;
        const QString name = NameBefore(text, i, &start);
        if (name.isEmpty())
            break;
        chain.push_back(name.toStdWString());
        i = start - 1;
        while (i >= 0 && IsBlank(text[i]))
            --i;
    }
    return chain;
}

} // namespace

void CMJSContextInfo::Reset()
{
    kind = ContextKind::None;
    objectName.clear();
    chain.clear();
}

void CMJSContextInfo::DetectObjectMembers(const QString &text)
{
    Reset();
    int start = text.size();
    while (start > 0 && IsNameChar(text[start - 1]))
        --start;
    if (start == 0 || text[start - 1] != QLatin1Char('.'))
        return;
    chain = CollectNameChain(text, start - 1);
    if (chain.size() > 2) {
        chain.clear();
        return;
    }
    kind = ContextKind::ObjectMembers;
    if (!chain.empty())
        objectName = chain.back();
    else
        objectName = text.mid(start).toStdWString();
}

bool CMJSContextInfo::IsSelectorCall(const QString &text, int open)
{
    int start = 0;
    return NameBefore(text, open, &start) == QLatin1String("Meteor");
}

bool CMJSContextInfo::DetectSelectorString(const QString &text)
{
    kind = ContextKind::None;
    chain.clear();
    for (int i = text.size() - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == QLatin1Char('(')) {
            if (IsSelectorCall(text, i)) {
                kind = ContextKind::SelectorString;
                return true;
            }
            continue;
        }
        if (!IsNameChar(c) && !IsBlank(c) && c != QLatin1Char(','))
            return false;
    }
    return false;
}

bool CMJSContextInfo::DetectCallArgument(const QString &text)
{
    kind = ContextKind::None;
    chain.clear();
    int open = text.size() - 1;
    for (; open >= 0; --open) {
        const QChar c = text[open];
        if (c == QLatin1Char(')') || c == QLatin1Char(';'))
            return false;
        if (c == QLatin1Char('('))
            break;
    }
    if (open < 0)
        return false;
    int start = 0;
    NameBefore(text, open, &start);
    if (start < 2 || text[start - 1] != QLatin1Char('.'))
        return false;
    chain = CollectNameChain(text, start - 1);
    if (!chain.empty() && (chain.back() == L"$" || chain.back() == L"Meteor")) {
        kind = ContextKind::CallArgument;
        return true;
    }
    return false;
}

CMJSACHandler::CMJSACHandler(const CMJSACItemsGetter *items,
                             const SyntaxParser::GRDocumentPtr &document,
                             SDK::IApplication *app)
    : m_pItems(items)
    , m_document(document)
    , m_pApp(app)
{}

CMJSACHandler::~CMJSACHandler()
{
    m_nAlive = 100;
}

int CMJSACHandler::FindOpenQuote(const QString &line, int column)
{
    if (column >= 1001)
        return -1;
    const int end = std::min(column, int(line.size()));
    int open = -1;
    for (int i = 0; i < end; ++i) {
        if (open >= 0 && line[i] == QLatin1Char('\\'))
            ++i;
        else if (line[i] == QLatin1Char('"'))
            open = open < 0 ? i : -1;
    }
    return open;
}

bool CMJSACHandler::IsTriggerChar(const wchar_t *c)
{
    return c && *c == L'.';
}

void CMJSACHandler::GetObjectItems(SyntaxParser::ACItems &items, const std::wstring &text, int, int)
{
    if (m_pItems)
        m_pItems->GetMemberItems(items, text, m_context.chain);
}

void CMJSACHandler::GetItems(SyntaxParser::ACItems &items, int, int)
{
    if (!m_pItems)
        return;
    if (m_context.objectName.empty())
        m_pItems->GetTopLevelItems(items);
    else
        m_pItems->GetMemberItems(items, m_context.objectName, m_context.chain);
}

bool CMJSACHandler::FillItems(int column, int line)
{
    m_context.objectName.clear();
    const SyntaxParser::GRDocumentPtr document = m_document.lock();
    if (!document)
        return false;
    const Base::CTextPoint pos(column, line);
    std::wstring language;
    try {
        SyntaxParser::IGRLanguagePart *part = document->GetLanguageAt(pos);
        language = part ? part->GetName() : std::wstring();
    } catch (const Base::CCriticalError &) {
        // As every fault of the analysis: the globals then.
        return true;
    }
    if (language != L"JS" && language != L"TS")
        return false;
    try {
        Editor::IViewEdit *edit = m_pApp ? m_pApp->GetActiveViewEdit() : nullptr;
        if (!edit)
            return true;
        Editor::IDocBuffer *buffer = edit->GetDocBuffer();
        const int lines = buffer->GetLinesCount();
        if (line < 0 || line >= lines || column < 0)
            throw Base::CCriticalError("pt.y < GetLinesCount()", __LINE__, __FILE__);
        const int lineLength = buffer->GetLineLength(line);
        const Base::CTextPoint at(std::min(column, lineLength), line);
        // The string at the position: the document's keeper first, then an unclosed double
        // quote on the position's line.
        Base::CTextPoint quote(-1, -1);
        try {
            auto keeper = SDK::QueryComponent<SyntaxParser::IStringAreasKeeper>(
                document.get(),
                language == L"TS" ? L"CTSStringAreasKeeper" : L"CJSStringAreasKeeper");
            const SyntaxParser::SStringArea area = keeper->GetAreaAt(pos);
            if (!area.IsEmpty())
                quote = Base::CTextPoint(std::max(0, area.start.x - 1), area.start.y);
        } catch (const Base::CCriticalError &) {
        }
        if (quote.y < 0 && at.x < 1001) {
            const int open = FindOpenQuote(
                QString::fromStdWString(buffer->GetRangeText(Base::CTextPoint(0, line), at, L"\n")),
                at.x);
            if (open >= 0)
                quote = Base::CTextPoint(open, line);
        }
        const auto windowBefore = [&](const Base::CTextPoint &end) {
            const int first = end.y > 10 ? end.y - 10 : 0;
            return QString::fromStdWString(
                buffer->GetRangeText(Base::CTextPoint(0, first), end, L"\n"));
        };
        if (quote.y >= 0) {
            const QString before = windowBefore(quote);
            m_context.Reset();
            if (!m_context.DetectSelectorString(before))
                m_context.DetectCallArgument(before);
            m_context.objectName.clear();
            return true;
        }
        m_context.DetectObjectMembers(windowBefore(at));
        if (!m_context.objectName.empty())
            return ApplyDeclaredType(pos, language);
        return true;
    } catch (const Base::CCriticalError &) {
        // The context as far as it was built.
        return true;
    }
}

bool CMJSACHandler::ApplyDeclaredType(const Base::CTextPoint &pos, const std::wstring &language)
{
    const SyntaxParser::GRDocumentPtr document = m_document.lock();
    if (!document || !m_pApp)
        return true;
    std::vector<SyntaxParser::SEnclosingSymbol> enclosing;
    document->GetLanguageKeeper()->GetSymbolsAt(enclosing, language, pos);
    auto parser = SDK::QueryComponent<SyntaxParser::IParserComponent>(m_pApp, L"IParserComponent");
    auto *table = dynamic_cast<SyntaxParser::IScopeTable *>(parser->GetSymbolStore()->GetTable(1));
    if (!table)
        return true;
    const SyntaxParser::ScopePtr scope = table->GetScope(*document, enclosing);
    std::wstring type;
    bool found = false;
    for (const SyntaxParser::SScopeSymbol &symbol : table->GetScopeSymbols(scope)) {
        if (symbol.kind == SyntaxParser::SScopeSymbol::Variable
            && symbol.name == m_context.objectName) {
            type = symbol.typeName;
            found = true;
            break;
        }
    }
    if (!found)
        return true;
    if (type.find(L'.') == std::wstring::npos) {
        if (!type.empty())
            m_context.objectName = type;
        return true;
    }
    std::vector<std::wstring> parts;
    for (const QString &part : QString::fromStdWString(type).split(QLatin1Char('.')))
        parts.insert(parts.begin(), part.toStdWString());
    if (parts.size() >= 4)
        return false;
    // Only the variable itself stands before the dot: "v." asks for the member B of class
    // A. After "v.x." the type says nothing about x.
    if (m_context.chain.size() == 1)
        m_context.chain = parts;
    return true;
}

} // namespace Cometel
} // namespace TE
