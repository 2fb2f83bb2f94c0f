#pragma once
// The syntax parser component ("IParserComponent"): the parsed-document manager with
// the built-in languages' factories, and the colours of the languages' region kinds.

#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/SDKImpl.h"

#include <boost/signals2/connection.hpp>

#include <memory>

namespace TE {
namespace SyntaxParser {

class CGRDocManager;
class CLanguageColors;
class CValueFinder;
class CParserMaker;
class CSymbolIndex;
class CProjectIndexer;
class CParserServices;

class CParserComponent : public TE::SDK::CApplicationComponent, public IParserComponent, public IPythonNames
{
public:
    CParserComponent();
    ~CParserComponent() override;

    std::wstring GetComponentName() override { return L"IParserComponent"; }
    void InitComponent(TE::SDK::IApplication *app) override;

    IGRDocManager *GetDocManager() override;
    int GetSetting() override { return 0; }
    IStatesRegistry *GetStatesRegistry() override;
    IRegionKinds *GetRegionKinds() override;
    ILanguageInfo *GetLanguageInfo() override;
    IParserMaker *GetParserMaker() override;
    IValueFinder *GetValueFinder() override;
    IGRServices *GetServices() override;
    IGRPhpServices *GetPhpServices() override;
    ISymbolStore *GetSymbolStore() override;
    std::wstring GetLanguageKey(int table) override;
    void GoToDeclaration(const std::wstring &name, ISynRegion *kind) override;
    std::vector<SSymbolData> FindDeclarations(const std::wstring &name) override;
    ISynRegion *GetCssRuleRegion() override;
    std::vector<std::wstring> ResolvePythonName(IGRDocument *document,
                                                const Base::CTextPoint &pos,
                                                const std::wstring &word) override;

    // Reads the colour preferences again and, when they changed, re-colours every
    // parsed document (done on every save of the preferences).
    void ApplyColorPreferences();

    CProjectIndexer &GetIndexer() { return *m_pIndexer; }
    CSymbolIndex &GetSymbolIndex() { return *m_pSymbols; }

private:
    std::unique_ptr<CLanguageColors> m_pColors;
    std::unique_ptr<CGRDocManager> m_pManager;
    std::unique_ptr<CValueFinder> m_pValueFinder;
    std::unique_ptr<CParserMaker> m_pParserMaker;
    std::unique_ptr<CParserServices> m_pServices;
    std::unique_ptr<CSymbolIndex> m_pSymbols;
    std::unique_ptr<CProjectIndexer> m_pIndexer;
    TE::SDK::IApplication *m_pAppSeen = nullptr;
    boost::signals2::scoped_connection m_saved;
};

} // namespace SyntaxParser
} // namespace TE
