/*
 * Builds trees of scopes for Python and JavaScript text, lists JavaScript classes with their
 * members, and answers questions about names and positions from them. A document's text is first
 * reduced to the wanted language, with other text blanked so that lines and offsets stay the same.
 * BuildScriptScopes then keeps that text together with its line starts, the scope tree and the
 * classes, since the offsets in the tree mean nothing without it. Python scopes follow indentation
 * line by line, while JavaScript is cut into tokens and its scopes follow braces. Lookups by
 * position go down the tree from the global scope, and lookups by name go up through the parents.
 * CScopeTable puts this behind one interface and also keeps separately registered symbol lists
 * under integer handles.
 */
#include "Outside/Parser/Scopes.h"

#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Lib/GRBase/reader.h"
#include "Outside/Parser/DocStructure.h"
#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/ParseDriver.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <set>

namespace TE {
namespace SyntaxParser {

using Base::CTextPoint;

namespace {

constexpr const wchar_t *kGlobal = L"__GLOBAL__";

// Characters above 0x7F all count as letters, so a word with accented letters stays one token.
bool IsIdentStart(wchar_t c)
{
    return c == L'_' || c == L'$' || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c > 0x7F;
}

bool IsIdentChar(wchar_t c)
{
    return IsIdentStart(c) || (c >= L'0' && c <= L'9');
}

// The offset of a position (UTF-16 column) in the text.
size_t OffsetOf(const std::wstring &text, const CTextPoint &pos)
{
    // A line past the end gives the size of the text, and a column past the end of its line gives
    // the offset of the line break.
    size_t offset = 0;
    for (int line = 0; line < pos.y; ++line) {
        const size_t next = text.find(L'\n', offset);
        if (next == std::wstring::npos)
            return text.size();
        offset = next + 1;
    }
    int units = 0;
    while (offset < text.size() && text[offset] != L'\n' && units < pos.x) {
        // Where wchar_t has 32 bits, a character above 0xFFFF is one element here but two UTF-16
        // units. With such a character first on a line, column 2 is one element past the line's
        // start.
        units += text[offset] > 0xFFFF ? 2 : 1;
        ++offset;
    }
    return offset;
}

// The reverse of OffsetOf: line breaks before the offset give the line, and the conversion to
// QString turns the rest into UTF-16 units for the column. It walks from the start of the text on
// each call, so CLinePoints serves better for many offsets.
CTextPoint PointOf(const std::wstring &text, size_t offset)
{
    int line = 0;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == L'\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return CTextPoint(int(QString::fromStdWString(text.substr(lineStart, offset - lineStart)).size()), line);
}

// PointOf for many offsets of one text: its line starts are found once, so that a large
// file's symbols do not each walk the text from its start.
class CLinePoints
{
public:
    explicit CLinePoints(const std::wstring &text)
        : m_text(text)
    {
        m_starts.push_back(0);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\n')
                m_starts.push_back(i + 1);
        }
    }
    CTextPoint At(size_t offset) const
    {
        // For "ab\ncd" the starts are 0 and 3. Offset 4 has both starts at or before it, so the
        // line is 2 - 1 = 1 and the column 4 - 3 = 1.
        const size_t clamped = std::min(offset, m_text.size());
        const size_t line
            = size_t(std::upper_bound(m_starts.begin(), m_starts.end(), clamped) - m_starts.begin())
              - 1;
        const size_t start = m_starts[line];
        return CTextPoint(int(QString::fromStdWString(m_text.substr(start, offset - start)).size()),
                          int(line));
    }

private:
    // Held by reference, so the text must outlive this object and must not change while it is
    // used.
    const std::wstring &m_text;
    std::vector<size_t> m_starts;
};

// Presents one scope symbol as a symbol entry. It copies what it needs, so an entry stays valid
// after the symbol list it came from is gone. The type goes to S1, the value text to S2 and the
// symbol kind, as an integer, to N1.
class CScopeEntry final : public ISymbolEntry
{
public:
    explicit CScopeEntry(const SScopeSymbol &symbol)
    {
        m_sName = symbol.name;
        m_info.S1 = symbol.typeName;
        m_info.S2 = symbol.valueText;
        m_info.N1 = int(symbol.kind);
        m_info.Pos = symbol.place;
    }
    std::wstring GetName() const override { return m_sName; }
    ISynRegion *GetKind() const override { return nullptr; }
    const ISymbolInfo &GetInfo() const override { return m_info; }
    SSymbolRange GetPlace() const override
    {
        // The range covers the name on its one line: a name of 3 characters at column 4 ends at
        // column 7.
        return {std::wstring(), m_info.Pos.x, m_info.Pos.y, m_info.Pos.x + int(m_sName.size()), m_info.Pos.y};
    }

private:
    std::wstring m_sName;
    CSymbolInfo m_info;
};

// --- Python -----------------------------------------------------------------------------

int IndentOf(const QString &line)
{
    int indent = 0;
    for (QChar c : line) {
        // Tabs advance to the next multiple of 8, so 2 spaces and a tab give 8, as a tab alone
        // does.
        if (c == QLatin1Char(' '))
            ++indent;
        else if (c == QLatin1Char('\t'))
            indent = (indent / 8 + 1) * 8;
        else
            break;
    }
    return indent;
}

// The line without a comment ("#" outside quotes).
QString CodeOf(const QString &line)
{
    // The quote state starts anew with each line. For x = "#a" # b the first "#" is inside quotes
    // and stays, and the line is cut at the second.
    QChar quote;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (!quote.isNull()) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('#')) {
            return line.left(i);
        }
    }
    return line;
}

// Splits at commas outside brackets and keeps the bare names: "a, b=[1, 2], *c" gives a, b and c.
// Default values and annotations are cut off, and leading stars are removed.
std::vector<std::wstring> PythonParameters(const QString &list)
{
    std::vector<std::wstring> names;
    int depth = 0;
    QString current;
    auto flush = [&]() {
        QString name = current.section(QLatin1Char('='), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();
        while (name.startsWith(QLatin1Char('*')))
            name.remove(0, 1);
        // A lone "*" is empty after its star is removed, and "/" is only a marker, so neither
        // becomes a parameter.
        if (!name.isEmpty() && name != QLatin1String("/"))
            names.push_back(name.toStdWString());
        current.clear();
    };
    for (QChar c : list) {
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0)
            flush();
        else
            current += c;
    }
    // No comma follows the last parameter, so it has to be flushed here.
    flush();
    return names;
}

} // namespace

