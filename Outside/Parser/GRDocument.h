#pragma once
// A parsed document: the parse driver of one text with its per-document components.
// For an open document it follows the editor buffer's edits: they are collected as
// they happen and parsed together a moment after typing stops, so a keystroke costs
// no lexing and no handler pass of its own.

#include "Interface/IParserComponent.h"
#include "Interface/ISemanticParser.h"
#include "Interface/SDKImpl.h"
#include "Outside/Parser/CodeAreaPainter.h"
#include "Outside/Parser/ParseDriver.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace TE {
namespace SyntaxParser {

// The document's "IParser": the driver, kept in the component storage.
class CDocParser final : public CParseDriver, public SDK::IComponent1<IGRDocument>
{
public:
    void InitComponent(IGRDocument *) override {}
    std::wstring GetComponentName() override { return L"IParser"; }
};

class CDocStructure;
class CGRDocument;

// One language of a parsed document, also its semantic parser: the symbol tree of the
// last pass, built at the first question after it (PHP's; the others' stay empty).
class CGRLanguagePart final : public IGRLanguagePart, public ISemanticParserBase
{
public:
    CGRLanguagePart(CGRDocument &document, const std::wstring &name)
        : m_pDocument(&document)
        , m_sName(name)
    {}
    ~CGRLanguagePart() override = default;
    std::wstring GetName() override { return m_sName; }
    void SetChanged(bool changed) override { m_bChanged = changed; }
    void SetFlag(int flag) override { m_nFlag = flag; }

    void InitComponent(IGRDocument *) override {}
    std::wstring GetComponentName() override { return L"C" + m_sName + L"SemanticParser"; }
    CSymbolRecordTree *GetSymbolTree() override;
    std::wstring GetLanguage() override { return m_sName; }

    bool IsChanged() const { return m_bChanged; }
    // A pass begins: what was written into the tree goes with it.
    void DropTree() { m_bTreeDue = true; }
    // The document goes; a plug-in may still hold the part: it keeps its last tree.
    void Orphan() { m_pDocument = nullptr; }

private:
    CGRDocument *m_pDocument;
    std::wstring m_sName;
    bool m_bChanged = false;
    int m_nFlag = 0;
    CSymbolRecordTree m_tree;
    bool m_bTreeDue = true;
    uint64_t m_nTreeRevision = 0;
};

class CGRDocument final : public SDK::CStorageImpl<IGRDocument>
{
public:
    // Debounce of the pass after typing.
    static constexpr int kPassDelayMs = 150;
    // How long a walk index unasked for stays.
    static constexpr int kWalkIndexIdleMs = 3000;
    // A large text is first painted this many lines at a time, between events.
    static constexpr int kSliceLines = 1000;

    // document: the open document it follows, null for temporary documents and private
    // copies; path: the file it stands for.
    CGRDocument(SDK::IStandartDocument *document, const std::wstring &path);
    ~CGRDocument() override;

    // Adds the components every document carries that live outside the engine (the
    // completion and function-tooltip managers of the program); set once at start-up.
    using ComponentMaker = void (*)(CGRDocument &document);
    static void SetComponentMaker(ComponentMaker maker);
    bool HasHandlers() override;

    // A component is initialised as it comes; one that receives regions stops receiving
    // them as it goes, even while someone else still holds it. A parser with a language
    // (a factory's own, from the parser maker) added to a document that has none yet
    // becomes the document's parser, and the reader it reads, when that was added
    // before, the document's reader: they replace the document's own in the storage.
    void AddComponent(ComponentPtr component) override;
    void RemoveComponent(const std::wstring &name) override;
    // Every component in the order the storage keeps them.
    using CStorageImpl<IGRDocument>::Components;

    SDK::IStandartDocument *GetDocument() override { return m_pDocument; }
    bool HasEditor() override { return m_pDocument != nullptr; }
    std::wstring GetPathName() override;
    std::wstring GetFactoryName() override { return m_sFactoryName; }
    void SetFactoryName(const std::wstring &name) override { m_sFactoryName = name; }

    void Parse(int full) override;
    void Refresh(bool full) override;
    void BeginUpdate() override;
    void EndUpdate() override;

    std::vector<CGRArea> GetAreas() override;
    void
    GetText(const Base::CTextPoint &from, const Base::CTextPoint &to, std::wstring &text) override;
    bool Holds(const Base::CTextPoint &from, const Base::CTextPoint &to, wchar_t c) override;
    CGRArea GetAreaAt(const Base::CTextPoint &pos) override;
    IGRLanguagePart *GetLanguageAt(const Base::CTextPoint &pos) override;
    std::vector<SemanticParserPtr> GetLanguageParts() override;
    SemanticParserPtr GetSemanticParser(const std::wstring &language) override;
    IGRLanguagePart *GetLanguagePart(const std::wstring &name) override;
    using IGRDocument::GetLanguageAt;

