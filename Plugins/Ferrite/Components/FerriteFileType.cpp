/*
 * Fills the traits of the Go file type and passes them to the kit's base; the id comes from the
 * caller, so CreateInstance can hand on its own.
 */
#include "FerriteFileType.h"

namespace TE {
namespace Ferrite {

namespace {

PluginLib::SFileTypeTraits Traits()
{
    PluginLib::SFileTypeTraits traits;
    traits.name = L"Ferrite";
    traits.filter = L"Ferrite File (*.go)";
    traits.extension = L"go";
    traits.languageName = L"Ferrita";
    traits.assertLine = 37;
    traits.assertSource = "..\\Components\\FerriteFileType";
    return traits;
}

} // namespace

CFerriteFileType::CFerriteFileType(const std::wstring &id)
    : CLanguageFileType(Traits(), id)
{}

} // namespace Ferrite
} // namespace TE
