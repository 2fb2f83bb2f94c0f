#pragma once
// Panora's download wizard: its library into a folder proposed from the open project.

#include "JavaScript/LibraryDownloader.h"

namespace TE {
namespace Panora {

PluginLib::SJsDownloaderTraits PanoraDownloaderTraits();

class CVJSLibraryDownloader final : public PluginLib::CJsLibraryDownloader
{
public:
    CVJSLibraryDownloader();

    SDK::ICommand *MakeCommand() override;
};

class CVJSDownloadCmd final : public PluginLib::CJsDownloadCmd
{
public:
    using CJsDownloadCmd::CJsDownloadCmd;
};

} // namespace Panora
} // namespace TE
