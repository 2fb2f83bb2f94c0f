/*
 * Works out completion items for JavaScript and TypeScript text by reading the characters just
 * before the caret. That reading decides between names in scope, members of a target, or nothing.
 * For members, the target is resolved to a class name or to an object literal; the class is then
 * looked up in the caret's document, the other open documents and the active libraries, following
 * base classes. Scopes and classes come from the document's last pass when its text is still the
 * same, and are built afresh otherwise. No results are kept between calls.
 */
#include "Outside/Parser/JsCompletion.h"

#include "Interface/IGRStructure.h"
#include "Outside/Parser/ACItems.h"
#include "Outside/Parser/ACLibraries.h"
#include "Outside/Parser/DocStructure.h"
#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/Scopes.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <set>

namespace TE {
namespace SyntaxParser {

using Base::CTextPoint;

namespace {

// Every character above 0x7F counts as part of a name, so names in other alphabets stay whole.
// Digits count too; callers that need the start of a name rule them out with IsDigit.
bool IsJsIdentChar(wchar_t c)
{
    return c == L'_' || c == L'$' || (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')
           || c > 0x7F;
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// The languages whose text is read as JavaScript.
bool IsScriptLanguage(const std::wstring &language)
{
    return language == L"JS" || language == L"TS";
}

// The first script area decides, so a document gets one language here even if it has areas of
// both. An empty result means the document has no script at all, and OtherClasses skips it.
std::wstring ScriptLanguageOf(IGRDocument &document)
{
    for (const CGRArea &area : document.GetAreas()) {
        if (IsScriptLanguage(area.GetLanguage()))
            return area.GetLanguage();
    }
    return std::wstring();
}

// The class whose body holds the offset (the innermost one).
const SJsClass *ClassAt(const std::vector<SJsClass> &classes, size_t offset)
{
    const SJsClass *found = nullptr;
    for (const SJsClass &cls : classes) {
        // Both bounds are exclusive. Of the classes around the offset, the one that starts last is
        // the innermost: with classes at 10 to 100 and 40 to 60, offset 50 gives the second.
        if (cls.start < offset && offset < cls.end && (!found || cls.start > found->start))
            found = &cls;
    }
    return found;
}

// The keys of an object literal written from its "{": names before ":" or "(" and
// shorthand names, at the literal's own level.
std::vector<std::wstring> LiteralKeys(const std::wstring &value)
{
    // For "{a: 1, get b() {}, 'c': 2, d}" this gives a, b, c and d. The scan stops at the bracket
    // that closes the first one, so value may run on far past the literal.
    std::vector<std::wstring> keys;
    if (value.empty() || value[0] != L'{')
        return keys;
    int depth = 0;
    // True only where a key may begin: after the opening brace or a comma at depth 1. Whatever
    // starts a value or finishes a key clears it, so names inside values are not taken for keys.
    bool keyStart = true;
    for (size_t i = 0; i < value.size(); ++i) {
        const wchar_t c = value[i];
        if (c == L'\'' || c == L'"' || c == L'`') {
            size_t j = i + 1;
            // A backslash skips two characters, so an escaped quote does not end the string. For
            // an unclosed string j may end up past the text; the bounds check on k then keeps any
            // key from being cut out.
            while (j < value.size() && value[j] != c)
                j += value[j] == L'\\' ? 2 : 1;
            if (depth == 1 && keyStart) {
                size_t k = j + 1;
                while (k < value.size() && value[k] == L' ')
                    ++k;
                if (k < value.size() && value[k] == L':' && j > i + 1)
                    keys.push_back(value.substr(i + 1, j - i - 1));
            }
            keyStart = false;
            // Continues from the closing quote, so brackets and commas inside strings never change
            // the depth or start a key.
            i = j;
        } else if (c == L'{' || c == L'(' || c == L'[') {
            ++depth;
            if (depth > 1)
                keyStart = false;
        } else if (c == L'}' || c == L')' || c == L']') {
            if (--depth == 0)
                break;
        } else if (depth == 1 && c == L',') {
            keyStart = true;
        } else if (depth == 1 && keyStart && IsJsIdentChar(c) && !IsDigit(c)) {
            size_t j = i;
            while (j < value.size() && IsJsIdentChar(value[j]))
                ++j;
            const std::wstring word = value.substr(i, j - i);
            size_t k = j;
            while (k < value.size() && (value[k] == L' ' || value[k] == L'\t' || value[k] == L'\n'))
                ++k;
            // "get x()", "async x()": the name follows.
            if ((word == L"get" || word == L"set" || word == L"async") && k < value.size() && IsJsIdentChar(value[k])) {
                // keyStart stays true here, so the word after the modifier is read as the key.
                // When "get" is followed by ":" or "(" instead, it is an ordinary key itself.
                i = k - 1;
                continue;
            }
            // Shorthand names end at a comma or a brace, or at the end of a value that was cut
            // short.
            if (k >= value.size() || value[k] == L':' || value[k] == L'(' || value[k] == L',' || value[k] == L'}')
                keys.push_back(word);
            keyStart = false;
            i = j - 1;
        } else if (c != L' ' && c != L'\t' && c != L'\n' && c != L'*') {
            keyStart = false;
        }
    }
    return keys;
}

// Methods get a tip with their parameters, such as "add(a, b)"; properties get an empty one.
ACItemPtr MemberItem(const SJsClass::SMember &member)
{
    const std::wstring tip = member.isMethod ? member.name + L"(" + member.parameters + L")" : std::wstring();
    return boost::make_shared<CACTextItem>(member.name, EntryIcon(member.isMethod ? L"method" : L"property"), tip);
}

} // namespace

// Reads backwards from the end: first the word being typed, then a "." before it, then the chain
// before that. "a.b.co" gives the prefix "co" and the target "a.b"; "co" alone stays at Names.
SJsAccess AnalyzeJsAccess(const std::wstring &text)
{
    SJsAccess access;
    size_t start = text.size();
    while (start > 0 && IsJsIdentChar(text[start - 1]))
        --start;
    access.prefix = text.substr(start);
    // A word that starts with a digit is a number, as in "12" or the "5" of "1.5", and nothing is
    // completed in it.
    if (!access.prefix.empty() && IsDigit(access.prefix[0])) {
        access.kind = SJsAccess::None;
        return access;
    }
    size_t end = start;
    while (end > 0 && (text[end - 1] == L' ' || text[end - 1] == L'\t'))
        --end;
    if (end == 0 || text[end - 1] != L'.')
        return access;
    --end;
    // Takes the "?" of "a?." off as well, so the target is "a", just as for "a.".
    if (end > 0 && text[end - 1] == L'?')
        --end;
    if (end > 0 && text[end - 1] == L'.') {
        // "..." spreads, no member.
        access.kind = SJsAccess::None;
        return access;
    }
    // The dotted chain before the ".".
    size_t from = end;
    for (;;) {
        size_t word = from;
        while (word > 0 && IsJsIdentChar(text[word - 1]))
            --word;
        if (word == from)
            break;
        from = word;
        // Steps over one "." to the word before it, but not over the last dot of a spread. In
        // "f().b." the step lands after ")", where no word follows, and the target ".b" is turned
        // down below by its leading dot.
        if (from > 1 && text[from - 1] == L'.' && text[from - 2] != L'.')
            --from;
        else
            break;
    }
    access.target = text.substr(from, end - from);
    // An empty target comes from an expression that does not end in a name, such as "f()."; a
    // leading digit comes from a number, such as "1.". Neither can be looked up by name.
    const bool member = !access.target.empty() && !IsDigit(access.target[0]) && access.target[0] != L'.';
    access.kind = member ? SJsAccess::Member : SJsAccess::None;
    return access;
}

// The libraries are held by reference and must outlive this object. An empty documents function is
// allowed: OtherClasses then finds no classes.
CJsCompletion::CJsCompletion(CACLibraries &libraries, std::function<std::vector<GRDocumentPtr>()> documents)
    : m_libraries(libraries)
    , m_documents(std::move(documents))
{}

// The dot alone is not enough: "1." and "..." end in one too, but AnalyzeJsAccess gives None for
// them.
bool CJsCompletion::IsOwnTrigger(const std::wstring &textBefore)
{
    return !textBefore.empty() && textBefore.back() == L'.' && AnalyzeJsAccess(textBefore).kind == SJsAccess::Member;
}

namespace {

// The scopes and classes of the document's last pass when they were read from this very
// text: a large file is not read again for every list. Null otherwise.
std::shared_ptr<const SScriptScopes> PassScopes(IGRDocument &document, const std::wstring &text)
{
    auto *own = dynamic_cast<CGRDocument *>(&document);
    if (!own)
        return nullptr;
    std::shared_ptr<const SScriptScopes> pass = own->GetStructure().ScriptScopes();
    // Scopes and classes are placed by offsets into the text they were read from, so after an edit
    // they would point at the wrong characters. Comparing the whole text rules that out.
    if (!pass || pass->text != text)
        return nullptr;
    return pass;
}

} // namespace

std::vector<SJsClass> CJsCompletion::OtherClasses(IGRDocument *except)
{
    std::vector<SJsClass> classes;
    if (!m_documents)
        return classes;
    for (const GRDocumentPtr &document : m_documents()) {
        if (!document || document.get() == except)
            continue;
        const std::wstring language = ScriptLanguageOf(*document);
        if (language.empty())
            continue;
        const std::wstring text = LanguageText(*document, language);
        const std::shared_ptr<const SScriptScopes> pass = PassScopes(*document, text);
        // The pass is shared and const, so its classes are copied here; the moves below then empty
        // only this copy.
        std::vector<SJsClass> found = pass ? pass->classes : BuildJsClasses(text);
        classes.insert(classes.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return classes;
}

// Bases are added to what the caller already has, without repeats, from every document and library
// that knows the name. A class that extends nothing still returns true, which tells it apart from
// an unknown one.
bool CJsCompletion::FindClassBases(const std::wstring &className, std::vector<std::wstring> &bases)
{
    bool known = false;
    auto add = [&bases, &known](const std::vector<std::wstring> &more) {
        known = true;
        for (const std::wstring &base : more) {
            if (std::find(bases.begin(), bases.end(), base) == bases.end())
                bases.push_back(base);
        }
    };
    for (const SJsClass &cls : OtherClasses(nullptr)) {
        if (cls.name == className)
            add(cls.bases);
    }
    for (CACLibrary *library : m_libraries.ActiveLibraries()) {
        if (const SLibraryEntry *entry = library->FindClass(className))
            add(entry->bases);
    }
    return known;
}

// Walks the class and its bases breadth first, appending members as it goes. Each name is taken
// from one place: the caller's own classes first, then the open documents, then the first active
// library that has it.
void CJsCompletion::AppendMembers(ACItems &items,
                                  const std::wstring &className,
                                  bool statics,
                                  const std::vector<SJsClass> &own)
{
    std::vector<SJsClass> others;
    bool othersRead = false;
    std::vector<std::wstring> pending{className};
    std::set<std::wstring> visited;
    // Names already visited are skipped, so classes that extend each other in a circle end the
    // walk; the limit of 32 names bounds very long chains.
    while (!pending.empty() && visited.size() < 32) {
        const std::wstring name = pending.front();
        pending.erase(pending.begin());
        if (name.empty() || !visited.insert(name).second)
            continue;
        const SJsClass *written = nullptr;
        for (const SJsClass &cls : own) {
            if (cls.name == name) {
                written = &cls;
                break;
            }
        }
        if (!written) {
            // Other documents are read only once a name is missing from own, and once per call,
            // since this may mean building the classes of each open document.
            if (!othersRead) {
                others = OtherClasses(nullptr);
                othersRead = true;
            }
            for (const SJsClass &cls : others) {
                if (cls.name == name) {
                    written = &cls;
                    break;
                }
            }
        }
        if (written) {
            for (const SJsClass::SMember &member : written->members) {
                if (member.isStatic == statics)
                    items.push_back(MemberItem(member));
            }
            pending.insert(pending.end(), written->bases.begin(), written->bases.end());
            // A class written in a document hides a library class of the same name. Its bases are
            // still queued and may come from a library.
            continue;
        }
        for (CACLibrary *library : m_libraries.ActiveLibraries()) {
            const SLibraryEntry *entry = library->FindClass(name);
            if (!entry)
                continue;
            // A library object reached by its own name ("Math.") offers all its members
            // when none is marked static; its bases add their statics only.
            const bool plainObject =
                statics && name == className
                && std::none_of(entry->members.begin(), entry->members.end(),
                                [](const SLibraryEntry &member) { return member.isStatic; });
            for (const SLibraryEntry &member : entry->members) {
                if (member.isStatic == statics || plainObject)
                    items.push_back(MakeEntryItem(member, QIcon()));
            }
            pending.insert(pending.end(), entry->bases.begin(), entry->bases.end());
            break;
        }
    }
}

// Gives the class name to look up, with statics set when the target is the class itself. An object
// literal gives an empty name and its text in literal; if both are empty, the target is not
// understood here.
std::wstring CJsCompletion::ClassOfTarget(const std::wstring &text,
                                          size_t offset,
                                          const std::vector<SJsClass> &classes,
                                          const CScopePtr &scope,
                                          const std::wstring &target,
                                          bool &statics,
                                          std::wstring &literal)
{
    // What the expression before "." stands for: a class (its statics), an object of a
    // class, or an object written as a literal.
    statics = false;
    const SJsClass *enclosing = ClassAt(classes, offset);
    if (target == L"this")
        return enclosing ? enclosing->name : std::wstring();
    if (target == L"super")
        return enclosing && !enclosing->bases.empty() ? enclosing->bases.front() : std::wstring();
    SScopeSymbol symbol;
    std::vector<std::wstring> outer;
    // Dotted chains are not followed. AppendItems still passes the whole chain, such as "a.b", to
    // the handlers.
    if (target.find(L'.') != std::wstring::npos)
        return std::wstring();
    if (!ResolveInScope(scope, target, symbol, outer)) {
        // A class name of the documents or libraries, or a library object ("Math").
        statics = true;
        return target;
    }
    if (symbol.kind == SScopeSymbol::Class) {
        statics = true;
        return symbol.name;
    }
    if (!symbol.typeName.empty())
        return symbol.typeName;
    if (symbol.valueText.empty())
        return std::wstring();
    const wchar_t first = symbol.valueText[0];
    if (first == L'{') {
        // The literal may run over lines: read it from the text.
        const size_t open = text.find(L'{', TextOffset(text, symbol.place));
        // The text is handed over from the brace to its end, as LiteralKeys finds the closing
        // brace itself. The symbol's own value text serves when no brace is found.
        literal = open == std::wstring::npos ? symbol.valueText : text.substr(open);
        return std::wstring();
    }
    // Arrays and strings are looked up under these class names like any other class, with instance
    // members since statics is still false.
    if (first == L'[')
        return L"Array";
    if (first == L'\'' || first == L'"' || first == L'`')
        return L"String";
    return std::wstring();
}

// Resolves the target as AppendItems does, but returns just the class name, without telling
// statics from instance members. A target not found in scope is returned as written, so "Math.max"
// gives "Math" when the script declares no such name.
std::vector<std::wstring> CJsCompletion::Qualifiers(IGRDocument &document, const CTextPoint &pos)
{
    IGRLanguagePart *part = document.GetLanguageAt(pos);
    const std::wstring language = part ? part->GetName() : std::wstring();
    if (!IsScriptLanguage(language))
        return {};
    const std::wstring text = LanguageText(document, language);
    size_t offset = TextOffset(text, pos);
    // The word at the position, up to its end.
    while (offset < text.size() && IsJsIdentChar(text[offset]))
        ++offset;
    const SJsAccess access = AnalyzeJsAccess(text.substr(0, offset));
    if (access.kind != SJsAccess::Member)
        return {};
    bool statics = false;
    std::wstring literal;
    const std::wstring cls = ClassOfTarget(text, offset, BuildJsClasses(text), ScopeAt(BuildJsScopes(text), offset),
                                           access.target, statics, literal);
    if (cls.empty())
        return {};
    return {cls};
}

// Adds nothing outside script code or where AnalyzeJsAccess gives None. Items are not narrowed by
// the prefix already typed.
void CJsCompletion::AppendItems(IGRDocument &document,
                                const CTextPoint &caret,
                                const std::vector<ACHandlerPtr> &handlers,
                                ACItems &items)
{
    IGRLanguagePart *part = document.GetLanguageAt(caret);
    const std::wstring language = part ? part->GetName() : std::wstring();
    if (!IsScriptLanguage(language))
        return;
    const std::wstring text = LanguageText(document, language);
    const size_t offset = TextOffset(text, caret);
    const SJsAccess access = AnalyzeJsAccess(text.substr(0, offset));
    if (access.kind == SJsAccess::None)
        return;
    const std::shared_ptr<const SScriptScopes> pass = PassScopes(document, text);
    const std::vector<SJsClass> built = pass ? std::vector<SJsClass>() : BuildJsClasses(text);
    // Refers to the pass's classes or to built without copying, so both locals must live as long
    // as it is used.
    const std::vector<SJsClass> &classes = pass ? pass->classes : built;
    const CScopePtr scope = ScopeAt(pass ? pass->global : BuildJsScopes(text), offset);

    if (access.kind == SJsAccess::Names) {
        // The walk goes from the innermost scope outwards, so the first symbol of a name wins and
        // hides outer ones, as it does in the language.
        std::set<std::wstring> seen;
        for (ScopePtr at = scope; at; at = at->GetParent()) {
            for (const SScopeSymbol &symbol : at->GetSymbols()) {
                if (!seen.insert(symbol.name).second)
                    continue;
                const wchar_t *kind = symbol.kind == SScopeSymbol::Function ? L"function"
                                      : symbol.kind == SScopeSymbol::Class  ? L"class"
                                                                            : L"variable";
                items.push_back(boost::make_shared<CACTextItem>(symbol.name, EntryIcon(kind)));
            }
        }
        // Adds classes of this document that the scope walk did not reach, wherever they are
        // declared.
        for (const SJsClass &cls : classes) {
            if (seen.insert(cls.name).second)
                items.push_back(boost::make_shared<CACTextItem>(cls.name, EntryIcon(L"class")));
        }
        return;
    }

    bool statics = false;
    std::wstring literal;
    const std::wstring cls = ClassOfTarget(text, offset, classes, scope, access.target, statics, literal);
    for (const std::wstring &key : LiteralKeys(literal))
        items.push_back(boost::make_shared<CACTextItem>(key, EntryIcon(L"property")));
    if (!cls.empty())
        AppendMembers(items, cls, statics, classes);
    // When no class was found, as for a literal or a chain, the handlers get the target as it was
    // typed and can look it up in their own way.
    const std::wstring asked = cls.empty() ? access.target : cls;
    for (const ACHandlerPtr &handler : handlers) {
        try {
            handler->GetObjectItems(items, asked, 0, 0);
        } catch (...) {
            // A handler that throws gives nothing this time.
        }
    }
}

} // namespace SyntaxParser
} // namespace TE
