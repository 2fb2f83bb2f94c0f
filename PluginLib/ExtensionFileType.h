#pragma once
// A kind of file a plug-in registers with the document manager by its extensions: the
// documents whose title ends in one of them (case aside), one language, one dialog
// filter. Each document gets a copy.

#include "Interface/IDocument.h"

#include <string>
#include <vector>

namespace TE {
namespace PluginLib {

class CExtensionFileType : public SDK::IFileType
{
public:
    // extensions without the dot, the first the one new files get.
    CExtensionFileType(const std::wstring &language, const std::wstring &filter, std::vector<std::wstring> extensions);

    void Release() override { delete this; }
    int IsDocumentOfType(SDK::IDocument *document) override;
    int IsCompatibleDocument(SDK::IDocument *) override { return 0; }
    std::wstring GetLanguageName() override { return m_sLanguage; }
    std::wstring GetFilter() override { return m_sFilter; }
    std::vector<std::wstring> GetExtensions() override { return m_extensions; }
    SDK::IFileType *CreateInstance(SDK::IDocument *) override { return new CExtensionFileType(*this); }

private:
    std::wstring m_sLanguage;
    std::wstring m_sFilter;
    std::vector<std::wstring> m_extensions;
};

} // namespace PluginLib
} // namespace TE
