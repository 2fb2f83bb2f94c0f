#include "BladeKeywords.h"

#include "Lib/Exceptions.h"
#include "Lib/XML/XMLParser.h"

namespace TE {
namespace Morwen {

void ReadBladeKeywords(const std::wstring &path, std::vector<std::wstring> &out)
{
    try {
        XML::CXmlQueryFile file;
        file.Open(path, true);
        file.GetValues(out, L"/root/keyword/@name", true);
        file.close();
    } catch (const Base::CException &) {
        // No keywords: Blade completion offers none.
    }
}

} // namespace Morwen
} // namespace TE
