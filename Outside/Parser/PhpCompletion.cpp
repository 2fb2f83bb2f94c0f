/*
 * Works out what can be completed at a caret in PHP text, and finds the bases, members and
 * signatures of classes. AppendItems has AnalyzePhpAccess split the text before the caret into
 * prefix, operator and target, resolves the target through ClassOf and gathers members along the
 * bases; without an operator it offers variables or global names. Class knowledge is pooled from
 * the document's symbol tree, the symbol index, a catalogue read on first use and the active
 * libraries. m_pDocument is set only while AppendItems collects members. FindOpenPhpCall and
 * SignatureParameters work on text alone.
 */
#include "Outside/Parser/PhpCompletion.h"

#include "Interface/IGRDocumentParts.h"
#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Interface/ISemanticParser.h"
#include "Lib/GRBase/reader.h"
#include "Lib/GRBase/ISynRegion.h"
#include "Outside/Parser/ACItems.h"
#include "Outside/Parser/ACLibraries.h"
#include "Outside/Parser/PhpSymbolTree.h"
#include "Outside/Parser/SymbolIndex.h"

#include <QRegularExpression>
#include <QString>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <set>

namespace TE {
namespace SyntaxParser {

using Base::CTextPoint;

namespace {

// Characters above 0x7F count as letters, as PHP allows them in identifiers. The "$" is not
// included; callers test for it separately.
bool IsWordChar(wchar_t c)
{
    return c == L'_' || (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c > 0x7F;
}

// The backslash joins the parts of a namespaced name, so "App\User" is read as one name.
bool IsNameChar(wchar_t c)
{
    return IsWordChar(c) || c == L'\\';
}

std::wstring Lower(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

// The name or variable that ends at end (exclusive), skipping spaces before it.
std::wstring TargetBefore(const std::wstring &text, size_t end)
{
    // Only spaces and tabs are skipped; a line break stops the search and leaves the name empty.
    while (end > 0 && (text[end - 1] == L' ' || text[end - 1] == L'\t'))
        --end;
    size_t start = end;
    while (start > 0 && IsNameChar(text[start - 1]))
        --start;
    // With "return $user" and end 12 the result is "$user". After a closing parenthesis, as in
    // "foo()", no name character precedes end and the result is empty.
    if (start > 0 && text[start - 1] == L'$')
        --start;
    return text.substr(start, end - start);
}

// Tests the text up to end (exclusive), not up to the text's own end, so callers can look behind a
// word they have already stepped over.
bool EndsWith(const std::wstring &text, size_t end, const wchar_t *tail)
{
    const size_t n = std::wcslen(tail);
    return end >= n && text.compare(end - n, n, tail) == 0;
}

// Words that can stand before a parenthesis or a variable without being a function or a type. The
// word is lowered first, so new entries have to be in lower case.
bool IsKeyword(const std::wstring &word)
{
    static const std::set<std::wstring> keywords = {
        L"if",     L"elseif", L"while",  L"for",   L"foreach", L"switch", L"catch",   L"function", L"fn",
        L"match",  L"return", L"echo",   L"print", L"array",   L"list",   L"isset",   L"unset",    L"empty",
        L"and",    L"or",     L"xor",    L"new",   L"clone",   L"use",    L"declare", L"exit",     L"die",
        L"eval",   L"include", L"require", L"include_once", L"require_once", L"as", L"instanceof", L"yield",
        L"global", L"static", L"const",  L"case",  L"throw"};
    return keywords.count(Lower(word)) != 0;
}

// "App\Models\User" gives "User"; a name without a backslash comes back whole.
std::wstring ShortName(const std::wstring &name)
{
    const size_t slash = name.rfind(L'\\');
    return slash == std::wstring::npos ? name : name.substr(slash + 1);
}

// Two names are the same class when the index's rule matches them or when their last parts agree
// without regard to case. "App\User" and "user" therefore match, and so do classes of one short
// name in different namespaces.
bool SameClass(const std::wstring &declared, const std::wstring &asked)
{
    std::wstring a = asked;
    if (!a.empty() && a[0] == L'\\')
        a.erase(0, 1);
    return CSymbolIndex::NameMatches(declared, a, true) || Lower(ShortName(declared)) == Lower(ShortName(a));
}

// Builds text such as "find(int $id, bool $all): User". FindSignature passes this form to
// SignatureParameters, so the parameters must stay within the first pair of parentheses, separated
// by commas.
std::wstring FunctionSignature(const std::wstring &name,
                               const std::vector<std::wstring> &parameters,
                               const std::wstring &returnType)
{
    std::wstring text = name + L"(";
    for (size_t i = 0; i < parameters.size(); ++i)
        text += (i ? L", " : L"") + parameters[i];
    text += L")";
    if (!returnType.empty())
        text += L": " + returnType;
    return text;
}

ACItemPtr MakeDeclItem(const std::wstring &name, SPhpDecl::EKind kind, const std::wstring &tip)
{
    // A kind without a region still gives an item, only with an empty icon.
    ISynRegion *region = PhpDeclKind(kind);
    auto item = boost::make_shared<CACTextItem>(name, region ? region->GetIcon() : QIcon(), tip);
    return item;
}

} // namespace

// Works backwards from the end of the text. In "$user->na" the prefix is "na", the operator "->"
// and the target "$user". When neither operator precedes the prefix, the kind keeps its default
// and the target stays empty.
SPhpAccess AnalyzePhpAccess(const std::wstring &text)
{
    SPhpAccess access;
    size_t start = text.size();
    while (start > 0 && IsWordChar(text[start - 1]))
        --start;
    if (start > 0 && text[start - 1] == L'$')
        --start;
    access.prefix = text.substr(start);
    // A prefix that starts with "$" is a variable, so the text before it is not examined.
    if (!access.prefix.empty() && access.prefix[0] == L'$')
        return access;
    size_t end = start;
    while (end > 0 && (text[end - 1] == L' ' || text[end - 1] == L'\t'))
        --end;
    if (EndsWith(text, end, L"->")) {
        access.kind = SPhpAccess::Object;
        // The null-safe operator is one character longer: in "$user?->na" the target ends 3
        // characters before the prefix, not 2, or the "?" would hide the name.
        access.target = TargetBefore(text, end - (EndsWith(text, end, L"?->") ? 3 : 2));
    } else if (EndsWith(text, end, L"::")) {
        access.kind = SPhpAccess::Static;
        access.target = TargetBefore(text, end - 2);
    }
    return access;
}

// Scans the text once from the start, keeping a lexer state and a stack of open brackets, and
// reports the innermost unclosed call. For "foo(1, bar(2, 3), " the frame of bar is pushed and
// popped again, and foo is reported with its argument raised twice. On false, call is left
// untouched.
bool FindOpenPhpCall(const std::wstring &text, SPhpCall &call)
{
    struct SFrame
    {
        wchar_t open;
        SPhpCall call;
        bool isCall;
    };
    std::vector<SFrame> stack;
    enum { Outside, Code, Single, Double, Backtick, LineComment, BlockComment } state = Outside;
    // A text that does not start at the document's start starts in code.
    if (text.compare(0, 5, L"<?php") != 0 && text.find(L"<?") == std::wstring::npos)
        state = Code;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const wchar_t c = text[i];
        switch (state) {
        case Outside:
            if (c == L'<' && i + 1 < n && text[i + 1] == L'?') {
                state = Code;
                ++i;
            }
            break;
        case Single:
        case Double:
        case Backtick:
            // The escaped character is skipped, so a quote after a backslash does not end the
            // string.
            if (c == L'\\')
                ++i;
            else if ((state == Single && c == L'\'') || (state == Double && c == L'"') || (state == Backtick && c == L'`'))
                state = Code;
            break;
        case LineComment:
            if (c == L'\n')
                state = Code;
            else if (c == L'?' && i + 1 < n && text[i + 1] == L'>')
                state = Outside;
            break;
        case BlockComment:
            if (c == L'*' && i + 1 < n && text[i + 1] == L'/') {
                state = Code;
                ++i;
            }
            break;
        case Code:
            if (c == L'\'') {
                state = Single;
            } else if (c == L'"') {
                state = Double;
            } else if (c == L'`') {
                state = Backtick;
            } else if (c == L'#' && !(i + 1 < n && text[i + 1] == L'[')) {
                state = LineComment;
            } else if (c == L'/' && i + 1 < n && text[i + 1] == L'/') {
                state = LineComment;
            } else if (c == L'/' && i + 1 < n && text[i + 1] == L'*') {
                state = BlockComment;
                ++i;
            } else if (c == L'?' && i + 1 < n && text[i + 1] == L'>') {
                state = Outside;
                stack.clear();
            } else if (c == L'(' || c == L'[' || c == L'{') {
                // Every bracket gets a frame, call or not, so commas are counted for the bracket
                // they stand in. In "foo([1, 2" the comma belongs to the "[" frame and foo stays
                // at its first argument.
                SFrame frame{c, SPhpCall(), false};
                if (c == L'(') {
                    size_t end = i;
                    while (end > 0 && (text[end - 1] == L' ' || text[end - 1] == L'\t'))
                        --end;
                    size_t start = end;
                    while (start > 0 && IsNameChar(text[start - 1]))
                        --start;
                    const std::wstring name = text.substr(start, end - start);
                    const bool variable = start > 0 && text[start - 1] == L'$';
                    // A frame stays a non-call for a grouping parenthesis, a call through a
                    // variable such as "$f(", a keyword such as "if (" and anything that starts
                    // with a digit.
                    if (!name.empty() && !variable && !IsKeyword(name) && !(name[0] >= L'0' && name[0] <= L'9')) {
                        frame.isCall = true;
                        frame.call.name = name;
                        // nameStart and open are offsets into the text given by the caller.
                        frame.call.nameStart = start;
                        frame.call.open = i;
                        if (EndsWith(text, start, L"->")) {
                            frame.call.target = TargetBefore(text, start - 2);
                        } else if (EndsWith(text, start, L"::")) {
                            frame.call.target = TargetBefore(text, start - 2);
                            frame.call.isStatic = true;
                        } else if (start >= 3 && Lower(TargetBefore(text, start)) == L"new") {
                            // "new Foo(": the constructor of Foo.
                            frame.call.target = name;
                            frame.call.name = L"__construct";
                        } else {
                            size_t before = start;
                            while (before > 0 && (text[before - 1] == L' ' || text[before - 1] == L'\t'))
                                --before;
                            // The 8 is the length of "function". The parentheses of a declaration
                            // hold parameters, not arguments.
                            if (before >= 8 && Lower(text.substr(before - 8, 8)) == L"function")
                                frame.isCall = false; // a declaration
                        }
                    }
                }
                stack.push_back(frame);
            } else if (c == L')' || c == L']' || c == L'}') {
                const wchar_t open = c == L')' ? L'(' : c == L']' ? L'[' : L'{';
                // Unclosed inner brackets are dropped along with the match: in "foo([1)" the ")"
                // pops the "[" and then the "(". When no opener of the kind exists, the stack ends
                // up empty.
                while (!stack.empty()) {
                    const wchar_t top = stack.back().open;
                    stack.pop_back();
                    if (top == open)
                        break;
                }
            } else if (c == L',' && !stack.empty()) {
                ++stack.back().call.argument;
            } else if (c == L';' && !stack.empty() && stack.back().open == L'(') {
                // A statement ends: calls left open before it are broken text.
                while (!stack.empty() && stack.back().open == L'(')
                    stack.pop_back();
            }
            break;
        }
    }
    // Text that ends in a string, in a comment or outside PHP has no open call to report.
    if (state != Code)
        return false;
    // The innermost open parenthesis decides, and open "[" and "{" above it are passed over. If it
    // is a grouping or a keyword's parenthesis the answer is false, even when a call is open
    // further out.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->open == L'(') {
            if (!it->isCall)
                return false;
            call = it->call;
            return true;
        }
    }
    return false;
}

// Splits at the commas of the outermost level. "f(array $a = [1, 2], $b)" gives "array $a = [1,
// 2]" and "$b", because the comma inside the brackets is met at depth 1. Text after the closing
// parenthesis, such as a return type, is ignored.
std::vector<std::wstring> SignatureParameters(const std::wstring &signature)
{
    std::vector<std::wstring> parameters;
    const size_t open = signature.find(L'(');
    if (open == std::wstring::npos)
        return parameters;
    int depth = 0;
    wchar_t quote = 0;
    std::wstring current;
    auto flush = [&]() {
        const QString trimmed = QString::fromStdWString(current).trimmed();
        // Empty pieces are dropped, so "f()" gives no parameters instead of one blank one.
        if (!trimmed.isEmpty())
            parameters.push_back(trimmed.toStdWString());
        current.clear();
    };
    for (size_t i = open + 1; i < signature.size(); ++i) {
        const wchar_t c = signature[i];
        if (quote) {
            current += c;
            // The backslash and the character after it are copied together, so an escaped quote
            // does not end the default value.
            if (c == L'\\' && i + 1 < signature.size())
                current += signature[++i];
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == L'\'' || c == L'"') {
            quote = c;
        } else if (c == L'(' || c == L'[' || c == L'{') {
            ++depth;
        } else if (c == L')' || c == L']' || c == L'}') {
            // A closing bracket at depth 0 ends the parameter list.
            if (depth == 0) {
                flush();
                return parameters;
            }
            --depth;
        } else if (c == L',' && depth == 0) {
            flush();
            continue;
        }
        current += c;
    }
    // Reached when the list is never closed; what was gathered so far still counts.
    flush();
    return parameters;
}

CPhpCompletion::CPhpCompletion(CSymbolIndex &index,
                               CACLibraries &libraries,
                               IParserComponent &parser,
                               std::function<std::wstring()> cataloguePath,
                               std::function<void(const std::wstring &)> report)
    : m_index(index)
    , m_libraries(libraries)
    , m_parser(parser)
    , m_cataloguePath(std::move(cataloguePath))
    , m_report(std::move(report))
{}

CPhpCompletion::~CPhpCompletion() = default;

CACLibrary *CPhpCompletion::Catalogue()
{
    if (!m_bCatalogueRead) {
        // Set before the attempt, so a catalogue that fails to load is tried and reported once and
        // not on every completion. Until SetCataloguePath is called, later calls return null and
        // callers do without it.
        m_bCatalogueRead = true;
        const std::wstring path = m_cataloguePath ? m_cataloguePath() : std::wstring();
        auto catalogue = std::make_unique<CACLibrary>();
        std::wstring error;
        if (catalogue->Load(path, error))
            m_pCatalogue = std::move(catalogue);
        else if (m_report)
            m_report(L"The PHP completion catalogue (" + path + L") " + error
                     + L"; PHP's own functions and classes are not offered.");
    }
    return m_pCatalogue.get();
}

// Drops the loaded catalogue and clears the flag, so the next use reads the new path. Entry
// pointers taken from the old catalogue are dead after this.
void CPhpCompletion::SetCataloguePath(const std::wstring &path)
{
    m_cataloguePath = [path]() { return path; };
    m_pCatalogue.reset();
    m_bCatalogueRead = false;
}

// Looks at the last two characters only; "?->" passes too, as it ends in "->".
bool CPhpCompletion::IsOwnTrigger(const std::wstring &textBefore)
{
    return EndsWith(textBefore, textBefore.size(), L"->") || EndsWith(textBefore, textBefore.size(), L"::");
}

std::wstring CPhpCompletion::EnclosingClass(IGRDocument &document, const CTextPoint &pos)
{
    ILanguageKeeper *keeper = document.GetLanguageKeeper();
    if (!keeper)
        return std::wstring();
    std::wstring found;
    for (const SEnclosingSymbol &symbol : keeper->GetEnclosingSymbols(L"PHP", pos)) {
        for (SPhpDecl::EKind kind : {SPhpDecl::Class, SPhpDecl::Trait, SPhpDecl::Enum, SPhpDecl::Interface}) {
            // Later matches overwrite earlier ones, so the last class-like symbol in the keeper's
            // list is the answer. Outside a class the result is empty.
            if (symbol.m_pKind && symbol.m_pKind == PhpDeclKind(kind))
                found = symbol.m_sName;
        }
    }
    return found;
}

// Turns the written target into a class name in two steps: WrittenClassOf reads it from the code,
// then handlers may replace it with the class behind an alias. An empty result means the class is
// unknown, and callers then offer nothing.
std::wstring CPhpCompletion::ClassOf(IGRDocument &document,
                                     const CTextPoint &pos,
                                     const std::wstring &target,
                                     const std::wstring &textBefore)
{
    std::wstring cls = WrittenClassOf(document, pos, target, textBefore);
    if (cls.empty())
        return cls;
    // Plug-ins know what a facade or an alias stands for.
    if (ISymbolStore *cache = m_parser.GetProjectCache()) {
        try {
            const std::wstring resolved = cache->sigResolveAlias(cls);
            if (!resolved.empty())
                cls = resolved;
        } catch (...) {
            // A throwing handler leaves the name as written.
        }
    }
    // The handler's answer may start with a backslash, so it is stripped here even though
    // WrittenClassOf does so for plain names.
    if (!cls.empty() && cls[0] == L'\\')
        cls.erase(0, 1);
    return cls;
}

std::wstring CPhpCompletion::VariableType(IGRDocument &document, const CTextPoint &pos, const std::wstring &variable)
{
    const SemanticParserPtr parser = document.GetSemanticParser(L"PHP");
    const CSymbolRecordTree *tree = parser ? parser->GetSymbolTree() : nullptr;
    // A lone "$" has no name to look up, hence the minimum size of 2.
    if (!tree || variable.size() < 2)
        return std::wstring();
    const std::wstring name = variable.substr(1);
    // The variables of the innermost function holding the position, or of the file.
    int scope = tree->Root();
    for (int at : SymbolChainAt(*tree, pos)) {
        const int kind = (*tree)[at].m_nNodeKind;
        // Each function or method in the chain replaces the one before, and the file's root stays
        // when there is none.
        if (kind == SymbolNodeFunction || kind == SymbolNodeMethod)
            scope = at;
    }
    for (int child = tree->GetFirstChild(scope); child != CSymbolRecordTree::npos; child = tree->GetNextSibling(child)) {
        const SHtmlSymbolRecord &record = (*tree)[child];
        // Records without a type are passed over, so the first one of that name that has a type
        // wins. Names in the tree carry no "$", which is why it was cut off above.
        if ((record.m_nNodeKind == SymbolNodeVariable || record.m_nNodeKind == SymbolNodeParameter)
            && record.m_sName == name && !record.m_info.S1.empty())
            return record.m_info.S1;
    }
    return std::wstring();
}

// Handles the target by its form: the words for the current class, "parent", a plain class name,
// and lastly a variable. "$this", "self" and the others are compared in lower case.
std::wstring CPhpCompletion::WrittenClassOf(IGRDocument &document,
                                            const CTextPoint &pos,
                                            const std::wstring &target,
                                            const std::wstring &textBefore)
{
    if (target.empty())
        return std::wstring();
    const std::wstring lower = Lower(target);
    if (lower == L"$this" || lower == L"self" || lower == L"static") {
        std::wstring cls = EnclosingClass(document, pos);
        if (lower == L"$this") {
            // Plug-ins may know better (a template's $this).
            m_parser.sigThisClassRequest(cls);
        }
        return cls;
    }
    if (lower == L"parent") {
        // The first base stands for the parent, so the order in which BasesOf collects matters.
        // The document is passed along, which puts its own class declarations ahead of the index.
        const std::vector<std::wstring> bases = BasesOf(&document, EnclosingClass(document, pos));
        return bases.empty() ? std::wstring() : bases.front();
    }
    if (target[0] != L'$') {
        std::wstring cls = target;
        if (!cls.empty() && cls[0] == L'\\')
            cls.erase(0, 1);
        return cls;
    }
    // A variable: the type the symbol tree gives it (plug-ins write types there), else
    // the last "$v = new C" or typed parameter "C $v" before the position.
    const std::wstring known = VariableType(document, pos, target);
    if (!known.empty())
        return known;
    const QString text = QString::fromStdWString(textBefore);
    const QString variable = QRegularExpression::escape(QString::fromStdWString(target));
    const QRegularExpression assigned(variable + QStringLiteral("\\s*=\\s*new\\s+\\\\?([A-Za-z_\\x{80}-\\x{FFFF}][\\w\\\\]*)"));
    const QRegularExpression typed(QStringLiteral("([A-Za-z_\\\\\\x{80}-\\x{FFFF}][\\w\\\\]*)\\s+&?(?:\\.\\.\\.)?")
                                   + variable + QStringLiteral("\\b"));
    int bestAt = -1;
    QString best;
    // Both patterns run over all the text before the position and the match that starts last wins.
    // In "function f(User $u) { $u = new Admin; " the typed match starts earlier than the
    // assignment, so the answer is "Admin".
    for (const QRegularExpression *pattern : {&assigned, &typed}) {
        QRegularExpressionMatchIterator it = pattern->globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const QString name = match.captured(1);
            // Without this test "return $u" or "echo $u" would read as a parameter of type
            // "return" or "echo".
            if (pattern == &typed && IsKeyword(name.toStdWString()))
                continue;
            if (match.capturedStart() > bestAt) {
                bestAt = match.capturedStart();
                best = name;
            }
        }
    }
    if (best.startsWith(QLatin1Char('\\')))
        best.remove(0, 1);
    return best.toStdWString();
}

