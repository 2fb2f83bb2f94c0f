#pragma once
// The model of a Savvo template's tags, built from the regions of every parse pass: one
// symbol per tag (its function name, parameters, values, variables and modifiers beneath
// it), the nesting of its brackets (paired or not), one scope per function tag, and the
// code area the tags cover.

#include "Interface/IGRStructure.h"
#include "Interface/ISemanticParser.h"
#include "Interface/ISymbolInfo.h"
#include "Lib/GRBase/CodeArea.h"
#include "Lib/GRBase/IStateRegionHandler.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {
class IParser;
}

namespace Savvo {

class CSavvoRegionSet;
enum class EVar;
enum class EMain;
enum class EFunc;

struct SSavvoSymbol
{
    std::wstring name;
    SyntaxParser::ISynRegion *kind = nullptr;
    Base::CTextPoint start;
    // After the last character; grows while the tag is read.
    Base::CTextPoint end;
    int typeCode = 34;
    SyntaxParser::CSymbolInfo info;
    int n1 = 0;
    int n2 = 0;
    int n3 = 1;
};

struct SSavvoBlock
{
    Base::CTextPoint openerStart;
    Base::CTextPoint openerEnd;
    Base::CTextPoint closerStart;
    Base::CTextPoint closerEnd;
    Base::CTextPoint innerStart;
    Base::CTextPoint outerEnd;
    int paired = 0;
};

struct SSavvoScope
{
    std::wstring name;
    Base::CTextPoint nameStart;
    Base::CTextPoint nameEnd;
    Base::CTextPoint argStart = Base::CTextPoint(-1, -1);
    Base::CTextPoint argEnd = Base::CTextPoint(-1, -1);
    int flag = 1;
    std::vector<SyntaxParser::SGRRange> argRanges;
};

using CSavvoSymbolTree = SyntaxParser::CGRTree<SSavvoSymbol>;
using CSavvoBlockTree = SyntaxParser::CGRTree<SSavvoBlock>;
using CSavvoScopeTree = SyntaxParser::CGRTree<SSavvoScope>;

// The tag symbols whose range holds the position (both ends included), outermost first:
// from the root, each time the first child that holds it.
std::vector<SSavvoSymbol> SymbolPathAt(const CSavvoSymbolTree &tree, const Base::CTextPoint &pos);

class CSavvoSemanticParser : public SyntaxParser::ISemanticParserBase,
                             public SyntaxParser::IStateRegionHandler
{
public:
    enum EMode { OutsideTag = 0, InTag = 1, AfterParamName = 2, InParamValue = 3, InCondition = 4 };

    explicit CSavvoSemanticParser(CSavvoRegionSet &regions);
    // Leaves the parser it was attached to, when that still exists.
    ~CSavvoSemanticParser() override;

    // Takes part in the parser's passes, reading with the reader.
    void AttachTo(const boost::shared_ptr<SyntaxParser::IParser> &parser,
                  const boost::shared_ptr<SyntaxParser::IReader> &reader);

    // --- ISemanticParserBase ---------------------------------------------------------
    void InitComponent(SyntaxParser::IGRDocument *document) override { m_pDocument = document; }
    std::wstring GetComponentName() override { return L"CSavvoSemanticParser"; }
    // The tags as the layer's symbol records (name, range, kind), filled at the end of
    // every pass that rebuilt the model.
    SyntaxParser::CSymbolRecordTree *GetSymbolTree() override { return &m_records; }
    std::wstring GetLanguage() override { return L"SAVVO"; }

    const CSavvoSymbolTree &GetSavvoSymbolTree() const { return m_symbols; }
    const CSavvoBlockTree *GetBlockTree() const { return &m_blocks; }
    const CSavvoScopeTree &GetScopeTree() const { return m_scopes; }
    SyntaxParser::ICodeArea *GetCodeArea() { return &m_codeArea; }
    const SyntaxParser::CCodeArea &GetTagArea() const { return m_codeArea; }
    int GetMode() const { return m_nMode; }

    // --- IStateRegionHandler ---------------------------------------------------------
    void SetReader(const boost::shared_ptr<SyntaxParser::IReader> &reader) override { m_pReader = reader; }
    // Typing one blank, "|" or "." keeps the model of the last pass (false); anything
    // else rebuilds it (true).
    bool Begin(const SyntaxParser::SDocChange &change,
               const boost::shared_ptr<SyntaxParser::IReader> &reader) override;
    void End() override;
    void Complete() override {}
    int OnRegion(const SyntaxParser::SRegion &region) override;
    std::wstring GetName() override { return L"CSavvoSemanticParser"; }
    Base::CTextPoint GetFirstChanged() override { return kBeforeAll; }
    Base::CTextPoint GetLastChanged() override { return kAfterAll; }

    int m_nAlive = Base::IBase::Alive;

private:
    SyntaxParser::ISynRegion *Kind(EVar entry) const;
    SyntaxParser::ISynRegion *Kind(EMain entry) const;
    SyntaxParser::ISynRegion *Kind(EFunc entry) const;
    template<typename Entry>
    bool Is(const SyntaxParser::SRegion &region, Entry entry) const;
    std::wstring TextOf(const Base::CTextPoint &start, const Base::CTextPoint &end) const;
    void Rebuild();
    // A region that ends a tag: the "}" of a tag, or the "}" of a closing tag.
    bool EndsTag(const SyntaxParser::SRegion &region, const std::wstring &trimmed) const;
    void TrackCodeArea(const SyntaxParser::SRegion &region, bool endsTag);
    void TrackBrackets(const SyntaxParser::SRegion &region, const std::wstring &trimmed);
    void OpenBlock(const SyntaxParser::SRegion &region);
    void CloseBlock(const SyntaxParser::SRegion &region, const std::wstring &trimmed);
    void BuildSymbols(const SyntaxParser::SRegion &region, const std::wstring &text, bool endsTag);
    void StartTag(const SyntaxParser::SRegion &region, const std::wstring &text);
    void OnFunctionName(const SyntaxParser::SRegion &region, const std::wstring &trimmed);
    void AddChildSymbol(const SyntaxParser::SRegion &region, const std::wstring &text);
    void AddParamValue(const SyntaxParser::SRegion &region);
    void ExtendOpenSymbols(const Base::CTextPoint &end);
    void Pop(size_t count);
    void CloseTag(const SyntaxParser::SRegion &region);
    void PublishRecords();

    CSavvoSymbolTree m_symbols;
    std::vector<int> m_aSymbolStack;
    CSavvoBlockTree m_blocks;
    int m_nBlockCursor = 0;
    CSavvoScopeTree m_scopes;
    int m_nScopeCursor = 0;
    SyntaxParser::IGRDocument *m_pDocument = nullptr;
    boost::shared_ptr<SyntaxParser::IReader> m_pReader;
    SyntaxParser::CCodeArea m_codeArea;
    std::vector<wchar_t> m_aBrackets;
    CSavvoRegionSet &m_regions;
    int m_nInTag = 0;
    int m_nMode = OutsideTag;
    bool m_bTakesPass = true;
    SyntaxParser::CSymbolRecordTree m_records;
    boost::weak_ptr<SyntaxParser::IParser> m_pParser;
};

} // namespace Savvo
} // namespace TE
