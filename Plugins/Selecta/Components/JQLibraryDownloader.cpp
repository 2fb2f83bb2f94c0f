/*
 * Describes Selecta's downloads to the shared wizard. Nearly everything here is data: the traits
 * hold the texts, the choices and the places in the frameworks list where links and checksums are
 * found, and the base class receives them once, on construction. The only behaviour added is the
 * creation of the plugin's own command.
 */
#include "Components/JQLibraryDownloader.h"

namespace TE {
namespace Selecta {

using PluginLib::EJsBackup;
using PluginLib::EJsListSource;
using PluginLib::SJsDownloaderTraits;

SJsDownloaderTraits SelectaDownloaderTraits()
{
    SJsDownloaderTraits traits;
    traits.commandName = L"CJQDownloadCmd";
    traits.commandText = L"Download library";
    traits.pluginName = L"Selecta";
    traits.title = L"Download Selecta";
    traits.image = L"Plugins/SelectaData/selecta_head.gif";
    traits.description = L"Enter location for Selecta library";
    traits.versionInDescription = false;
    traits.version = {L"selecta3", L"ver"};
    traits.versionChoice = true;
    traits.versionLabel = L"Selecta version:";
    traits.versionCaption = L"Selecta ";
    traits.olderVersion = L"Selecta 2.2.4";
    // Only the minimal version carries true; the other three are extras that carry false.
    traits.boxes = {{L"min", L"Load minimal version", true},
                    {L"max", L"Load development version", false},
                    {L"mobile", L"Load Selecta Mobile", false},
                    {L"ui", L"Load Selecta UI", false}};
    // The ids repeat those of the boxes above, so a change to one list needs the same change in
    // the other. For "min" and "max" the second link comes from "selecta2"; "mobile" and "ui"
    // repeat their "selecta3" link there, so both places give the same file.
    traits.files = {
        {L"min",
         L"/selecta.min.js",
         {L"selecta3", L"link"},
         {L"selecta2", L"link"},
         {L"selecta3", L"bkurl"},
         L"sha256"},
        {L"max",
         L"/selecta.dev.js",
         {L"selecta3", L"developlink"},
         {L"selecta2", L"developlink"},
         {L"selecta3", L"bkdevurl"},
         L"devsha256"},
        {L"mobile",
         L"/selecta-mobile.js",
         {L"selecta3", L"mobilelink"},
         {L"selecta3", L"mobilelink"},
         {L"selecta3", L"bkmoburl"},
         L"mobsha256"},
        {L"ui",
         L"/selecta-ui.js",
         {L"selecta3", L"uilink"},
         {L"selecta3", L"uilink"},
         {L"selecta3", L"bkuiurl"},
         L"uisha256"},
    };
    traits.source = EJsListSource::Fetched;
    traits.backup = EJsBackup::AfterFolder;
    traits.emptyFolderMessage = L"You must define library directory";
    traits.noLinkMessage = L"Can not download library\r\nCan not get download link";
    traits.failedMessage = L"Can not download library";
    traits.nameFailedFiles = true;
    return traits;
}

CJQLibraryDownloader::CJQLibraryDownloader()
    : CJsLibraryDownloader(SelectaDownloaderTraits())
{}

SDK::ICommand *CJQLibraryDownloader::MakeCommand()
{
    // Each call makes a new command, and no pointer to it is kept here.
    return new CJQDownloadCmd(this);
}

} // namespace Selecta
} // namespace TE
