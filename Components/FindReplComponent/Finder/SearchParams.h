#pragma once
// What a searcher keeps of the find data for its runs, and its counters.

#include "FindData.h"
#include "Search.h"

#include <QString>

namespace TE {
namespace Find {

class CSearchParams
{
public:
    void Init(const CFindData &data);

    int flags = 0;
    int scope = 0;
    FindString findText;
    FindString replaceText;
    QString lookIn;
    QString masks;
    int totalHits = 0;
    int hitsInText = 0;
    int textsSearched = 0;
    int matchingFiles = 0;
};

} // namespace Find
} // namespace TE