// The first declaration of a name in a scope wins, and later ones change neither its place nor its
// value. Parameters are declared before the body is read, so an assignment to a parameter inside
// the function leaves it a parameter.
void CScope::Declare(const SScopeSymbol &symbol)
{
    for (const SScopeSymbol &known : m_symbols) {
        if (known.name == symbol.name)
            return;
    }
    m_symbols.push_back(symbol);
}

// Reads the text line by line with a stack of open scopes and their header indentations. A line
// first closes the scopes it is not indented under, and what it binds is then declared in the
// scope left on top.
CScopePtr BuildPythonScopes(const std::wstring &wide)
{
    const QString text = QString::fromStdWString(wide);
    auto global = boost::make_shared<CScope>(kGlobal, CScopePtr());
    global->SetOutermost(global);
    global->m_nEnd = wide.size();
    struct SFrame
    {
        int indent;
        CScopePtr scope;
    };
    // The global frame has indentation -1 and is never popped, so the stack always has a top.
    std::vector<SFrame> stack{{-1, global}};
    static const QRegularExpression def(QStringLiteral("^\\s*(?:async\\s+)?def\\s+(\\w+)\\s*\\((.*)$"));
    static const QRegularExpression cls(QStringLiteral("^\\s*class\\s+(\\w+)"));
    static const QRegularExpression fromImport(QStringLiteral("^\\s*from\\s+([\\w.]+)\\s+import\\s+\\(?([^)]*)\\)?"));
    static const QRegularExpression import(QStringLiteral("^\\s*import\\s+(.+)$"));
    // Takes one name or a comma list, with an optional annotation. The lookahead keeps "x == 1"
    // from counting as an assignment.
    static const QRegularExpression assign(QStringLiteral("^\\s*([A-Za-z_]\\w*(?:\\s*,\\s*[A-Za-z_]\\w*)*)\\s*(?::[^=]*)?=(?!=)\\s*(.*)$"));
    static const QRegularExpression loop(QStringLiteral("^\\s*(?:async\\s+)?for\\s+([\\w\\s,]+?)\\s+in\\b"));
    static const QRegularExpression with(QStringLiteral("\\bas\\s+([A-Za-z_]\\w*)"));

    // Offsets of the lines in the wide text.
    std::vector<size_t> starts{0};
    // Both this loop and the split below go by line breaks alone, so starts[i] belongs to
    // lines[i]. The starts are taken from the wide text because the scope ranges are offsets in
    // it, not in the QString.
    for (size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == L'\n')
            starts.push_back(i + 1);
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString code = CodeOf(lines.at(i));
        // Blank and comment lines are passed over before the stack is touched, so they never close
        // a scope.
        if (code.trimmed().isEmpty())
            continue;
        const int indent = IndentOf(code);
        // A header at the same or a deeper indentation is finished by this line. With frames at
        // -1, 0 and 4, a line at indentation 4 closes only the last one, and its scope ends where
        // this line starts.
        while (stack.size() > 1 && stack.back().indent >= indent) {
            stack.back().scope->m_nEnd = starts[size_t(i)];
            stack.pop_back();
        }
        const CScopePtr current = stack.back().scope;
        // Names are placed at the start of their statement, so for "    def f" with four spaces
        // the column is 4, that of "def".
        const CTextPoint place(indent, i);
        auto declare = [&](const QString &name, SScopeSymbol::EKind kind, const QString &value, const QString &type) {
            SScopeSymbol symbol;
            symbol.name = name.trimmed().toStdWString();
            symbol.kind = kind;
            symbol.valueText = value.trimmed().toStdWString();
            symbol.typeName = type.toStdWString();
            symbol.place = place;
            if (!symbol.name.empty())
                current->Declare(symbol);
        };
        QRegularExpressionMatch match;
        if ((match = def.match(code)).hasMatch() || (match = cls.match(code)).hasMatch()) {
            // Either pattern may have filled the match, so the pattern it carries tells a function
            // from a class. Both kinds open a scope of their own.
            const bool function = match.regularExpression() == def;
            declare(match.captured(1), function ? SScopeSymbol::Function : SScopeSymbol::Class, QString(), QString());
            auto scope = boost::make_shared<CScope>(match.captured(1).toStdWString(), current);
            // The scope starts with its header line, not with its first body line, so a position
            // in the middle of the header is already inside.
            scope->m_nStart = starts[size_t(i)];
            current->m_children.push_back(scope);
            if (function) {
                const QString parameters = match.captured(2).section(QLatin1Char(')'), 0, 0);
                // Parameters belong to the new scope, so they do not go through the declare
                // helper, which writes to the scope around the header.
                for (const std::wstring &name : PythonParameters(parameters)) {
                    SScopeSymbol symbol;
                    symbol.name = name;
                    symbol.kind = SScopeSymbol::Parameter;
                    symbol.place = place;
                    scope->Declare(symbol);
                }
            }
            stack.push_back({indent, scope});
        } else if ((match = fromImport.match(code)).hasMatch()) {
            for (const QString &part : match.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                // The name after " as " is the one bound. The module goes into the type name, from
                // which ResolveInScope later builds the enclosing names.
                const QString name = part.contains(QLatin1String(" as ")) ? part.section(QLatin1String(" as "), 1)
                                                                          : part;
                declare(name, SScopeSymbol::Import, QString(), match.captured(1));
            }
        } else if ((match = import.match(code)).hasMatch()) {
            for (const QString &part : match.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                // "import a.b as c" binds c with the type name a.b, while "import a.b" binds only
                // a, with the type name a.
                const QString module = part.section(QLatin1String(" as "), 0, 0).trimmed();
                if (part.contains(QLatin1String(" as ")))
                    declare(part.section(QLatin1String(" as "), 1), SScopeSymbol::Import, QString(), module);
                else
                    declare(module.section(QLatin1Char('.'), 0, 0), SScopeSymbol::Import, QString(),
                            module.section(QLatin1Char('.'), 0, 0));
            }
        } else if ((match = loop.match(code)).hasMatch()) {
            for (const QString &name : match.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
                declare(name, SScopeSymbol::Variable, QString(), QString());
        } else if ((match = assign.match(code)).hasMatch()) {
            // Each name of a list gets the whole right side: "a, b = 1, 2" declares both with the
            // value "1, 2".
            for (const QString &name : match.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
                declare(name, SScopeSymbol::Variable, match.captured(2), QString());
        } else if (code.trimmed().startsWith(QLatin1String("with "))) {
            // One statement can bind several names: "with f() as x, g() as y:" declares x and y.
            QRegularExpressionMatchIterator it = with.globalMatch(code);
            while (it.hasNext())
                declare(it.next().captured(1), SScopeSymbol::Variable, QString(), QString());
        }
    }
    return global;
}

// --- JavaScript ---------------------------------------------------------------------------

namespace {

// One piece of JavaScript text and the offset where it starts. A string literal of whatever kind
// becomes a single quote mark as its text, so its contents cannot be taken for code.
struct SToken
{
    std::wstring text;
    bool ident = false;
    size_t offset = 0;
};

// Cuts the text into identifiers, string marks, "=>", "..." and single characters. Comments and
// white space are dropped, so neighbouring tokens may lie on different lines. Callers that care
// about lines look for a break between the offsets.
std::vector<SToken> JsTokens(const std::wstring &text)
{
    std::vector<SToken> tokens;
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const wchar_t c = text[i];
        if (c == L'/' && i + 1 < n && text[i + 1] == L'/') {
            while (i < n && text[i] != L'\n')
                ++i;
        } else if (c == L'/' && i + 1 < n && text[i + 1] == L'*') {
            const size_t end = text.find(L"*/", i + 2);
            // A comment that is never closed takes the rest of the text.
            i = end == std::wstring::npos ? n : end + 2;
        } else if (c == L'\'' || c == L'"' || c == L'`') {
            size_t j = i + 1;
            while (j < n && text[j] != c) {
                // An escaped character is skipped along with its backslash. A quoted string that
                // is still open ends at the line break, so that one missing quote does not swallow
                // the lines below it; a template literal may span lines.
                if (text[j] == L'\\')
                    ++j;
                else if (c != L'`' && text[j] == L'\n')
                    break;
                ++j;
            }
            tokens.push_back({std::wstring(1, L'"'), false, i});
            i = j + 1;
        } else if (IsIdentStart(c)) {
            size_t j = i;
            while (j < n && IsIdentChar(text[j]))
                ++j;
            tokens.push_back({text.substr(i, j - i), true, i});
            i = j;
        } else if (c == L'=' && i + 1 < n && text[i + 1] == L'>') {
            // The arrow is one token, so code that looks for "=" or ">" does not stop inside it.
            tokens.push_back({L"=>", false, i});
            i += 2;
        } else if (c == L'.' && i + 2 < n && text[i + 1] == L'.' && text[i + 2] == L'.') {
            tokens.push_back({L"...", false, i});
            i += 3;
        } else if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') {
            ++i;
        } else {
            tokens.push_back({std::wstring(1, c), false, i});
            ++i;
        }
    }
    return tokens;
}

