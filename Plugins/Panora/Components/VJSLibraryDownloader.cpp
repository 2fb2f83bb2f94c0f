#include "Components/VJSLibraryDownloader.h"

namespace TE {
namespace Panora {

using PluginLib::EJsBackup;
using PluginLib::EJsListSource;
using PluginLib::SJsDownloaderTraits;

SJsDownloaderTraits PanoraDownloaderTraits()
{
    SJsDownloaderTraits traits;
    traits.commandName = L"CVJSDownloadCmd";
    traits.commandText = L"Download Framework";
    traits.pluginName = L"Panora";
    traits.title = L"Download Panora";
    traits.image = L"Plugins/PanoraData/vjs_head.png";
    traits.description = L"Enter location for Panora framework. Version: ";
    traits.version = {L"panora", L"ver"};
    traits.proposeFolder = true;
    traits.files = {
        {std::wstring(), L"/vue.js", {L"panora", L"link"}, {}, {L"panora", L"bkurl"}, L"sha256"}};
    traits.source = EJsListSource::Fetched;
    traits.backup = EJsBackup::WholeAddress;
    traits.emptyFolderMessage = L"You must define framework directory";
    traits.noLinkMessage = L"Can not download framework\n Can not get download link";
    traits.failedMessage = L"Can not download framework";
    return traits;
}

CVJSLibraryDownloader::CVJSLibraryDownloader()
    : CJsLibraryDownloader(PanoraDownloaderTraits())
{}

std::wstring CVJSLibraryDownloader::GetDownloadLink()
{
    const std::vector<std::wstring> links = GetDownloadLinks();
    return links.empty() ? std::wstring() : links.front();
}

SDK::ICommand *CVJSLibraryDownloader::MakeCommand()
{
    return new CVJSDownloadCmd(this);
}

} // namespace Panora
} // namespace TE
