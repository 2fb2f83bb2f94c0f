#pragma once
// The template variables the open project declares: for each template, the source files
// that render it, and for each file the variables it hands over (the name in the
// template, "tname", and what goes with it, "pname"). One store per plug-in, filled by
// the project loader and read by every Twig document's completion; the lock is held only
// while a map is copied in or out.

#include "PluginLib/Framework/LockedStore.h"
#include "PluginLib/Utf16Order.h"

#include <map>
#include <string>

namespace TE {
namespace Twig {

// tname -> pname.
using TwigVarMap = std::map<std::wstring, std::wstring, PluginLib::SUtf16Less>;
// file name -> its variables.
using TwigFileMap = std::map<std::wstring, TwigVarMap, PluginLib::SUtf16Less>;
// template name -> its files.
using TwigTemplateMap = std::map<std::wstring, TwigFileMap, PluginLib::SUtf16Less>;

class CTwigTemplateVars
{
public:
    CTwigTemplateVars() = default;
    CTwigTemplateVars(const CTwigTemplateVars &) = delete;
    CTwigTemplateVars &operator=(const CTwigTemplateVars &) = delete;

    // A copy of the whole list.
    TwigTemplateMap GetAll() const;
    // The variables of every file of the template, merged in file-name order (the first
    // pname of a tname stays); empty when the template (matched exactly) is not listed.
    TwigVarMap GetFileVars(const std::wstring &templateName) const;
    // Replaces the whole list by a copy of the given one.
    void SetAll(const TwigTemplateMap &templates);

private:
    PluginLib::CLockedStore<TwigTemplateMap> m_templates;
};

} // namespace Twig
} // namespace TE
