#include "Components/MJSLibraryDownloader.h"

namespace TE {
namespace Cometel {

using PluginLib::EJsBackup;
using PluginLib::EJsListSource;
using PluginLib::SJsDownloaderTraits;

SJsDownloaderTraits CometelDownloaderTraits()
{
    SJsDownloaderTraits traits;
    traits.commandName = L"CMJSDownloadCmd";
    traits.commandText = L"Download Framework";
    traits.pluginName = L"Cometel";
    traits.title = L"Download Cometel";
    traits.image = L"Plugins/CometelData/logo.png";
    traits.description = L"Enter location for Cometel framework. Version: ";
    traits.version = {L"cometel", L"ver"};
    traits.proposeFolder = true;
    traits.files = {{std::wstring(),
                     L"/InstallMeteor.exe",
                     {L"cometel", L"winlink"},
                     {},
                     {L"cometel", L"bkwinurl"},
                     L"sha256"}};
    traits.source = EJsListSource::Fetched;
    traits.backup = EJsBackup::WholeAddress;
    traits.emptyFolderMessage = L"You must define framework directory";
    traits.noLinkMessage = L"Can not download framework\n Can not get download link";
    traits.failedMessage = L"Can not download framework";
    return traits;
}

CMJSLibraryDownloader::CMJSLibraryDownloader()
    : CJsLibraryDownloader(CometelDownloaderTraits())
{}

std::wstring CMJSLibraryDownloader::GetDownloadLink()
{
    const std::vector<std::wstring> links = GetDownloadLinks();
    return links.empty() ? std::wstring() : links.front();
}

SDK::ICommand *CMJSLibraryDownloader::MakeCommand()
{
    return new CMJSDownloadCmd(this);
}

} // namespace Cometel
} // namespace TE
