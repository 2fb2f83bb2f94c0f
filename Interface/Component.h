#pragma once
// Components attach to a host (the application, a document or a plug-in) and find
// each other through the host's storage by name.

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

namespace TE {
namespace SDK {

template<typename T>
class IComponent1
{
public:
    virtual ~IComponent1() = default;
    // Called once after all built-in components exist.
    virtual void InitComponent(T *host) = 0;
    virtual std::wstring GetComponentName() = 0;
};

template<typename T>
class IComponentsStorage1
{
public:
    using ComponentPtr = boost::shared_ptr<IComponent1<T>>;

    virtual ~IComponentsStorage1() = default;
    virtual void AddComponent(ComponentPtr component) = 0;
    virtual void RemoveComponent(const std::wstring &name) = 0;
    virtual ComponentPtr GetComponent(const std::wstring &name) = 0;
    virtual std::vector<ComponentPtr> GetComponents(const std::wstring &name) = 0;
};

} // namespace SDK
} // namespace TE
