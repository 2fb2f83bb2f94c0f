#pragma once
// Field and field instance definitions in PHP code: the array literals assigned to a
// variable ("$field = array('field_name' => ..., 'settings' => array(...))") whose
// variable is named field or instance, or whose top-level keys are known field or
// instance keys. For each definition the parser keeps a tree of its entries with the
// bounds of every key and value, so that the field completion knows which keys belong
// where the caret is.

#include "Plugins/Vantor/Components/VantorRegionParser.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace TE {
namespace Vantor {

class CVantorFieldItemsLoader;

// One entry of an array. Positions not met yet are (0, 0).
struct SFieldEntry
{
    // Empty until a string stands in key position.
    std::wstring key;
    Base::CTextPoint keyStart;
    Base::CTextPoint keyEnd;
    Base::CTextPoint valueStart;
    Base::CTextPoint valueEnd;

    bool operator==(const SFieldEntry &other) const
    {
        return key == other.key && keyStart == other.keyStart && keyEnd == other.keyEnd
               && valueStart == other.valueStart && valueEnd == other.valueEnd;
    }
};

// The entries of a definition: node 0 is the root (empty key, zero positions); its
// children are the definition array's entries, and an entry whose value is an array has
// that array's entries as children. Children stand in the order of their key starts.
class CFieldKeyTree
{
public:
    struct SNode
    {
        SFieldEntry entry;
        int parent = -1;
        int firstChild = -1;
        int nextSibling = -1;
    };
    static constexpr int kRoot = 0;

    CFieldKeyTree() { Clear(); }
    // Only the root is left.
    void Clear();
    // A new child of parent from the entry, before the first child whose key start lies
    // after the entry's; its index.
    int AddChild(int parent, const SFieldEntry &entry);

    SNode &Node(int index) { return m_nodes[std::size_t(index)]; }
    const SNode &Node(int index) const { return m_nodes[std::size_t(index)]; }
    std::size_t Size() const { return m_nodes.size(); }
    bool operator==(const CFieldKeyTree &other) const;

private:
    std::vector<SNode> m_nodes;
};

// One stored definition.
struct SFieldArray
{
    // The end of the keyword "array" that opens it.
    Base::CTextPoint start;
    // Its closing parenthesis.
    Base::CTextPoint end;
    int isField = 0;
    int isInstance = 0;
    CFieldKeyTree keys;
};

class CVantorFieldsParser : public CVantorRegionParserBase
{
public:
    enum EKind { FieldKind = 0, InstanceKind = 1, EitherKind = 2 };

    // Takes the field and instance key names of the loader.
    CVantorFieldsParser(SDK::IApplication *app, const CVantorFieldItemsLoader &loader);
    // The same with the key names given.
    CVantorFieldsParser(SDK::IApplication *app,
                        const std::vector<std::wstring> &fieldNames,
                        const std::vector<std::wstring> &instanceNames);

    // Keeps the document and registers with its parser, keeping its reader.
    void InitComponent(SyntaxParser::IGRDocument *document) override;
    int OnRegion(const SyntaxParser::SRegion &region) override;

    // The kind of the definition that encloses the position and the chain of its
    // entries, outermost first, whose key or value bounds hold it. Outside every
    // definition: EitherKind and no entry. The entries stay valid until the next pass.
    std::pair<int, std::vector<const SFieldEntry *>> FindArrayAt(const Base::CTextPoint &pos) const;

    const std::vector<SFieldArray> &GetArrays() const { return m_arrays; }

    std::size_t RecordCount() const override { return m_arrays.size(); }
    Base::CTextPoint RecordStart(std::size_t index) const override { return m_arrays[index].start; }
    Base::CTextPoint RecordEnd(std::size_t index) const override { return m_arrays[index].end; }
    void KeepRecords(const std::vector<bool> &keep) override { KeepFlagged(m_arrays, keep); }
    void VisitPositions(std::size_t index,
                        const std::function<void(Base::CTextPoint &)> &visit) override;

protected:
    void ResetState() override;

private:
    void Close(const SyntaxParser::SRegion &region);
    void AddArray(const Base::CTextPoint &end);
    void NewEntry(int parent, const Base::CTextPoint &keyStart);
    SFieldEntry &Current() { return m_tree.Node(m_nCurrent).entry; }

    std::set<std::wstring> m_fieldKeys;
    std::set<std::wstring> m_instanceKeys;
    int m_nState = 0;
    int m_nDepth = 0;
    int m_nNesting = 0;
    Base::CTextPoint m_arrayStart;
    Base::CTextPoint m_nameStart;
    Base::CTextPoint m_nameEnd;
    std::vector<SFieldArray> m_arrays;
    CFieldKeyTree m_tree;
    int m_nCurrent = CFieldKeyTree::kRoot;
};

} // namespace Vantor
} // namespace TE