// False means that the class is unknown; a known class without bases gives true and adds nothing.
// Bases are appended to what the caller already has, without repeating an entry.
bool CPhpCompletion::FindClassBases(const std::wstring &className, std::vector<std::wstring> &bases)
{
    if (className.empty())
        return false;
    bool known = false;
    m_index.ForEachDecl([&](const std::wstring &, const SIndexedDecl &decl) {
        if (decl.IsClassLike() && SameClass(decl.name, className))
            known = true;
    });
    if (CACLibrary *catalogue = Catalogue(); catalogue && catalogue->FindClass(className))
        known = true;
    for (CACLibrary *library : m_libraries.ActiveLibraries()) {
        if (library->FindClass(className))
            known = true;
    }
    if (!known)
        return false;
    // There is no document in this question, so BasesOf skips the symbol tree and answers from the
    // index, the catalogue and the libraries.
    for (const std::wstring &base : BasesOf(nullptr, className)) {
        if (std::find(bases.begin(), bases.end(), base) == bases.end())
            bases.push_back(base);
    }
    return true;
}

// Returns the direct bases only; callers walk further up themselves. Each source adds what the
// earlier ones lacked, in the order document, index, catalogue, libraries. A null document leaves
// out the first source.
std::vector<std::wstring> CPhpCompletion::BasesOf(IGRDocument *document, const std::wstring &className)
{
    std::vector<std::wstring> bases;
    if (className.empty())
        return bases;
    auto add = [&bases](const std::vector<std::wstring> &more) {
        for (const std::wstring &base : more) {
            if (std::find(bases.begin(), bases.end(), base) == bases.end())
                bases.push_back(base);
        }
    };
    if (document) {
        CSymbolRecordTree tree;
        if (ILanguageKeeper *keeper = document->GetLanguageKeeper(); keeper && keeper->GetSymbolTree(L"PHP", tree)) {
            for (int at = tree.Next(tree.Root()); at != CSymbolRecordTree::npos; at = tree.Next(at)) {
                // Only classes directly under the file's root are considered.
                if (tree.GetParent(at) == tree.Root() && tree[at].m_nNodeKind == SymbolNodeClass
                    && SameClass(tree[at].m_sName, className))
                    add(tree[at].m_info.L1);
            }
        }
    }
    m_index.ForEachDecl([&](const std::wstring &, const SIndexedDecl &decl) {
        if (decl.IsClassLike() && SameClass(decl.name, className))
            add(decl.Bases());
    });
    if (CACLibrary *catalogue = Catalogue()) {
        if (const SLibraryEntry *entry = catalogue->FindClass(className))
            add(entry->bases);
    }
    for (CACLibrary *library : m_libraries.ActiveLibraries()) {
        if (const SLibraryEntry *entry = library->FindClass(className))
            add(entry->bases);
    }
    return bases;
}

