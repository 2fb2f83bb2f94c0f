/*
 * Builds a static page from one theme file by walking its PHP blocks in order, copying the HTML
 * between them and putting each block's converted calls in its place. ConvertTheme reads the open
 * document, resets the state kept for a page and writes through AppendMapped, which advances the
 * output position and records where each piece came from. A convertor that includes a file comes
 * back through ConvertInclude, which keeps no map because the caller ties the whole returned text
 * to the call. Both share m_includes, the stack of files in progress that stops recursion.
 */
#include "WPThemeConvertor.h"

#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IParserComponent.h"
#include "Lib/Exceptions.h"
#include "Lib/GRBase/reader.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

#include <QString>

#include <algorithm>
#include <cwchar>

namespace TE {
namespace Inkwell {

using Base::CTextPoint;

namespace {

const wchar_t kParserComponent[] = L"IParserComponent";
// The closing slash belongs to the text, so the search after it begins at the theme's own folder
// name.
const wchar_t kThemes[] = L"wp-content/themes/";

// Makes the keys of m_includes, so that paths differing only in case count as one file.
std::wstring Lowered(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

// Offsets of a "\n"-separated text: a position past a line's end stays at that end,
// one past the last line at the text's end.
class CTextOffsets
{
public:
    explicit CTextOffsets(const std::wstring &text)
        : m_size(text.size())
    {
        m_starts.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\n')
                m_starts.push_back(i + 1);
        }
    }

    std::size_t At(const CTextPoint &point) const
    {
        if (point.y < 0)
            return 0;
        if (std::size_t(point.y) >= m_starts.size())
            return m_size;
        const std::size_t start = m_starts[std::size_t(point.y)];
        const std::size_t end = std::size_t(point.y) + 1 < m_starts.size()
                                    ? m_starts[std::size_t(point.y) + 1] - 1
                                    : m_size;
        return std::min(start + std::size_t(std::max(point.x, 0)), end);
    }

    CTextPoint End() const
    {
        return CTextPoint(int(m_size - m_starts.back()), int(m_starts.size() - 1));
    }

private:
    std::size_t m_size;
    std::vector<std::size_t> m_starts;
};

std::wstring Between(const std::wstring &text,
                     const CTextOffsets &offsets,
                     const CTextPoint &from,
                     const CTextPoint &to)
{
    const std::size_t begin = offsets.At(from);
    const std::size_t end = offsets.At(to);
    // Reversed or equal positions give an empty text; without the test the unsigned subtraction
    // could wrap.
    return end > begin ? text.substr(begin, end - begin) : std::wstring();
}

} // namespace

CWPThemeConvertor::CWPThemeConvertor(SDK::IApplication *app, CWPThemeBlockCache *cache)
    : m_pApp(app)
    , m_pCache(cache)
    , m_convertors(this)
{
    auto parser = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, kParserComponent).get();
    if (!parser)
        throw Base::CCriticalError("The parser component is missing", __LINE__, __FILE__);
    m_pDocuments = parser->GetDocManager();
    m_pKinds = parser->GetRegionKinds();
}

std::wstring CWPThemeConvertor::ThemeFolderOf(const std::wstring &path)
{
    const std::size_t themes = path.find(kThemes);
    if (themes == std::wstring::npos)
        return path;
    // "/w/wp-content/themes/mine/index.php" gives "/w/wp-content/themes/mine".
    const std::size_t slash = path.find(L'/', themes + std::wcslen(kThemes));
    return slash == std::wstring::npos ? path : path.substr(0, slash);
}

void CWPThemeConvertor::AppendMapped(std::wstring &out,
                                     CTextPoint &at,
                                     const std::wstring &text,
                                     int kind,
                                     const CTextPoint &sourceBegin,
                                     const CTextPoint &sourceEnd,
                                     const CTextPoint &sourceAnchor,
                                     WPSourceMap &map)
{
    if (text.empty())
        return;
    out += text;
    const int lines = int(std::count(text.begin(), text.end(), L'\n'));
    const std::size_t last = text.rfind(L'\n');
    const int columns = int(last == std::wstring::npos ? text.size() : text.size() - last - 1);
    const CTextPoint end
        = lines == 0 ? CTextPoint(at.x + columns, at.y) : CTextPoint(columns, at.y + lines);
    map.push_back(SWPSourceMapEntry{sourceBegin, sourceEnd, sourceAnchor, kind, at, end});
    // Moved only after the entry is recorded, so the next entry begins exactly where this one
    // ends.
    at = end;
}

bool CWPThemeConvertor::ReadSource(const std::wstring &path, bool openNeeded, SSource &source)
{
    SyntaxParser::GRDocumentPtr document;
    try {
        document
            = m_pDocuments ? m_pDocuments->OpenDocument(path, 0) : SyntaxParser::GRDocumentPtr();
        SDK::IStandartDocument *editor = document ? document->GetDocument() : nullptr;
        if (editor) {
            // Typing passes only move the blocks they hold; a whole pass reads them again.
            if (m_pCache->IsMoved(path) || !m_pCache->Has(path))
                document->Reparse(true);
            // CTextOffsets splits lines at "\n" alone, so the text is asked for with that line
            // end.
            source.text = editor->GetBuffer()->GetTextWithLineEnds(L"\n");
            source.blocks = m_pCache->Lookup(path);
            return true;
        }
    } catch (const Base::CException &) {
        // An error while reading the open document ends the attempt; the copy on disk is not
        // tried.
        return false;
    }
    if (openNeeded || !m_pDocuments)
        return false;
    // Not open: the file as it is on disk, collected on a private copy.
    const SyntaxParser::GRDocumentPtr copy = m_pDocuments->OpenDocument(path);
    if (!copy)
        return false;
    // A separate cache keeps the parse of the disk file from touching the blocks held for the
    // editor.
    CWPThemeBlockCache blocks;
    // Has to be attached before Reparse, which is when the blocks are collected.
    copy->AddComponent(boost::make_shared<CWPThemePhpParser>(m_pKinds, &blocks));
    copy->Reparse(true);
    const boost::shared_ptr<SyntaxParser::IReader> reader = copy->GetReader();
    source.text = reader ? reader->GetWholeText() : std::wstring();
    source.blocks = blocks.Lookup(path);
    return true;
}

bool CWPThemeConvertor::ConvertTheme(std::wstring &html, const std::wstring &path)
{
    SSource source;
    if (!ReadSource(path, true, source))
        return false;
    // Puts the page itself on the stack, so a file it includes cannot pull it in again, and drops
    // whatever an earlier run left there.
    m_includes.assign(1, Lowered(path));
    m_sourceMap.clear();
    m_sThemeFolder = ThemeFolderOf(path);
    m_sBaseUrl = L"file://" + m_sThemeFolder;
    std::replace(m_sBaseUrl.begin(), m_sBaseUrl.end(), L'\\', L'/');
    if (source.blocks.empty())
        return true;

    const CTextOffsets offsets(source.text);
    // Starts at zero whatever html already holds, so map positions count from the first character
    // appended here.
    CTextPoint at(0, 0);
    const auto copy = [&](const CTextPoint &from, const CTextPoint &to) {
        AppendMapped(
            html, at, Between(source.text, offsets, from, to), 1, from, to, from, m_sourceMap);
    };
    copy(CTextPoint(0, 0), source.blocks.front().begin);
    for (std::size_t i = 0; i < source.blocks.size(); ++i) {
        const SWPPhpBlock &block = source.blocks[i];
        // ConvertBlock advances at by the text it returns, so that text has to be appended before
        // the next copy.
        html += ConvertBlock(block, at);
        copy(block.end, i + 1 < source.blocks.size() ? source.blocks[i + 1].begin : offsets.End());
    }
    return true;
}

std::wstring CWPThemeConvertor::Placeholder(const SWPPhpBlock &block) const
{
    // An element cannot stand inside a tag, so there the placeholder is plain words, with blanks
    // to keep them off their neighbours.
    return block.inTag ? L" PHP Block " : L"<div>PHP Block</div>";
}

std::wstring CWPThemeConvertor::ConvertBlock(const SWPPhpBlock &block, CTextPoint &at)
{
    std::wstring out;
    // A block without items leaves no trace; the placeholder is for items that gave no text.
    if (block.items.empty())
        return out;
    for (const SWPPhpItem &item : block.items) {
        if (item.kind == 1) {
            // A call with an unknown name adds nothing. Convert may run includes, but those leave
            // at and m_sourceMap alone.
            if (CWPFuncConvertor *convertor = m_convertors.Find(item.call.name))
                AppendMapped(out,
                             at,
                             convertor->Convert(item.call),
                             0,
                             item.call.start,
                             item.call.end,
                             item.call.open,
                             m_sourceMap);
        } else if (item.kind == 0) {
            AppendMapped(out, at, item.text, 0, block.begin, block.end, block.begin, m_sourceMap);
        }
    }
    if (out.empty())
        AppendMapped(
            out, at, Placeholder(block), 0, block.begin, block.end, block.begin, m_sourceMap);
    return out;
}

// Makes the same choices as ConvertBlock without positions, so a new item kind has to be added to
// both.
std::wstring CWPThemeConvertor::ConvertBlockPlain(const SWPPhpBlock &block)
{
    std::wstring out;
    if (block.items.empty())
        return out;
    for (const SWPPhpItem &item : block.items) {
        if (item.kind == 1) {
            if (CWPFuncConvertor *convertor = m_convertors.Find(item.call.name))
                out += convertor->Convert(item.call);
        } else if (item.kind == 0) {
            out += item.text;
        }
    }
    return out.empty() ? Placeholder(block) : out;
}

void CWPThemeConvertor::ConvertInclude(std::wstring &html, const std::wstring &path)
{
    const std::wstring key = Lowered(path);
    if (std::find(m_includes.begin(), m_includes.end(), key) != m_includes.end())
        return;
    SSource source;
    if (!ReadSource(path, false, source))
        return;
    // Pushed only once the file has been read, so the early returns above need no pop.
    m_includes.push_back(key);
    // The included file's own HTML goes with its blocks: a header's "<html><head>", a
    // footer's closing tags.
    const CTextOffsets offsets(source.text);
    CTextPoint from(0, 0);
    for (const SWPPhpBlock &block : source.blocks) {
        html += Between(source.text, offsets, from, block.begin);
        html += ConvertBlockPlain(block);
        from = block.end;
    }
    html += Between(source.text, offsets, from, offsets.End());
    // Frees the file for a later include: a page can include the same file twice in a row, but not
    // from within itself.
    m_includes.pop_back();
}

} // namespace Inkwell
} // namespace TE