// These words can stand before a bracket without naming a method. Without the test, "if (x) {" at
// the start of a statement would be read as a method called "if".
bool IsJsKeyword(const std::wstring &word)
{
    static const std::set<std::wstring> keywords = {L"if",     L"for",    L"while", L"switch", L"catch",  L"function",
                                                     L"with",   L"return", L"typeof", L"new",   L"do",     L"else",
                                                     L"await",  L"yield",  L"in",    L"of",     L"delete", L"void"};
    return keywords.count(word) != 0;
}

// The parameter names of the list between the brackets at open and close.
std::vector<std::pair<std::wstring, size_t>> JsParameters(const std::vector<SToken> &tokens, size_t open, size_t close)
{
    std::vector<std::pair<std::wstring, size_t>> names;
    int depth = 0;
    // Only the first identifier after the start or after an outer comma is a name. In "a, b = c,
    // ...d" the names are a, b and d; c comes after the "=" and is ignored, and "..." leaves the
    // expectation in place.
    bool expectName = true;
    for (size_t i = open + 1; i < close; ++i) {
        const std::wstring &t = tokens[i].text;
        if (t == L"(" || t == L"[" || t == L"{") {
            ++depth;
        } else if (t == L")" || t == L"]" || t == L"}") {
            --depth;
        } else if (depth == 0 && t == L",") {
            expectName = true;
        } else if (depth == 0 && tokens[i].ident && expectName) {
            names.emplace_back(t, tokens[i].offset);
            expectName = false;
        } else if (t != L"...") {
            // Other outer tokens end the expectation, so in "{x} = c, z" the default value c is
            // not taken for a parameter and only z is listed.
            if (depth == 0)
                expectName = false;
        }
    }
    return names;
}

// Gives the index of the closing bracket, or the number of tokens when there is none, so callers
// compare the result before using it as an index. The token at open must be an opening bracket,
// and only brackets of its own kind are counted.
size_t Matching(const std::vector<SToken> &tokens, size_t open)
{
    const std::wstring o = tokens[open].text;
    const std::wstring c = o == L"(" ? L")" : o == L"[" ? L"]" : L"}";
    int depth = 0;
    for (size_t i = open; i < tokens.size(); ++i) {
        if (tokens[i].text == o)
            ++depth;
        else if (tokens[i].text == c && --depth == 0)
            return i;
    }
    return tokens.size();
}

// The name a function value is given: "f" in "f = function", "const f = () =>", "f: function".
std::wstring AssignedName(const std::vector<SToken> &tokens, size_t start)
{
    // start is the first token of the value, so "async" must be included in it. The size test
    // keeps start - 2 from wrapping around.
    if (start >= 2 && (tokens[start - 1].text == L"=" || tokens[start - 1].text == L":") && tokens[start - 2].ident)
        return tokens[start - 2].text;
    return std::wstring();
}

// The name "A" or "A.B.C" from the token at, which moves past it; empty when no name
// is there.
std::wstring DottedName(const std::vector<SToken> &tokens, size_t &at)
{
    std::wstring name;
    while (at < tokens.size() && tokens[at].ident) {
        name += tokens[at].text;
        ++at;
        // A dot is taken only when an identifier follows. From "A.B<C>" the name is A.B and the
        // index is left on "<".
        if (at + 1 < tokens.size() && tokens[at].text == L"." && tokens[at + 1].ident) {
            name += L'.';
            ++at;
        } else {
            break;
        }
    }
    return name;
}

} // namespace