// Appends the class's own members from every source, then calls itself for each base, so members
// of the class come before inherited ones. visited is shared by the whole walk and has to be empty
// at the start, unless the caller wants some classes left out.
void CPhpCompletion::AppendOwnMembers(IGRDocument *document,
                                      ACItems &items,
                                      const std::wstring &className,
                                      bool statics,
                                      std::vector<std::wstring> &visited)
{
    const std::wstring key = Lower(ShortName(className));
    // The key is the short name in lower case. It stops circular inheritance such as A extends B
    // extends A, and the size limit stops very long chains.
    if (className.empty() || std::find(visited.begin(), visited.end(), key) != visited.end() || visited.size() > 32)
        return;
    visited.push_back(key);
    auto wanted = [statics](SPhpDecl::EKind kind) {
        // Methods are offered after either operator, while constants and enum cases are offered
        // only after "::".
        return kind == SPhpDecl::Method || (statics && (kind == SPhpDecl::ClassConstant || kind == SPhpDecl::EnumCase));
    };
    // Properties: after "->" the instance ones by name, after "::" the static ones with
    // their "$".
    auto addProperty = [&items, statics](const std::wstring &name, const std::wstring &modifiers) {
        // The modifier text is searched for "static" and has to agree with the operator. A static
        // property "count" becomes "$count" after "::" and is left out after "->".
        if ((modifiers.find(L"static") != std::wstring::npos) == statics)
            items.push_back(MakeDeclItem(statics ? L"$" + name : name, SPhpDecl::Property, std::wstring()));
    };
    if (document) {
        CSymbolRecordTree tree;
        if (ILanguageKeeper *keeper = document->GetLanguageKeeper(); keeper && keeper->GetSymbolTree(L"PHP", tree)) {
            for (int at = tree.Next(tree.Root()); at != CSymbolRecordTree::npos; at = tree.Next(at)) {
                if (tree.GetParent(at) != tree.Root() || tree[at].m_nNodeKind != SymbolNodeClass
                    || !SameClass(tree[at].m_sName, className))
                    continue;
                for (int member = tree.GetFirstChild(at); member != CSymbolRecordTree::npos;
                     member = tree.GetNextSibling(member)) {
                    const SHtmlSymbolRecord &record = tree[member];
                    if (record.m_pKind == PhpDeclKind(SPhpDecl::Property)) {
                        addProperty(record.m_sName, record.m_info.S3);
                        continue;
                    }
                    const bool method = record.m_pKind == PhpDeclKind(SPhpDecl::Method);
                    const bool constant = record.m_pKind == PhpDeclKind(SPhpDecl::ClassConstant)
                                          || record.m_pKind == PhpDeclKind(SPhpDecl::EnumCase);
                    if (!method && !(statics && constant))
                        continue;
                    const std::wstring tip = method ? FunctionSignature(record.m_sName, record.m_info.L2, record.m_info.S1)
                                                    : std::wstring();
                    // Constants and enum cases from the tree share the icon of a class constant;
                    // their tip is empty.
                    items.push_back(MakeDeclItem(record.m_sName, method ? SPhpDecl::Method : SPhpDecl::ClassConstant, tip));
                }
            }
        }
    }
    m_index.ForEachDecl([&](const std::wstring &, const SIndexedDecl &decl) {
        // Properties are handled apart because wanted refuses them: they need the modifier test
        // and the "$" that addProperty brings.
        if (decl.kind == SPhpDecl::Property && SameClass(decl.owner, className))
            addProperty(decl.name, decl.Leading());
        if (decl.IsMember() && wanted(decl.kind) && SameClass(decl.owner, className)) {
            const std::wstring tip
                = decl.kind == SPhpDecl::Method
                      ? FunctionSignature(decl.name, decl.Parameters(), decl.ReturnType())
                      : std::wstring();
            items.push_back(MakeDeclItem(decl.name, decl.kind, tip));
        }
    });
    if (CACLibrary *catalogue = Catalogue()) {
        if (const SLibraryEntry *entry = catalogue->FindClass(className))
            catalogue->AppendMembers(items, *entry, statics);
    }
    for (CACLibrary *library : m_libraries.ActiveLibraries()) {
        if (const SLibraryEntry *entry = library->FindClass(className))
            library->AppendMembers(items, *entry, statics);
    }
    for (const std::wstring &base : BasesOf(document, className))
        AppendOwnMembers(document, items, base, statics, visited);
}

