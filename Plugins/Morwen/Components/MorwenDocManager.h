#pragma once
// Tells a Morwen project (its folder holds "vendor/morwen") when it opens and closes,
// and equips the parsed documents: the first PHP part of a document of a Morwen project
// (or of any project while the plug-in is on) gets the service-provider scanner and, in
// an editor, the facade completion; every Blade template in an editor gets the Blade
// completion, whether the plug-in is on or not. Switched off, the scanners and facade
// handlers leave every document; the Blade handlers stay.

#include "MorwenFacadeStore.h"

#include "PluginLib/Framework/FrameworkDocManager.h"

#include "Interface/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IPlugin;
}
namespace Morwen {

class CMorwenDocManager final : public PluginLib::CFrameworkDocManager
{
public:
    CMorwenDocManager(SDK::IApplication *app,
                      SMorwenFacadeStore *store,
                      const std::vector<std::wstring> *keywords,
                      SDK::IPlugin *component);

    static bool IsMorwenProject(const std::wstring &folder);

    // Raised when a Morwen project opened, and when it closed.
    SDK::Signal<void()> sigMorwenProjectOpened;
    SDK::Signal<void()> sigMorwenProjectClosed;

    void OnProjectOpened(Portfolio::IPortfolio *project) override;
    void OnProjectClosed(Portfolio::IPortfolio *project) override;

    void Activate() { Enable(); }
    void Deactivate() { Disable(); }

    // A Blade template in an editor gets its completion handler, once.
    void OnBladeDocument(const SyntaxParser::GRDocumentPtr &document);

    // What fills the keyword list: run after the main window shows, or before the first
    // handler that reads the list is made or at EnsureKeywords, whichever comes first.
    void DeferKeywords(std::function<void()> load) { AddData(std::move(load)); }
    void EnsureKeywords() const { EnsureData(); }

protected:
    bool IsFrameworkProject(const std::wstring &folder) override { return IsMorwenProject(folder); }
    // Documents with a PHP part that are no Blade templates (those complete facades by
    // their own handler).
    bool TakesDocument(const SyntaxParser::GRDocumentPtr &document) const override;
    void Equip(const SyntaxParser::GRDocumentPtr &document,
               const SyntaxParser::SemanticParserPtr &part) override;
    std::vector<std::wstring> ComponentNames() const override;
    std::vector<std::wstring> CompletionHandlerNames() const override;

private:
    SMorwenFacadeStore *m_pStore;
    const std::vector<std::wstring> *m_pKeywords;
    SDK::IPlugin *m_pComponent;
    boost::signals2::scoped_connection m_blade;
};

} // namespace Morwen
} // namespace TE
