#pragma once
// The Inkwell plug-in's document manager: it follows the parsed documents of an open
// site (a project holding "wp-content"), and every parsed PHP document while the plug-in
// is switched on. A document whose path ends with "php" gets the theme block collector
// and, when it is shown in the editor, the template-tag argument parser and its
// completion. It owns what they share: the completion data of "wpac.xml", the theme
// block cache and the theme conversion reading it.

#include "WPACDataLoader.h"
#include "WPThemeConvertor.h"
#include "WPThemePhpParser.h"

#include "PluginLib/Framework/FrameworkDocManager.h"

namespace TE {
namespace Inkwell {

class CWPDocManager : public PluginLib::CFrameworkDocManager
{
public:
    explicit CWPDocManager(SDK::IApplication *app);

    // The plug-in's filter: the path ends with "php".
    static bool Qualifies(const std::wstring &path);

    const CWPACDataLoader &GetACData() const
    {
        EnsureData();
        return m_data;
    }
    CWPThemeBlockCache &GetBlockCache() { return m_cache; }
    CWPThemeConvertor &GetThemeConvertor() { return m_convertor; }

    // The plug-in's switch.
    void Activate() { Enable(); }
    void Deactivate() { Disable(); }

protected:
    bool IsFrameworkProject(const std::wstring &folder) override;
    bool TakesDocument(const SyntaxParser::GRDocumentPtr &document) const override;
    void Equip(const SyntaxParser::GRDocumentPtr &document,
               const SyntaxParser::SemanticParserPtr &part) override;
    std::vector<std::wstring> ComponentNames() const override;
    std::vector<std::wstring> CompletionHandlerNames() const override;

private:
    CWPACDataLoader m_data;
    CWPThemeBlockCache m_cache;
    CWPThemeConvertor m_convertor;
};

} // namespace Inkwell
} // namespace TE
