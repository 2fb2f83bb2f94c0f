#pragma once
// The syntax parser component ("IParserComponent") as components and plug-ins see it:
// the parsed-document manager, parsed documents with their component storage and
// language areas, and the document factories that build them.
//
// Operations that callers know under several names keep one name; the others forward
// to it inline.

#include "Interface/Component.h"
#include "Interface/ISymbolStore.h"
#include "Interface/Signals.h"
#include "Lib/Exceptions.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IDocument;
class IStandartDocument;
class IView;
} // namespace SDK

namespace SyntaxParser {

class IReader;
class IParser;
class IGRDocument;
class IGRDocManager;
class IStatesInfo;
class IStatesRegistry;
class IRegionKinds;
class ILanguageInfo;
class IParserMaker;
class IValueFinder;
class IStructureKeeper;
class ILanguageKeeper;
class IGRSemanticTree;
class ISynRegion;
class IACLibraries;
class IItemMaker;
class ISemanticParserBase;

// A stretch of a document in one language; the end is the position after it.
class CGRArea
{
public:
    CGRArea() = default;
    CGRArea(const std::wstring &language,
            const Base::CTextPoint &start,
            const Base::CTextPoint &end)
        : m_sLanguage(language)
        , m_ptStart(start)
        , m_ptEnd(end)
    {}

    const std::wstring &GetLanguage() const { return m_sLanguage; }
    const std::wstring &GetName() const { return m_sLanguage; }
    Base::CTextPoint GetStart() const { return m_ptStart; }
    Base::CTextPoint GetEnd() const { return m_ptEnd; }
    bool IsEmpty() const { return m_sLanguage.empty(); }

    std::wstring m_sLanguage;
    Base::CTextPoint m_ptStart;
    Base::CTextPoint m_ptEnd;
};

// One language of a parsed document.
class IGRLanguagePart
{
public:
    int m_nValid = Base::IBase::Alive;

    virtual std::wstring GetName() = 0;
    // Marks the part for the next Refresh.
    virtual void SetChanged(bool changed) = 0;
    // A flag set before the first parse (the HTML part is told 1).
    virtual void SetFlag(int flag) = 0;

    std::wstring GetLanguageName() { return GetName(); }

protected:
    virtual ~IGRLanguagePart() { m_nValid = Base::IBase::Dead; }
};

class IGRDocument : public SDK::IComponentsStorage1<IGRDocument>
{
public:
    using DocSignal = SDK::Signal<void(IGRDocument *)>;

    // The text was replaced wholesale (reload, re-typing): what was known is gone.
    DocSignal sigReset;
    // After every pass, also incremental ones.
    DocSignal sigParsed;
    DocSignal &sigGRDocChanged = sigParsed;
    DocSignal &sigUpdate = sigParsed;
    // After every pass, without argument.
    SDK::Signal<void()> sigParsedNotify;
    // A view attached to the document.
    SDK::Signal<void(SDK::IView *)> sigView;
    // Around BeginUpdate ... EndUpdate.
    DocSignal sigBeginUpdate;
    DocSignal sigEndUpdate;

    int m_nValid = Base::IBase::Alive;

    IGRDocument() = default;
    IGRDocument(const IGRDocument &) = delete;
    IGRDocument &operator=(const IGRDocument &) = delete;

    // Identity. Null for private copies and temporary documents.
    virtual SDK::IStandartDocument *GetDocument() = 0;
    virtual bool HasEditor() = 0;
    virtual std::wstring GetPathName() = 0;
    // The name of the factory that built the document.
    virtual std::wstring GetFactoryName() = 0;
    virtual void SetFactoryName(const std::wstring &name) = 0;

    // Parse(1): a full pass, synchronous on the calling thread.
    virtual void Parse(int full) = 0;
    // Applies the edits not parsed yet and runs their pass now.
    virtual void Refresh(bool full) = 0;
    // Handlers attached between these two see one whole-document pass at the end.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;

