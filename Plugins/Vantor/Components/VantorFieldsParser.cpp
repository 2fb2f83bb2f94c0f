/*
 * Finds the arrays in PHP code that define fields or instances and records where their keys and
 * values lie. OnRegion is a state machine over the document's regions: after an assignment of an
 * array it grows a tree of entries, and Close steps back out of each array. When the outermost one
 * closes, AddArray keeps the tree if the variable's name or the top-level keys mark it as a
 * definition. FindArrayAt later walks the kept trees for a position, and VisitPositions hands out
 * their positions to be changed. ResetState has to come before a pass, as it creates the root the
 * tree grows from.
 */
#include "Plugins/Vantor/Components/VantorFieldsParser.h"

#include "Plugins/Vantor/Components/VantorFieldsAC.h"

#include "Interface/IParserComponent.h"

#include <QString>

namespace TE {
namespace Vantor {

using Base::CTextPoint;
using SyntaxParser::IRegionKinds;
using SyntaxParser::SRegion;

namespace {

// The states of the definition being read.
enum EState {
    // Looking for an assignment.
    Assignment = 0,
    // After the assignment: "array" opens a definition.
    AfterAssignment = 1,
    // After "array": its "(" opens the entries.
    AfterArray = 2,
    // The key of the current entry.
    Key = 3,
    // The value of the current entry.
    Value = 4
};

} // namespace

// --- the key tree ------------------------------------------------------------------------

void CFieldKeyTree::Clear()
{
    // Leaves one node, the root, which stands for the array itself and has no entry of its own.
    m_nodes.assign(1, SNode());
}

int CFieldKeyTree::AddChild(int parent, const SFieldEntry &entry)
{
    // Links are indexes, not pointers, because the vector may move its nodes as it grows.
    SNode node;
    node.entry = entry;
    node.parent = parent;
    const int index = int(m_nodes.size());
    int before = -1;
    int child = m_nodes[std::size_t(parent)].firstChild;
    // Keeps siblings ordered by key start. With siblings starting at columns 5 and 20, a new one
    // at 12 stops before 20 and is linked between them; one with an equal start goes after the
    // earlier.
    while (child >= 0 && !(entry.keyStart < m_nodes[std::size_t(child)].entry.keyStart)) {
        before = child;
        child = m_nodes[std::size_t(child)].nextSibling;
    }
    node.nextSibling = child;
    m_nodes.push_back(node);
    if (before < 0)
        m_nodes[std::size_t(parent)].firstChild = index;
    else
        m_nodes[std::size_t(before)].nextSibling = index;
    return index;
}

bool CFieldKeyTree::operator==(const CFieldKeyTree &other) const
{
    if (m_nodes.size() != other.m_nodes.size())
        return false;
    // Compares node by node in the order of adding, so trees with the same entries added in
    // another order are unequal.
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        const SNode &a = m_nodes[i];
        const SNode &b = other.m_nodes[i];
        if (!(a.entry == b.entry) || a.parent != b.parent || a.firstChild != b.firstChild
            || a.nextSibling != b.nextSibling)
            return false;
    }
    return true;
}

// --- the parser --------------------------------------------------------------------------

CVantorFieldsParser::CVantorFieldsParser(SDK::IApplication *app,
                                         const CVantorFieldItemsLoader &loader)
    : CVantorFieldsParser(app, loader.GetFieldNames(), loader.GetInstanceNames())
{}

// The names are copied now, so a loader has to have read its file before the parser is made from
// it.
CVantorFieldsParser::CVantorFieldsParser(SDK::IApplication *app,
                                         const std::vector<std::wstring> &fieldNames,
                                         const std::vector<std::wstring> &instanceNames)
    : CVantorRegionParserBase(app, L"CVantorFieldsParser")
    , m_fieldKeys(fieldNames.begin(), fieldNames.end())
    , m_instanceKeys(instanceNames.begin(), instanceNames.end())
{}

void CVantorFieldsParser::InitComponent(SyntaxParser::IGRDocument *document)
{
    CVantorRegionParserBase::InitComponent(document);
    AttachTo(document);
}

void CVantorFieldsParser::ResetState()
{
    m_tree.Clear();
    m_nCurrent = CFieldKeyTree::kRoot;
    m_arrays.clear();
    m_nState = Assignment;
    m_nDepth = 0;
    m_nNesting = 0;
    // A name seen in an earlier pass lies in a text that is gone.
    m_nameStart = m_nameEnd = CTextPoint();
}

void CVantorFieldsParser::NewEntry(int parent, const CTextPoint &keyStart)
{
    // Only the key start is known yet; the other positions stay (0, 0), which means not met. The
    // new entry becomes the current one.
    SFieldEntry entry;
    entry.keyStart = keyStart;
    m_nCurrent = m_tree.AddChild(parent, entry);
}

int CVantorFieldsParser::OnRegion(const SRegion &region)
{
    // For $field = array('a' => 1, 'b' => array('c' => 2)); the first "(" makes the depth 1 and
    // opens entry a, the comma opens b beside it, and the inner "(" makes the depth 2 and opens c
    // under b. The first ")" returns to b at depth 1, the second reaches 0 and stores the array.
    switch (m_nState) {
    case Assignment:
        if (Is(region, IRegionKinds::PhpVariableName)) {
            // The last variable name before the assignment is the one AddArray judges by.
            m_nameStart = region.m_ptStart;
            m_nameEnd = region.m_ptEnd;
        } else if (Is(region, IRegionKinds::PhpAssignment)) {
            m_nState = AfterAssignment;
            m_nDepth = 0;
        }
        break;
    case AfterAssignment:
        if (IsKeyword(region, L"array")) {
            // Drops what an abandoned definition may have left in the tree.
            m_tree.Clear();
            m_nCurrent = CFieldKeyTree::kRoot;
            m_arrayStart = region.m_ptEnd;
            m_nState = AfterArray;
        } else {
            m_nState = Assignment;
        }
        break;
    case AfterArray:
        if (IsOpen(region, L'(')) {
            // The depth counts open arrays, the nesting other parentheses inside an entry. The new
            // entry hangs under the root for the outermost array, else under the entry whose value
            // this array is.
            ++m_nDepth;
            m_nNesting = 0;
            NewEntry(m_nCurrent, region.m_ptEnd);
            m_nState = Key;
        } else {
            m_nState = Assignment;
        }
        break;
    case Key:
        if (Is(region, IRegionKinds::PhpDoubleArrow) && m_nNesting == 0) {
            Current().keyEnd = region.m_ptStart;
            Current().valueStart = region.m_ptEnd;
            m_nState = Value;
        } else if (Is(region, IRegionKinds::PhpString)) {
            Current().key = TextOf(region);
        } else if (IsOpen(region, L'(')) {
            ++m_nNesting;
        } else if (IsClose(region, L')')) {
            // After a trailing comma the array closes in key position; the empty entry stays and
            // gives the caret a place for a new key.
            Close(region);
        } else if (Is(region, IRegionKinds::PhpOpenQuote) || Is(region, IRegionKinds::PhpCloseQuote)
                   || Is(region, IRegionKinds::PhpLineComment)) {
            // Quotes around the key and line comments between entries change nothing.
        } else {
            // Anything else in key position is no definition.
            m_nState = Assignment;
        }
        break;
    case Value:
        // A comma inside parentheses, as in t('a', 'b'), belongs to the value and opens no entry.
        if (Is(region, IRegionKinds::PhpComma) && m_nNesting == 0) {
            Current().valueEnd = region.m_ptStart;
            NewEntry(m_tree.Node(m_nCurrent).parent, region.m_ptEnd);
            m_nState = Key;
        } else if (Is(region, IRegionKinds::PhpKeyword) && m_nNesting == 0) {
            // Other keywords are plain values. An array inside a call is not read as entries:
            // f(array(1, 2)) only takes the nesting to 2 and back.
            if (IsTextNoCase(region, L"array"))
                m_nState = AfterArray;
        } else if (IsOpen(region, L'(')) {
            ++m_nNesting;
        } else if (IsClose(region, L')')) {
            Close(region);
        }
        break;
    default:
        break;
    }
    return 0;
}

void CVantorFieldsParser::Close(const SRegion &region)
{
    // This parenthesis belongs to a call or a group, not to an array.
    if (m_nNesting > 0) {
        --m_nNesting;
        return;
    }
    const CTextPoint last = Before(region.m_ptEnd);
    // The last entry has no comma to end its value, so its key bounds are stretched to the closing
    // parenthesis and cover key and value.
    Current().keyEnd = last;
    --m_nDepth;
    if (m_nDepth <= 0) {
        AddArray(last);
        m_nState = Assignment;
        return;
    }
    // Back to the entry that owns the closed array. The nesting needs no restoring, as arrays are
    // entered and left at 0.
    m_nCurrent = m_tree.Node(m_nCurrent).parent;
    m_nState = Value;
}

void CVantorFieldsParser::AddArray(const CTextPoint &end)
{
    const std::wstring name
        = QString::fromStdWString(Text(m_nameStart, m_nameEnd)).toLower().toStdWString();
    int isField = 0;
    int isInstance = 0;
    // The variable names "field" and "instance" decide alone, in any case. Otherwise the top-level
    // keys do, and they can set both marks.
    if (name == L"field") {
        isField = 1;
    } else if (name == L"instance") {
        isInstance = 1;
    } else {
        for (int child = m_tree.Node(CFieldKeyTree::kRoot).firstChild; child >= 0;
             child = m_tree.Node(child).nextSibling) {
            const std::wstring &key = m_tree.Node(child).entry.key;
            if (m_fieldKeys.count(key))
                isField = 1;
            if (m_instanceKeys.count(key))
                isInstance = 1;
        }
    }
    if (!isField && !isInstance)
        return;
    SFieldArray array;
    array.start = m_arrayStart;
    array.end = end;
    array.isField = isField;
    array.isInstance = isInstance;
    // A copy, since the working tree is cleared for the next definition.
    array.keys = m_tree;
    m_arrays.push_back(std::move(array));
}

std::pair<int, std::vector<const SFieldEntry *>>
CVantorFieldsParser::FindArrayAt(const CTextPoint &pos) const
{
    std::pair<int, std::vector<const SFieldEntry *>> found(EitherKind, {});
    const SFieldArray *array = nullptr;
    for (const SFieldArray &candidate : m_arrays) {
        // The start is outside and the end inside: a caret right after the word "array" finds
        // nothing, one just before the closing parenthesis does.
        if (candidate.start < pos && !(candidate.end < pos)) {
            array = &candidate;
            break;
        }
    }
    if (!array)
        return found;
    // Arrays with neither mark are not stored, so equal marks mean both.
    found.first = array->isField == array->isInstance ? EitherKind
                  : array->isField                    ? FieldKind
                                                      : InstanceKind;
    const CFieldKeyTree &tree = array->keys;
    int node = tree.Node(CFieldKeyTree::kRoot).firstChild;
    // A hit goes down to its first child, a miss on to the next sibling, so the chain runs from
    // the outermost entry inwards. Its pointers hold only while m_arrays is unchanged.
    while (node >= 0) {
        const SFieldEntry &entry = tree.Node(node).entry;
        if (Within(pos, entry.keyStart, entry.keyEnd)
            || Within(pos, entry.valueStart, entry.valueEnd)) {
            found.second.push_back(&entry);
            node = tree.Node(node).firstChild;
        } else {
            node = tree.Node(node).nextSibling;
        }
    }
    return found;
}

void CVantorFieldsParser::VisitPositions(std::size_t index,
                                         const std::function<void(CTextPoint &)> &visit)
{
    // A position not met yet stays (0, 0), whatever moves before it.
    auto met = [&visit](CTextPoint &point) {
        if (point != CTextPoint())
            visit(point);
    };
    SFieldArray &array = m_arrays[index];
    met(array.start);
    met(array.end);
    // Starts at 1 because the root has no positions.
    for (std::size_t i = 1; i < array.keys.Size(); ++i) {
        SFieldEntry &entry = array.keys.Node(int(i)).entry;
        met(entry.keyStart);
        met(entry.keyEnd);
        met(entry.valueStart);
        met(entry.valueEnd);
    }
}

} // namespace Vantor
} // namespace TE
