#include "Linter/HtmlSyntaxChecker.h"

#include "Interface/IApplication.h"
#include "Interface/IGRSemanticTree.h"
#include "Interface/IParserServices.h"
#include "Linter/CAErrorsManager.h"
#include "Linter/Components/CCADocManager/CADocManager.h"

#include <QString>

#include <boost/pointer_cast.hpp>

#include <cwchar>
#include <cwctype>
#include <exception>

namespace TE {
namespace Linter {

using SyntaxParser::CRegionTree;
using SyntaxParser::SRegionNode;

namespace {

std::wstring Lower(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

bool StartsWith(const std::wstring &text, const wchar_t *head)
{
    return text.compare(0, std::wcslen(head), head) == 0;
}

const wchar_t kIncludeTag[] = L"jdoc:include";

SCAError ErrorAt(const SRegionNode &node, int code)
{
    SCAError error;
    error.nStartCol = node.m_ptStart.x;
    error.nStartLine = node.m_ptStart.y;
    error.nEndCol = node.m_ptEnd.x;
    error.nEndLine = node.m_ptEnd.y;
    error.nCode = code;
    error.nType = 1;
    return error;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Custom items

void CHtmlCustomItemsKeeper::AddCustomTags(const std::vector<std::wstring> &tags)
{
    for (const std::wstring &tag : tags)
        m_tags.insert(Lower(tag));
}

void CHtmlCustomItemsKeeper::AddCustomAttributes(const std::vector<std::wstring> &attributes)
{
    for (const std::wstring &attribute : attributes)
        m_attributes.insert(Lower(attribute));
}

bool CHtmlCustomItemsKeeper::IsCustomTag(const std::wstring &name) const
{
    return m_tags.count(Lower(name)) != 0;
}

bool CHtmlCustomItemsKeeper::IsCustomAttribute(const std::wstring &name) const
{
    std::wstring key = Lower(name);
    if (m_nFlag) {
        const size_t dot = key.find(L'.');
        if (dot != std::wstring::npos)
            key.resize(dot);
        const size_t colon = key.find(L':');
        if (colon != std::wstring::npos)
            key.resize(colon);
        if (key.empty())
            return true;
    }
    return m_attributes.count(key) != 0;
}

// ---------------------------------------------------------------------------------------
// The checker

CHtmlSyntaxChecker::CHtmlSyntaxChecker(CCADocParser *owner,
                                       const SyntaxParser::GRDocumentPtr &document,
                                       SDK::IApplication *app,
                                       CCAErrorsManager *errors,
                                       CHtmlCustomItemsKeeper *keeper)
    : m_pApp(app)
    , m_pErrors(errors)
    , m_pKeeper(keeper)
    , m_pOwner(owner)
{
    SyntaxParser::IGRServices *services = nullptr;
    try {
        auto parser = app ? app->GetComponentAs<SyntaxParser::IParserComponent>(L"IParserComponent")
                          : boost::shared_ptr<SyntaxParser::IParserComponent>();
        services = parser ? parser->GetServices() : nullptr;
    } catch (const Base::CException &) {
        services = nullptr;
    }
    if (services)
        m_pAttributes = services->GetAttributeCatalogue();
    if (document)
        m_parsed = document->sigParsed.connect([this](SyntaxParser::IGRDocument *parsed) { OnParsed(parsed); });
    static const SyntaxParser::GRNamedItems kNone;
    const SyntaxParser::GRNamedItems &tags = services ? services->GetHtmlTags() : kNone;
    m_bCheckTags = !tags.empty();
    m_pKnownTags = SharedNameSet(tags, {kIncludeTag});
    m_includeAttributes = {L"type", L"name", L"title", L"style"};
}

CHtmlSyntaxChecker::~CHtmlSyntaxChecker()
{
    m_parsed.disconnect();
}

bool CHtmlSyntaxChecker::IsAcceptedTag(const std::wstring &lower) const
{
    if (!m_bCheckTags || m_pKnownTags->count(lower) || (m_pKeeper && m_pKeeper->IsCustomTag(lower)))
        return true;
    // Custom elements: a name with a hyphen.
    return lower.find(L'-') != std::wstring::npos;
}

bool CHtmlSyntaxChecker::IsAcceptedAttribute(const std::wstring &tag, const std::wstring &name) const
{
    if (tag == kIncludeTag && m_includeAttributes.count(name))
        return true;
    if (!m_pAttributes)
        return true;
    // A custom element (a hyphen in a name the catalogue does not know) takes any
    // attribute it defines.
    const std::wstring lowerTag = Lower(tag);
    if (lowerTag.find(L'-') != std::wstring::npos && !m_pKnownTags->count(lowerTag))
        return true;
    const std::wstring lower = Lower(name);
    for (const SyntaxParser::IGRNamedItem *item : m_pAttributes->GetAttributes(tag)) {
        if (item->GetName() == lower)
            return true;
    }
    if (m_pKeeper && m_pKeeper->IsCustomAttribute(lower))
        return true;
    if (StartsWith(lower, L"data-") || StartsWith(lower, L"aria-"))
        return true;
    // Event handlers: "on" and the event's name.
    return lower.size() > 2 && StartsWith(lower, L"on") && std::iswalpha(lower[2]);
}

void CHtmlSyntaxChecker::OnParsed(SyntaxParser::IGRDocument *document)
{
    m_errors.clear();
    if (!document)
        return;
    try {
        SyntaxParser::IGRSemanticTree *semantic = document->GetSemanticTree();
        if (!semantic)
            return;
        semantic->BeginRead();
        struct SEndRead
        {
            SyntaxParser::IGRSemanticTree *tree;
            ~SEndRead() { tree->EndRead(); }
        } endRead{semantic};
        const CRegionTree *tree = semantic->GetRegionTree(L"HTML");
        if (tree) {
            // Pre-order without recursion; an unknown tag's subtree is passed over.
            int at = tree->GetFirstChild(tree->Root());
            while (at != CRegionTree::npos) {
                const SRegionNode &node = (*tree)[at];
                bool enter = true;
                if (node.m_nKind == SyntaxParser::RegionTagName) {
                    if (!IsAcceptedTag(Lower(node.m_sText))) {
                        m_errors.push_back(ErrorAt(node, kIllegalTag));
                        enter = false;
                    }
                } else if (node.m_nKind == SyntaxParser::RegionAttributeName) {
                    const int parent = tree->GetParent(at);
                    const std::wstring tag = parent == tree->Root() ? std::wstring() : (*tree)[parent].m_sText;
                    if (!IsAcceptedAttribute(tag, node.m_sText))
                        m_errors.push_back(ErrorAt(node, kIllegalAttribute));
                }
                int next = enter ? tree->GetFirstChild(at) : CRegionTree::npos;
                for (int up = at; next == CRegionTree::npos && up != CRegionTree::npos && up != tree->Root();
                     up = tree->GetParent(up))
                    next = tree->GetNextSibling(up);
                at = next;
            }
        }
    } catch (const std::exception &) {
        m_errors.clear();
        return;
    }
    if (m_errors.empty() || !m_pErrors)
        return;
    const std::wstring path = m_pOwner ? m_pOwner->GetFilePath() : document->GetPathName();
    m_pErrors->PostErrors(path, m_errors);
}

} // namespace Linter
} // namespace TE