// m_pDocument is null unless AppendItems is running, and the members then come from the index, the
// catalogue and the libraries alone. The signal goes last, so handlers see the items already
// collected.
void CPhpCompletion::AppendMembers(ACItems &items, const std::wstring &className, bool statics)
{
    std::vector<std::wstring> visited;
    AppendOwnMembers(m_pDocument, items, className, statics, visited);
    sigCollectClassMembers(items, className);
}

// Collects as after "->", so constants and static properties are left out. The last parameter is
// not used.
void CPhpCompletion::GetMembers(ACItems &items, const std::wstring &className, int withBases, int)
{
    std::vector<std::wstring> visited;
    if (!withBases) {
        // Only the class's own: its bases count as seen.
        for (const std::wstring &base : BasesOf(m_pDocument, className))
            visited.push_back(Lower(ShortName(base)));
    }
    AppendOwnMembers(m_pDocument, items, className, false, visited);
    sigCollectClassMembers(items, className);
}

// Takes one of three ways: members after an operator, variables for a prefix with "$", global
// names otherwise. The prefix does not filter the items here.
void CPhpCompletion::AppendItems(IGRDocument &document,
                                 const CTextPoint &caret,
                                 const std::vector<ACHandlerPtr> &handlers,
                                 ACItems &items)
{
    boost::shared_ptr<IReader> reader = document.GetReader();
    if (!reader)
        return;
    const std::wstring before = reader->GetText(CTextPoint(0, 0), caret);
    const SPhpAccess access = AnalyzePhpAccess(before);
    if (access.kind != SPhpAccess::Names) {
        const std::wstring cls = ClassOf(document, caret, access.target, before);
        if (cls.empty())
            return;
        // AppendMembers has no document parameter and takes it from this field. The document
        // belongs to the caller, so the field is cleared on both ways out, including when a signal
        // handler throws.
        m_pDocument = &document;
        try {
            AppendMembers(items, cls, access.kind == SPhpAccess::Static);
        } catch (...) {
            m_pDocument = nullptr;
            throw;
        }
        m_pDocument = nullptr;
        for (const ACHandlerPtr &handler : handlers) {
            try {
                handler->GetObjectItems(items, cls, 0, 0);
            } catch (...) {
                // A handler that throws gives nothing this time.
            }
        }
        return;
    }
    if (!access.prefix.empty() && access.prefix[0] == L'$') {
        // The whole text is searched, so variables that first appear below the caret are offered
        // too. The set removes repeats and sorts the names.
        const QString text = QString::fromStdWString(reader->GetWholeText());
        static const QRegularExpression variables(QStringLiteral("\\$[A-Za-z_\\x{80}-\\x{FFFF}][\\w\\x{80}-\\x{FFFF}]*"));
        std::set<QString> seen;
        QRegularExpressionMatchIterator it = variables.globalMatch(text);
        while (it.hasNext())
            seen.insert(it.next().captured(0));
        // "$this" depends on the caret being in a class, not on whether the text mentions it.
        if (EnclosingClass(document, caret).empty())
            seen.erase(QStringLiteral("$this"));
        else
            seen.insert(QStringLiteral("$this"));
        // The word being typed is no variable of its own.
        seen.erase(QString::fromStdWString(access.prefix));
        for (const QString &name : seen)
            items.push_back(boost::make_shared<CACTextItem>(name.toStdWString(), QIcon()));
        return;
    }
    if (CACLibrary *catalogue = Catalogue()) {
        const ACItems &names = catalogue->GetItems(QIcon());
        items.insert(items.end(), names.begin(), names.end());
    }
    std::set<std::wstring> seen;
    m_index.ForEachDecl([&](const std::wstring &, const SIndexedDecl &decl) {
        if (decl.IsMember())
            return;
        const std::wstring name = ShortName(decl.name);
        // The first declaration of a short name is kept, so classes of the same short name in
        // different namespaces give one item. Its tip shows the full name of the one kept.
        if (!seen.insert(name).second)
            return;
        const std::wstring tip = decl.kind == SPhpDecl::Function
                                     ? FunctionSignature(name, decl.Parameters(), decl.ReturnType())
                                     : decl.name;
        items.push_back(MakeDeclItem(name, decl.kind, tip));
    });
}

