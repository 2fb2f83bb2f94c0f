#pragma once
// A weak reference whose access throws instead of handing out a dangling pointer.

#include "Lib/Exceptions.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

template<typename T>
class sweak_ptr
{
public:
    sweak_ptr() = default;
    sweak_ptr(const boost::shared_ptr<T> &owner)
        : m_ptr(owner)
    {}
    sweak_ptr(const boost::weak_ptr<T> &ref)
        : m_ptr(ref)
    {}

    // The raw pointer of the living object; the temporary strong reference taken for
    // the check is gone when this returns, so access never extends the object's life.
    T *get() const
    {
        const boost::shared_ptr<T> locked = m_ptr.lock();
        if (!locked)
            throw TE::Base::CCriticalError("Bad sweak pointer", __LINE__, "Lib/sweak_ptr");
        return locked.get();
    }

    T *operator->() const { return get(); }
    bool expired() const { return m_ptr.expired(); }
    const boost::weak_ptr<T> &weak() const { return m_ptr; }

private:
    boost::weak_ptr<T> m_ptr;
};
