#pragma once
// The theme conversion: one PHP file of a theme turned into a static page. The HTML
// between the file's PHP blocks is copied as it is; every block becomes the sample HTML
// its template-tag calls give (a block that gives nothing a visible placeholder), and
// files the calls include are pulled in, their HTML with them. The source map ties each
// stretch of the page to the stretch of the theme file it came from.

#include "WPFuncConvertor.h"
#include "WPThemePhpParser.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IGRDocManager;
class IRegionKinds;
} // namespace SyntaxParser

namespace Inkwell {

// One stretch of a theme page. kind 1: HTML copied from the file (source begin..end the
// stretch, anchor its begin); kind 0: the output of PHP (a call's start, end and "("
// end; or, for a placeholder or literal text, the block's begin, end and begin). Output
// positions count lines by the page's "\n" and columns from the last one.
struct SWPSourceMapEntry
{
    Base::CTextPoint sourceBegin;
    Base::CTextPoint sourceEnd;
    Base::CTextPoint sourceAnchor;
    int kind = 0;
    Base::CTextPoint outputBegin;
    Base::CTextPoint outputEnd;

    bool operator==(const SWPSourceMapEntry &other) const
    {
        return sourceBegin == other.sourceBegin && sourceEnd == other.sourceEnd
               && sourceAnchor == other.sourceAnchor && kind == other.kind
               && outputBegin == other.outputBegin && outputEnd == other.outputEnd;
    }
};

using WPSourceMap = std::vector<SWPSourceMapEntry>;

class CWPThemeConvertor : public IWPThemeEngine
{
public:
    // Needs the parser component ("IParserComponent"); throws when it is missing.
    CWPThemeConvertor(SDK::IApplication *app, CWPThemeBlockCache *cache);
    CWPThemeConvertor(const CWPThemeConvertor &) = delete;
    CWPThemeConvertor &operator=(const CWPThemeConvertor &) = delete;

    // Appends the page of the theme file at path to html, from the text the editor holds.
    // False, with nothing changed, when the file is not open in the editor.
    bool ConvertTheme(std::wstring &html, const std::wstring &path);
    const WPSourceMap &GetSourceMap() const { return m_sourceMap; }
    std::wstring GetThemeFolder() const override { return m_sThemeFolder; }
    std::wstring GetBaseUrl() const override { return m_sBaseUrl; }
    // The file at path, converted without source map: its HTML and its blocks' sample
    // HTML. A file already being converted gives nothing.
    void ConvertInclude(std::wstring &html, const std::wstring &path) override;

    const CWPConvertorMap &GetConvertors() const { return m_convertors; }

    // The folder of the theme a path lies in: up to the folder below "wp-content/themes/";
    // the whole path when it has none.
    static std::wstring ThemeFolderOf(const std::wstring &path);
    // Appends text to out, recording one entry from the output position at (which moves
    // to the text's end). An empty text records nothing.
    static void AppendMapped(std::wstring &out,
                             Base::CTextPoint &at,
                             const std::wstring &text,
                             int kind,
                             const Base::CTextPoint &sourceBegin,
                             const Base::CTextPoint &sourceEnd,
                             const Base::CTextPoint &sourceAnchor,
                             WPSourceMap &map);

private:
    struct SSource
    {
        std::wstring text;
        WPPhpBlocks blocks;
    };
    // The text and blocks of a file: an open file's from the editor (parsed whole first
    // when its blocks were only moved since), another's (unless openNeeded) parsed from
    // disk. False when there is neither.
    bool ReadSource(const std::wstring &path, bool openNeeded, SSource &source);
    std::wstring ConvertBlock(const SWPPhpBlock &block, Base::CTextPoint &at);
    std::wstring ConvertBlockPlain(const SWPPhpBlock &block);
    std::wstring Placeholder(const SWPPhpBlock &block) const;

    SDK::IApplication *m_pApp;
    SyntaxParser::IGRDocManager *m_pDocuments = nullptr;
    SyntaxParser::IRegionKinds *m_pKinds = nullptr;
    CWPThemeBlockCache *m_pCache;
    CWPConvertorMap m_convertors;
    std::vector<std::wstring> m_includes;
    std::wstring m_sThemeFolder;
    std::wstring m_sBaseUrl;
    WPSourceMap m_sourceMap;
};

} // namespace Inkwell
} // namespace TE