// Works in two passes. The first finds which "{" tokens open a function body and notes the name
// and parameters for each. The second walks all braces with a stack, creates the scopes and
// declares the names. The split is needed because a brace alone does not tell a function from a
// plain block.
CScopePtr BuildJsScopes(const std::wstring &text)
{
    const std::vector<SToken> tokens = JsTokens(text);
    // The bodies of functions: token index of "{" -> name and parameters.
    struct SHeader
    {
        std::wstring name;
        std::vector<std::pair<std::wstring, size_t>> parameters;
    };
    std::map<size_t, SHeader> headers;
    std::vector<std::pair<std::wstring, size_t>> functionNames; // declared in the enclosing scope
    std::map<size_t, std::pair<std::wstring, size_t>> declaredAt; // "{" -> function declared before it
    for (size_t i = 0; i < tokens.size(); ++i) {
        const SToken &token = tokens[i];
        if (token.ident && token.text == L"function") {
            size_t j = i + 1;
            if (j < tokens.size() && tokens[j].text == L"*")
                ++j;
            std::wstring name;
            size_t nameAt = token.offset;
            if (j < tokens.size() && tokens[j].ident) {
                name = tokens[j].text;
                nameAt = tokens[j].offset;
                ++j;
            }
            if (j >= tokens.size() || tokens[j].text != L"(")
                continue;
            const size_t close = Matching(tokens, j);
            // Only a list followed directly by "{" gets a header, so a signature without a body
            // creates no scope.
            if (close + 1 < tokens.size() && tokens[close + 1].text == L"{") {
                const bool declaration = !name.empty();
                // An unnamed function goes by the name it is assigned to, such as f in "f =
                // function () {". That name labels the scope only; just a name written after
                // "function" is also declared in the scope around it.
                headers[close + 1] = {name.empty() ? AssignedName(tokens, i) : name, JsParameters(tokens, j, close)};
                if (declaration)
                    declaredAt[close + 1] = {name, nameAt};
            }
        } else if (token.text == L"=>" && i + 1 < tokens.size() && tokens[i + 1].text == L"{") {
            SHeader header;
            size_t start = i;
            if (i > 0 && tokens[i - 1].text == L")") {
                size_t open = i - 1;
                int depth = 0;
                // Walks back from the ")" before the arrow to its "(". For "(a, b = g(1)) => {"
                // the depth goes 1, 2, 1, 0, and the walk stops at the outer bracket.
                for (size_t k = i; k-- > 0;) {
                    if (tokens[k].text == L")")
                        ++depth;
                    else if (tokens[k].text == L"(" && --depth == 0) {
                        open = k;
                        break;
                    }
                }
                header.parameters = JsParameters(tokens, open, i - 1);
                start = open;
            } else if (i > 0 && tokens[i - 1].ident) {
                // A single parameter may stand without brackets, as in "x => {".
                header.parameters.emplace_back(tokens[i - 1].text, tokens[i - 1].offset);
                start = i - 1;
            }
            // Stepping over "async" puts start right after the "=" or ":", where AssignedName
            // expects it: "const f = async (a) => {" is named f.
            if (start > 0 && tokens[start - 1].text == L"async")
                --start;
            header.name = AssignedName(tokens, start);
            headers[i + 1] = header;
        } else if (token.ident && !IsJsKeyword(token.text) && i + 1 < tokens.size() && tokens[i + 1].text == L"("
                   && (i == 0 || tokens[i - 1].text == L"{" || tokens[i - 1].text == L"}" || tokens[i - 1].text == L";"
                       || tokens[i - 1].text == L"," || tokens[i - 1].text == L"static" || tokens[i - 1].text == L"async"
                       || tokens[i - 1].text == L"get" || tokens[i - 1].text == L"set")) {
            // A method: name(params) { ... }
            const size_t close = Matching(tokens, i + 1);
            // The "{" after the list tells a method from a call such as "f(a);". A body that
            // already has a header keeps it.
            if (close + 1 < tokens.size() && tokens[close + 1].text == L"{" && !headers.count(close + 1))
                headers[close + 1] = {token.text, JsParameters(tokens, i + 1, close)};
        }
    }

    auto global = boost::make_shared<CScope>(kGlobal, CScopePtr());
    global->SetOutermost(global);
    global->m_nEnd = text.size();
    struct SFrame
    {
        CScopePtr scope; // null for a plain block
    };
    std::vector<SFrame> stack;
    // Plain blocks are passed over, so a name declared inside an "if" block belongs to the
    // function around it.
    auto innermost = [&]() {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (it->scope)
                return it->scope;
        }
        return global;
    };
    const CLinePoints points(text);
    auto symbolAt = [&points](const std::wstring &name, SScopeSymbol::EKind kind, size_t offset) {
        SScopeSymbol symbol;
        symbol.name = name;
        symbol.kind = kind;
        symbol.place = points.At(offset);
        return symbol;
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const SToken &token = tokens[i];
        if (token.text == L"{") {
            const auto header = headers.find(i);
            if (header == headers.end()) {
                // A plain block still needs a frame, or its "}" would close the function that
                // holds it.
                stack.push_back({CScopePtr()});
                continue;
            }
            // The parent must be found before the new scope is pushed, or the function would
            // become its own parent and its name would be declared inside itself.
            const CScopePtr parent = innermost();
            const auto declared = declaredAt.find(i);
            if (declared != declaredAt.end())
                parent->Declare(symbolAt(declared->second.first, SScopeSymbol::Function, declared->second.second));
            auto scope = boost::make_shared<CScope>(header->second.name.empty() ? L"<anonymous>" : header->second.name,
                                                    parent);
            // A body starts at its "{", so the parameters' places lie before the range of the
            // scope they belong to.
            scope->m_nStart = token.offset;
            for (const auto &parameter : header->second.parameters)
                scope->Declare(symbolAt(parameter.first, SScopeSymbol::Parameter, parameter.second));
            parent->m_children.push_back(scope);
            stack.push_back({scope});
        } else if (token.text == L"}") {
            // A "}" without an open brace is ignored, so unbalanced text does not empty the stack
            // twice.
            if (!stack.empty()) {
                // The end is one past the brace, so the position just before "}" is still inside
                // the function and the one after it is outside.
                if (stack.back().scope)
                    stack.back().scope->m_nEnd = token.offset + 1;
                stack.pop_back();
            }
        } else if (token.ident && (token.text == L"var" || token.text == L"let" || token.text == L"const")) {
            const CScopePtr scope = innermost();
            // The list is read ahead with its own index while i stays on the keyword. The outer
            // loop therefore still meets the braces in the values, and functions assigned there
            // get their scopes.
            size_t j = i + 1;
            while (j < tokens.size() && tokens[j].ident) {
                SScopeSymbol symbol = symbolAt(tokens[j].text, SScopeSymbol::Variable, tokens[j].offset);
                size_t at = j + 1;
                // A TypeScript annotation names the type: "x: A.B<C> = ...".
                if (at < tokens.size() && tokens[at].text == L":") {
                    size_t after = at + 1;
                    symbol.typeName = DottedName(tokens, after);
                    // The rest of the type ("<K, V>", "[]", "| null") up to "=", "," or ";".
                    int angles = 0;
                    int depth = 0;
                    // Skips what DottedName left of the type. In "m: A<B, C> = v" the comma is
                    // passed because one angle bracket is open, and the walk ends on "=". A
                    // closing bracket that was not opened here also ends it.
                    for (; after < tokens.size(); ++after) {
                        const std::wstring &t = tokens[after].text;
                        if (t == L"<")
                            ++angles;
                        else if (t == L">" && angles > 0)
                            --angles;
                        else if (t == L"(" || t == L"[" || t == L"{")
                            ++depth;
                        else if (t == L")" || t == L"]" || t == L"}")
                            --depth;
                        if (depth < 0
                            || (depth == 0 && angles == 0 && (t == L"=" || t == L"," || t == L";")))
                            break;
                    }
                    at = after;
                }
                // The next declarator of the list, after the value's brackets.
                size_t k = at;
                int depth = 0;
                // Finds the end of this declarator. In "a = f(1, 2), b = 3" the comma inside the
                // call is at depth 1 and is passed, so k stops on the comma before b.
                for (; k < tokens.size(); ++k) {
                    const std::wstring &t = tokens[k].text;
                    if (t == L"(" || t == L"[" || t == L"{")
                        ++depth;
                    else if (t == L")" || t == L"]" || t == L"}")
                        --depth;
                    if (depth < 0 || (depth == 0 && (t == L";" || t == L",")))
                        break;
                }
                // The value as written, to the end of its declarator or of its line.
                if (at + 1 < tokens.size() && tokens[at].text == L"=" && at + 1 < k) {
                    const size_t from = tokens[at + 1].offset;
                    size_t to = k < tokens.size() ? tokens[k].offset : text.size();
                    // With no line break left, find gives the largest value and min keeps the
                    // declarator's end. A value over several lines is kept only up to its first
                    // break.
                    to = std::min(to, text.find(L'\n', from));
                    while (
                        to > from
                        && (text[to - 1] == L' ' || text[to - 1] == L'\t' || text[to - 1] == L'\r'))
                        --to;
                    symbol.valueText = text.substr(from, to - from);
                    // Without an annotation, "new A.B(1)" gives the type name A.B; an annotation
                    // takes precedence.
                    if (tokens[at + 1].text == L"new" && symbol.typeName.empty()) {
                        size_t name = at + 2;
                        symbol.typeName = DottedName(tokens, name);
                    }
                }
                scope->Declare(symbol);
                if (k >= tokens.size() || tokens[k].text != L",")
                    break;
                j = k + 1;
            }
        } else if (token.ident && token.text == L"class" && i + 1 < tokens.size() && tokens[i + 1].ident) {
            // The class name is declared, but its braces get only a plain frame in this tree. The
            // scopes of its methods therefore hang directly in the scope around the class, which
            // GetScope takes into account.
            innermost()->Declare(symbolAt(tokens[i + 1].text, SScopeSymbol::Class, tokens[i + 1].offset));
        }
    }
    return global;
}

