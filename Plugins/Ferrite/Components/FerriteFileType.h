#pragma once
// Go source files (".go"). The language name the file type gives is "Ferrita": the
// document factory still claims the files by their names.

#include "PluginLib/Language/LanguageFileType.h"

namespace TE {
namespace Ferrite {

class CFerriteFileType final : public PluginLib::CLanguageFileType
{
public:
    explicit CFerriteFileType(const std::wstring &id);
    SDK::IFileType *CreateInstance(SDK::IDocument *) override { return new CFerriteFileType(GetId()); }
};

} // namespace Ferrite
} // namespace TE
