#include "PluginLib/Framework/HelpGrammars.h"

namespace TE {
namespace DynHelp {

void ReadKesmicIndexElement(IHelpIndexSink &sink, const TE::XML::SXmlElement &element)
{
    const std::wstring &tag = element.name;
    const std::wstring name = element.GetAttr(L"name");
    const std::wstring location = element.GetAttr(L"location");
    if (tag == L"class") {
        sink.AddIndexEntry(name, element.GetAttr(L"dispname") + L" class", location);
        sink.SetIndexContext(name);
    } else if (tag == L"namespace") {
        sink.AddIndexEntry(name, name + L" namespace", location);
        sink.SetIndexContext(name);
    } else if (tag == L"function") {
        sink.AddIndexEntry(name, element.GetAttr(L"dispname") + L" function", location);
    } else if (tag == L"var" || tag == L"method" || tag == L"topic") {
        const std::wstring shown = element.GetAttr(L"dispname");
        const std::wstring &context = sink.GetIndexContext();
        sink.AddIndexEntry(
            name, context.empty() ? shown : context + L"::" + shown + L" method", location);
    }
}

void ReadUboIndexElement(IHelpIndexSink &sink, const TE::XML::SXmlElement &element)
{
    const std::wstring name = element.GetAttr(L"name");
    const std::wstring location = element.GetAttr(L"location");
    if (element.name == L"class") {
        sink.AddIndexEntry(name, name + L" class", location);
        sink.SetIndexContext(name);
    } else if (element.name == L"topic") {
        sink.AddIndexEntry(
            name, sink.GetIndexContext() + L"::" + name + L" " + element.GetAttr(L"dispname"), location);
    }
}

} // namespace DynHelp
} // namespace TE
