/*
 * Answers symbol queries about CSS selectors by scanning style sheet text on demand. Lookups by
 * name or by kind pass a filter to one gathering routine, which joins the project's files with the
 * open documents and scans each style sheet among them. An open document's text wins over the file
 * on disk, and scans of disk files are kept until the file's time or size changes. The scanner is
 * a single forward pass, not a full CSS parser, and what it finds is wrapped in symbol entries
 * that hold their own copies.
 */
#include "Outside/Parser/SelectorTable.h"

#include "Lib/GRBase/ISynRegion.h"

#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QString>

#include <boost/make_shared.hpp>

#include <algorithm>

namespace TE {
namespace SyntaxParser {

namespace {

bool IsNameChar(wchar_t c)
{
    // Everything beyond ASCII counts as part of a name, so accented or non-Latin class names stay
    // whole.
    return c == L'-' || c == L'_' || (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')
           || c > 0x7F;
}

// Copies the path and the selector, so an entry stays valid when the cached list it came from is
// rebuilt.
class CSelectorEntry final : public ISymbolEntry
{
public:
    CSelectorEntry(const std::wstring &file, const SCssSelector &selector)
        : m_sFile(file)
        , m_selector(selector)
    {
        m_info.N1 = selector.kind;
        m_info.Pos = Base::CTextPoint(selector.column, selector.line);
    }
    std::wstring GetName() const override { return m_selector.name; }
    ISynRegion *GetKind() const override { return nullptr; }
    const ISymbolInfo &GetInfo() const override { return m_info; }
    SSymbolRange GetPlace() const override
    {
        // The name includes its leading mark, so "#main" at column 4 spans columns 4 to 9, the end
        // being exclusive.
        return {m_sFile, m_selector.column, m_selector.line, m_selector.column + int(m_selector.name.size()),
                m_selector.line};
    }

private:
    std::wstring m_sFile;
    SCssSelector m_selector;
    CSymbolInfo m_info;
};

} // namespace

// Lines and columns count from 0. Each branch that skips ahead leaves i on the last character it
// consumed, because the loop's ++i then steps past it.
std::vector<SCssSelector> ScanCssSelectors(const std::wstring &text)
{
    std::vector<SCssSelector> selectors;
    int depth = 0;
    int line = 0;
    size_t lineStart = 0;
    bool atRule = false;
    // Whether the text since the last "{", "}" or ";" began a rule's selectors.
    bool preludeStart = true;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const wchar_t c = text[i];
        if (c == L'\n') {
            ++line;
            lineStart = i + 1;
            continue;
        }
        if (c == L'/' && i + 1 < n && text[i + 1] == L'*') {
            const size_t end = text.find(L"*/", i + 2);
            const size_t stop = end == std::wstring::npos ? n : end + 2;
            for (size_t k = i; k < stop; ++k) {
                if (text[k] == L'\n') {
                    ++line;
                    lineStart = k + 1;
                }
            }
            i = stop - 1;
            continue;
        }
        if (c == L'"' || c == L'\'') {
            size_t k = i + 1;
            while (k < n && text[k] != c && text[k] != L'\n') {
                if (text[k] == L'\\')
                    ++k;
                ++k;
            }
            // An unclosed string stops just before the line break, so the newline branch still
            // counts that line. k can pass n after a trailing backslash, hence the test before
            // text[k].
            i = k < n && text[k] == L'\n' ? k - 1 : k;
            continue;
        }
        if (c == L'{') {
            ++depth;
            atRule = false;
            preludeStart = true;
            continue;
        }
        if (c == L'}') {
            // Stays at 0 on a stray "}"; a negative depth would make the next rule's body look
            // like top level and its declarations like selectors.
            depth = depth > 0 ? depth - 1 : 0;
            atRule = false;
            preludeStart = true;
            continue;
        }
        if (c == L';') {
            atRule = false;
            preludeStart = true;
            continue;
        }
        if (c == L' ' || c == L'\t' || c == L'\r')
            continue;
        if (preludeStart) {
            preludeStart = false;
            // The first character that is not blank decides for the whole prelude: in "@media
            // (min-width:600px) {" the colon is passed over, and "{" ends that state.
            atRule = c == L'@';
        }
        // Inside a rule's body the text is declarations, unless a nested rule follows
        // (SCSS, LESS): a declaration has a ":" before any "{" or ";".
        bool inPrelude = !atRule;
        if (inPrelude && depth > 0) {
            // With depth 1, "color:red;" meets ";" first and is passed over, while "a:hover {"
            // meets "{" and yields ":hover". Finding no stop at all also counts as a declaration.
            const size_t stop = text.find_first_of(L"{;}", i);
            inPrelude = stop != std::wstring::npos && text[stop] == L'{';
        }
        if (!inPrelude)
            continue;
        if ((c == L'#' || c == L'.' || c == L':') && i + 1 < n) {
            size_t k = i + 1;
            // Takes both colons into one name, so "::before" gives a single selector.
            if (c == L':' && k < n && text[k] == L':')
                ++k;
            const size_t nameStart = k;
            while (k < n && IsNameChar(text[k]))
                ++k;
            // A digit cannot start a name, which keeps the ".5" of a keyframe step such as "12.5%
            // {" out of the list.
            if (k > nameStart && !(text[nameStart] >= L'0' && text[nameStart] <= L'9')) {
                SCssSelector selector;
                selector.name = text.substr(i, k - i);
                selector.kind = c == L'#' ? 1 : c == L'.' ? 2 : 3;
                selector.line = line;
                // Columns are counted in UTF-16 units as QString does, which differs from the
                // wstring length where wchar_t is 32 bits wide and the line holds characters
                // beyond the 16-bit range.
                selector.column = int(QString::fromStdWString(text.substr(lineStart, i - lineStart)).size());
                selectors.push_back(selector);
                // Resumes right behind the name, so ".item:hover" gives ".item" at column 0 and
                // then ":hover" at column 5.
                i = k - 1;
            }
        }
    }
    return selectors;
}

bool CSelectorTable::IsStyleSheet(const std::wstring &path)
{
    const QString suffix = QFileInfo(QString::fromStdWString(path)).suffix().toLower();
    return suffix == QLatin1String("css") || suffix == QLatin1String("scss") || suffix == QLatin1String("less");
}

std::vector<SymbolEntryPtr> CSelectorTable::Entries(const std::function<bool(const SCssSelector &)> &wanted)
{
    std::vector<SymbolEntryPtr> entries;
    const std::map<std::wstring, std::wstring> open = m_openTexts ? m_openTexts() : std::map<std::wstring, std::wstring>();
    std::vector<std::wstring> files = m_projectFiles ? m_projectFiles() : std::vector<std::wstring>();
    // Adds open documents outside the project, without listing a path twice.
    for (const auto &document : open) {
        if (std::find(files.begin(), files.end(), document.first) == files.end())
            files.push_back(document.first);
    }
    for (const std::wstring &path : files) {
        if (!IsStyleSheet(path))
            continue;
        std::vector<SCssSelector> selectors;
        const auto text = open.find(path);
        if (text != open.end()) {
            selectors = ScanCssSelectors(text->second);
        } else {
            const QFileInfo info(QString::fromStdWString(path));
            SCached &cached = m_cache[path];
            const qint64 modified = info.lastModified().toMSecsSinceEpoch();
            // A new cache entry holds -1 for both values, so its first use leads to a read.
            if (cached.modified != modified || cached.size != info.size()) {
                QFile file(info.filePath());
                // Cleared before opening, so a file that cannot be read gives no selectors rather
                // than its former ones.
                cached.selectors.clear();
                if (file.open(QIODevice::ReadOnly))
                    cached.selectors = ScanCssSelectors(QString::fromUtf8(file.readAll()).toStdWString());
                cached.modified = modified;
                cached.size = info.size();
            }
            // The cache holds the unfiltered list, so one scan serves every later filter.
            selectors = cached.selectors;
        }
        for (const SCssSelector &selector : selectors) {
            if (wanted(selector))
                entries.push_back(boost::make_shared<CSelectorEntry>(path, selector));
        }
    }
    return entries;
}

std::vector<SymbolEntryPtr> CSelectorTable::Find(const std::wstring &name)
{
    // The match is exact and includes the mark: "main" does not find "#main".
    return Entries([&name](const SCssSelector &selector) { return selector.name == name; });
}

std::vector<SymbolEntryPtr> CSelectorTable::GetSymbolsOfKind(ISynRegion *kind)
{
    // Selector kinds run from 1 to 3, which leaves 0 free to mean no filter.
    const int wanted = kind ? kind->GetId() : 0;
    return Entries([wanted](const SCssSelector &selector) { return wanted == 0 || selector.kind == wanted; });
}

void CSelectorTable::FindDeclarations(const std::wstring &name, std::vector<SSymbolData> &found)
{
    // Appends to found and leaves what the caller already gathered there.
    for (const SymbolEntryPtr &entry : Find(name)) {
        SSymbolData data;
        data.name = entry->GetName();
        data.place = entry->GetPlace();
        found.push_back(data);
    }
}

} // namespace SyntaxParser
} // namespace TE
