// The completion items of the keyword lists (apart from the lists themselves, which the
// lexer reads without the completion's items).

#include "TwigACItems.h"
#include "TwigComponent.h"
#include "TwigKeywordLists.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Twig {

namespace {

template<typename Item>
void Fill(SyntaxParser::ACItems &items, const std::vector<std::wstring> &names, SDK::IApplication *app,
          CTwigComponent *component)
{
    const QIcon icon = component ? component->GetIcon() : QIcon();
    items.reserve(items.size() + names.size());
    for (const std::wstring &name : names)
        items.push_back(boost::make_shared<Item>(app, icon, name));
}

} // namespace

void CTwigKeywordLists::FillKeywordItems(SyntaxParser::ACItems &items) const
{
    Fill<CTwigACItemBase>(items, GetKeywords(), m_pApp, m_pComponent);
}

void CTwigKeywordLists::FillFilterItems(SyntaxParser::ACItems &items) const
{
    Fill<CTwigACItemBase>(items, GetFilters(), m_pApp, m_pComponent);
}

void CTwigKeywordLists::FillFunctionItems(SyntaxParser::ACItems &items) const
{
    Fill<CTwigFunctionACItem>(items, GetFunctions(), m_pApp, m_pComponent);
}

} // namespace Twig
} // namespace TE