    // Language stretches in document order.
    virtual std::vector<CGRArea> GetAreas() = 0;
    // The text the parser holds from..to, lines joined by "\n" (after a pass the
    // editor's text; the positions of the trees are in it), into text. It comes a
    // UTF-16 unit a wchar_t, so that its length is the columns it spans.
    virtual void GetText(const Base::CTextPoint &from, const Base::CTextPoint &to, std::wstring &text) = 0;
    // Whether that text holds c.
    virtual bool Holds(const Base::CTextPoint &from, const Base::CTextPoint &to, wchar_t c)
    {
        std::wstring text;
        GetText(from, to, text);
        return text.find(c) != std::wstring::npos;
    }
    // The area holding the position; an empty area when none does.
    virtual CGRArea GetAreaAt(const Base::CTextPoint &pos) = 0;
    // The language part at the position: the host's where no area is.
    virtual IGRLanguagePart *GetLanguageAt(const Base::CTextPoint &pos) = 0;
    // The semantic parser of every language of the document, the host's first
    // (ISemanticParser.h).
    virtual std::vector<boost::shared_ptr<ISemanticParserBase>> GetLanguageParts() = 0;
    // The semantic parser of a language ("PHP"); empty when the document has none.
    virtual boost::shared_ptr<ISemanticParserBase> GetSemanticParser(const std::wstring &language) = 0;
    // Null when the document has no part of that name.
    virtual IGRLanguagePart *GetLanguagePart(const std::wstring &name) = 0;

    // The document's "IReader" and "IParser" components.
    virtual boost::shared_ptr<IReader> GetReader() = 0;
    virtual boost::shared_ptr<IParser> GetParser() = 0;
    // The language, its word characters and the lexer states at a position.
    virtual IStatesInfo *GetStatesInfo() = 0;

    // Structure: bracket pairs and tags, languages and code areas, the semantic tree
    // (IGRStructure.h, IGRSemanticTree.h). Owned by the document.
    virtual IStructureKeeper *GetStructureKeeper() = 0;
    virtual ILanguageKeeper *GetLanguageKeeper() = 0;
    virtual IGRSemanticTree *GetSemanticTree() = 0;
    // Pairs the i-th of the opening region kinds with the i-th of the closing ones in
    // the language's bracket tree, from the next pass on.
    virtual void AddBracketParser(const std::vector<ISynRegion *> &openKinds,
                                  const std::vector<ISynRegion *> &closeKinds,
                                  const std::wstring &language,
                                  const std::wstring &name)
        = 0;
    // Whether code-intelligence handlers apply here: the document of an editor document
    // that has a completion manager; no for temporary documents, private copies and
    // project files parsed for plug-ins. Asked before the first handler is added.
    virtual bool HasHandlers() { return false; }
    ILanguageKeeper *GetLanguageRanges() { return GetLanguageKeeper(); }
    ILanguageKeeper *GetLanguageService() { return GetLanguageKeeper(); }
    ILanguageKeeper *GetLanguageZones() { return GetLanguageKeeper(); }

    SDK::IStandartDocument *GetStandartDocument() { return GetDocument(); }
    std::wstring GetFilePath() { return GetPathName(); }
    std::wstring GetPath() { return GetPathName(); }
    std::wstring GetLanguage() { return GetFactoryName(); }
    void SetLanguage(const std::wstring &name) { SetFactoryName(name); }
    void Reparse(bool full) { Parse(full ? 1 : 0); }
    CGRArea GetLanguageRegionAt(const Base::CTextPoint &pos) { return GetAreaAt(pos); }
    CGRArea GetRegionAt(const Base::CTextPoint &pos) { return GetAreaAt(pos); }
    IGRLanguagePart *GetLanguageAt(int x, int y) { return GetLanguageAt(Base::CTextPoint(x, y)); }
    IGRLanguagePart *GetSectionAt(const Base::CTextPoint &pos) { return GetLanguageAt(pos); }
    std::vector<boost::shared_ptr<ISemanticParserBase>> GetSemanticParsers() { return GetLanguageParts(); }

protected:
    ~IGRDocument() override { m_nValid = Base::IBase::Dead; }
};

using GRDocumentPtr = boost::shared_ptr<IGRDocument>;
using GRDocumentStorage = SDK::IComponentsStorage1<IGRDocument>;

// Builds parsed documents of one kind of file.
class IGRDocumentFactory
{
public:
    virtual ~IGRDocumentFactory() = default;

