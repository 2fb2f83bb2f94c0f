#pragma once
// What the argument completion knows of the template tags, read once from the plug-in's
// "wpac.xml": for each tag its parameters in file order and, for each parameter, its
// values in file order. A tag marked nonquery="true" takes one word of a list (its
// "param" names are the words); every other tag takes a query string of name=value pairs
// joined by "&". Elements count in document order, nesting aside: a "param" belongs to
// the last "func", a "value" to that function's last "param"; one that has nothing to
// belong to is skipped.

#include "PluginLib/XmlSaxParser.h"

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Inkwell {

struct SWPParam
{
    std::wstring name;
    std::vector<std::wstring> values;
};

struct SWPFunction
{
    std::wstring name;
    std::vector<SWPParam> params;
};

using WPFunctions = std::map<std::wstring, SWPFunction>;

class CWPACDataLoader : public XML::IXmlElementHandler
{
public:
    // Reads "Plugins/InkwellData/wpac.xml" of the application folder.
    void Load(SDK::IApplication *app);
    // Reads the file at the path. A missing file reads nothing; a malformed one keeps
    // what came before the fault. Neither says anything.
    void LoadFile(const std::wstring &path);

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}

    // One name per "func" element, in file order (a name given twice is there twice).
    const std::vector<std::wstring> &GetFunctionNames() const { return m_names; }
    const WPFunctions &GetQueryFunctions() const { return m_query; }
    // The parameters (the words) of the word-list tag of that exact name; empty when none.
    std::vector<SWPParam> GetPlainParams(const std::wstring &name) const;

private:
    std::vector<std::wstring> m_names;
    WPFunctions m_query;
    WPFunctions m_plain;
    SWPFunction *m_pCurrent = nullptr;
};

} // namespace Inkwell
} // namespace TE
