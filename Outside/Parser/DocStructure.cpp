#include "Outside/Parser/DocStructure.h"

#include "Lib/GRBase/ICodeArea.h"
#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/StatesRegistry.h"
#include "Outside/Parser/WebLanguages.h"

#include <algorithm>

namespace TE {
namespace SyntaxParser {

using Base::CTextPoint;

namespace {

bool IsBracketLanguage(const std::wstring &language)
{
    return language == L"PHP" || language == L"JS" || language == L"TS" || language == L"CSS" || language == L"SCSS"
           || language == L"LESS" || language == L"JSON";
}

bool Within(const CTextPoint &pos, const CTextPoint &start, const CTextPoint &end)
{
    return !(pos < start) && !(end < pos);
}

// The index of the last tag starting before the position (or at it); -1 when none.
int LastTagBefore(const std::vector<STagRecord> &tags, const CTextPoint &pos, bool orAt)
{
    const auto after = std::partition_point(tags.begin(), tags.end(), [&](const STagRecord &tag) {
        return orAt ? !(pos < tag.start) : tag.start < pos;
    });
    return int(after - tags.begin()) - 1;
}

} // namespace

CDocStructure::CDocStructure(CGRDocument &document)
    : m_document(document)
{
    m_aConnections.emplace_back(m_document.sigParsed.connect([this](IGRDocument *) {
        NoteRelexed();
        Drop();
    }));
    m_aConnections.emplace_back(m_document.sigReset.connect([this](IGRDocument *) {
        m_bRelexedKnown = false;
        Drop();
    }));
}

CDocStructure::~CDocStructure() = default;

void CDocStructure::Drop()
{
    if (m_nReading > 0) {
        // Trees handed out in place stay until the read ends.
        m_bStale = true;
        return;
    }
    DropModel();
    m_pScriptScopes.reset();
}

void CDocStructure::NoteRelexed()
{
    const CParseDriver &driver = m_document.GetDriver();
    const CParseDriver::SColouredLines &pass = driver.GetLastColoured();
    const int lines = driver.GetLinesCount();
    // The colourisers were handed the regions of the lines lexed again (and of nothing
    // else), all of the text painted: the lines are known. Else the next model reads
    // every tag again.
    if (m_bRelexedKnown && !pass.whole && pass.first >= 0 && m_document.GetUnpaintedLines() == 0) {
        const int delta = lines - m_nRelexedLines;
        CStructureModel::SRelexed &relexed = m_relexed;
        if (relexed.first < 0) {
            relexed = {pass.first, pass.last, delta};
        } else {
            // The lines noted before, in the text after this pass: those after this
            // pass's lines moved with them.
            int last = relexed.last;
            if (last > pass.last - delta)
                last += delta;
            else if (last >= pass.first)
                last = pass.last;
            relexed.first = std::min(relexed.first, pass.first);
            relexed.last = std::max(last, pass.last);
            relexed.delta += delta;
        }
    } else {
        m_bRelexedKnown = false;
    }
    m_nRelexedLines = lines;
    m_nRelexedRevision = driver.GetRevision();
}

void CDocStructure::DropModel()
{
    if (m_pModel)
        m_spare = m_pModel->TakeSpare();
    m_pModel.reset();
}

CStructureModel &CDocStructure::Model()
{
    if (m_document.IsPassDue() && m_nReading == 0)
        m_document.Refresh(false);
    // A model reads parts of the driver when they are first asked for: it must not
    // outlive the text it was made of (while a read holds it, its view holds the text).
    if (m_pModel && m_nReading == 0 && m_pModel->GetRevision() != m_document.GetDriver().GetRevision())
        DropModel();
    if (!m_pModel) {
        const CParseDriver &driver = m_document.GetDriver();
        m_pModel = std::make_unique<CStructureModel>(driver, m_aParsers);
        // The tags of the last model are read on from when every pass since is known.
        if (m_bRelexedKnown && m_relexed.first >= 0 && m_spare.revision == m_nRelexedFrom
            && m_nRelexedRevision == driver.GetRevision())
            m_pModel->SetRelexed(m_relexed);
        m_pModel->SetSpare(std::move(m_spare));
        m_spare = CStructureModel::SSpare();
        // Passes are noted from this model's on.
        m_bRelexedKnown = true;
        m_relexed = CStructureModel::SRelexed();
        m_nRelexedFrom = m_nRelexedRevision = driver.GetRevision();
        m_nRelexedLines = driver.GetLinesCount();
    }
    return *m_pModel;
}

CStructureModel *CDocStructure::LastModel()
{
    if (m_document.IsPassDue())
        return nullptr;
    return &Model();
}

// --- Structure keeper -----------------------------------------------------------------------

bool CDocStructure::GetBracketTree(const std::wstring &language, CBracketTree &tree)
{
    const CBracketTree *brackets = Model().Brackets(language);
    if (!brackets) {
        tree.Clear();
        return false;
    }
    tree = *brackets;
    return true;
}

bool CDocStructure::GetTagTree(const std::wstring &language, CTagTree &tree)
{
    const CTagTree *tags = Model().Tags(language);
    if (!tags) {
        tree.Clear();
        return false;
    }
    tree = *tags;
    return true;
}

CGRArea CDocStructure::GetCodeAreaAt(const CTextPoint &pos)
{
    for (const SLanguageArea &area : Model().Areas()) {
        if (!(pos < area.start) && pos < area.end)
            return CGRArea(area.language, area.start, area.end);
    }
    return CGRArea();
}

std::vector<SPathElement> CDocStructure::GetElementPath(const CTextPoint &pos)
{
    CStructureModel &model = Model();
    std::vector<SPathElement> path;
    const std::wstring markup = model.HasLanguage(L"HTML") ? L"HTML" : model.HasLanguage(L"XML") ? L"XML" : L"";
    if (!markup.empty()) {
        const std::vector<STagRecord> &tags = model.TagRecords(markup);
        const std::vector<SElementInfo> &elements = model.Elements(markup);
        // Every element holding the position is the last tag before it or one of the
        // elements that tag stands in.
        std::vector<int> chain;
        for (int e = LastTagBefore(tags, pos, false); e >= 0; e = elements[size_t(e)].parent) {
            const STagRecord &tag = tags[size_t(e)];
            const SElementInfo &info = elements[size_t(e)];
            if (tag.closing || info.kind == STN_EMPTY)
                continue;
            if (tag.start < pos && pos < info.end)
                chain.push_back(e);
        }
        std::reverse(chain.begin(), chain.end());
        for (int e : chain) {
            const STagRecord &tag = tags[size_t(e)];
            path.push_back({PathElement, tag.name, tag.start, elements[size_t(e)].end});
        }
        if (!chain.empty()) {
            const STagRecord &tag = tags[size_t(chain.back())];
            if (tag.start < pos && !(tag.end < pos)) {
                for (const STagAttribute &attribute : tag.attributes) {
                    const CTextPoint end = attribute.hasValue ? attribute.valueEnd : attribute.nameEnd;
                    if (!Within(pos, attribute.nameStart, end))
                        continue;
                    path.push_back({PathAttribute, attribute.name, attribute.nameStart, end});
                    if (attribute.hasValue && Within(pos, attribute.valueStart, attribute.valueEnd))
                        path.push_back(
                            {PathAttributeValue, attribute.value, attribute.valueStart, attribute.valueEnd});
                    break;
                }
            }
        }
    }
    // A string of a script language holding the position.
    const std::wstring language = model.LanguageAt(pos);
    if (language == L"JS" || language == L"TS" || language == L"PHP") {
        const SStringArea area = DocAreas::StringAreaAt(model.View(), pos, language);
        if (!area.IsEmpty())
            path.push_back({language == L"PHP" ? PathPhpString : PathScriptString,
                            model.View().Text(area.start, area.end), area.start, area.end});
    }
    return path;
}

std::vector<STagPart> CDocStructure::GetTagPartsAt(const CTextPoint &pos)
{
    CStructureModel &model = Model();
    const std::wstring markup = model.HasLanguage(L"HTML") ? L"HTML" : model.HasLanguage(L"XML") ? L"XML" : L"";
    if (markup.empty())
        return {};
    const std::vector<STagRecord> &tags = model.TagRecords(markup);
    const int at = LastTagBefore(tags, pos, false);
    if (at < 0)
        return {};
    const STagRecord &tag = tags[size_t(at)];
    if (tag.closing || tag.end < pos)
        return {};
    std::vector<STagPart> parts;
    auto add = [&](STagPart::EKind kind, const std::wstring &text, const CTextPoint &start, const CTextPoint &end,
                   bool valid) {
        STagPart part;
        part.m_eKind = kind;
        part.m_sText = text;
        part.m_ptStart = start;
        part.m_ptEnd = end;
        part.m_bValid = valid;
        parts.push_back(part);
        return Within(pos, start, end);
    };
    if (add(STagPart::TagName, tag.name, tag.nameStart, tag.nameEnd, true))
        return parts;
    for (const STagAttribute &attribute : tag.attributes) {
        if (add(STagPart::AttributeName, attribute.name, attribute.nameStart, attribute.nameEnd, true))
            return parts;
        if (attribute.hasValue
            && add(STagPart::AttributeValue, attribute.value, attribute.valueStart, attribute.valueEnd,
                   attribute.valid))
            return parts;
    }
    // Between the parts: no part holds the position.
    return {};
}

// --- Language keeper ------------------------------------------------------------------------

void CDocStructure::AddLanguage(const std::wstring &language)
{
    m_languages.insert(language);
}

void CDocStructure::SetCodeArea(const std::wstring &language, ICodeArea *area)
{
    m_languages.insert(language);
    m_codeAreas[language] = area;
}

ICodeArea *CDocStructure::GetCodeArea(const std::wstring &language)
{
    const auto found = m_codeAreas.find(language);
    return found == m_codeAreas.end() ? nullptr : found->second;
}

std::wstring CDocStructure::GetLanguageAt(const CTextPoint &pos)
{
    for (const auto &entry : m_codeAreas) {
        if (entry.second && entry.second->Contains(pos.x, pos.y))
            return entry.first;
    }
    return Model().LanguageAt(pos);
}

bool CDocStructure::GetBracketPair(const std::wstring &language, const CTextPoint &pos, SBracketPair &pair)
{
    const CBracketTree *tree = Model().Brackets(language);
    if (!tree)
        return false;
    // Nodes are in the order their openers come: the last that holds the position is
    // the innermost.
    int found = CBracketTree::npos;
    for (int i = 1; i < tree->Size(); ++i) {
        const SBracketPair &candidate = (*tree)[i];
        if (pos < candidate.Start())
            break;
        if (Within(pos, candidate.Start(), candidate.End()))
            found = i;
    }
    if (found == CBracketTree::npos)
        return false;
    pair = (*tree)[found];
    return true;
}

std::vector<SEnclosingSymbol> CDocStructure::GetEnclosingSymbols(const std::wstring &language, const CTextPoint &pos)
{
    if (CStructureModel::IsMarkup(language))
        return Model().MarkupSymbolsAt(language, pos);
    if (language == L"JS" || language == L"TS")
        return EnclosingScriptSymbols(*ScriptScopes(), pos);
    return m_fnSymbols ? m_fnSymbols(language, pos) : std::vector<SEnclosingSymbol>();
}

std::shared_ptr<const SScriptScopes> CDocStructure::ScriptScopes()
{
    // Edits waiting are parsed first.
    Model();
    const uint64_t revision = m_document.GetDriver().GetRevision();
    if (!m_pScriptScopes || m_nScriptRevision != revision) {
        m_pScriptScopes = BuildScriptScopes(ScriptText(m_document), false);
        m_nScriptRevision = revision;
    }
    return m_pScriptScopes;
}

std::shared_ptr<const CSymbolRecordTree>
CDocStructure::GetSharedSymbolTree(const std::wstring &language)
{
    if (CStructureModel::IsMarkup(language))
        return Model().MarkupSymbols(language);
    auto tree = std::make_shared<CSymbolRecordTree>();
    if (!GetSymbolTree(language, *tree))
        return nullptr;
    return tree;
}

bool CDocStructure::GetSymbolTree(const std::wstring &language, CSymbolRecordTree &tree)
{
    if (CStructureModel::IsMarkup(language)) {
        // A copy shares the nodes of the pass's records.
        const std::shared_ptr<const CSymbolRecordTree> records = Model().MarkupSymbols(language);
        if (!records) {
            tree.Clear();
            return false;
        }
        tree = *records;
        return true;
    }
    if (!SymbolTree(language)) {
        tree.Clear();
        return false;
    }
    // The live tree, with its variables and the types written into it.
    const SemanticParserPtr parser = m_document.GetSemanticParser(language);
    const CSymbolRecordTree *live = parser ? parser->GetSymbolTree() : nullptr;
    tree = live ? *live : *SymbolTree(language);
    return true;
}

// --- PHP calls and blocks ------------------------------------------------------------------

bool CDocStructure::GetCallRecords(const std::wstring &language, CCallRecordTree &tree)
{
    const SPhpTrees *trees = Model().PhpTrees(language);
    if (!trees) {
        tree.Clear();
        return false;
    }
    tree = trees->calls;
    return true;
}

bool CDocStructure::GetCodeBlocks(const std::wstring &language, CCodeBlockTree &tree)
{
    const SPhpTrees *trees = Model().PhpTrees(language);
    if (!trees) {
        tree.Clear();
        return false;
    }
    tree = trees->blocks;
    return true;
}

bool CDocStructure::GetCallsTree(const std::wstring &language, CCallsTree &tree)
{
    CStructureModel &model = Model();
    const SPhpTrees *trees = model.PhpTrees(language);
    if (!trees) {
        tree.Clear();
        return false;
    }
    BuildCallsTree(trees->calls, model.View().Point(model.View().Text().size()), tree);
    return true;
}

// --- Semantic tree --------------------------------------------------------------------------

void CDocStructure::BeginRead()
{
    // The whole view, so that what is asked during the read comes from this pass.
    Model().View();
    ++m_nReading;
}

void CDocStructure::EndRead()
{
    if (m_nReading > 0 && --m_nReading == 0 && m_bStale) {
        m_bStale = false;
        DropModel();
    } else if (m_nReading == 0 && m_pModel) {
        // The read is over and the driver holds its pass: the whole view it took is
        // not kept beside the driver's own regions and text.
        m_pModel->DropView();
    }
}

const CSemanticTree *CDocStructure::GetLanguageTree(const std::wstring &language)
{
    return Model().Semantic(language);
}

bool CDocStructure::CopyLanguageTree(const std::wstring &language, CSemanticTree &tree)
{
    const CSemanticTree *own = Model().Semantic(language);
    if (!own) {
        tree.Clear();
        return false;
    }
    tree = *own;
    return true;
}

void CDocStructure::GetLanguageItems(const std::wstring &language, std::vector<SSemanticItem> &list, int, int kind)
{
    Model().SemanticItems(language, kind, list);
}

void CDocStructure::GetItems(std::vector<SSemanticItem> &list, int reserved, int kind)
{
    std::vector<SSemanticItem> items;
    std::set<std::wstring> seen;
    for (const SLanguageArea &area : Model().Areas()) {
        if (seen.insert(area.language).second)
            GetLanguageItems(area.language, items, reserved, kind);
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const SSemanticItem &a, const SSemanticItem &b) { return a.m_ptStart < b.m_ptStart; });
    list.insert(list.end(), items.begin(), items.end());
}

const CRegionTree *CDocStructure::GetRegionTree(const std::wstring &language)
{
    return Model().Regions(language);
}

void CDocStructure::AddBracketParser(const SBracketParser &parser)
{
    m_languages.insert(parser.language);
    for (SBracketParser &known : m_aParsers) {
        if (known.language == parser.language && known.name == parser.name) {
            known = parser;
            DropModel();
            return;
        }
    }
    m_aParsers.push_back(parser);
    if (m_nReading == 0)
        DropModel();
    else
        m_bStale = true;
}

// --- Pair highlighting ----------------------------------------------------------------------

bool CDocStructure::MayPairAt(const CTextPoint &pos) const
{
    // Only brackets and tags pair: where the regions at the caret are others nothing is
    // painted, and the model (a copy of the text and its regions) need not be made.
    IStatesRegistry &registry = CStatesRegistry::Get();
    const ISynRegion *phpOpen = registry.GetPhpKind(IStatesRegistry::Open);
    const ISynRegion *phpClose = registry.GetPhpKind(IStatesRegistry::Close);
    // A region over several lines need not be among the line's own: a line where no
    // region touches the caret proves nothing.
    bool touched = false;
    for (const SRegion &region : m_document.GetDriver().GetLineRegions(pos.y)) {
        if (!region.m_pKind || pos < region.m_ptStart || region.m_ptEnd < pos)
            continue;
        touched = true;
        if (region.m_pKind == phpOpen || region.m_pKind == phpClose)
            return true;
        for (const SBracketParser &parser : m_aParsers) {
            if (std::find(parser.open.begin(), parser.open.end(), region.m_pKind) != parser.open.end()
                || std::find(parser.close.begin(), parser.close.end(), region.m_pKind) != parser.close.end())
                return true;
        }
        const std::wstring group = region.m_pKind->GetGroup();
        const std::wstring name = region.m_pKind->GetName();
        // Other languages keep brackets inside larger regions.
        if (group != L"PHP" && !CStructureModel::IsMarkup(group))
            return true;
        if (CStructureModel::IsMarkup(group) && name.compare(0, 3, L"Tag") == 0)
            return true;
        if (CStructureModel::IsMarkup(group) && name.compare(0, 9, L"Attribute") == 0)
            return true;
        // HTML's brackets and a value's quotes.
        if (CHtmlStatesSystem::IsBracket(region.m_pKind)
            || region.m_pKind == CHtmlStatesSystem::SharedKindOf(CHtmlStatesSystem::KindValueOpenQuote)
            || region.m_pKind == CHtmlStatesSystem::SharedKindOf(CHtmlStatesSystem::KindValueCloseQuote))
            return true;
    }
    return !touched;
}

std::vector<SGRRange> CDocStructure::PairHighlightsAt(const CTextPoint &pos)
{
    if (m_document.IsPassDue() || (!m_pModel && !MayPairAt(pos)))
        return {};
    CStructureModel *model = LastModel();
    if (!model)
        return {};
    // A bracket just before the caret wins over one just after it; among equals the
    // innermost.
    int bestRank = 0;
    SBracketPair best;
    std::set<std::wstring> languages;
    for (const SLanguageArea &area : model->Areas()) {
        if (IsBracketLanguage(area.language))
            languages.insert(area.language);
    }
    for (const SBracketParser &parser : m_aParsers)
        languages.insert(parser.language);
    for (const std::wstring &language : languages) {
        const CBracketTree *tree = model->Brackets(language);
        if (!tree)
            continue;
        // Nodes are in the order their openers come: later ones are inner ones.
        for (int i = 1; i < tree->Size(); ++i) {
            const SBracketPair &pair = (*tree)[i];
            if (pos < pair.Start())
                break;
            if (!pair.IsMatched())
                continue;
            int rank = 0;
            if (pos == pair.m_close.end || pos == pair.m_open.end)
                rank = 2;
            else if (pos == pair.m_open.start || pos == pair.m_close.start)
                rank = 1;
            if (rank > 0 && rank >= bestRank) {
                bestRank = rank;
                best = pair;
            }
        }
    }
    if (bestRank > 0)
        return {best.m_open, best.m_close};

    // A start or end tag of an element with its end: both tags.
    for (const wchar_t *markup : {L"HTML", L"XML"}) {
        if (!model->HasLanguage(markup))
            continue;
        const std::vector<STagRecord> &tags = model->TagRecords(markup);
        const std::vector<SElementInfo> &elements = model->Elements(markup);
        for (int at = LastTagBefore(tags, pos, true); at >= 0; --at) {
            const STagRecord &tag = tags[size_t(at)];
            if (tag.end < pos)
                break;
            const SElementInfo &info = elements[size_t(at)];
            if (info.kind == STN_CLOSED) {
                const STagRecord &end = tags[size_t(info.closedBy)];
                return {{tag.start, tag.end}, {end.start, end.end}};
            }
            if (info.kind == STN_CLOSING_TAG && info.parent >= 0) {
                const STagRecord &start = tags[size_t(info.parent)];
                return {{start.start, start.end}, {tag.start, tag.end}};
            }
        }
    }
    return {};
}

} // namespace SyntaxParser
} // namespace TE
