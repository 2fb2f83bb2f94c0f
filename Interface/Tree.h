/*
 * Stores values in individually allocated nodes that the tree owns and links by raw pointers.
 * Callers move around with iterators, which are plain node pointers that own nothing, and change
 * the structure through insert, append_child, erase and clear. Top-level nodes have a null parent
 * and hang from the tree's own first and last pointers, so the same linking code serves both
 * levels. An iterator stays usable while other nodes come and go, but dangles once its node or an
 * ancestor is erased.
 */
#pragma once
// The ordered tree of the project model, also the tree of remote listings.

#include <cstddef>
#include <utility>

namespace TE {
namespace Portfolio {

// An ordered tree: every node knows its parent, first and last child and its previous
// and next sibling. A sibling_iterator points at one node; a null one is "none" and
// also the end of every sibling list.
template<typename T>
class tree
{
    struct node
    {
        explicit node(const T &value)
            : data(value)
        {}
        T data;
        node *parent = nullptr;
        node *first = nullptr;
        node *last = nullptr;
        node *prev = nullptr;
        node *next = nullptr;
    };

public:
    class sibling_iterator
    {
    public:
        sibling_iterator() = default;
        T &operator*() const { return m_p->data; }
        T *operator->() const { return &m_p->data; }
        // Needs a real node: unlike next(), stepping does not test for null, so loops must stop at
        // end().
        sibling_iterator &operator++()
        {
            m_p = m_p->next;
            return *this;
        }
        sibling_iterator operator++(int)
        {
            sibling_iterator old = *this;
            m_p = m_p->next;
            return old;
        }
        bool operator==(const sibling_iterator &o) const { return m_p == o.m_p; }
        bool operator!=(const sibling_iterator &o) const { return m_p != o.m_p; }
        explicit operator bool() const { return m_p != nullptr; }
        sibling_iterator parent() const { return sibling_iterator(m_p ? m_p->parent : nullptr); }
        sibling_iterator begin() const { return sibling_iterator(m_p ? m_p->first : nullptr); }
        sibling_iterator end() const { return sibling_iterator(); }
        sibling_iterator next() const { return sibling_iterator(m_p ? m_p->next : nullptr); }
        // Stepping back from end() gives none, not the last sibling, because end() holds no node.
        sibling_iterator prev() const { return sibling_iterator(m_p ? m_p->prev : nullptr); }

    private:
        friend class tree;
        explicit sibling_iterator(node *p)
            : m_p(p)
        {}
        node *m_p = nullptr;
    };
    using iterator = sibling_iterator;

    tree() = default;
    // A memberwise copy would leave two trees deleting the same nodes.
    tree(const tree &) = delete;
    tree &operator=(const tree &) = delete;
    ~tree() { clear(); }

    // Exchanging two pointers is enough, since no node refers back to its tree; iterators stay
    // valid and follow their nodes into the other tree.
    void swap(tree &other)
    {
        std::swap(m_first, other.m_first);
        std::swap(m_last, other.m_last);
    }

    sibling_iterator begin() const { return sibling_iterator(m_first); }
    sibling_iterator end() const { return sibling_iterator(); }
    // A null parent gives an empty list here, whereas insert takes it as the top level; top-level
    // nodes are reached through the member begin().
    static sibling_iterator begin(sibling_iterator parent) { return parent.begin(); }
    static sibling_iterator end(sibling_iterator) { return sibling_iterator(); }
    static sibling_iterator parent(sibling_iterator it) { return it.parent(); }
    bool empty() const { return m_first == nullptr; }

    // Walks the child list, so the cost grows with its length; grandchildren are not counted, and
    // a null iterator gives 0.
    static size_t number_of_children(sibling_iterator it)
    {
        size_t n = 0;
        for (node *c = it.m_p ? it.m_p->first : nullptr; c; c = c->next)
            ++n;
        return n;
    }

    // Inserts before `before` among the children of parent (a null parent: the top
    // level); a null `before` appends.
    sibling_iterator insert(sibling_iterator parent, sibling_iterator before, const T &value)
    {
        node *n = new node(value);
        node *p = parent.m_p;
        n->parent = p;
        // References to the end pointers, so assigning them updates either the parent or the tree
        // itself.
        node *&first = p ? p->first : m_first;
        node *&last = p ? p->last : m_last;
        // A non-null before must already be a child of parent; this is not checked. Inserting X
        // before B in A, B sets X's neighbours to A and B, then A's next and B's prev to X.
        node *b = before.m_p;
        if (!b) {
            n->prev = last;
            if (last)
                last->next = n;
            else
                first = n;
            last = n;
        } else {
            n->next = b;
            n->prev = b->prev;
            if (b->prev)
                b->prev->next = n;
            else
                first = n;
            b->prev = n;
        }
        return sibling_iterator(n);
    }

    sibling_iterator append_child(sibling_iterator parent, const T &value)
    {
        return insert(parent, sibling_iterator(), value);
    }

    // Removes the node with its whole subtree; a null iterator is ignored.
    void erase(sibling_iterator it)
    {
        node *n = it.m_p;
        if (!n)
            return;
        node *p = n->parent;
        node *&first = p ? p->first : m_first;
        node *&last = p ? p->last : m_last;
        // Unlinking comes first because destroy leaves siblings and parent untouched. Erasing an
        // only child sets both first and last to null.
        if (n->prev)
            n->prev->next = n->next;
        else
            first = n->next;
        if (n->next)
            n->next->prev = n->prev;
        else
            last = n->prev;
        destroy(n);
    }

    void clear()
    {
        node *n = m_first;
        while (n) {
            node *next = n->next;
            destroy(n);
            n = next;
        }
        m_first = m_last = nullptr;
    }

private:
    // Frees children before their node, reading each next pointer before its owner is deleted;
    // recursion goes as deep as the subtree.
    static void destroy(node *n)
    {
        node *c = n->first;
        while (c) {
            node *next = c->next;
            destroy(c);
            c = next;
        }
        delete n;
    }

    node *m_first = nullptr;
    node *m_last = nullptr;
};

} // namespace Portfolio
} // namespace TE
