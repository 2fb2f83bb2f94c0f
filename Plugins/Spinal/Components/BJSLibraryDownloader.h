#pragma once
// Spinal's download wizard: the framework's minified script into a folder proposed from
// the open project.

#include "JavaScript/LibraryDownloader.h"

namespace TE {
namespace Spinal {

PluginLib::SJsDownloaderTraits SpinalDownloaderTraits();

class CBJSLibraryDownloader final : public PluginLib::CJsLibraryDownloader
{
public:
    CBJSLibraryDownloader();

    SDK::ICommand *MakeCommand() override;
};

class CBJSDownloadCmd final : public PluginLib::CJsDownloadCmd
{
public:
    using CJsDownloadCmd::CJsDownloadCmd;
};

} // namespace Spinal
} // namespace TE
