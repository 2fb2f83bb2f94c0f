/*
 * Builds the common base of the Twig items, passing on their group and "-" as an extra word
 * character.
 */
#include "TwigACItems.h"

#include "Interface/IApplication.h"

namespace TE {
namespace Twig {

namespace {
const wchar_t kWordChars[] = L"-";
}

CTwigACItemBase::CTwigACItemBase(SDK::IApplication *app, const QIcon &icon, const std::wstring &text,
                                 const std::wstring &type)
    : CActiveViewACItem(text, icon, L"Twig", type, app, kWordChars)
{}

} // namespace Twig
} // namespace TE
