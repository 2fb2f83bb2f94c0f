#pragma once
// File templates: File > New from a template. Components add their own file kinds and
// ask for a template's extension and text to create files elsewhere (project folders).

#include "Interface/IMenu.h"

#include <string>
#include <utility>
#include <vector>

namespace TE {
namespace SDK {

class ITemplateManager
{
public:
    // One command per template at the end of the node, in list order.
    virtual void AddTemplateCommands(MenuItemPtr menu) = 0;
    // (name, icon key) of every template, in list order.
    virtual std::vector<std::pair<std::wstring, std::wstring>> GetTemplateNames() = 0;
    // Both look the name up without regard to case and throw CCriticalError when no
    // template has it; the text is read again from the template's file when it exists.
    virtual std::wstring GetTemplateExt(std::wstring name) = 0;
    virtual std::wstring GetTemplateContent(std::wstring name) = 0;
    // Kept in name order after the first entry (the "Text" template stays first).
    virtual void AddTemplate(const std::wstring &name,
                             const std::wstring &path,
                             const std::wstring &ext,
                             const std::wstring &content,
                             const std::wstring &icon)
        = 0;

protected:
    // The main frame owns the manager; nobody deletes it through this interface.
    ~ITemplateManager() = default;
};

} // namespace SDK
} // namespace TE
