#pragma once
// Cometel's download wizard: the framework's Windows installer, saved and never started.

#include "JavaScript/LibraryDownloader.h"

namespace TE {
namespace Cometel {

PluginLib::SJsDownloaderTraits CometelDownloaderTraits();

class CMJSLibraryDownloader final : public PluginLib::CJsLibraryDownloader
{
public:
    CMJSLibraryDownloader();

    SDK::ICommand *MakeCommand() override;
};

class CMJSDownloadCmd final : public PluginLib::CJsDownloadCmd
{
public:
    using CJsDownloadCmd::CJsDownloadCmd;
};

} // namespace Cometel
} // namespace TE
