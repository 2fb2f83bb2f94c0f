/*
 * Supplies the traits that set up the general language file type for Volt: the name, the file
 * filter, the extension and the language name.
 */
#include "VoltFileType.h"

namespace TE {
namespace Raptel {

namespace {

PluginLib::SFileTypeTraits Traits()
{
    PluginLib::SFileTypeTraits traits;
    traits.name = L"Volt";
    traits.filter = L"Volt File (*.volt)";
    traits.extension = L"volt";
    traits.languageName = L"Volt";
    traits.assertLine = 37;
    traits.assertSource = "..\\Components\\VoltFileType";
    return traits;
}

} // namespace

CVoltFileType::CVoltFileType(const std::wstring &id)
    : CLanguageFileType(Traits(), id)
{}

} // namespace Raptel
} // namespace TE
