#pragma once
// A component of a storage (the application's or a plug-in's) by name, as the interface
// wanted: QueryComponent<IPMComponent>(app, L"IPMComponent").

#include "Interface/Component.h"
#include "Lib/sweak_ptr.h"

#include <boost/pointer_cast.hpp>

#include <string>

namespace TE {
namespace SDK {

// A missing name throws from GetComponent ("Can't find component " + name). A component
// of that name that does not implement T gives an empty reference, and taking T out of
// it throws "Bad sweak pointer". The reference does not keep the component alive.
template<typename T, typename Host>
sweak_ptr<T> QueryComponent(IComponentsStorage1<Host> *storage, const std::wstring &name)
{
    TE_ASSERT(storage);
    return sweak_ptr<T>(boost::dynamic_pointer_cast<T>(storage->GetComponent(name)));
}

} // namespace SDK
} // namespace TE
