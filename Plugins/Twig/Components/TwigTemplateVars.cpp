#include "TwigTemplateVars.h"

namespace TE {
namespace Twig {

TwigTemplateMap CTwigTemplateVars::GetAll() const
{
    return m_templates.Get();
}

TwigVarMap CTwigTemplateVars::GetFileVars(const std::wstring &templateName) const
{
    // Only the template's files are copied under the lock; they are merged after.
    const TwigFileMap files = m_templates.Read([&](const TwigTemplateMap &templates) {
        const auto found = templates.find(templateName);
        return found == templates.end() ? TwigFileMap() : found->second;
    });
    TwigVarMap vars;
    for (const auto &file : files)
        vars.insert(file.second.begin(), file.second.end());
    return vars;
}

void CTwigTemplateVars::SetAll(const TwigTemplateMap &templates)
{
    // Copied before the lock is taken, so handing the store its own list is harmless.
    TwigTemplateMap copy = templates;
    m_templates.Set(std::move(copy));
}

} // namespace Twig
} // namespace TE
