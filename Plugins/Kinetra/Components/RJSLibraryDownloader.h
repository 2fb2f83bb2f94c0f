#pragma once
// Kinetra's download wizard: React's four minimal and four development files, as the
// frameworks list names them, into a folder.

#include "JavaScript/LibraryDownloader.h"

namespace TE {
namespace Kinetra {

PluginLib::SJsDownloaderTraits KinetraDownloaderTraits();

class CRJSLibraryDownloader final : public PluginLib::CJsLibraryDownloader
{
public:
    CRJSLibraryDownloader();

    SDK::ICommand *MakeCommand() override;
};

class CRJSDownloadCmd final : public PluginLib::CJsDownloadCmd
{
public:
    using CJsDownloadCmd::CJsDownloadCmd;
};

} // namespace Kinetra
} // namespace TE