// Answers with one class name, or none when the word does not follow "->" or "::" or its class
// cannot be told.
std::vector<std::wstring> CPhpCompletion::Qualifiers(IGRDocument &document, const CTextPoint &pos)
{
    boost::shared_ptr<IReader> reader = document.GetReader();
    if (!reader)
        return {};
    // The word at the position, from its start.
    const std::wstring line = reader->GetText(CTextPoint(0, pos.y), CTextPoint(reader->GetLineLength(pos.y), pos.y));
    const QString lineText = QString::fromStdWString(line);
    // The column can lie beyond the end of the line, so it is limited before characters are read.
    int start = std::min(pos.x, int(lineText.size()));
    while (start > 0 && IsWordChar(lineText.at(start - 1).unicode()))
        --start;
    // The text stops at the start of the word, so the prefix is empty and the operator comes last.
    // For "$user->save" with the position inside "save", start is 7 and the text ends in
    // "$user->".
    const std::wstring before = reader->GetText(CTextPoint(0, 0), CTextPoint(start, pos.y));
    const SPhpAccess access = AnalyzePhpAccess(before);
    if (access.kind == SPhpAccess::Names)
        return {};
    const std::wstring cls = ClassOf(document, CTextPoint(start, pos.y), access.target, before);
    if (cls.empty())
        return {};
    return {cls};
}