    virtual bool IsMyDocument(SDK::IDocument *document) = 0;
    virtual bool Reserved1(const GRDocumentPtr &, const GRDocumentPtr &) { return false; }
    // Sets the document up in place: reader, parser and its languages, colouriser.
    // create 1: build it even when the file is not the factory's.
    virtual bool CreateDocument(const GRDocumentPtr &document, SDK::IDocument *source, int create)
        = 0;
    // Adds a reader and a parser of the language to the storage when the factory knows
    // it (names compared exactly).
    virtual bool CreateEmbeddedParser(GRDocumentStorage *storage,
                                      const boost::shared_ptr<IReader> &reader,
                                      const std::wstring &language)
        = 0;
    virtual bool Reserved2(const GRDocumentPtr &, const GRDocumentPtr &) { return false; }
    // Every new PHP document is shown to every factory.
    virtual void OfferDocument(const GRDocumentPtr &, int, int) {}
    // A factory that takes the document over changes its factory name.
    virtual void AttachToDocument(const GRDocumentPtr &, SDK::IDocument *, int) {}
    virtual std::wstring GetName() = 0;
    virtual std::wstring GetBaseName() = 0;
};

using GRFactoryPtr = boost::shared_ptr<IGRDocumentFactory>;

// One parsed document per open document. Thread-safe.
class IGRDocManager
{
public:
    using CreatedSignal = SDK::Signal<void(const GRDocumentPtr &)>;

    // Once per new parsed document, after its factory built it, on the GUI thread.
    CreatedSignal sigDocumentCreated;
    CreatedSignal &sigGRDocCreated = sigDocumentCreated;
    CreatedSignal &DocumentAdded = sigDocumentCreated;
    // The editor document went away.
    SDK::Signal<void(SDK::IDocument *)> sigDocumentGone;

    int m_nValid = Base::IBase::Alive;

    IGRDocManager() = default;
    IGRDocManager(const IGRDocManager &) = delete;
    IGRDocManager &operator=(const IGRDocManager &) = delete;

    // Throws CWorkError when the document has no parsed document.
    virtual GRDocumentPtr GetDocument(SDK::IStandartDocument *document) = 0;
    // Empty when there is none.
    virtual GRDocumentPtr FindDocument(SDK::IStandartDocument *document) = 0;
    virtual std::vector<GRDocumentPtr> GetDocuments() = 0;

    virtual void AddFactory(const GRFactoryPtr &factory) = 0;
    virtual GRFactoryPtr FindFactory(const std::wstring &name) = 0;
    virtual void RemoveFactory(const std::wstring &name) = 0;
    virtual void ReofferDocuments(const std::wstring &factoryName) = 0;

    // A parsed document for the editor document (again, after its type changed).
    virtual void AddDocument(SDK::IStandartDocument *document) = 0;
    // A factory's CreateDocument registers the parsed document it is building for its
    // editor document; nothing is built again.
    virtual void AddDocument(const GRDocumentPtr &document) = 0;
    virtual void RemoveDocument(SDK::IStandartDocument *document) = 0;

    // A temporary parsed document of the reader's text in that language; empty when no
    // factory knows the language.
    virtual GRDocumentPtr ParseText(const boost::shared_ptr<IReader> &reader,
                                    const std::wstring &language)
        = 0;
    // A parsed document without editor document; empty on failure.
    virtual GRDocumentPtr CreateDocument(const boost::shared_ptr<IReader> &reader,
                                         const std::wstring &path,
                                         const std::wstring &factoryName)
        = 0;
    // (path, 0): the parsed document of an open file. (path): a private copy built from
    // the file on disk, for the calling (worker) thread. Empty when none.
    virtual GRDocumentPtr OpenDocument(const std::wstring &path, int reserved) = 0;
    virtual GRDocumentPtr OpenDocument(const std::wstring &path) = 0;

protected:
    virtual ~IGRDocManager() { m_nValid = Base::IBase::Dead; }
};

class IParserComponent
{
public:
    using LanguageQuery = ISymbolStore::LanguageQuery;

