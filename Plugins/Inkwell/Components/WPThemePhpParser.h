#pragma once
// The PHP blocks of a theme file, the template-tag calls in them and the files its HTML
// attributes name, collected from the parser's regions and kept per file in the theme
// block cache, which the theme conversion reads. A whole-document pass collects afresh;
// after a typing pass the blocks move with the edit (the cache then holds them moved
// until the next whole pass).

#include "PluginLib/Framework/LockedStore.h"
#include "PluginLib/Framework/StateRegionHandlerBase.h"

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace Inkwell {

// A call: its name as written, trimmed, and its arguments' texts, trimmed. start is the
// name's start; end the name's end and, once its ")" is met, the end of that ")"; open
// the end of its "(" ((0, 0) without parentheses).
struct SWPFuncCall
{
    Base::CTextPoint start;
    Base::CTextPoint end;
    Base::CTextPoint open;
    std::wstring name;
    std::vector<std::wstring> args;

    bool operator==(const SWPFuncCall &other) const
    {
        return start == other.start && end == other.end && open == other.open && name == other.name
               && args == other.args;
    }
};

// 1: a call; 0: literal text (a file's address).
struct SWPPhpItem
{
    int kind = 0;
    std::wstring text;
    SWPFuncCall call;

    bool operator==(const SWPPhpItem &other) const
    {
        return kind == other.kind && text == other.text && call == other.call;
    }
};

struct SWPPhpBlock
{
    Base::CTextPoint begin;
    Base::CTextPoint end;
    // Non-zero when the block starts inside an HTML tag.
    int inTag = 0;
    std::vector<SWPPhpItem> items;

    bool operator==(const SWPPhpBlock &other) const
    {
        return begin == other.begin && end == other.end && inTag == other.inTag && items == other.items;
    }
};

using WPPhpBlocks = std::vector<SWPPhpBlock>;

// The blocks of every collected file, by the file's absolute cleaned path (so
// ".../t1/../default/header.php" finds ".../default/header.php"). Copies in and out. An
// entry stored after a typing pass is marked moved: its blocks were moved with the edits
// since the last whole pass, not read again, and a reader that needs them exact has the
// document parsed whole first.
class CWPThemeBlockCache
{
public:
    void Remove(const std::wstring &path);
    void Store(const std::wstring &path, const WPPhpBlocks &blocks, bool moved = false);
    // The file's blocks; empty when it has no entry.
    WPPhpBlocks Lookup(const std::wstring &path) const;
    bool Has(const std::wstring &path) const;
    bool IsMoved(const std::wstring &path) const;

    static std::wstring Key(const std::wstring &path);

private:
    struct SEntry
    {
        WPPhpBlocks blocks;
        bool moved = false;
    };
    PluginLib::CLockedStore<std::map<std::wstring, SEntry>> m_store;
};

class CWPThemePhpParser : public PluginLib::CStateRegionHandlerBase
{
public:
    CWPThemePhpParser(SyntaxParser::IRegionKinds *kinds, CWPThemeBlockCache *cache);

    bool Begin(const SyntaxParser::SDocChange &change,
               const boost::shared_ptr<SyntaxParser::IReader> &reader) override;
    // The blocks go into the cache under the document's path.
    void End() override;
    int OnRegion(const SyntaxParser::SRegion &region) override;

    const WPPhpBlocks &GetBlocks() const { return m_blocks; }

protected:
    void BeginPass() override;

private:
    bool IsPhp(const SyntaxParser::SRegion &region, int role) const;
    bool IsHtml(const SyntaxParser::SRegion &region, int role) const;
    void InBlocks(const SyntaxParser::SRegion &region);
    void InCall(const SyntaxParser::SRegion &region);
    void InStatement(const SyntaxParser::SRegion &region);
    void StartItem(const SyntaxParser::SRegion &region, int state);
    void FinishArgument(const Base::CTextPoint &end);
    void FileReference(const SyntaxParser::SRegion &region);
    std::wstring ResolveFile(const std::wstring &value) const;

    SyntaxParser::IRegionKinds *m_pKinds;
    CWPThemeBlockCache *m_pCache;
    int m_nState = 0;
    int m_nInTag = 0;
    bool m_bInBlock = false;
    WPPhpBlocks m_blocks;
    std::vector<SWPPhpItem> m_pending;
    int m_nDepth = 0;
    // Where the argument being read starts (after "(" or ","), and the keyword form's
    // last string.
    Base::CTextPoint m_argStart;
    std::wstring m_sArgument;
    Base::CTextPoint m_valueStart{-1, -1};
    bool m_bSrc = false;
    // Typing passes since the last whole one moved the blocks.
    bool m_bMoved = false;
};

} // namespace Inkwell
} // namespace TE