// Finds classes in a scan of its own, separate from the scope tree. For each it records the name,
// the base, the range of the body and the members, which come both from the class body and from
// assignments to "this.x" inside it. Nested classes are listed too, since the outer loop goes on
// with the next token instead of jumping past the body.
std::vector<SJsClass> BuildJsClasses(const std::wstring &text)
{
    const std::vector<SToken> tokens = JsTokens(text);
    std::vector<SJsClass> classes;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].ident || tokens[i].text != L"class")
            continue;
        // "class" as a member name or property ("a.class", "{ class: 1 }") is no class.
        if (i > 0 && tokens[i - 1].text == L"." && text.find(L'\n', tokens[i - 1].offset) > tokens[i].offset)
            continue;
        SJsClass cls;
        size_t j = i + 1;
        // In "const C = class extends B {" no name follows "class", so C is taken from the
        // assignment.
        if (j < tokens.size() && tokens[j].ident && tokens[j].text != L"extends") {
            cls.name = tokens[j].text;
            ++j;
        } else {
            cls.name = AssignedName(tokens, i);
        }
        if (j < tokens.size() && tokens[j].text == L"extends") {
            std::wstring base;
            ++j;
            while (j < tokens.size() && (tokens[j].ident || (tokens[j].text == L"." && !base.empty()))) {
                base += tokens[j].text;
                ++j;
            }
            if (!base.empty())
                cls.bases.push_back(base);
        }
        // Without a name or a body there is nothing to list. This is also where "{ class: 1 }"
        // drops out.
        if (cls.name.empty() || j >= tokens.size() || tokens[j].text != L"{")
            continue;
        const size_t close = Matching(tokens, j);
        cls.start = tokens[j].offset;
        // A class still open at the end of the text runs to that end, so code being typed is
        // inside it.
        cls.end = close < tokens.size() ? tokens[close].offset + 1 : text.size();
        // The first member of a name wins, so a getter and setter pair gives one entry, and an
        // assignment to "this.x" after a field x adds nothing. A static and an instance member may
        // share a name.
        auto add = [&cls](SJsClass::SMember member) {
            if (member.name == L"constructor")
                return;
            for (const SJsClass::SMember &known : cls.members) {
                if (known.name == member.name && known.isStatic == member.isStatic)
                    return;
            }
            cls.members.push_back(std::move(member));
        };
        // Members start at depth 1; "this.x =" counts at any depth.
        int depth = 0;
        bool memberStart = true;
        // Starts on the class's own "{", which raises the depth to 1 and leaves memberStart set
        // for the first member.
        for (size_t k = j; k < close && k < tokens.size(); ++k) {
            const std::wstring &t = tokens[k].text;
            if (t == L"{" || t == L"(" || t == L"[") {
                ++depth;
                if (depth > 1)
                    memberStart = false;
                continue;
            }
            if (t == L"}" || t == L")" || t == L"]") {
                --depth;
                // Only a "}" back at depth 1 lets a new member start. The ")" that ends a
                // parameter list does not, so whatever stands between it and the body is not read
                // as a member.
                if (depth == 1 && t == L"}")
                    memberStart = true;
                continue;
            }
            // "=" is a token by itself, so a second one behind it marks a comparison: "this.x ==
            // 1" adds no member.
            if (t == L"this" && k + 3 < tokens.size() && tokens[k + 1].text == L"." && tokens[k + 2].ident
                && tokens[k + 3].text == L"=" && (k + 4 >= tokens.size() || tokens[k + 4].text != L"=")) {
                add({tokens[k + 2].text, false, false, std::wstring()});
                continue;
            }
            if (depth != 1)
                continue;
            if (t == L";") {
                memberStart = true;
                continue;
            }
            if (!memberStart)
                continue;
            SJsClass::SMember member;
            // A name behind "#" is parsed like the others, so that the scan moves on correctly,
            // but it is not added to the list.
            bool priv = false;
            size_t m = k;
            // Reads the words before the name: "static async load(" steps over two of them, sets
            // isStatic and leaves m on load. In "get(" the loop stops at once, and get is the
            // name.
            while (m < close && (tokens[m].text == L"static" || tokens[m].text == L"async" || tokens[m].text == L"get"
                                 || tokens[m].text == L"set" || tokens[m].text == L"*" || tokens[m].text == L"#")) {
                // "static" or "get" alone before "(" or "=" is itself the name.
                if (m + 1 < close && (tokens[m + 1].text == L"(" || tokens[m + 1].text == L"=" || tokens[m + 1].text == L";"))
                    break;
                if (tokens[m].text == L"static")
                    member.isStatic = true;
                else if (tokens[m].text == L"#")
                    priv = true;
                ++m;
            }
            if (m >= close || !tokens[m].ident) {
                // No plain name stands here, as with a quoted key. Clearing the flag keeps the
                // tokens that follow from being taken for names until the next ";" or closing "}".
                memberStart = false;
                continue;
            }
            member.name = tokens[m].text;
            if (m + 1 < close && tokens[m + 1].text == L"(") {
                member.isMethod = true;
                const size_t end = Matching(tokens, m + 1);
                if (end < tokens.size()) {
                    // The parameters are kept as written between the brackets, without the
                    // brackets themselves. They stay empty when the list is never closed.
                    const size_t from = tokens[m + 1].offset + 1;
                    member.parameters = text.substr(from, tokens[end].offset - from);
                }
            } else if (member.isStatic && member.name == L"static") {
                // "static {" opens a static block, no member.
                memberStart = false;
                continue;
            }
            if (!priv)
                add(member);
            // A field runs to its ";" or to the next line's member; a method to its body.
            memberStart = false;
            if (!member.isMethod) {
                // Fields without ";": the next token on a later line starts a member.
                size_t next = m + 1;
                int inner = 0;
                for (; next < close; ++next) {
                    const std::wstring &u = tokens[next].text;
                    if (u == L"(" || u == L"[" || u == L"{")
                        ++inner;
                    else if (u == L")" || u == L"]" || u == L"}")
                        --inner;
                    else if (inner == 0 && u == L";")
                        break;
                    // In "a = 1" with "b = 2" on the next line, the break between 1 and b ends the
                    // field a. An "=" at the start of a line still belongs to the field.
                    if (inner == 0 && text.find(L'\n', tokens[next - 1].offset) < tokens[next].offset && u != L"=")
                        break;
                }
                // Stops one token early, because the loop's own increment then lands on the token
                // that ended the field.
                k = next - 1;
                memberStart = true;
            }
            else {
                // Goes on from the name, so the main loop itself counts the brackets of the
                // parameters and the body, and finds assignments to "this.x" in there.
                k = m;
            }
        }
        classes.push_back(std::move(cls));
    }
    return classes;
}

