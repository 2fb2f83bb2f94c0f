#pragma once
// A parsed document's structure services: the structure keeper, the language keeper and
// the semantic tree. They read one structure model per pass, made at the first question
// after the pass.

#include "Interface/IGRPhpTrees.h"
#include "Interface/IGRSemanticTree.h"
#include "Outside/Parser/Scopes.h"
#include "Outside/Parser/StructureModel.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

class CGRDocument;

class CDocStructure final : public IStructureKeeper, public ILanguageKeeper, public IGRSemanticTree, public IGRPhpTrees
{
public:
    using SymbolSource
        = std::function<std::vector<SEnclosingSymbol>(const std::wstring &language, const Base::CTextPoint &pos)>;

    explicit CDocStructure(CGRDocument &document);
    ~CDocStructure() override;
    CDocStructure(const CDocStructure &) = delete;
    CDocStructure &operator=(const CDocStructure &) = delete;

    // IStructureKeeper
    bool GetBracketTree(const std::wstring &language, CBracketTree &tree) override;
    bool GetTagTree(const std::wstring &language, CTagTree &tree) override;
    CGRArea GetCodeAreaAt(const Base::CTextPoint &pos) override;
    std::vector<SPathElement> GetElementPath(const Base::CTextPoint &pos) override;
    std::vector<STagPart> GetTagPartsAt(const Base::CTextPoint &pos) override;

    // ILanguageKeeper
    void AddLanguage(const std::wstring &language) override;
    void SetCodeArea(const std::wstring &language, ICodeArea *area) override;
    ICodeArea *GetCodeArea(const std::wstring &language) override;
    // Every published code area by language.
    const std::map<std::wstring, ICodeArea *> &GetCodeAreas() const { return m_codeAreas; }
    std::wstring GetLanguageAt(const Base::CTextPoint &pos) override;
    bool GetBracketPair(const std::wstring &language, const Base::CTextPoint &pos, SBracketPair &pair) override;
    std::vector<SEnclosingSymbol> GetEnclosingSymbols(const std::wstring &language,
                                                      const Base::CTextPoint &pos) override;
    bool GetSymbolTree(const std::wstring &language, CSymbolRecordTree &tree) override;
    std::shared_ptr<const CSymbolRecordTree>
    GetSharedSymbolTree(const std::wstring &language) override;

    // IGRSemanticTree
    void BeginRead() override;
    void EndRead() override;
    const CSemanticTree *GetLanguageTree(const std::wstring &language) override;
    bool CopyLanguageTree(const std::wstring &language, CSemanticTree &tree) override;
    void GetItems(std::vector<SSemanticItem> &list, int reserved, int kind) override;
    void GetLanguageItems(const std::wstring &language, std::vector<SSemanticItem> &list, int reserved, int kind) override;
    const CRegionTree *GetRegionTree(const std::wstring &language) override;
    using IGRSemanticTree::GetLanguageTree;

    // IGRPhpTrees
    bool GetCallRecords(const std::wstring &language, CCallRecordTree &tree) override;
    bool GetCodeBlocks(const std::wstring &language, CCodeBlockTree &tree) override;
    bool GetCallsTree(const std::wstring &language, CCallsTree &tree) override;

    void AddBracketParser(const SBracketParser &parser);
    // Where the symbols around a position come from (the PHP trees of the document).
    void SetSymbolSource(SymbolSource source) { m_fnSymbols = std::move(source); }
    // The scopes and classes of the document's JavaScript and TypeScript code as parsed
    // now: made once a pass, at the first question.
    std::shared_ptr<const SScriptScopes> ScriptScopes();
    // The document's own symbol tree of a language as parsed now; null when none.
    const CSymbolRecordTree *SymbolTree(const std::wstring &language) { return Model().Symbols(language); }

    // The ranges that pair with the bracket or tag at the caret: the opener then the
    // closer; empty for an unmatched bracket or tag. Answers from the last pass: edits
    // not parsed yet give nothing (the pass after them asks again).
    std::vector<SGRRange> PairHighlightsAt(const Base::CTextPoint &pos);

    // Forgets the model (the text, its regions or the document's parser changed).
    void Drop();

private:
    // The model of the document as parsed now (edits waiting are parsed first).
    CStructureModel &Model();
    // The model of the last pass, without parsing what waits; null while edits wait.
    CStructureModel *LastModel();
    // Forgets the model, keeping the memory of its largest trees for the next one.
    void DropModel();
    // Notes, after a pass, which lines it lexed again.
    void NoteRelexed();
    // Whether a bracket or tag region touches the position.
    bool MayPairAt(const Base::CTextPoint &pos) const;

    CGRDocument &m_document;
    std::unique_ptr<CStructureModel> m_pModel;
    CStructureModel::SSpare m_spare;
    // How the regions changed since the pass of the last model made (m_nRelexedFrom), up
    // to the pass of m_nRelexedRevision; unknown when a pass did not say.
    CStructureModel::SRelexed m_relexed;
    bool m_bRelexedKnown = false;
    uint64_t m_nRelexedFrom = 0;
    uint64_t m_nRelexedRevision = 0;
    int m_nRelexedLines = 0;
    std::vector<SBracketParser> m_aParsers;
    std::set<std::wstring> m_languages;
    std::map<std::wstring, ICodeArea *> m_codeAreas;
    SymbolSource m_fnSymbols;
    std::shared_ptr<const SScriptScopes> m_pScriptScopes;
    uint64_t m_nScriptRevision = 0;
    int m_nReading = 0;
    bool m_bStale = false;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace SyntaxParser
} // namespace TE