    // After every parse pass of any document.
    SDK::Signal<void()> sigParsed;
    // A view attached to a parsed document.
    SDK::Signal<void(SDK::IView *)> sigView;
    // Raised while the declarations of a name are collected: handlers append theirs.
    SDK::Signal<void(const std::wstring &, std::vector<SSymbolData> &)> sigDeclarationSearch;
    // The class that "$this" stands for at the caret; handlers write it when they know.
    SDK::Signal<void(std::wstring &)> sigThisClassRequest;
    // The navigation command asks for the file corresponding to the active one: 1 when a
    // handler took it.
    boost::signals2::signal<int(), SDK::FirstNonZero> sigCorrespondingFile;
    // A request with a text; the parser itself answers 0.
    boost::signals2::signal<int(const std::wstring &), SDK::FirstNonZero> sigStringRequest;
    // Asked with the language at the caret and the caret before the parser adds its own
    // completions to a list: true (from any handler, also one of the project cache's
    // sigLanguageQuery) leaves them out, so a template language written there completes
    // by its own handlers alone.
    LanguageQuery sigLanguageQuery;

    virtual IGRDocManager *GetDocManager() = 0;
    virtual int GetSetting() = 0;
    // The identities of the lexer states' kinds (IStatesRegistry.h).
    virtual IStatesRegistry *GetStatesRegistry() = 0;
    virtual IRegionKinds *GetRegionKinds() = 0;
    virtual ILanguageInfo *GetLanguageInfo() = 0;
    virtual IParserMaker *GetParserMaker() = 0;
    // Colours and special characters written in a text (IValueFinder.h).
    virtual IValueFinder *GetValueFinder() = 0;
    // The region object of the CSS semantic tree's style rules.
    virtual ISynRegion *GetCssRuleRegion() = 0;
    // The language key of a symbol table: 0 PHP classes, 1 JavaScript.
    virtual std::wstring GetLanguageKey(int table) = 0;

    // The project-level services: the ready notification after a project's first parse.
    virtual IGRServices *GetServices() = 0;
    virtual IGRPhpServices *GetPhpServices() = 0;
    // The symbol store, also the code structure (project cache) of the project events.
    virtual ISymbolStore *GetSymbolStore() = 0;
    // Opens the file of the first declaration of the name with that kind (any kind when
    // null) and selects the declared name; does nothing when there is none.
    virtual void GoToDeclaration(const std::wstring &name, ISynRegion *kind) = 0;
    // The declarations of a name: the symbol table's, then those of sigDeclarationSearch.
    virtual std::vector<SSymbolData> FindDeclarations(const std::wstring &name) = 0;
    // Completion libraries and the maker of completion items (IACManager.h).
    virtual IACLibraries *GetACLibraries() = 0;
    virtual IItemMaker *GetItemMaker() = 0;
    IItemMaker *GetItemFactory() { return GetItemMaker(); }

    ISymbolStore *GetSymbolDatabase() { return GetSymbolStore(); }
    ICodeStructure *GetCodeStructure() { return GetSymbolStore(); }
    ICodeStructure *GetProjectCache() { return GetSymbolStore(); }
    IRegionKinds *GetLanguageTable() { return GetRegionKinds(); }
    IRegionKinds *GetPhpDescription() { return GetRegionKinds(); }
    ILanguageInfo *GetKindTable() { return GetLanguageInfo(); }

    IParserComponent() = default;
    IParserComponent(const IParserComponent &) = delete;
    IParserComponent &operator=(const IParserComponent &) = delete;

protected:
    virtual ~IParserComponent() = default;
};

} // namespace SyntaxParser
} // namespace TE
