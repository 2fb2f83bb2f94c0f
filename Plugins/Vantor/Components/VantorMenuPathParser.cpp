/*
 * Collects menu paths and their callback functions from PHP functions whose names end in "_menu".
 * Begin clears the state for a whole-document pass, and OnRegion then waits for such a function
 * and follows its braces to the end. Inside it, Step runs a state machine over the regions of the
 * assignments to the items variable, with TakeValue reading single values. Commit turns a finished
 * item into entries of m_paths, and End merges these into the keeper. The order Begin, regions,
 * End matters, since the state lives in members between calls.
 */
#include "Plugins/Vantor/Components/VantorMenuPathParser.h"

#include "Interface/IParserComponent.h"

#include <iterator>

namespace TE {
namespace Vantor {

using SyntaxParser::IRegionKinds;
using SyntaxParser::SDocChange;
using SyntaxParser::SRegion;

namespace {

const wchar_t kHookSuffix[] = L"_menu";
// The form builder as page callback: the form's function is the first page argument.
const wchar_t kFormCallback[] = L"vantor_get_form";

// Outside means outside an item, not outside the hook function; m_bInHook tracks that separately.
enum EItemState {
    Outside = 0,      // looking for the items variable
    AfterItems,       // its index, then "="
    AfterAssign,      // "array" or nothing
    InItem,           // the keys of the item's array
    PathValue,        // after "path"
    PageCallback,     // after "page callback"
    PageArguments,    // after "page arguments"
    AfterPath,        // after the value of "path": "callback" may come
    Callback,         // after "callback"
    CallbackArguments // after "callback arguments"
};

} // namespace

CVantorMenuPathParser::CVantorMenuPathParser(SDK::IApplication *app, CVantorMenuDataKeeper *keeper)
    : CVantorRegionParserBase(app, L"CVantorMenuPathParser")
    , m_pKeeper(keeper)
{}

bool CVantorMenuPathParser::Begin(const SDocChange &change,
                                  const boost::shared_ptr<SyntaxParser::IReader> &reader)
{
    // Partial changes are refused before anything is cleared, so the records of the last whole
    // pass stay.
    if (change.m_nKind != SDocChange::WholeDocument)
        return false;
    if (reader)
        SetReader(reader);
    // Every whole pass reads from the document's start: a hook cut off at the end of
    // the last pass does not reach into this one.
    m_paths.clear();
    m_bInHook = false;
    m_nState = Outside;
    m_nBraces = 0;
    return true;
}

Base::CTextPoint CVantorMenuPathParser::RecordStart(std::size_t index) const
{
    // The index counts in the iteration order of m_paths, and each lookup walks from the
    // beginning. An index past the end gives a default point.
    if (index >= m_paths.size())
        return Base::CTextPoint();
    const SMenuPathRecord &record = std::next(m_paths.begin(), std::ptrdiff_t(index))->second;
    return Base::CTextPoint(record.startColumn, record.startLine);
}

Base::CTextPoint CVantorMenuPathParser::RecordEnd(std::size_t index) const
{
    if (index >= m_paths.size())
        return Base::CTextPoint();
    const SMenuPathRecord &record = std::next(m_paths.begin(), std::ptrdiff_t(index))->second;
    return Base::CTextPoint(record.endColumn, record.endLine);
}

void CVantorMenuPathParser::VisitPositions(std::size_t index,
                                           const std::function<void(Base::CTextPoint &)> &visit)
{
    if (index >= m_paths.size())
        return;
    SMenuPathRecord &record = std::next(m_paths.begin(), std::ptrdiff_t(index))->second;
    Base::CTextPoint start(record.startColumn, record.startLine);
    Base::CTextPoint end(record.endColumn, record.endLine);
    visit(start);
    visit(end);
}

void CVantorMenuPathParser::ResetState()
{
    // Only the records go here; the hook flag, item state and brace count are put back by Begin.
    m_paths.clear();
}

void CVantorMenuPathParser::End()
{
    // A pass that found no paths does not touch the keeper.
    if (m_pKeeper && !m_paths.empty())
        m_pKeeper->Merge(m_paths);
}

bool CVantorMenuPathParser::IsMenuHook(const SRegion &region) const
{
    if (!Is(region, IRegionKinds::PhpFunctionDeclarationName))
        return false;
    const std::wstring name = TextOf(region);
    const std::size_t suffix = name.find(kHookSuffix);
    // The array size includes the terminating zero, hence the minus one. In "node_menu" the suffix
    // is found at 4, and 4 + 5 equals the length 9, so the name matches.
    return suffix != std::wstring::npos
           && suffix + (sizeof(kHookSuffix) / sizeof(wchar_t) - 1) == name.size();
}

bool CVantorMenuPathParser::IsString(const SRegion &region, const wchar_t *text) const
{
    return Is(region, IRegionKinds::PhpString) && TextOf(region) == text;
}

int CVantorMenuPathParser::OnRegion(const SRegion &region)
{
    // The name region only switches the hook on. Regions reach Step from the next one onwards.
    if (!m_bInHook) {
        if (IsMenuHook(region)) {
            m_bInHook = true;
            m_nBraces = 0;
            m_nState = Outside;
        }
        return 0;
    }
    if (IsOpen(region, L'{')) {
        ++m_nBraces;
    } else if (IsClose(region, L'}')) {
        // Nested blocks raise the count, so only the brace matching the function's first one ends
        // the hook: "{ { } }" counts 1, 2, 1, 0.
        if (--m_nBraces < 1)
            m_bInHook = false;
    }
    Step(region);
    return 0;
}

// An item is recorded only when its statement end arrives. For $items['node/add'] = array('page
// callback' => 'vantor_get_form', 'page arguments' => array('node_form')); the states run
// AfterItems, AfterAssign, InItem, PageCallback, InItem, PageArguments, InItem and back to
// Outside, and the result is path "node/add" with function "node_form".
void CVantorMenuPathParser::Step(const SRegion &region)
{
    const bool string = Is(region, IRegionKinds::PhpString);
    const bool semicolon = Is(region, IRegionKinds::PhpStatementEnd);
    switch (m_nState) {
    case Outside:
        if (Is(region, IRegionKinds::PhpVariableName) && IsTextNoCase(region, L"items"))
            m_nState = AfterItems;
        break;
    case AfterItems:
        // With several string indexes before the "=", the last one is kept, together with its
        // range.
        if (string) {
            m_sIndexPath = TextOf(region);
            m_indexRange = STextRange(region.m_ptStart, region.m_ptEnd);
        } else if (Is(region, IRegionKinds::PhpAssignment)) {
            m_nState = AfterAssign;
        } else if (semicolon) {
            m_nState = Outside;
        }
        break;
    case AfterAssign:
        if (IsKeyword(region, L"array")) {
            // Values of the previous item must not leak into this one, as Commit decides by which
            // of them are non-empty.
            m_sPageCallback.clear();
            m_sPageArgument.clear();
            m_sCallback.clear();
            m_sCallbackArgument.clear();
            m_nState = InItem;
        } else {
            // Any other right-hand side drops the item without a record.
            m_nState = Outside;
        }
        break;
    case InItem:
        if (semicolon)
            Commit();
        else if (IsString(region, L"path"))
            m_nState = PathValue;
        else if (IsString(region, L"page callback"))
            m_nState = PageCallback;
        else if (IsString(region, L"page arguments"))
            m_nState = PageArguments;
        else if (IsString(region, L"callback arguments"))
            m_nState = CallbackArguments;
        break;
    case PathValue:
        if (string) {
            m_sKeyPath = TextOf(region);
            m_keyRange = STextRange(region.m_ptStart, region.m_ptEnd);
            m_nState = AfterPath;
        } else if (semicolon) {
            Commit();
        }
        break;
    case PageCallback:
        TakeValue(region, m_sPageCallback, false);
        break;
    case PageArguments:
        TakeValue(region, m_sPageArgument, true);
        break;
    case AfterPath:
        // Once the path value is read, other keys are passed over until "callback" or the
        // statement end.
        if (IsString(region, L"callback"))
            m_nState = Callback;
        else if (semicolon)
            Commit();
        break;
    case Callback:
        TakeValue(region, m_sCallback, false);
        break;
    case CallbackArguments:
        TakeValue(region, m_sCallbackArgument, true);
        break;
    default:
        m_nState = Outside;
        break;
    }
}

// Stays in the current state until a string, or the statement end, arrives. For arguments a comma
// also ends the wait, so only the first argument counts: array('node_form', 2) gives "node_form",
// while array(2, 'node_form') leaves the value empty.
void CVantorMenuPathParser::TakeValue(const SRegion &region, std::wstring &value, bool arguments)
{
    if (Is(region, IRegionKinds::PhpString)) {
        value = TextOf(region);
        m_nState = InItem;
    } else if (arguments && Is(region, IRegionKinds::PhpComma)) {
        m_nState = InItem;
    } else if (Is(region, IRegionKinds::PhpStatementEnd)) {
        Commit();
    }
}

void CVantorMenuPathParser::Record(const std::wstring &path,
                                   const std::wstring &callback,
                                   const std::wstring &argument,
                                   const STextRange &range)
{
    SMenuPathRecord record;
    record.file = GetDocument() ? GetDocument()->GetFilePath() : std::wstring();
    // The form builder is replaced by the form's own function when an argument was read; without
    // one, the builder's name itself is recorded.
    record.function = callback == kFormCallback && !argument.empty() ? argument : callback;
    record.startColumn = range.startColumn;
    record.startLine = range.startLine;
    record.endColumn = range.endColumn;
    record.endLine = range.endLine;
    // A path met again in the same pass replaces the earlier record.
    m_paths[path] = record;
}

void CVantorMenuPathParser::Commit()
{
    // One item can give two records: the index path with "page callback", and the "path" value
    // with "callback". An item with neither callback leaves nothing behind.
    if (!m_sPageCallback.empty())
        Record(m_sIndexPath, m_sPageCallback, m_sPageArgument, m_indexRange);
    if (!m_sCallback.empty())
        Record(m_sKeyPath, m_sCallback, m_sCallbackArgument, m_keyRange);
    m_nState = Outside;
}

} // namespace Vantor
} // namespace TE
