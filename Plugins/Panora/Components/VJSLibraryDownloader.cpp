/*
 * Fills in the settings of the shared library downloader, which the constructor hands to the base
 * class, and creates the command tied to this downloader.
 */
#include "Components/VJSLibraryDownloader.h"

namespace TE {
namespace Panora {

using PluginLib::EJsBackup;
using PluginLib::SJsDownloaderTraits;

SJsDownloaderTraits PanoraDownloaderTraits()
{
    SJsDownloaderTraits traits
        = PluginLib::FrameworkDownloaderTraits(L"CVJSDownloadCmd",
                                               L"Panora",
                                               L"Plugins/PanoraData/vjs_head.png",
                                               L"panora",
                                               L"link",
                                               L"/vue.js");
    traits.proposeFolder = true;
    // The shared function must have put at least one file into the list, because front() on an
    // empty vector is undefined.
    traits.files.front().backup = {L"panora", L"bkurl"};
    traits.backup = EJsBackup::WholeAddress;
    return traits;
}

CVJSLibraryDownloader::CVJSLibraryDownloader()
    : CJsLibraryDownloader(PanoraDownloaderTraits())
{}

SDK::ICommand *CVJSLibraryDownloader::MakeCommand()
{
    return new CVJSDownloadCmd(this);
}

} // namespace Panora
} // namespace TE
