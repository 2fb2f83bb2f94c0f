#pragma once
// Descriptions of Selecta's functions, variables and selectors for the tooltips, from
// jqapidescr.xml and, after it, the UI add-on's (jquiac.xml). Keyed by the lower-cased
// name; entries of one key keep the order they were added in.

#include "Lib/Exceptions.h"
#include "PluginLib/JavaScript/ListData.h"
#include "PluginLib/XmlSaxParser.h"

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Selecta {

using CJQApiEntry = PluginLib::SJsApiEntry;
using CJQApiSignature = PluginLib::SJsApiSignature;
using CJQApiParam = PluginLib::SJsApiParam;

class CJQApiDescriptionKeeper : public PluginLib::CJsApiDescriptionKeeper,
                                public XML::IXmlElementHandler,
                                public Base::IBase
{
public:
    // Reads "Plugins/SelectaData/jqapidescr.xml".
    void Load(SDK::IApplication *app);

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}
};

} // namespace Selecta
} // namespace TE
