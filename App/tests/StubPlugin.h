#pragma once
// A plug-in that does nothing but carry its display name and its component storage:
// the base of the small plug-ins tests build (override what the test needs).

#include "Interface/IPlugin.h"
#include "Interface/SDKImpl.h"

#include <QIcon>

#include <string>
#include <utility>

class CStubPlugin : public TE::SDK::CStorageImpl<TE::SDK::IPlugin>
{
public:
    explicit CStubPlugin(std::wstring name)
        : m_sName(std::move(name))
    {}

    std::wstring GetPluginName() override { return m_sName; }
    std::wstring GetClassName() override { return L"CStubPlugin"; }
    void AttachApplication(TE::SDK::IApplication *) override {}
    void InitComponent(TE::SDK::IApplication *) override {}
    QIcon GetIcon() override { return QIcon(); }
    void PostInitComponent(TE::SDK::IApplication *) override {}
    void SaveState() override {}
    void LoadState() override {}
    std::vector<TE::SDK::IPluginActivateHandler *> GetActivateHandlers() override { return {}; }

private:
    std::wstring m_sName;
};
