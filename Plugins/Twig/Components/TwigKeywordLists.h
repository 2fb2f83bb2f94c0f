#pragma once
// The Twig keyword file (Plugins/TwigData/keywords.xml below the program's folder): the
// names of the keywords, filters and built-in functions. The lexer colours the first
// two; completion offers all three. A missing or broken file gives empty lists. The file
// is read when a list is first asked for, not at start-up: few sessions open a template.

#include "Interface/IACManager.h"

#include <mutex>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Twig {

class CTwigComponent;

class CTwigKeywordLists
{
public:
    // The lists of the file at path; the component's lists use DefaultPath().
    CTwigKeywordLists(SDK::IApplication *app, CTwigComponent *component, const std::wstring &path);

    const std::vector<std::wstring> &GetKeywords() const;
    const std::vector<std::wstring> &GetFilters() const;
    const std::vector<std::wstring> &GetFunctions() const;

    // Completion items, one new item per name in file order, with the plug-in's icon:
    // keywords and filters as plain items, the built-in functions as function items.
    void FillKeywordItems(SyntaxParser::ACItems &items) const;
    void FillFilterItems(SyntaxParser::ACItems &items) const;
    void FillFunctionItems(SyntaxParser::ACItems &items) const;

    // The application's folder (the program's without an application) with
    // "Plugins/TwigData/keywords.xml".
    static std::wstring DefaultPath(SDK::IApplication *app);
    // The string values of the query ("/root/keyword/@name"...) in file order; empty when
    // the file cannot be read.
    static std::vector<std::wstring> ReadNames(const std::wstring &path, const std::wstring &query);

private:
    // Reads the file once, whichever thread asks first.
    void Load() const;

    SDK::IApplication *m_pApp;
    CTwigComponent *m_pComponent;
    std::wstring m_sPath;
    mutable std::once_flag m_loaded;
    mutable std::vector<std::wstring> m_aKeywords;
    mutable std::vector<std::wstring> m_aFilters;
    mutable std::vector<std::wstring> m_aFunctions;
};

} // namespace Twig
} // namespace TE
