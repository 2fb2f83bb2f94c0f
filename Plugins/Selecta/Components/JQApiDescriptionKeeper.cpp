/*
 * Turns the elements of the description file into tooltip entries, relying on document order: a
 * "version" or "param" is passed on without naming its owner, so it has to follow the entry it
 * describes.
 */
#include "Components/JQApiDescriptionKeeper.h"

#include "PluginLib/JavaScript/JsDataFile.h"

namespace TE {
namespace Selecta {

void CJQApiDescriptionKeeper::Load(SDK::IApplication *app)
{
    PluginLib::ReadJsDataFile(app, L"Plugins/SelectaData/jqapidescr.xml", this);
}

void CJQApiDescriptionKeeper::StartElement(const XML::SXmlElement &element)
{
    const std::wstring &name = element.name;
    const bool selector = name == L"selector";
    if (selector || name == L"variable" || name == L"function") {
        CJQApiEntry entry;
        entry.name = element.GetAttr(L"name");
        entry.description = element.GetAttr(L"descr");
        entry.isFunction = element.GetAttr(L"type") == L"function" ? 1 : 0;
        entry.isSelector = selector ? 1 : 0;
        // Selectors leave both fields empty, even if the file gives such attributes, and the
        // tooltip text leaves out what is empty.
        if (!selector) {
            entry.deprecated = element.GetAttr(L"deprecated");
            entry.returns = element.GetAttr(L"return");
        }
        // Added before its versions and parameters arrive; those come as later elements through
        // the branches below.
        Add(entry);
    } else if (name == L"version") {
        CJQApiSignature signature;
        signature.text = element.GetAttr(L"name");
        signature.version = element.GetAttr(L"jqver");
        AddSignature(signature);
    } else if (name == L"param") {
        AddParam({element.GetAttr(L"name"), element.GetAttr(L"type"), element.GetAttr(L"descr")});
    }
}

} // namespace Selecta
} // namespace TE
