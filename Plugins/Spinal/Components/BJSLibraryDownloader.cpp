/*
 * Describes the library download to the kit's wizard through one traits value. The shared
 * framework defaults come first, then the folder proposal and the backup address are set over
 * them, and MakeCommand ties a new command to this downloader.
 */
#include "Components/BJSLibraryDownloader.h"

namespace TE {
namespace Spinal {

using PluginLib::EJsBackup;
using PluginLib::SJsDownloaderTraits;

SJsDownloaderTraits SpinalDownloaderTraits()
{
    SJsDownloaderTraits traits
        = PluginLib::FrameworkDownloaderTraits(L"CBJSDownloadCmd",
                                               L"Spinal",
                                               L"Plugins/SpinalData/bjs_head.png",
                                               L"spinal",
                                               L"link",
                                               L"/backbone-min.js");
    traits.proposeFolder = true;
    // front() relies on FrameworkDownloaderTraits having put at least one entry in files.
    traits.files.front().backup = {L"spinal", L"bkurl"};
    traits.backup = EJsBackup::WholeAddress;
    return traits;
}

CBJSLibraryDownloader::CBJSLibraryDownloader()
    : CJsLibraryDownloader(SpinalDownloaderTraits())
{}

SDK::ICommand *CBJSLibraryDownloader::MakeCommand()
{
    return new CBJSDownloadCmd(this);
}

} // namespace Spinal
} // namespace TE
