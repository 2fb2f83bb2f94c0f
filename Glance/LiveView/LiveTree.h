#pragma once
// A general tree for the live view's mirrors: nodes linked to their parent, first and
// last child and both siblings; pre-order walks; insertion before, after, as first or
// last child; erasing a subtree or a node's children. Neither walking nor erasing
// recurses, so a page nested thousands of levels deep costs no stack.

namespace TE {
namespace Glance {

template<typename T>
class CLiveTree
{
public:
    struct SNode
    {
        T value;
        SNode *parent = nullptr;
        SNode *first = nullptr;
        SNode *last = nullptr;
        SNode *prev = nullptr;
        SNode *next = nullptr;
    };

    CLiveTree() = default;
    CLiveTree(const CLiveTree &) = delete;
    CLiveTree &operator=(const CLiveTree &) = delete;
    ~CLiveTree() { Clear(); }

    bool IsEmpty() const { return m_pFirst == nullptr; }
    // The first top-level node; null when the tree is empty.
    SNode *First() const { return m_pFirst; }

    void Clear()
    {
        while (m_pFirst)
            Erase(m_pFirst);
    }

    // Appends value as the last child of parent (a top-level node when parent is null).
    SNode *AppendChild(SNode *parent, const T &value)
    {
        SNode *node = new SNode{value};
        node->parent = parent;
        SNode *&first = parent ? parent->first : m_pFirst;
        SNode *&last = parent ? parent->last : m_pLast;
        node->prev = last;
        if (last)
            last->next = node;
        else
            first = node;
        last = node;
        return node;
    }
    SNode *PrependChild(SNode *parent, const T &value)
    {
        SNode *&first = parent ? parent->first : m_pFirst;
        if (first)
            return InsertBefore(first, value);
        return AppendChild(parent, value);
    }
    SNode *InsertBefore(SNode *sibling, const T &value)
    {
        SNode *node = new SNode{value};
        node->parent = sibling->parent;
        node->next = sibling;
        node->prev = sibling->prev;
        if (sibling->prev)
            sibling->prev->next = node;
        else
            (sibling->parent ? sibling->parent->first : m_pFirst) = node;
        sibling->prev = node;
        return node;
    }
    SNode *InsertAfter(SNode *sibling, const T &value)
    {
        if (sibling->next)
            return InsertBefore(sibling->next, value);
        return AppendChild(sibling->parent, value);
    }

    // Removes node with its subtree.
    void Erase(SNode *node)
    {
        EraseChildren(node);
        if (node->prev)
            node->prev->next = node->next;
        else
            (node->parent ? node->parent->first : m_pFirst) = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            (node->parent ? node->parent->last : m_pLast) = node->prev;
        delete node;
    }
    void EraseChildren(SNode *node)
    {
        // Deepest first, without recursion.
        SNode *at = node->first;
        while (at) {
            if (at->first) {
                at = at->first;
                continue;
            }
            SNode *up = at->parent;
            SNode *after = at->next;
            delete at;
            up->first = after;
            if (after) {
                after->prev = nullptr;
                at = after;
            } else {
                up->last = nullptr;
                at = up == node ? nullptr : up;
            }
        }
    }

    // The node after node in pre-order; null at the end of the tree.
    static SNode *Next(SNode *node)
    {
        if (node->first)
            return node->first;
        return NextOver(node);
    }
    // The node after node's subtree in pre-order; null at the end of the tree.
    static SNode *NextOver(SNode *node)
    {
        for (SNode *at = node; at; at = at->parent) {
            if (at->next)
                return at->next;
        }
        return nullptr;
    }

    template<typename Pred>
    SNode *Find(Pred pred, SNode *from = nullptr) const
    {
        for (SNode *at = from ? from : m_pFirst; at; at = Next(at)) {
            if (pred(at->value))
                return at;
        }
        return nullptr;
    }

private:
    SNode *m_pFirst = nullptr;
    SNode *m_pLast = nullptr;
};

} // namespace Glance
} // namespace TE
