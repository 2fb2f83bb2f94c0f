/*
 * Collects the PHP blocks of one theme document from the parser's regions and keeps the finished
 * lists in a cache keyed by file path. A whole pass starts clean in BeginPass. OnRegion then hands
 * each region to InBlocks, InCall or InStatement according to m_nState (0, 1 or 2), and End copies
 * the result into the cache. Calls and includes gather in m_pending and reach their block when its
 * closing region arrives. In a pass where the base class's Begin returns false, the blocks already
 * held are shifted by the edit, so m_blocks has to outlive End.
 */
#include "WPThemePhpParser.h"

#include "WPFuncArgsParser.h"

#include "Interface/IParserComponent.h"
#include "Interface/IStatesRegistry.h"
#include "Lib/GRBase/SRegion.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace TE {
namespace Inkwell {

using Base::CTextPoint;
using SyntaxParser::IRegionKinds;
using SyntaxParser::SDocChange;
using SyntaxParser::SRegion;
using PluginLib::MovedByEdit;

namespace {

// The value of m_valueStart while no attribute value is open; FileReference relies on it being
// replaced by a real position first.
const CTextPoint kNoValue(-1, -1);

// The statements whose argument is a file: include 'x.php';
bool IsIncludeWord(const std::wstring &word)
{
    // PHP keywords ignore case, so "Include" and "REQUIRE_ONCE" have to match too.
    const QString lower = QString::fromStdWString(word).toLower();
    return lower == QLatin1String("include") || lower == QLatin1String("include_once")
           || lower == QLatin1String("require") || lower == QLatin1String("require_once");
}

void Move(SWPPhpBlock &block, const SDocChange &change)
{
    block.begin = MovedByEdit(block.begin, change);
    block.end = MovedByEdit(block.end, change);
    for (SWPPhpItem &item : block.items) {
        // Literal items hold just an address text; their call member is unused and has no
        // positions to shift.
        if (item.kind != 1)
            continue;
        item.call.start = MovedByEdit(item.call.start, change);
        item.call.end = MovedByEdit(item.call.end, change);
        // (0, 0) means "no parenthesis met" and must still compare equal to (0, 0) after the move,
        // so it is not treated as a position.
        if (!(item.call.open == CTextPoint(0, 0)))
            item.call.open = MovedByEdit(item.call.open, change);
    }
}

} // namespace

// --- the cache ------------------------------------------------------------------------

std::wstring CWPThemeBlockCache::Key(const std::wstring &path)
{
    if (path.empty())
        return path;
    // A relative path is resolved against the current directory, and "." and ".." are folded as
    // text. Symbolic links are not followed, so one file reached through two links gets two
    // entries.
    return QDir::cleanPath(QFileInfo(QString::fromStdWString(path)).absoluteFilePath()).toStdWString();
}

void CWPThemeBlockCache::Remove(const std::wstring &path)
{
    const std::wstring key = Key(path);
    m_store.Update([&](std::map<std::wstring, SEntry> &entries) { entries.erase(key); });
}

void CWPThemeBlockCache::Store(const std::wstring &path, const WPPhpBlocks &blocks, bool moved)
{
    const std::wstring key = Key(path);
    m_store.Update([&](std::map<std::wstring, SEntry> &entries) { entries[key] = SEntry{blocks, moved}; });
}

// An unknown file and a file without blocks both give an empty list; Has tells them apart. The
// copy lets a reader go on working while another Store replaces the entry.
WPPhpBlocks CWPThemeBlockCache::Lookup(const std::wstring &path) const
{
    const std::wstring key = Key(path);
    return m_store.Read([&](const std::map<std::wstring, SEntry> &entries) {
        const auto it = entries.find(key);
        return it == entries.end() ? WPPhpBlocks() : it->second.blocks;
    });
}

bool CWPThemeBlockCache::IsMoved(const std::wstring &path) const
{
    const std::wstring key = Key(path);
    return m_store.Read([&](const std::map<std::wstring, SEntry> &entries) {
        const auto it = entries.find(key);
        return it != entries.end() && it->second.moved;
    });
}

bool CWPThemeBlockCache::Has(const std::wstring &path) const
{
    const std::wstring key = Key(path);
    return m_store.Read([&](const std::map<std::wstring, SEntry> &entries) { return entries.count(key) > 0; });
}

// --- the collector --------------------------------------------------------------------

CWPThemePhpParser::CWPThemePhpParser(IRegionKinds *kinds, CWPThemeBlockCache *cache)
    : CStateRegionHandlerBase(L"CWPThemePhpParser")
    , m_pKinds(kinds)
    , m_pCache(cache)
{}

void CWPThemePhpParser::BeginPass()
{
    m_nState = 0;
    m_nInTag = 0;
    m_bInBlock = false;
    m_bSrc = false;
    m_blocks.clear();
    m_pending.clear();
    m_nDepth = 0;
    m_sArgument.clear();
    m_valueStart = kNoValue;
    m_bMoved = false;
}

// When the base class returns true, that answer is passed on and nothing is moved. Otherwise the
// blocks of the previous pass are shifted, and m_bMoved stays set over further typing passes until
// BeginPass clears it.
bool CWPThemePhpParser::Begin(const SDocChange &change, const boost::shared_ptr<SyntaxParser::IReader> &reader)
{
    if (CStateRegionHandlerBase::Begin(change, reader))
        return true;
    for (SWPPhpBlock &block : m_blocks)
        Move(block, change);
    m_bMoved = true;
    return false;
}

void CWPThemePhpParser::End()
{
    SyntaxParser::IGRDocument *document = GetDocument();
    if (m_pCache && document)
        m_pCache->Store(document->GetFilePath(), m_blocks, m_bMoved);
}

// Without a kinds table, or for a region without a kind, each role test fails. With a null table
// the regions therefore fall through InBlocks and no block is collected.
bool CWPThemePhpParser::IsPhp(const SRegion &region, int role) const
{
    return m_pKinds && region.m_pKind && m_pKinds->IsRole(region.m_pKind, IRegionKinds::EPhpRole(role));
}

bool CWPThemePhpParser::IsHtml(const SRegion &region, int role) const
{
    return m_pKinds && region.m_pKind && m_pKinds->IsRole(region.m_pKind, IRegionKinds::EHtmlRole(role));
}

// The state is read once per region. A handler that leaves its state on a region it does not
// consume passes that region to InBlocks itself, or it would be lost.
int CWPThemePhpParser::OnRegion(const SRegion &region)
{
    if (m_nState == 1)
        InCall(region);
    else if (m_nState == 2)
        InStatement(region);
    else
        InBlocks(region);
    return 0;
}

// The item is added before it is certain to be a call: InCall takes it out again when no "("
// follows. The code after this therefore treats the last pending item as the one being read.
void CWPThemePhpParser::StartItem(const SRegion &region, int state)
{
    SWPPhpItem item;
    item.kind = 1;
    item.call.name = WPTrimmed(TextOf(region));
    item.call.start = region.m_ptStart;
    item.call.end = region.m_ptEnd;
    item.call.open = CTextPoint(0, 0);
    m_pending.push_back(item);
    m_nDepth = 0;
    m_sArgument.clear();
    m_nState = state;
}

void CWPThemePhpParser::InBlocks(const SRegion &region)
{
    using R = IRegionKinds;
    // Comments, doctypes and processing instructions count as tags here, so a block that starts
    // inside one of them gets a non-zero inTag as well.
    if (IsHtml(region, R::HtmlTagOpen) || IsHtml(region, R::HtmlCommentOpen) || IsHtml(region, R::HtmlDoctypeOpen)
        || IsHtml(region, R::HtmlProcessingOpen)) {
        m_nInTag = 1;
    } else if (IsHtml(region, R::HtmlTagClose) || IsHtml(region, R::HtmlTagSelfClose)
               || IsHtml(region, R::HtmlCommentClose) || IsHtml(region, R::HtmlDoctypeClose)
               || IsHtml(region, R::HtmlProcessingClose)) {
        m_nInTag = 0;
    } else if (IsPhp(region, R::PhpBlockStart)) {
        SWPPhpBlock block;
        block.begin = region.m_ptStart;
        block.end = region.m_ptEnd;
        // For <a href="<?php echo 1; ?>"> the tag's opening region has set m_nInTag to 1 and its
        // close has not come yet, so the block is marked as inside a tag.
        block.inTag = m_nInTag;
        m_blocks.push_back(block);
        m_pending.clear();
        m_bInBlock = true;
    } else if (IsPhp(region, R::PhpBlockEnd)) {
        if (!m_blocks.empty()) {
            // The one place where pending items are handed to a PHP block; until this region comes
            // the block's item list is empty.
            m_blocks.back().end = region.m_ptEnd;
            m_blocks.back().items = m_pending;
        }
        m_pending.clear();
        m_bInBlock = false;
    } else if (IsPhp(region, R::PhpCalledFunctionName)) {
        StartItem(region, 1);
    } else if (IsPhp(region, R::PhpKeyword) && IsIncludeWord(WPTrimmed(TextOf(region)))) {
        // Other keywords, such as echo, fail this test and merely extend the block in the last
        // branch.
        StartItem(region, 2);
    } else if (IsHtml(region, R::HtmlAttributeName)) {
        if (WPTrimmed(TextOf(region)) == L"src")
            m_bSrc = true;
    } else if (IsHtml(region, R::HtmlValueStart)) {
        m_valueStart = region.m_ptEnd;
    } else if (IsHtml(region, R::HtmlValueEnd)) {
        // The value's text: what it names, when it names a file.
        if (!(m_valueStart == kNoValue))
            FileReference(region);
        m_bSrc = false;
    } else if (IsHtml(region, R::HtmlValueReset)) {
        m_valueStart = kNoValue;
    } else if (m_bInBlock && !m_blocks.empty()) {
        // Regions without a role of their own push the block's end forward, so a block still open
        // covers what has been read of it.
        m_blocks.back().end = region.m_ptEnd;
    }
}

// Takes the text from m_argStart up to end. Blank text is skipped, so f() has no arguments rather
// than one empty one.
void CWPThemePhpParser::FinishArgument(const CTextPoint &end)
{
    const std::wstring argument = WPTrimmed(Text(m_argStart, end));
    if (!argument.empty() && !m_pending.empty())
        m_pending.back().call.args.push_back(argument);
}

// Depth counts round brackets, and an argument ends at a separator on depth 1. In foo(bar(1, 2),
// 3) the inner comma is met at depth 2 and passed over, giving the arguments "bar(1, 2)" and "3".
// The inner bar is not an item of its own, because names are not looked at in this state.
void CWPThemePhpParser::InCall(const SRegion &region)
{
    using R = IRegionKinds;
    if (IsPhp(region, R::PhpArgumentSeparator) && m_nDepth == 1) {
        FinishArgument(region.m_ptStart);
        m_argStart = region.m_ptEnd;
    } else if (IsPhp(region, R::PhpBlockEnd)) {
        // A call the block ends in is dropped.
        if (!m_pending.empty())
            m_pending.pop_back();
        // The state is reset before InBlocks runs, since InBlocks may start another item and set
        // it again. Here InBlocks closes the block with the items gathered earlier.
        m_nState = 0;
        InBlocks(region);
    } else if (IsPhp(region, R::PhpOpenBracket) && TextOf(region).compare(0, 1, L"(") == 0) {
        if (++m_nDepth == 1 && !m_pending.empty()) {
            m_pending.back().call.open = region.m_ptEnd;
            m_argStart = region.m_ptEnd;
        }
    } else if (IsPhp(region, R::PhpCloseBracket) && TextOf(region).compare(0, 1, L")") == 0) {
        if (--m_nDepth <= 0) {
            FinishArgument(region.m_ptStart);
            if (!m_pending.empty())
                m_pending.back().call.end = region.m_ptEnd;
            m_nState = 0;
        }
    } else if (m_nDepth == 0) {
        // A name not followed by "(" is no call.
        if (!m_pending.empty())
            m_pending.pop_back();
        m_nState = 0;
        // The region that showed there is no call can itself begin something, such as the next
        // call, so it is examined again.
        InBlocks(region);
    }
}

void CWPThemePhpParser::InStatement(const SRegion &region)
{
    using R = IRegionKinds;
    if (IsPhp(region, R::PhpBlockEnd)) {
        if (!m_pending.empty())
            m_pending.pop_back();
        m_nState = 0;
        InBlocks(region);
    } else if (IsPhp(region, R::PhpStatementEnd)) {
        // An include without a string, such as include $file;, stays in the list with no
        // arguments.
        if (!m_sArgument.empty() && !m_pending.empty())
            m_pending.back().call.args.push_back(m_sArgument);
        m_sArgument.clear();
        m_nState = 0;
    } else if (IsPhp(region, R::PhpString)) {
        // Each string replaces the one before, so include 'a/' . 'b.php'; keeps the last one.
        m_sArgument = TextOf(region);
    }
}

// A leading "/" does not make the value absolute, because it is appended to each folder tried. For
// /site/wp-content/themes/t1/header.php and "/wp-includes/a.js" the folders t1, themes and
// wp-content are tried first, and /site/wp-includes/a.js is the fourth candidate. The result is
// empty when nothing matches.
std::wstring CWPThemePhpParser::ResolveFile(const std::wstring &value) const
{
    SyntaxParser::IGRDocument *document = GetDocument();
    const QString name = QString::fromStdWString(value);
    const QString path = document ? QString::fromStdWString(document->GetFilePath()) : QString();
    if (name.isEmpty() || path.isEmpty())
        return {};
    // The document's folder first, then each folder above it.
    QString folder = QFileInfo(path).absolutePath();
    for (;;) {
        const QString candidate = QDir::cleanPath(folder + QLatin1Char('/') + name);
        if (QFileInfo(candidate).isFile())
            return (QStringLiteral("file://") + candidate).toStdWString();
        const QString parent = QFileInfo(folder).path();
        // The root folder is its own parent, which ends the climb.
        if (parent == folder || parent.isEmpty())
            return {};
        folder = parent;
    }
}

void CWPThemePhpParser::FileReference(const SRegion &region)
{
    // Resolving comes first: when the value names no file, the PHP blocks inside it must stay as
    // they are.
    const std::wstring url = ResolveFile(WPTrimmed(TextOf(region)));
    if (url.empty())
        return;
    // The blocks written inside the value are part of the address.
    while (!m_blocks.empty() && !(m_blocks.back().begin < m_valueStart) && m_blocks.back().end < region.m_ptEnd)
        m_blocks.pop_back();
    SWPPhpBlock block;
    // m_blocks is in document order, so the loop above could stop at the first block outside the
    // value, and this one belongs at the end.
    block.begin = m_valueStart;
    block.end = region.m_ptEnd;
    block.inTag = m_nInTag;
    SWPPhpItem item;
    item.kind = 0;
    item.text = url;
    block.items.push_back(item);
    m_blocks.push_back(block);
}

} // namespace Inkwell
} // namespace TE
