/*
 * Makes completion items that carry the factory's own icon and application pointer.
 */
#include "CakeItems.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Tortel {

SyntaxParser::ACItemPtr CCakeItemFactory::CreateItem(const std::wstring &text) const
{
    return boost::make_shared<CCakeItemBase>(text, GetIcon(), GetApp());
}

} // namespace Tortel
} // namespace TE