CScopePtr ScopeAt(const CScopePtr &global, size_t offset)
{
    // Goes down one level per round, into the child whose range holds the offset, until none does.
    // Both comparisons are strict: a scope from 10 to 30 holds offsets 11 to 29, so a position
    // right at its start belongs to the scope around it.
    CScopePtr at = global;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (const CScopePtr &child : at->m_children) {
            if (child->m_nStart < offset && offset < child->m_nEnd) {
                at = child;
                deeper = true;
                break;
            }
        }
    }
    return global->OfTree(at.get());
}

bool ResolveInScope(const ScopePtr &scope, const std::wstring &word, SScopeSymbol &symbol,
                    std::vector<std::wstring> &enclosing)
{
    // Goes outward from the given scope, so an inner declaration hides an outer one of the same
    // name. When nothing matches, symbol and enclosing keep the values the caller passed in.
    for (ScopePtr at = scope; at; at = at->GetParent()) {
        for (const SScopeSymbol &candidate : at->GetSymbols()) {
            if (candidate.name != word)
                continue;
            symbol = candidate;
            enclosing.clear();
            if (candidate.kind == SScopeSymbol::Import && !candidate.typeName.empty()) {
                // Inside its module: "os.path" gives path, os.
                QStringList parts = QString::fromStdWString(candidate.typeName).split(QLatin1Char('.'), Qt::SkipEmptyParts);
                // "import os" is stored with the type name os. Without this step the module would
                // be listed as enclosing itself; with it, only the global name is left.
                if (parts.size() == 1 && parts.front().toStdWString() == word)
                    parts.clear();
                for (auto it = parts.rbegin(); it != parts.rend(); ++it)
                    enclosing.push_back(it->toStdWString());
                enclosing.push_back(kGlobal);
            } else {
                // The scope that holds the symbol comes first: a variable of f in the global scope
                // gives f, then the global name.
                for (ScopePtr outer = at; outer; outer = outer->GetParent())
                    enclosing.push_back(outer->GetName());
            }
            return true;
        }
    }
    return false;
}

