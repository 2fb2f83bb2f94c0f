#pragma once
// Volt templates (".volt", compared without regard to case). The language name the file
// type gives, "Volt", is the name of the document factory that builds them.

#include "PluginLib/Language/LanguageFileType.h"

namespace TE {
namespace Raptel {

class CVoltFileType final : public PluginLib::CLanguageFileType
{
public:
    explicit CVoltFileType(const std::wstring &id);
    SDK::IFileType *CreateInstance(SDK::IDocument *) override { return new CVoltFileType(GetId()); }
};

} // namespace Raptel
} // namespace TE
