/*
 * Configures the download wizard for Facetor's library: the kit's framework traits are filled with
 * Facetor's names and paths, and only the list source is then changed. The constructor hands these
 * traits to the base class.
 */
#include "Components/AJSLibraryDownloader.h"

namespace TE {
namespace Facetor {

using PluginLib::EJsListSource;
using PluginLib::SJsDownloaderTraits;

SJsDownloaderTraits FacetorDownloaderTraits()
{
    SJsDownloaderTraits traits
        = PluginLib::FrameworkDownloaderTraits(L"CAJSDownloadCmd",
                                               L"Facetor",
                                               L"Plugins/FacetorData/ajs_head.png",
                                               L"facetor",
                                               L"link",
                                               L"/angular.min.js");
    // The list the project model gave when the wizard opened; no backup.
    traits.source = EJsListSource::Kept;
    return traits;
}

CAJSLibraryDownloader::CAJSLibraryDownloader()
    : CJsLibraryDownloader(FacetorDownloaderTraits())
{}

// Makes a new command on each call, tied to this downloader.
SDK::ICommand *CAJSLibraryDownloader::MakeCommand()
{
    return new CAJSDownloadCmd(this);
}

} // namespace Facetor
} // namespace TE