    boost::shared_ptr<IReader> GetReader() override;
    boost::shared_ptr<IParser> GetParser() override;
    IStatesInfo *GetStatesInfo() override { return m_pStatesInfo.get(); }
    IStructureKeeper *GetStructureKeeper() override;
    ILanguageKeeper *GetLanguageKeeper() override;
    IGRSemanticTree *GetSemanticTree() override;
    void AddBracketParser(const std::vector<ISynRegion *> &openKinds,
                          const std::vector<ISynRegion *> &closeKinds,
                          const std::wstring &language,
                          const std::wstring &name) override;
    CDocStructure &GetStructure() { return *m_pStructure; }

    CDocParser &GetDriver() { return *m_pParser; }
    // The factory that built the document (a plug-in may rename it afterwards).
    const std::wstring &GetBuiltBy() const { return m_sBuiltBy; }
    void SetBuiltBy(const std::wstring &name) { m_sBuiltBy = name; }
    // The text the document parses when it has no editor document.
    void SetSourceText(const std::wstring &text) { m_sSourceText = text; }
    // A document without editor document that its creator refills: each full parse
    // reads the reader's text.
    void SetSourceReader(const boost::shared_ptr<IReader> &reader) { m_pSourceReader = reader; }

    // Lexes the text (the editor's, or the source text) without a handler pass.
    void Load();
    // The whole-document pass over what Load lexed.
    void PassLoaded();
    // Lines not painted yet by the first pass of a large text (0 when none).
    int GetUnpaintedLines() const;
    // Follows the editor buffer's edits from now on.
    void Attach();
    // Stops following the editor document (it closes, or the document is re-made).
    void Detach();
    // The editor document goes away: nothing may reach it any more.
    void Forget();
    // Whole-document pass that repaints everything (colours changed).
    void Recolour();
    // Edits waiting for their pass.
    int GetPendingEdits() const { return int(m_aPending.size()); }
    // Edits whose handler pass has not run yet.
    bool IsPassDue() const { return m_bPassDue || !m_aPending.empty(); }

private:
    struct SEdit
    {
        Base::CTextPoint first;
        Base::CTextPoint second;
        std::wstring text;
    };

    std::wstring EditorText() const;
    // Makes the parser the document's (see AddComponent); false when it stays a
    // component of its own.
    bool TakeParser(const boost::shared_ptr<CDocParser> &parser);
    // The document's reader reads the document's current text.
    void FollowText(CDocReader &reader);
    // Lexes the collected edits; their handler pass stays due.
    void ApplyPending();
    // A whole-document pass, or the pass of the edits made since the last one.
    void RunPass(bool edits);
    void OnReset();
    void PaintSlice();
    // The published code areas painted over the colours of the pass.
    void PaintCodeAreas();

    SDK::IStandartDocument *m_pDocument;
    std::wstring m_sPath;
    std::wstring m_sFactoryName;
    std::wstring m_sBuiltBy;
    std::wstring m_sSourceText;
    boost::shared_ptr<IReader> m_pSourceReader;
    boost::shared_ptr<CDocParser> m_pParser;
    boost::shared_ptr<CDocReader> m_pReader;
    std::vector<boost::shared_ptr<CGRLanguagePart>> m_aParts;
    std::vector<SEdit> m_aPending;
    bool m_bPassDue = false;
    // A parser was taken over since the last Load.
    bool m_bTakenFresh = false;
    int m_nUpdateDepth = 0;
    std::unique_ptr<QTimer> m_pTimer;
    std::unique_ptr<QTimer> m_pSliceTimer;
    // Lets the parser's walk index go once no one asks for it any more, and its text
    // while the document is not edited.
    std::unique_ptr<QTimer> m_pIdleTimer;
    void WatchWalkIndex();
    void WaitForIdle();
    // False while the parser keeps its text for now.
    bool GiveBackText();
    // The next line the sliced first pass paints; -1 when it is not running.
    int m_nSliceNext = -1;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
    std::unique_ptr<IStatesInfo> m_pStatesInfo;
    std::unique_ptr<CDocStructure> m_pStructure;
    CCodeAreaPainter m_areaPainter;
};

} // namespace SyntaxParser
} // namespace TE
