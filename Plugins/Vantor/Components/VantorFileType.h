#pragma once
// "Vantor files": a site's module, install, theme, engine, profile and test files, which
// are PHP.

#include "Interface/IDocument.h"

namespace TE {
namespace Vantor {

class CVantorFileType final : public SDK::IFileType
{
public:
    void Release() override { delete this; }
    int IsDocumentOfType(SDK::IDocument *document) override;
    int IsCompatibleDocument(SDK::IDocument *) override { return 0; }
    std::wstring GetLanguageName() override { return L"PHP"; }
    std::wstring GetFilter() override;
    std::vector<std::wstring> GetExtensions() override;
    SDK::IFileType *CreateInstance(SDK::IDocument *) override { return new CVantorFileType; }
};

} // namespace Vantor
} // namespace TE
