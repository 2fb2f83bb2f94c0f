#pragma once
// The records the debugger component and its language handlers share in memory: the
// component's breakpoints, the variables of a paused program as a tree, the frames of
// its call stack and the debug state a handler fills and the component shows.

#include "Lib/Exceptions.h"

#include <QModelIndex>

#include <string>
#include <utility>
#include <vector>

namespace TE {
namespace Stepper {

// One breakpoint as the component keeps it: the file's local path and its 0-based line.
struct SBreakpointEntry
{
    std::wstring file;
    int line = 0;
};

// One row of a variables tree. The integers after data and the model index belong to the
// component's view of the tree; the handlers only copy them.
struct SVariableItem
{
    SVariableItem()
        : value(L"Item not found")
    {}
    SVariableItem(const std::wstring &type_, const std::wstring &name_, const std::wstring &value_, int data_)
        : name(name_)
        , value(value_)
        , type(type_)
        , data(data_)
    {}

    std::wstring name;
    std::wstring value;
    std::wstring type;
    int data = 0;
    int view1 = 0;
    int view2 = 0;
    int view3 = -1;
    int view4 = -2;
    int view5 = 0;
    int view6 = 0;
    QModelIndex index;
};

// An ordered tree of variable items. The top-level items lie between two sentinel nodes,
// head and feet; below them every node links its parent, first and last child and its
// previous and next sibling. Copies are deep.
class CVariableTree
{
public:
    struct SNode
    {
        SNode *parent = nullptr;
        SNode *first = nullptr;
        SNode *last = nullptr;
        SNode *prev = nullptr;
        SNode *next = nullptr;
        SVariableItem item;
    };

    CVariableTree()
        : m_pHead(new SNode)
        , m_pFeet(new SNode)
    {
        m_pHead->next = m_pFeet;
        m_pFeet->prev = m_pHead;
    }
    CVariableTree(const CVariableTree &other)
        : CVariableTree()
    {
        Assign(other);
    }
    CVariableTree &operator=(const CVariableTree &other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }
    ~CVariableTree()
    {
        Clear();
        delete m_pHead;
        delete m_pFeet;
    }

    // The first top-level node (Feet() when the tree is empty) and the end marker.
    SNode *Begin() const { return m_pHead->next; }
    SNode *Feet() const { return m_pFeet; }
    bool Empty() const { return m_pHead->next == m_pFeet; }
    // The top-level items, or a node's children, in order.
    std::vector<SNode *> TopLevel() const
    {
        std::vector<SNode *> nodes;
        for (SNode *n = Begin(); n != m_pFeet; n = n->next)
            nodes.push_back(n);
        return nodes;
    }
    static std::vector<SNode *> Children(const SNode *parent)
    {
        std::vector<SNode *> nodes;
        for (SNode *n = parent ? parent->first : nullptr; n; n = n->next)
            nodes.push_back(n);
        return nodes;
    }

    // Inserts before position, taking its parent; a null position with a parent appends
    // to the parent's children, and a null position without one appends to the top level.
    SNode *Insert(SNode *position, const SVariableItem &item, SNode *parent = nullptr)
    {
        SNode *n = new SNode;
        n->item = item;
        if (!position) {
            if (parent) {
                n->parent = parent;
                n->prev = parent->last;
                if (parent->last)
                    parent->last->next = n;
                else
                    parent->first = n;
                parent->last = n;
                return n;
            }
            position = m_pFeet;
        }
        n->parent = position->parent;
        n->next = position;
        n->prev = position->prev;
        if (position->prev)
            position->prev->next = n;
        else if (position->parent)
            position->parent->first = n;
        position->prev = n;
        return n;
    }
    SNode *AppendChild(SNode *parent, const SVariableItem &item) { return Insert(nullptr, item, parent); }

    // Inserts a deep copy of source (a node of any tree) before position.
    SNode *InsertSubtree(SNode *position, const SNode *source, SNode *parent = nullptr)
    {
        SNode *copy = Insert(position, source->item, parent);
        for (const SNode *child = source->first; child; child = child->next)
            InsertSubtree(nullptr, child, copy);
        return copy;
    }

    void Clear()
    {
        SNode *n = m_pHead->next;
        while (n != m_pFeet) {
            SNode *next = n->next;
            Destroy(n);
            n = next;
        }
        m_pHead->next = m_pFeet;
        m_pFeet->prev = m_pHead;
    }

    void Assign(const CVariableTree &other)
    {
        Clear();
        for (SNode *n = other.Begin(); n != other.Feet(); n = n->next)
            InsertSubtree(nullptr, n);
    }

private:
    static void Destroy(SNode *n)
    {
        SNode *child = n->first;
        while (child) {
            SNode *next = child->next;
            Destroy(child);
            child = next;
        }
        delete n;
    }

    SNode *m_pHead;
    SNode *m_pFeet;
};

// Where a frame stands: its file, function and 1-based line, and two integers of the
// component's.
struct SFrameLocation
{
    SFrameLocation() = default;
    SFrameLocation(const std::wstring &file_, const std::wstring &function_, int line_, int loc1_, int loc2_)
        : file(file_)
        , function(function_)
        , line(line_)
        , loc1(loc1_)
        , loc2(loc2_)
    {}

    std::wstring file;
    std::wstring function;
    int line = 0;
    int loc1 = 0;
    int loc2 = 0;
};

// One frame of the call stack after a pause, with its variables.
struct SCallFrame : SFrameLocation
{
    SCallFrame() = default;
    explicit SCallFrame(const SFrameLocation &location)
        : SFrameLocation(location)
    {}

    CVariableTree variables;
    std::wstring extra1;
    std::wstring extra2;
    std::wstring extra3;
    int variablesLoaded = 0;
    std::wstring callFrameId;
};

// The state one handler holds: the call stack of the last pause, the top frame's file
// and line, and the frame the user works with.
class CDebugState
{
public:
    CDebugState() = default;
    CDebugState(const CDebugState &) = default;
    CDebugState &operator=(const CDebugState &) = default;
    ~CDebugState() { validity = TE::Base::IBase::Dead; }

    int validity = TE::Base::IBase::Alive;
    std::vector<SCallFrame> frames;
    std::wstring file;
    int line = 0;
    int selectedFrame = 0;
};

} // namespace Stepper
} // namespace TE
