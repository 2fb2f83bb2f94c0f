#pragma once
// The grammars of the framework plug-ins' help index files. A grammar turns one element
// start of an index file into the entries it adds and the class context that later
// elements of the file belong to; the help handler (FrameworkHelpHandler.h) runs it for
// every element the SAX reader hands it.

#include "PluginLib/XmlSaxParser.h"

#include <initializer_list>
#include <string>

namespace TE {
namespace DynHelp {

// Where a grammar puts what it reads.
class IHelpIndexSink
{
public:
    // One entry under the name (stored in lower case), shown as display, its page at
    // location (the entry's "online" value).
    virtual void AddIndexEntry(const std::wstring &name,
                               const std::wstring &display,
                               const std::wstring &location)
        = 0;
    // The class or namespace the elements read from now on belong to.
    virtual const std::wstring &GetIndexContext() const = 0;
    virtual void SetIndexContext(const std::wstring &context) = 0;

protected:
    virtual ~IHelpIndexSink() = default;
};

using HelpGrammar = void (*)(IHelpIndexSink &sink, const TE::XML::SXmlElement &element);

// Flintor 3's index, also read by other plug-ins: "class" (name, location) adds name +
// " class" and becomes the context; "topic" (name, dispname, location) adds name +
// " function" when dispname is "function", else context + "::" + name + " " + dispname.
// Every other element is passed over.
void ReadFlintor3IndexElement(IHelpIndexSink &sink, const TE::XML::SXmlElement &element);

// Tortel's index: Flintor 3's grammar, and "namespace" (name, location) adds name +
// " namespace" and becomes the context as a class does.
void ReadTortelIndexElement(IHelpIndexSink &sink, const TE::XML::SXmlElement &element);

// Flintor 4's index: "class" as in Flintor 3, shown as name + " interface" when the name
// contains "Interface"; "topic" and "method" add name + " function" when dispname is
// "function", the dispname alone when it contains " namespace"; otherwise a "method" adds
// context + "::" + dispname and a "topic" what it adds in Flintor 3. Names compare
// exactly.
void ReadFlintor4IndexElement(IHelpIndexSink &sink, const TE::XML::SXmlElement &element);

// Kesmic's index: "class" (name, dispname, location) adds dispname + " class" and
// becomes the context; "namespace" (name, location) adds name + " namespace" and becomes
// the context; "function" adds dispname + " function"; "var", "method" and "topic" add
// context + "::" + dispname + " method", or the dispname alone before any class or
// namespace. Every other element is passed over.
void ReadKesmicIndexElement(IHelpIndexSink &sink, const TE::XML::SXmlElement &element);

// An index of scopes and their topics: an element named as one of the scopes (name,
// location) adds name + " " + its element name ("Cart class") and becomes the context;
// "topic" (name, dispname, location) adds context + "::" + name + " " + dispname, with
// the "::" also before any scope. Every other element is passed over; names compare
// exactly.
void ReadScopedIndexElement(IHelpIndexSink &sink,
                            const TE::XML::SXmlElement &element,
                            std::initializer_list<const wchar_t *> scopes);

// Ubo's index: the scoped index with "class" scopes.
void ReadUboIndexElement(IHelpIndexSink &sink, const TE::XML::SXmlElement &element);

// Raptel's index: the scoped index with "class" and "interface" scopes.
void ReadRaptelIndexElement(IHelpIndexSink &sink, const TE::XML::SXmlElement &element);

// Morwen's index: the scoped index with "class" and "namespace" scopes.
void ReadMorwenIndexElement(IHelpIndexSink &sink, const TE::XML::SXmlElement &element);

// A flat index of topics: "topic" (name, dispname, location) adds name shown as its
// dispname. Every other element is passed over; the context is never set.
void ReadTopicIndexElement(IHelpIndexSink &sink, const TE::XML::SXmlElement &element);

} // namespace DynHelp
} // namespace TE
