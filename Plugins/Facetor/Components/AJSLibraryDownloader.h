#pragma once
// Facetor's download wizard: its library, from the list given when the wizard opened.

#include "JavaScript/LibraryDownloader.h"

namespace TE {
namespace Facetor {

PluginLib::SJsDownloaderTraits FacetorDownloaderTraits();

class CAJSLibraryDownloader final : public PluginLib::CJsLibraryDownloader
{
public:
    CAJSLibraryDownloader();

    SDK::ICommand *MakeCommand() override;
};

class CAJSDownloadCmd final : public PluginLib::CJsDownloadCmd
{
public:
    using CJsDownloadCmd::CJsDownloadCmd;
};

} // namespace Facetor
} // namespace TE
