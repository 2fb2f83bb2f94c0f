#pragma once
// Twig templates (".twig", any case). Recognising one while the plug-in is off switches
// it on.

#include "PluginLib/Language/LanguageFileType.h"

namespace TE {
namespace Twig {

class CTwigComponent;

class CTwigFileType final : public PluginLib::CLanguageFileType
{
public:
    CTwigFileType(const std::wstring &id, CTwigComponent *component);

    int IsDocumentOfType(SDK::IDocument *document) override;
    SDK::IFileType *CreateInstance(SDK::IDocument *) override { return new CTwigFileType(GetId(), m_pComponent); }
    // A Twig path; switches the plug-in on when it is off.
    bool IsFileOfType(const std::wstring &name);

private:
    CTwigComponent *m_pComponent;
};

} // namespace Twig
} // namespace TE
