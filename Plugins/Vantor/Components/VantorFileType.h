#pragma once
// "Vantor files": a site's module, install, theme, engine, profile and test files, which
// are PHP.

#include "PluginLib/ExtensionFileType.h"

namespace TE {
namespace Vantor {

class CVantorFileType final : public PluginLib::CExtensionFileType
{
public:
    CVantorFileType()
        : CExtensionFileType(L"PHP",
                             L"Vantor files (*.module *.install *.theme *.engine *.profile *.test)",
                             {L"module", L"install", L"theme", L"engine", L"profile", L"test"})
    {}
};

} // namespace Vantor
} // namespace TE
