#pragma once
// Inline implementation helpers shared by every deliverable: the component storage
// that hosts derive from, and the empty command that concrete commands start from.

#include "Interface/Command.h"
#include "Interface/Component.h"
#include "Lib/Exceptions.h"

#include <list>

namespace TE {
namespace SDK {

class IApplication;

// Host is the host's interface, itself derived from IComponentsStorage1<Host>.
// Names compare exactly (case and separators included); lookups ask each component
// for its name every time, in insertion order.
template<typename Host>
class CStorageImpl : public Host
{
public:
    using ComponentPtr = boost::shared_ptr<IComponent1<Host>>;

    void AddComponent(ComponentPtr component) override
    {
        m_components.push_back(std::move(component));
    }

    void RemoveComponent(const std::wstring &name) override
    {
        for (auto it = m_components.begin(); it != m_components.end(); ++it) {
            if (*it && (*it)->GetComponentName() == name) {
                m_components.erase(it);
                return;
            }
        }
    }

    ComponentPtr GetComponent(const std::wstring &name) override
    {
        for (const ComponentPtr &component : m_components) {
            if (component && component->GetComponentName() == name)
                return component;
        }
        throw TE::Base::CCriticalError(L"Can't find component " + name, 140, "Interface/SDKImpl");
    }

    std::vector<ComponentPtr> GetComponents(const std::wstring &name) override
    {
        std::vector<ComponentPtr> found;
        for (const ComponentPtr &component : m_components) {
            if (component && component->GetComponentName() == name)
                found.push_back(component);
        }
        return found;
    }

protected:
    // For hosts that release their components in order at shut-down.
    std::list<ComponentPtr> &Components() { return m_components; }

private:
    std::list<ComponentPtr> m_components;
};

// A component of the application that keeps the application it was initialised with.
class CApplicationComponent : public IComponent1<IApplication>
{
public:
    void InitComponent(IApplication *app) override { m_pApp = app; }

protected:
    IApplication *m_pApp = nullptr;
};

class CEmptyCmd : public ICommand
{
public:
    CEmptyCmd(const std::wstring &text = std::wstring(),
              const std::wstring &icon = std::wstring(),
              int disabled = 0)
        : m_sText(text)
        , m_sIcon(icon)
        , m_nDisabled(disabled)
    {}

    void Release() override { delete this; }
    HotKeys GetDefaultHotKeys() override { return {}; }
    std::wstring GetText() override { return m_sText; }
    std::wstring GetIcon() override { return m_sIcon; }
    void Execute(int) override {}
    void Update(ICommandUI *ui) override
    {
        if (m_nDisabled && ui)
            ui->Enable(0);
    }
    std::wstring GetName() override { return L"CEmptyCmd"; }
    std::wstring GetCategory() override { return L"-"; }
    int GetOwnerID() override { return 0; }
    int GetExtData() override { return -1; }
    void SetRemoved(int removed) override { m_nRemoved = removed; }
    int IsRemoved() override { return m_nRemoved; }

protected:
    std::wstring m_sText;
    std::wstring m_sIcon;
    int m_nDisabled = 0;
    int m_nRemoved = 0;
};

} // namespace SDK
} // namespace TE
