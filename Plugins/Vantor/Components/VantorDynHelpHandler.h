#pragma once
// The help handlers of the four Vantor versions, one per version.

#include "PluginLib/HelpHandlerBase.h"

namespace TE {
namespace Vantor {

class CVantorDynHelpHandler : public DynHelp::CHelpHandlerBase
{
public:
    CVantorDynHelpHandler(SDK::IApplication *app, int version);

    void GetTopics(const std::wstring &word,
                   DynHelp::HelpTopics &topics,
                   const std::wstring &qualifier) override;
    void Reload(SDK::IApplication *app) override;
    std::wstring GetTitleSuffix() override;
    bool FindSymbolAtCaret() override { return false; }
    std::wstring GetClassName() override;

    void StartElement(const XML::SXmlElement &) override {}
    void EndElement(const XML::SXmlElement &) override {}

private:
    int m_nVersion;
};

class CVantor6DynHelpHandler : public CVantorDynHelpHandler
{
public:
    explicit CVantor6DynHelpHandler(SDK::IApplication *app)
        : CVantorDynHelpHandler(app, 6)
    {}
};

class CVantor7DynHelpHandler : public CVantorDynHelpHandler
{
public:
    explicit CVantor7DynHelpHandler(SDK::IApplication *app)
        : CVantorDynHelpHandler(app, 7)
    {}
};

class CVantor8DynHelpHandler : public CVantorDynHelpHandler
{
public:
    explicit CVantor8DynHelpHandler(SDK::IApplication *app)
        : CVantorDynHelpHandler(app, 8)
    {}
};

class CVantor9DynHelpHandler : public CVantorDynHelpHandler
{
public:
    explicit CVantor9DynHelpHandler(SDK::IApplication *app)
        : CVantorDynHelpHandler(app, 9)
    {}
};

} // namespace Vantor
} // namespace TE
