#include "Components/AJSLibraryDownloader.h"

namespace TE {
namespace Facetor {

using PluginLib::EJsBackup;
using PluginLib::EJsListSource;
using PluginLib::SJsDownloaderTraits;

SJsDownloaderTraits FacetorDownloaderTraits()
{
    SJsDownloaderTraits traits;
    traits.commandName = L"CAJSDownloadCmd";
    traits.commandText = L"Download Framework";
    traits.pluginName = L"Facetor";
    traits.title = L"Download Facetor";
    traits.image = L"Plugins/FacetorData/ajs_head.png";
    traits.description = L"Enter location for Facetor framework. Version: ";
    traits.version = {L"facetor", L"ver"};
    traits.proposeFolder = false;
    traits.files = {{std::wstring(), L"/angular.min.js", {L"facetor", L"link"}, {}, {}, L"sha256"}};
    traits.source = EJsListSource::Kept;
    traits.backup = EJsBackup::None;
    traits.emptyFolderMessage = L"You must define framework directory";
    traits.noLinkMessage = L"Can not download framework\n Can not get download link";
    traits.failedMessage = L"Can not download framework";
    return traits;
}

CAJSLibraryDownloader::CAJSLibraryDownloader()
    : CJsLibraryDownloader(FacetorDownloaderTraits())
{}

std::wstring CAJSLibraryDownloader::GetDownloadLink()
{
    const std::vector<std::wstring> links = GetDownloadLinks();
    return links.empty() ? std::wstring() : links.front();
}

SDK::ICommand *CAJSLibraryDownloader::MakeCommand()
{
    return new CAJSDownloadCmd(this);
}

} // namespace Facetor
} // namespace TE
