/*
 * Describes Cometel's download by taking the shared framework traits and changing what differs,
 * then hands them to the base class and makes the command bound to this downloader.
 */
#include "Components/MJSLibraryDownloader.h"

namespace TE {
namespace Cometel {

using PluginLib::EJsBackup;
using PluginLib::SJsDownloaderTraits;

SJsDownloaderTraits CometelDownloaderTraits()
{
    SJsDownloaderTraits traits
        = PluginLib::FrameworkDownloaderTraits(L"CMJSDownloadCmd",
                                               L"Cometel",
                                               L"Plugins/CometelData/logo.png",
                                               L"cometel",
                                               L"winlink",
                                               L"/InstallMeteor.exe");
    traits.proposeFolder = true;
    // front() needs the shared traits to have listed at least one file already.
    traits.files.front().backup = {L"cometel", L"bkwinurl"};
    traits.backup = EJsBackup::WholeAddress;
    return traits;
}

CMJSLibraryDownloader::CMJSLibraryDownloader()
    : CJsLibraryDownloader(CometelDownloaderTraits())
{}

SDK::ICommand *CMJSLibraryDownloader::MakeCommand()
{
    return new CMJSDownloadCmd(this);
}

} // namespace Cometel
} // namespace TE
