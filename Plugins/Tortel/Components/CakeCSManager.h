#pragma once
// Keeps the project's behaviour and helper lists in the project file, as the project
// value "cakedata", from one opening of a Tortel project to the next:
//   <cakedata>
//   <behaviors name="Post">
//   <behavior name="Containable"/>
//   </behaviors>
//   <helpers name="PostsController">
//   <helper name="Html"/>
//   </helpers>
//   </cakedata>
// Names are escaped on write. Of two groups of one class the first counts; a group
// without names adds nothing.

#include "CakeClassLists.h"

#include "PluginLib/Framework/ProjectDataStore.h"

#include <functional>

namespace TE {
namespace Tortel {

class CCakeCSManager : public PluginLib::CProjectDataStore
{
public:
    CCakeCSManager();

    // serves: whether the open project is one the plug-in serves (a Tortel
    // application, or an edition on).
    void Init(SDK::IApplication *app,
              CCakeClassLists *behaviors,
              CCakeHelperLists *helpers,
              std::function<bool()> serves);

    // The "cakedata" text of the two maps.
    static std::wstring Format(const CakeClassMap &behaviors, const CakeClassMap &helpers);

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &element) override;

protected:
    bool Serves() const override { return m_serves && m_serves(); }
    void BeginRead() override;
    void EndRead() override;
    void ReadFailed() override;
    std::wstring Format() override;
    void Clear() override;

private:
    std::function<bool()> m_serves;
    CCakeClassLists *m_pBehaviors = nullptr;
    CCakeHelperLists *m_pHelpers = nullptr;
    std::wstring m_sBehaviorClass;
    std::wstring m_sHelperClass;
    CakeClassMap m_behaviors;
    CakeClassMap m_helpers;
    CakeNames m_collected;
};

} // namespace Tortel
} // namespace TE