// --- CScopeTable -----------------------------------------------------------------------------

std::wstring LanguageText(IGRDocument &document, const std::wstring &language)
{
    return LanguageText(document, std::vector<std::wstring>{language});
}

std::wstring LanguageText(IGRDocument &document, const std::vector<std::wstring> &languages)
{
    boost::shared_ptr<IReader> reader = document.GetReader();
    // A document without a reader counts as empty text.
    std::wstring text = reader ? reader->GetWholeText() : std::wstring();
    auto kept = [&languages](const std::wstring &language) {
        return std::find(languages.begin(), languages.end(), language) != languages.end();
    };
    // Other languages' text (HTML around a script) is blanked, line breaks kept.
    const std::vector<CGRArea> areas = document.GetAreas();
    const bool mixed = std::any_of(areas.begin(), areas.end(), [&kept](const CGRArea &area) {
        return !kept(area.GetLanguage());
    });
    // Without an area in another language the text is returned as it is, which also holds for a
    // document that reports no areas.
    if (mixed) {
        // The copy has the same length and line breaks as the text, so offsets and positions found
        // in it hold for the document as well.
        std::wstring own(text.size(), L' ');
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\n')
                own[i] = L'\n';
        }
        for (const CGRArea &area : areas) {
            if (!kept(area.GetLanguage()))
                continue;
            // Areas give lines and UTF-16 columns, which have to be turned into offsets of the
            // wide text first.
            const size_t from = OffsetOf(text, area.GetStart());
            const size_t to = std::min(text.size(), OffsetOf(text, area.GetEnd()));
            for (size_t i = from; i < to; ++i)
                own[i] = text[i];
        }
        text.swap(own);
    }
    return text;
}

std::wstring LanguageText(IGRDocument &document, const std::wstring &language, int firstLine, const CTextPoint &to)
{
    firstLine = std::max(0, firstLine);
    // Whole lines as the parser holds them (no copy of the whole text on the way), cut
    // at the position below as the whole text is.
    std::wstring text;
    // A first line below the end position leaves the text empty. Otherwise the stretch runs to the
    // start of the line after to.y and is cut back to the exact column further down.
    if (firstLine <= to.y)
        document.GetText(CTextPoint(0, firstLine), CTextPoint(0, to.y + 1), text);
    std::vector<size_t> lineStarts{0};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n')
            lineStarts.push_back(i + 1);
    }
    // Where a position of the document is in the stretch, as OffsetOf finds it in the
    // whole text.
    auto offsetOf = [&](const CTextPoint &pos) -> size_t {
        // Positions above the stretch map to its start and positions below it to its end, so an
        // area that reaches over either edge is cut to fit.
        if (pos.y < firstLine)
            return 0;
        if (size_t(pos.y - firstLine) >= lineStarts.size())
            return text.size();
        size_t offset = lineStarts[size_t(pos.y - firstLine)];
        int units = 0;
        while (offset < text.size() && text[offset] != L'\n' && units < pos.x) {
            units += text[offset] > 0xFFFF ? 2 : 1;
            ++offset;
        }
        return offset;
    };
    // The line starts were taken before this cut, so the last of them may now lie past the end of
    // the text.
    text.resize(offsetOf(to));
    const CTextPoint from(0, firstLine);
    // The parser's own areas are read where it keeps them; a long text has many.
    std::vector<CGRArea> areas;
    bool mixed = false;
    if (const auto *driver = dynamic_cast<const CParseDriver *>(document.GetParser().get())) {
        for (const SLanguageArea &area : driver->GetAreasOver(from, to, language, mixed))
            areas.emplace_back(area.language, area.start, area.end);
    } else {
        areas = document.GetAreas();
        mixed = std::any_of(areas.begin(), areas.end(),
                            [&language](const CGRArea &area) { return area.GetLanguage() != language; });
    }
    if (!mixed)
        return text;
    std::wstring own(text.size(), L' ');
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n')
            own[i] = L'\n';
    }
    for (const CGRArea &area : areas) {
        // The areas of a document without the driver come unfiltered, so language and overlap are
        // tested here. An area that ends exactly at the start of the stretch does not count.
        if (area.GetLanguage() != language || !(area.GetStart() < to) || !(from < area.GetEnd()))
            continue;
        const size_t start = offsetOf(area.GetStart());
        // Needed after the cut above: an area ending on the following line maps to that line's old
        // start, which can be larger than the shortened text.
        const size_t end = std::min(text.size(), offsetOf(area.GetEnd()));
        for (size_t i = start; i < end; ++i)
            own[i] = text[i];
    }
    return own;
}

size_t TextOffset(const std::wstring &text, const CTextPoint &pos)
{
    return OffsetOf(text, pos);
}

CTextPoint TextPoint(const std::wstring &text, size_t offset)
{
    return PointOf(text, offset);
}

size_t SScriptScopes::Offset(const CTextPoint &pos) const
{
    if (pos.y < 0 || pos.x < 0)
        return 0;
    if (size_t(pos.y) >= lineStarts.size())
        return text.size();
    const size_t start = lineStarts[size_t(pos.y)];
    const size_t end
        = size_t(pos.y) + 1 < lineStarts.size() ? lineStarts[size_t(pos.y) + 1] - 1 : text.size();
    return std::min(start + size_t(pos.x), end);
}

CTextPoint SScriptScopes::Point(size_t offset) const
{
    offset = std::min(offset, text.size());
    const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
    const size_t line = size_t(after - lineStarts.begin()) - 1;
    return CTextPoint(int(offset - lineStarts[line]), int(line));
}

std::shared_ptr<const SScriptScopes> BuildScriptScopes(std::wstring text, bool python)
{
    auto scopes = std::make_shared<SScriptScopes>();
    // The text is moved in first and everything below is built from this kept copy, so ranges and
    // line starts refer to the same characters. The classes stay empty for Python, whose classes
    // are scopes in the tree.
    scopes->text = std::move(text);
    scopes->lineStarts.push_back(0);
    for (size_t i = 0; i < scopes->text.size(); ++i) {
        if (scopes->text[i] == L'\n')
            scopes->lineStarts.push_back(i + 1);
    }
    if (python) {
        scopes->global = BuildPythonScopes(scopes->text);
    } else {
        scopes->global = BuildJsScopes(scopes->text);
        scopes->classes = BuildJsClasses(scopes->text);
    }
    return scopes;
}