// An empty class name asks for a function: the catalogue is tried first and the index second. With
// a class name the method is looked for in the class and then in its bases. signature and
// parameters are written only on success.
bool CPhpCompletion::FindSignature(const std::wstring &className,
                                   const std::wstring &name,
                                   std::wstring &signature,
                                   std::vector<std::wstring> &parameters)
{
    bool found = false;
    if (className.empty()) {
        if (CACLibrary *catalogue = Catalogue()) {
            // An entry without a signature does not count as found, so the index still gets its
            // turn.
            if (const SLibraryEntry *entry = catalogue->FindFunction(name); entry && !entry->signature.empty()) {
                signature = entry->signature;
                found = true;
            }
        }
        if (!found) {
            m_index.ForEachDecl([&](const std::wstring &, const SIndexedDecl &decl) {
                if (!found && decl.kind == SPhpDecl::Function && Lower(ShortName(decl.name)) == Lower(name)) {
                    signature = FunctionSignature(
                        ShortName(decl.name), decl.Parameters(), decl.ReturnType());
                    found = true;
                }
            });
        }
    } else {
        std::vector<std::wstring> classes{className};
        // The list grows while it is walked, which visits the class, then its direct bases, then
        // theirs. The nearest declaration therefore wins; repeats are not added and at most 32
        // classes are examined.
        for (size_t i = 0; i < classes.size() && i < 32 && !found; ++i) {
            const std::wstring &cls = classes[i];
            m_index.ForEachDecl([&](const std::wstring &, const SIndexedDecl &decl) {
                // ForEachDecl is not stopped by a match, so found keeps later declarations from
                // replacing the first.
                if (!found && decl.kind == SPhpDecl::Method && SameClass(decl.owner, cls)
                    && Lower(decl.name) == Lower(name)) {
                    signature = FunctionSignature(decl.name, decl.Parameters(), decl.ReturnType());
                    found = true;
                }
            });
            if (!found) {
                if (CACLibrary *catalogue = Catalogue()) {
                    if (const SLibraryEntry *entry = catalogue->FindClass(cls)) {
                        for (const SLibraryEntry &member : entry->members) {
                            if (member.kind == L"method" && Lower(member.name) == Lower(name) && !member.signature.empty()) {
                                signature = member.signature;
                                found = true;
                                break;
                            }
                        }
                    }
                }
            }
            // cls refers into classes, and push_back may move the elements. BasesOf has finished
            // with it before the first push, and it must not be used once this loop has started.
            for (const std::wstring &base : BasesOf(nullptr, cls)) {
                if (std::find(classes.begin(), classes.end(), base) == classes.end())
                    classes.push_back(base);
            }
        }
    }
    // The parameters are cut from the signature text, so catalogue entries and indexed
    // declarations end up in the same form.
    if (found)
        parameters = SignatureParameters(signature);
    return found;
}

} // namespace SyntaxParser
} // namespace TE
