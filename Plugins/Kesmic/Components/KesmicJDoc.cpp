/*
 * Tracks include tags from the parser's region stream to the completion list. During a pass
 * OnRegion walks a small state machine that fills one tag and one attribute at a time, and End
 * hands the finished list to the store under the document's path. A completion request goes the
 * other way: FillItems copies the tag around the caret out of the store, then GetItems asks the
 * vocabulary what fits at that caret and wraps each text in an item. FillItems therefore has to
 * run before GetItems. The store is the only state the two sides share, and it is locked.
 */
#include "KesmicJDoc.h"

#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPlugin.h"
#include "Interface/IPortfolio.h"
#include "Interface/IStatesRegistry.h"
#include "Lib/GRBase/SRegion.h"
#include "Lib/XML/XMLParser.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

#include <QString>

#include <algorithm>

namespace TE {
namespace Kesmic {

using Base::CTextPoint;
using SyntaxParser::IRegionKinds;

namespace {

// Region text may carry surrounding blanks. Attribute names have to lose them, because
// GetCompletions compares names exactly.
std::wstring Trimmed(const std::wstring &text)
{
    return QString::fromStdWString(text).trimmed().toStdWString();
}

// Where a one-character opener stands, from its region's end.
CTextPoint OpenerAt(const SyntaxParser::SRegion &region)
{
    // Counts back from the end, so whatever precedes the character in its region does not matter:
    // a region ending at column 5 gives column 4. The clamp keeps an end at column 0 from giving a
    // negative column.
    return CTextPoint(std::max(0, region.m_ptEnd.x - 1), region.m_ptEnd.y);
}

} // namespace

// --- the store ------------------------------------------------------------------------

void CKesmicJDocStore::PutTags(const std::wstring &path, const JDocTags &tags)
{
    // Assigning the whole list also covers an empty one: once the last include tag of a document
    // is deleted, the next pass wipes its old entry.
    m_tags.Update([&](std::map<std::wstring, JDocTags> &all) { all[path] = tags; });
}

SJDocTag CKesmicJDocStore::FindTag(const std::wstring &path, const CTextPoint &at) const
{
    return m_tags.Read([&](const std::map<std::wstring, JDocTags> &all) {
        const auto entry = all.find(path);
        if (entry != all.end()) {
            for (const SJDocTag &tag : entry->second) {
                if (tag.Contains(at))
                    return tag;
            }
        }
        // Start and end are equal in this record, and Contains is strict on both sides, so it
        // contains no position. FillItems relies on that to tell a miss from a hit.
        return SJDocTag();
    });
}

// --- the vocabulary -------------------------------------------------------------------

CKesmicJDocElementsGetter::CKesmicJDocElementsGetter(SDK::IApplication *app)
    : m_names{L"type", L"name", L"style", L"id"}
    , m_types{L"component", L"head", L"installation", L"message", L"module", L"modules"}
    , m_styles{L"horz", L"table", L"xhtml", L"rounded", L"raw"}
{
    // The handler captures this, so it must not outlive the object. The scoped connection cuts it
    // on destruction and, as the last member, goes before the lists the handler fills.
    if (Portfolio::IPortfolio *projects
        = SDK::QueryComponent<Portfolio::IPMComponent>(app, L"IPMComponent").get()->GetPortfolio())
        m_opened = projects->sigProjectOpened.connect(
            [this](Portfolio::IPortfolio *project) { OnProjectOpened(project); });
}

void CKesmicJDocElementsGetter::OnProjectOpened(Portfolio::IPortfolio *project)
{
    // Cleared before the null check, so that the positions of the previous project are gone even
    // when no project is passed.
    m_positions.clear();
    if (!project)
        return;
    std::vector<std::wstring> files;
    project->GetFiles(files);
    for (const std::wstring &path : files) {
        if (path.find(L"templateDetails.xml") == std::wstring::npos)
            continue;
        // The try block sits inside the loop so that a broken manifest costs only its own
        // positions. Both queries run on each file; a manifest has one root element, so at most
        // one of them finds something.
        try {
            XML::CXmlQueryFile manifest;
            manifest.Open(path, true);
            manifest.GetValues(m_positions, L"/install/positions/position", true);
            manifest.GetValues(m_positions, L"/extension/positions/position", true);
        } catch (const XML::CXmlError &) {
            // Unreadable: the other templates still count.
        }
    }
}

std::vector<std::wstring> CKesmicJDocElementsGetter::GetCompletions(const SJDocTag &tag,
                                                                    const CTextPoint &caret) const
{
    for (const auto &entry : tag.attributes) {
        const SJDocAttribute &attribute = entry.second;
        // The start is inclusive and the end exclusive. For a value whose opening quote stands at
        // column 10 and whose closing quote ends at column 15, carets 10 to 14 are in the value
        // and 15 is not.
        if (!(caret < attribute.valueStart) && caret < attribute.valueEnd) {
            if (entry.first == L"type")
                return m_types;
            if (entry.first == L"name")
                return m_positions;
            if (entry.first == L"style")
                return m_styles;
            // Inside the value of another attribute, such as "id", nothing is offered. Falling
            // through would propose attribute names within a value. The names are compared with
            // case, so "Type" ends here too.
            return {};
        }
    }
    return m_names;
}

// --- the region handler ---------------------------------------------------------------

CKesmicJDocSP::CKesmicJDocSP(IRegionKinds *kinds, const boost::shared_ptr<CKesmicJDocStore> &store)
    : CStateRegionHandlerBase(L"CKesmicJDocSP")
    , m_pKinds(kinds)
    , m_pStore(store)
{}

void CKesmicJDocSP::BeginPass()
{
    // Dropping back to Outside also abandons a tag that was still open when the last pass ended,
    // so its attributes cannot leak into this one.
    m_tags.clear();
    m_state = EState::Outside;
}

bool CKesmicJDocSP::Begin(const SyntaxParser::SDocChange &change,
                          const boost::shared_ptr<SyntaxParser::IReader> &reader)
{
    // The list has to be emptied even when the base class declines the pass, or the coming regions
    // would append to the tags of the previous one.
    if (!CStateRegionHandlerBase::Begin(change, reader))
        BeginPass();
    return true;
}

void CKesmicJDocSP::End()
{
    // Without its document the handler knows no path to publish under.
    if (m_pStore && GetDocument())
        m_pStore->PutTags(GetDocument()->GetPathName(), m_tags);
}

bool CKesmicJDocSP::Is(const SyntaxParser::SRegion &region, int role) const
{
    return m_pKinds && region.m_pKind && m_pKinds->IsRole(region.m_pKind, IRegionKinds::EHtmlRole(role));
}

void CKesmicJDocSP::AddAttribute()
{
    // A name given twice keeps its first value.
    m_tag.attributes.emplace(m_attribute.name, m_attribute);
}

void CKesmicJDocSP::InTag(const SyntaxParser::SRegion &region)
{
    // A provisional end that moves along with each region. Only a closing region replaces it with
    // the real end and records the tag, so an unclosed tag never reaches the list.
    m_tag.end = region.m_ptStart;
    if (Is(region, IRegionKinds::HtmlAttributeName)) {
        m_attribute = SJDocAttribute();
        m_attribute.name = Trimmed(TextOf(region));
        m_bValueStarted = false;
        m_state = EState::AfterName;
    } else if (Is(region, IRegionKinds::HtmlTagClose) || Is(region, IRegionKinds::HtmlTagSelfClose)) {
        m_tag.end = region.m_ptEnd;
        m_tags.push_back(m_tag);
        m_state = EState::Outside;
    }
}

int CKesmicJDocSP::OnRegion(const SyntaxParser::SRegion &region)
{
    switch (m_state) {
    case EState::Outside:
        if (Is(region, IRegionKinds::HtmlTagOpen)) {
            // The name arrives as a later region than the "<", so the opener's place is kept until
            // the name shows whether this is an include tag.
            m_lastOpen = OpenerAt(region);
        } else if (Is(region, IRegionKinds::HtmlTagName)) {
            // Lower-casing makes the tag name match in whatever case it was written, unlike the
            // attribute names, which stay as typed.
            const QString name = QString::fromStdWString(TextOf(region)).trimmed().toLower();
            if (name == QLatin1String("jdoc:include")) {
                m_tag = SJDocTag();
                m_tag.start = m_lastOpen;
                m_tag.nameEnd = region.m_ptEnd;
                m_state = EState::InTag;
            }
        }
        break;
    case EState::InTag:
        InTag(region);
        break;
    // A quoted value takes three regions: the opening quote sets the start, the text sets the
    // value, and the closing quote sets the end and stores the attribute. An empty pair of quotes
    // has no text but is still stored, so the caret between them gets its list.
    case EState::AfterName:
        m_tag.end = region.m_ptStart;
        if (Is(region, IRegionKinds::HtmlValueOpenQuote)) {
            m_attribute.valueStart = OpenerAt(region);
            m_bValueStarted = true;
        } else if (Is(region, IRegionKinds::HtmlValueCloseQuote)) {
            m_attribute.valueEnd = region.m_ptEnd;
            AddAttribute();
            m_state = EState::InTag;
        } else if (Is(region, IRegionKinds::HtmlValueText)
                   || Is(region, IRegionKinds::HtmlQuotedValueText)) {
            m_attribute.value = Trimmed(TextOf(region));
            // Within quotes the text alone must not finish the attribute, since the range has to
            // reach past the closing quote.
            if (!m_bValueStarted) {
                // Unquoted: the text is the whole value.
                m_attribute.valueStart = region.m_ptStart;
                m_attribute.valueEnd = region.m_ptEnd;
                AddAttribute();
                m_state = EState::InTag;
            }
        } else if (!Is(region, IRegionKinds::HtmlNameValueSeparator)) {
            // Something other than a value followed, as with a name that has none or a quote left
            // open. The pending attribute is dropped and the same region is handled again as tag
            // content; otherwise a following name or the closing ">" would be lost.
            m_state = EState::InTag;
            InTag(region);
        }
        break;
    }
    return 0;
}

// --- the completion handler -------------------------------------------------------------

CKesmicJDocACHandler::CKesmicJDocACHandler(SyntaxParser::IGRDocument *document,
                                           const boost::shared_ptr<const CKesmicJDocStore> &store,
                                           const boost::shared_ptr<const CKesmicJDocElementsGetter> &elements,
                                           SDK::IPlugin *component)
    : m_pDocument(document)
    , m_pStore(store)
    , m_pElements(elements)
    , m_pComponent(component)
{}

bool CKesmicJDocACHandler::FillItems(int column, int line)
{
    const CTextPoint caret(column, line);
    // The tag is kept as a copy for GetItems, so a pass that replaces the list in between does not
    // disturb the request.
    m_tag = m_pStore && m_pDocument ? m_pStore->FindTag(m_pDocument->GetPathName(), caret) : SJDocTag();
    return m_tag.Contains(caret);
}

void CKesmicJDocACHandler::GetItems(SyntaxParser::ACItems &items, int column, int line)
{
    if (!m_pElements)
        return;
    const QIcon icon = m_pComponent ? m_pComponent->GetIcon() : QIcon();
    SDK::IDocument *document = m_pDocument ? m_pDocument->GetStandartDocument() : nullptr;
    for (const std::wstring &text : m_pElements->GetCompletions(m_tag, CTextPoint(column, line)))
        items.push_back(boost::make_shared<CJDocACItem>(icon, text, document));
}

// --- the item ---------------------------------------------------------------------------

CJDocACItem::CJDocACItem(const QIcon &icon, const std::wstring &text, SDK::IDocument *document)
    : CWordReplaceACItem(text, icon, L"JDoc", L"Base")
    , m_pDocument(document)
{}

bool CJDocACItem::IsEqual(const SyntaxParser::ACItemPtr &other)
{
    return other && m_sText == other->GetDescriptionRef();
}

// Null means there is nowhere to write: no document, an active view of another kind, or a lookup
// that threw.
Editor::IViewEdit *CJDocACItem::TargetEdit()
{
    if (!m_pDocument)
        return nullptr;
    try {
        auto *view = dynamic_cast<SDK::IStandartView *>(m_pDocument->GetActiveView());
        return view ? view->GetViewEdit() : nullptr;
    } catch (const Base::CException &) {
        return nullptr;
    }
}

} // namespace Kesmic
} // namespace TE