// Lists what encloses a position, outermost first, by joining two sources: the path of scopes down
// the tree and the classes whose bodies hold the offset. GetScope can follow such a list back to
// the scope.
std::vector<SEnclosingSymbol> EnclosingScriptSymbols(const SScriptScopes &scopes,
                                                     const CTextPoint &pos)
{
    const size_t offset = scopes.Offset(pos);
    struct SFound
    {
        size_t start;
        size_t end;
        SEnclosingSymbol symbol;
    };
    std::vector<SFound> found;
    auto add = [&](const std::wstring &name, int kind, size_t start, size_t end) {
        // Ends are held within the text before they are turned into points.
        end = std::min(end, scopes.text.size());
        found.push_back(
            {start, end, {name, nullptr, kind, scopes.Point(start), scopes.Point(end)}});
    };
    // The functions as ScopeAt walks them.
    for (CScopePtr at = scopes.global; at;) {
        CScopePtr inner;
        for (const CScopePtr &child : at->m_children) {
            if (child->m_nStart < offset && offset < child->m_nEnd) {
                inner = child;
                break;
            }
        }
        if (inner)
            add(inner->GetName(), SymbolNodeFunction, inner->m_nStart, inner->m_nEnd);
        at = inner;
    }
    for (const SJsClass &cls : scopes.classes) {
        // A class that reaches the end of the text also holds the position at that very end, as
        // when its "}" has not been typed yet.
        if (cls.start < offset && (offset < cls.end || cls.end >= scopes.text.size()))
            add(cls.name, SymbolNodeClass, cls.start, cls.end);
    }
    // Outermost first: by where the bodies open, a class before a method it holds.
    std::stable_sort(found.begin(), found.end(), [](const SFound &a, const SFound &b) {
        return a.start < b.start;
    });
    std::vector<SEnclosingSymbol> list;
    list.reserve(found.size());
    for (SFound &entry : found)
        list.push_back(std::move(entry.symbol));
    return list;
}

std::wstring ScriptText(IGRDocument &document)
{
    // Both languages are kept in one text, so names in a script of one are seen from a script of
    // the other.
    return LanguageText(document, std::vector<std::wstring>{L"JS", L"TS"});
}

// Python scopes are built anew on each call. For a CGRDocument the script scopes come from the
// document's own structure, and for another kind of document they are built here from its text.
std::shared_ptr<const SScriptScopes> CScopeTable::ScopesOf(IGRDocument &document)
{
    if (m_sLanguage == L"Python")
        return BuildScriptScopes(LanguageText(document, m_sLanguage), true);
    if (auto *own = dynamic_cast<CGRDocument *>(&document))
        return own->GetStructure().ScriptScopes();
    return BuildScriptScopes(ScriptText(document), false);
}

ScopePtr CScopeTable::GetScopeAt(IGRDocument &document, const CTextPoint &pos)
{
    const std::shared_ptr<const SScriptScopes> scopes = ScopesOf(document);
    return ScopeAt(scopes->global, scopes->Offset(pos));
}

ScopePtr CScopeTable::GetScope(IGRDocument &document, const std::vector<SEnclosingSymbol> &enclosing)
{
    const std::shared_ptr<const SScriptScopes> scopes = ScopesOf(document);
    const CScopePtr &global = scopes->global;
    CScopePtr at = global;
    for (const SEnclosingSymbol &symbol : enclosing) {
        // Classes hold no scope of their own: their methods are in the scope around them.
        if (symbol.m_nKind == SymbolNodeClass)
            continue;
        // Two functions of one name (two callbacks of the same call) are told apart by
        // where their bodies open; a symbol made without a range goes by its name.
        const size_t start
            = symbol.HasRange() ? scopes->Offset(symbol.m_start) : std::wstring::npos;
        CScopePtr found;
        for (const CScopePtr &child : at->m_children) {
            if (child->GetName() == symbol.m_sName
                && (start == std::wstring::npos || child->m_nStart == start)) {
                found = child;
                break;
            }
        }
        // An unknown name ends the walk, and the deepest scope reached so far is the answer. For
        // the path f, g without a g in f that is f, and for an empty path it is the global scope.
        if (!found)
            break;
        at = found;
    }
    return global->OfTree(at.get());
}

std::vector<SScopeSymbol> CScopeTable::GetScopeSymbols(const ScopePtr &scope)
{
    return scope ? scope->GetSymbols() : std::vector<SScopeSymbol>();
}

bool CScopeTable::Resolve(const ScopePtr &scope, const std::wstring &word, SScopeSymbol &symbol,
                          std::vector<std::wstring> &enclosing)
{
    return ResolveInScope(scope, word, symbol, enclosing);
}

// Keeps a copy of the records under a new handle. The counter only goes up here, so a later
// registration does not replace an earlier one.
int CScopeTable::RegisterSymbols(const std::vector<SScopeSymbol> &records)
{
    const int handle = m_nNextHandle++;
    m_registered[handle] = records;
    return handle;
}

std::vector<SymbolEntryPtr> CScopeTable::ListEntries(int handle)
{
    std::vector<SymbolEntryPtr> entries;
    const auto found = m_registered.find(handle);
    // An unknown handle gives an empty list, not an error.
    if (found == m_registered.end())
        return entries;
    for (const SScopeSymbol &symbol : found->second)
        entries.push_back(boost::make_shared<CScopeEntry>(symbol));
    return entries;
}

// Searches the lists of all handles. A name registered more than once gives one entry for each
// record.
std::vector<SymbolEntryPtr> CScopeTable::Find(const std::wstring &name)
{
    std::vector<SymbolEntryPtr> entries;
    for (const auto &records : m_registered) {
        for (const SScopeSymbol &symbol : records.second) {
            if (symbol.name == name)
                entries.push_back(boost::make_shared<CScopeEntry>(symbol));
        }
    }
    return entries;
}

std::vector<SymbolEntryPtr> CScopeTable::GetSymbolsOfKind(ISynRegion *)
{
    std::vector<SymbolEntryPtr> entries;
    for (const auto &records : m_registered) {
        for (const SScopeSymbol &symbol : records.second)
            entries.push_back(boost::make_shared<CScopeEntry>(symbol));
    }
    return entries;
}

} // namespace SyntaxParser
} // namespace TE
