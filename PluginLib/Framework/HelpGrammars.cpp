/*
 * Translates help index elements into entries, one element per call. The grammars keep no state
 * themselves: a scope element stores its name as the sink's context, and later topics read it back
 * to form "context::name". The order of elements in the index therefore decides which scope a
 * topic is shown under, and a context lasts until the next scope replaces it. Tortel and Flintor 4
 * build on the Flintor 3 steps, while Ubo, Raptel and Morwen differ only in the scopes they pass
 * to one shared reader.
 */
#include "PluginLib/Framework/HelpGrammars.h"

namespace TE {
namespace DynHelp {

namespace {

// The class element of both Flintor grammars.
void ReadFlintorClass(IHelpIndexSink &sink, const TE::XML::SXmlElement &element, bool interfaces)
{
    const std::wstring name = element.GetAttr(L"name");
    // The match is case-sensitive and may be anywhere in the name, so "CacheInterface" and
    // "InterfaceLoader" are both shown as interfaces.
    const bool isInterface = interfaces && name.find(L"Interface") != std::wstring::npos;
    sink.AddIndexEntry(name, name + (isInterface ? L" interface" : L" class"), element.GetAttr(L"location"));
    sink.SetIndexContext(name);
}

// A topic under the context: "<context>::<name> <dispname>".
void ReadFlintorTopic(IHelpIndexSink &sink, const TE::XML::SXmlElement &element)
{
    const std::wstring name = element.GetAttr(L"name");
    const std::wstring shown = element.GetAttr(L"dispname");
    const std::wstring location = element.GetAttr(L"location");
    // A function belongs to no class and is shown without the context. Any other dispname serves
    // as the closing word: context "Cart", name "add" and dispname "method" give "Cart::add
    // method".
    if (shown == L"function")
        sink.AddIndexEntry(name, name + L" function", location);
    else
        sink.AddIndexEntry(name, sink.GetIndexContext() + L"::" + name + L" " + shown, location);
}

} // namespace

void ReadFlintor3IndexElement(IHelpIndexSink &sink, const TE::XML::SXmlElement &element)
{
    if (element.name == L"class")
        ReadFlintorClass(sink, element, false);
    else if (element.name == L"topic")
        ReadFlintorTopic(sink, element);
}

void ReadTortelIndexElement(IHelpIndexSink &sink, const TE::XML::SXmlElement &element)
{
    // The context is a single name, not a path: a class read after this namespace replaces it, and
    // its topics show the class alone.
    if (element.name == L"namespace") {
        const std::wstring name = element.GetAttr(L"name");
        sink.AddIndexEntry(name, name + L" namespace", element.GetAttr(L"location"));
        sink.SetIndexContext(name);
        return;
    }
    ReadFlintor3IndexElement(sink, element);
}

void ReadFlintor4IndexElement(IHelpIndexSink &sink, const TE::XML::SXmlElement &element)
{
    const std::wstring &tag = element.name;
    if (tag == L"class") {
        ReadFlintorClass(sink, element, true);
        return;
    }
    if (tag != L"topic" && tag != L"method")
        return;
    const std::wstring name = element.GetAttr(L"name");
    const std::wstring shown = element.GetAttr(L"dispname");
    const std::wstring location = element.GetAttr(L"location");
    // The blank in front matters: "App namespace" matches, a bare "namespace" does not. Tested
    // before the method case, so such an entry gets no context even when its tag is "method".
    if (shown != L"function" && shown.find(L" namespace") != std::wstring::npos)
        sink.AddIndexEntry(name, shown, location);
    else if (shown != L"function" && tag == L"method")
        sink.AddIndexEntry(name, sink.GetIndexContext() + L"::" + shown, location);
    else
        ReadFlintorTopic(sink, element);
}

void ReadKesmicIndexElement(IHelpIndexSink &sink, const TE::XML::SXmlElement &element)
{
    const std::wstring &tag = element.name;
    const std::wstring name = element.GetAttr(L"name");
    const std::wstring location = element.GetAttr(L"location");
    if (tag == L"class") {
        // The display uses dispname but the context takes name, so later members are shown under
        // the name even where the two differ.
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
        // The conditional covers the whole sum, so " method" is added only with a context: "add"
        // becomes "Cart::add method" under "Cart" and stays "add" without one.
        sink.AddIndexEntry(
            name, context.empty() ? shown : context + L"::" + shown + L" method", location);
    }
}

void ReadScopedIndexElement(IHelpIndexSink &sink,
                            const TE::XML::SXmlElement &element,
                            std::initializer_list<const wchar_t *> scopes)
{
    const std::wstring name = element.GetAttr(L"name");
    const std::wstring location = element.GetAttr(L"location");
    // Handled before the scopes, so "topic" itself cannot serve as a scope.
    if (element.name == L"topic") {
        sink.AddIndexEntry(
            name, sink.GetIndexContext() + L"::" + name + L" " + element.GetAttr(L"dispname"), location);
        return;
    }
    // An element that matches no scope leaves the context alone, so topics after it still go under
    // the scope before it.
    for (const wchar_t *scope : scopes) {
        if (element.name == scope) {
            sink.AddIndexEntry(name, name + L" " + element.name, location);
            sink.SetIndexContext(name);
            return;
        }
    }
}

void ReadUboIndexElement(IHelpIndexSink &sink, const TE::XML::SXmlElement &element)
{
    ReadScopedIndexElement(sink, element, {L"class"});
}

void ReadRaptelIndexElement(IHelpIndexSink &sink, const TE::XML::SXmlElement &element)
{
    ReadScopedIndexElement(sink, element, {L"class", L"interface"});
}

void ReadMorwenIndexElement(IHelpIndexSink &sink, const TE::XML::SXmlElement &element)
{
    // A class and a namespace share the one context, so whichever was read last owns the topics
    // that follow.
    ReadScopedIndexElement(sink, element, {L"class", L"namespace"});
}

void ReadTopicIndexElement(IHelpIndexSink &sink, const TE::XML::SXmlElement &element)
{
    // No context is added, so the entry reads as a class member only if dispname already holds the
    // "Cart::add" form.
    if (element.name == L"topic")
        sink.AddIndexEntry(element.GetAttr(L"name"), element.GetAttr(L"dispname"), element.GetAttr(L"location"));
}

} // namespace DynHelp
} // namespace TE
