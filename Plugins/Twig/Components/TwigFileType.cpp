/*
 * Recognises Twig documents and paths through the language base class and takes a positive answer
 * as the moment to switch the component on. The base class decides from the traits built here, and
 * both checks return its answer unchanged.
 */
#include "TwigFileType.h"

#include "TwigComponent.h"

namespace TE {
namespace Twig {

namespace {

PluginLib::SFileTypeTraits Traits()
{
    PluginLib::SFileTypeTraits traits;
    traits.name = L"Twig";
    traits.filter = L"Twig File (*.twig)|*.twig|";
    traits.extension = L"twig";
    traits.languageName = L"Twig";
    traits.assertLine = 40;
    traits.assertSource = "..\\Components\\TwigFileType";
    return traits;
}

} // namespace

CTwigFileType::CTwigFileType(const std::wstring &id, CTwigComponent *component)
    : CLanguageFileType(Traits(), id)
    , m_pComponent(component)
{}

int CTwigFileType::IsDocumentOfType(SDK::IDocument *document)
{
    const int mine = CLanguageFileType::IsDocumentOfType(document);
    // The state is tested first because Toggle flips it: recognising a second Twig document must
    // not switch the plug-in off again.
    if (mine && m_pComponent && !m_pComponent->IsOn())
        m_pComponent->Toggle();
    return mine;
}

bool CTwigFileType::IsFileOfType(const std::wstring &name)
{
    const bool mine = CLanguageFileType::IsFileOfType(name);
    if (mine && m_pComponent && !m_pComponent->IsOn())
        m_pComponent->Toggle();
    return mine;
}

} // namespace Twig
} // namespace TE
