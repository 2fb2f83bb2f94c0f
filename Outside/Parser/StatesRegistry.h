#pragma once
// The program's states registry, region-kind tables and kind numbers: the kinds the
// built-in languages' states put regions in, one instance each for the whole program.

#include "Interface/IScopes.h"
#include "Interface/IStatesRegistry.h"

#include <string>

namespace TE {
namespace SyntaxParser {

class CStatesRegistry final : public IStatesRegistry, public IRegionKinds, public ILanguageInfo
{
public:
    // The one registry; safe from any thread.
    static CStatesRegistry &Get();

    ISynRegion *GetPhpKind(EPhpKind kind) override { return m_aPhp[kind]; }
    ISynRegion *GetIgnorableKind(EIgnorable kind) override { return m_aIgnorable[kind]; }
    std::vector<ISynRegion *> GetIgnorableKinds() override;
    bool IsIgnorable(const ISynRegion *kind) override;
    ISynRegion *GetCssKind(ECssKind kind) override { return m_aCss[kind]; }
    std::vector<ISynRegion *> GetNameKinds(ENameGroup group) override;
    ISynRegion *FindKind(const std::wstring &fullName) override;

    ISynRegion *GetPhpRole(EPhpRole role) override;
    ISynRegion *GetHtmlRole(EHtmlRole role) override;
    ISynRegion *GetPhpSymbolKind(EPhpSymbol symbol) override;
    std::vector<ISynRegion *> GetLanguageKinds(const std::wstring &language) override;
    std::vector<ISynRegion *> GetLeafKinds() override;
    bool IsRole(const ISynRegion *kind, EPhpRole role) override;
    bool IsRole(const ISynRegion *kind, EHtmlRole role) override;

    int GetDeclaredVariableKind() override { return kDeclaredVariable; }
    int GetIdSelectorKind() override { return kIdSelector; }
    int GetClassSelectorKind() override { return kClassSelector; }
    int GetColonSelectorKind() override { return kColonSelector; }

    // The names the kinds carry after "PHP:" and the style-sheet kinds after "<language>:".
    static const wchar_t *PhpName(EPhpKind kind);
    static const wchar_t *IgnorableName(EIgnorable kind);
    static const wchar_t *CssName(ECssKind kind);

    // The kind the scope table's symbols carry for a variable ("var", "let", "const");
    // parameters have a kind of their own.
    static constexpr int kDeclaredVariable = int(SScopeSymbol::Variable);
    static constexpr int kIdSelector = 1;
    static constexpr int kClassSelector = 2;
    static constexpr int kColonSelector = 3;

private:
    CStatesRegistry();

    ISynRegion *m_aPhp[PhpKindCount] = {};
    ISynRegion *m_aIgnorable[IgnorableCount] = {};
    ISynRegion *m_aCss[CssKindCount] = {};
    ISynRegion *m_aPhpRole[PhpRoleCount] = {};
    ISynRegion *m_aHtmlRole[HtmlRoleCount] = {};
    // The further kinds of the roles that cover several.
    std::vector<ISynRegion *> m_aPhpAlso[PhpRoleCount];
    std::vector<ISynRegion *> m_aHtmlAlso[HtmlRoleCount];
};

} // namespace SyntaxParser
} // namespace TE
