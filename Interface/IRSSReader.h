#pragma once
// The news reader: RSS feeds that components register, read once at start-up and on
// request, shown in the news dialog with one tab per feed category.

#include <string>

namespace TE {
namespace SDK {

class IRSSReader
{
public:
    virtual ~IRSSReader() = default;

    // Registers a feed; its address is first followed by third, category names its tab.
    virtual void AddFeed(std::wstring first, std::wstring category, std::wstring third) = 0;
    // Reads every feed now and shows the news dialog.
    virtual void ShowNews(std::wstring category) = 0;
};

} // namespace SDK
} // namespace TE
