/*
 * Builds the plug-in's exception from a wide or a narrow text, passing the prefixed text, line and
 * file to SetInfo.
 */
#include "Plugins/Vantor/Components/VantorExeption.h"

namespace TE {
namespace Vantor {

CVantorExeption::CVantorExeption(const std::wstring &text, int line, const char *sourceFile)
{
    SetInfo(L"Critical error: " + text, line, sourceFile);
}

CVantorExeption::CVantorExeption(const std::string &text, int line, const char *sourceFile)
{
    SetInfo("Critical error: " + text, line, sourceFile);
}

} // namespace Vantor
} // namespace TE
