#pragma once
// Selecta's download wizard: a version, a folder and up to four files (minimal,
// development, Mobile, UI) from the frameworks list.

#include "JavaScript/LibraryDownloader.h"

namespace TE {
namespace Selecta {

PluginLib::SJsDownloaderTraits SelectaDownloaderTraits();

class CJQLibraryDownloader final : public PluginLib::CJsLibraryDownloader
{
public:
    CJQLibraryDownloader();
    SDK::ICommand *MakeCommand() override;
};

class CJQDownloadCmd final : public PluginLib::CJsDownloadCmd
{
public:
    using CJsDownloadCmd::CJsDownloadCmd;
};

} // namespace Selecta
} // namespace TE
