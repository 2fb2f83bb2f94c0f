#pragma once
// The syntax parser component ("IParserComponent"): the parsed-document manager with
// the built-in languages' factories, and the colours of the languages' region kinds.

#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/SDKImpl.h"

#include <QObject>

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

namespace TE {
namespace SyntaxParser {

class CGRDocManager;
class CLanguageColors;
class CValueFinder;
class CParserMaker;
class CSymbolIndex;
class CProjectIndexer;
class CParserServices;
class CACLibraries;
class CPhpCompletion;
class CJsCompletion;
class CItemMaker;
class CSelectorTable;

class CParserComponent : public TE::SDK::CApplicationComponent,
                         public IParserComponent,
                         public IPythonNames,
                         public IClassRecords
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
    IACLibraries *GetACLibraries() override;
    IItemMaker *GetItemMaker() override;
    // Table 0: the PHP classes (documents, project index, catalogue, libraries); table 1:
    // the JavaScript classes of the open documents and the libraries.
    bool FindClassBases(int tableKind, const std::wstring &className, std::vector<std::wstring> &bases) override;

    // Reads the colour preferences again and, when they changed, re-colours every
    // parsed document (done on every save of the preferences).
    void ApplyColorPreferences();
    // Repaints the documents of languages that plug-ins bring: their own handlers of the
    // preferences' save copy the new colours into their regions.
    void RecolourPluginDocuments();

    CProjectIndexer &GetIndexer() { return *m_pIndexer; }
    CSymbolIndex &GetSymbolIndex() { return *m_pSymbols; }
    CPhpCompletion &GetPhpCompletion() { return *m_pPhp; }

    // A line for the user in the output window (the lines wait for it until it exists).
    void Report(const std::wstring &line);

private:
    std::unique_ptr<CLanguageColors> m_pColors;
    std::unique_ptr<CGRDocManager> m_pManager;
    std::unique_ptr<CValueFinder> m_pValueFinder;
    std::unique_ptr<CParserMaker> m_pParserMaker;
    std::unique_ptr<CParserServices> m_pServices;
    std::unique_ptr<CSymbolIndex> m_pSymbols;
    std::unique_ptr<CProjectIndexer> m_pIndexer;
    std::unique_ptr<CACLibraries> m_pLibraries;
    std::unique_ptr<CPhpCompletion> m_pPhp;
    std::unique_ptr<CJsCompletion> m_pJs;
    std::unique_ptr<CItemMaker> m_pItemMaker;
    std::unique_ptr<CSelectorTable> m_pSelectors;
    TE::SDK::IApplication *m_pAppSeen = nullptr;
    std::vector<std::wstring> m_reports;
    bool m_bToolTipsAdded = false;
    void AddFunctionToolTips();
    boost::signals2::scoped_connection m_saved;
    // The context of the repaint that follows a save (gone with the component).
    std::unique_ptr<QObject> m_pAfterSave;
    boost::signals2::scoped_connection m_documentCreated;
    boost::signals2::scoped_connection m_correspondingFile;
    boost::signals2::scoped_connection m_goToDeclaration;
    // Asks the project cache's language question (goes before the cache).
    boost::signals2::scoped_connection m_languageQuery;
};

} // namespace SyntaxParser
} // namespace TE
