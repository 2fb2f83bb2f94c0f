#pragma once
// The convertors of the list tags, whose one argument is a query string
// ('type=monthly&limit=2'), and the made-up site they list: authors, bookmarks, a tree of
// categories, a tree of pages, comments, tags, the page numbers of a paged post.

#include "Plugins/Inkwell/Components/WPFuncConvertor.h"

namespace TE {
namespace Inkwell {

// Adds one convertor of each list tag.
void AddListConvertors(std::vector<std::shared_ptr<CWPFuncConvertor>> &all);

} // namespace Inkwell
} // namespace TE
