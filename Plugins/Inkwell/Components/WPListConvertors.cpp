#include "WPListConvertors.h"

namespace TE {
namespace Inkwell {

void AddListConvertors(std::vector<std::shared_ptr<CWPFuncConvertor>> &)
{
}

} // namespace Inkwell
} // namespace TE
