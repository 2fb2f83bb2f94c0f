/*
 * Describes the React download to the kit's wizard: two boxes, the files behind each, and the
 * texts for failures. The traits are complete before the base class is constructed from them, and
 * the files are named only by attributes of the frameworks list, so no address is kept here.
 */
#include "Components/RJSLibraryDownloader.h"

namespace TE {
namespace Kinetra {

using PluginLib::EJsListSource;
using PluginLib::SJsDownloaderTraits;
using PluginLib::SJsDownloadFile;

SJsDownloaderTraits KinetraDownloaderTraits()
{
    SJsDownloaderTraits traits;
    traits.commandName = L"CRJSDownloadCmd";
    traits.commandText = L"Download Library";
    traits.pluginName = L"React";
    traits.title = L"Download React";
    traits.image = L"Plugins/KinetraData/rjs_head.png";
    traits.description = L"Enter location for React library. Version: ";
    traits.version = {L"react", L"ver"};
    traits.boxes
        = {{L"min", L"Load minimal version", true}, {L"max", L"Load development version", false}};
    // Each file is saved under the last part of its address; its sha256, where the list
    // gives one, is the attribute named after its link's.
    const struct
    {
        // Must equal the key of one of the boxes above, since that is what ties a file to its
        // choice.
        const wchar_t *box;
        const wchar_t *link;
        const wchar_t *digest;
    } files[] = {
        {L"min", L"link", L"sha256"},
        {L"min", L"domlink", L"domsha256"},
        {L"min", L"serverlink", L"serversha256"},
        {L"min", L"babellink", L"babelsha256"},
        {L"max", L"devlink", L"devsha256"},
        {L"max", L"devdomlink", L"devdomsha256"},
        {L"max", L"devserverlink", L"devserversha256"},
        {L"max", L"devbabellink", L"devbabelsha256"},
    };
    // The second row, for example, becomes a file of box "min" whose link is the attribute
    // "domlink" of "react" and whose digest is the attribute "domsha256".
    for (const auto &row : files) {
        SJsDownloadFile file;
        file.box = row.box;
        file.primary = {L"react", row.link};
        file.digest = row.digest;
        traits.files.push_back(file);
    }
    traits.source = EJsListSource::Kept;
    traits.emptyFolderMessage = L"You must define library directory";
    traits.noLinkMessage = L"Can not download library\n Can not get download link";
    traits.failedMessage = L"Can not download library";
    traits.stopAtFirstFailure = true;
    traits.folderOnlyWhenAbsent = true;
    return traits;
}

CRJSLibraryDownloader::CRJSLibraryDownloader()
    : CJsLibraryDownloader(KinetraDownloaderTraits())
{}

SDK::ICommand *CRJSLibraryDownloader::MakeCommand()
{
    // Each call makes a new command bound to this downloader.
    return new CRJSDownloadCmd(this);
}

} // namespace Kinetra
} // namespace TE
