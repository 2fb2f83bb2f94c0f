#pragma once
// The HTML checker: after each parse of its document it walks the document's "HTML"
// region tree and reports tag names (2001) and attribute names (2002) that neither the
// parser's catalogue nor the plug-ins' custom items know. Names inside an svg or math
// element are judged by the SVG and MathML catalogues; what a page holds that is no
// HTML (the text of script, style, template and textarea elements, XML a PHP file
// prints) is not judged at all. The custom items keeper holds what plug-ins
// (JavaScript frameworks) add.

#include "Interface/ICAComponent.h"
#include "Interface/IHtmlCustomItemsKeeper.h"
#include "Interface/IParserComponent.h"
#include "Linter/NameSets.h"

#include <boost/signals2/connection.hpp>

#include <set>
#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IGRAttributeCatalogue;
}

namespace Linter {

class CCAErrorsManager;
class CCADocParser;

class CHtmlCustomItemsKeeper final : public IHtmlCustomItemsKeeper
{
public:
    void AddCustomTags(const std::vector<std::wstring> &tags) override;
    void AddCustomAttributes(const std::vector<std::wstring> &attributes) override;
    // Each non-zero call holds the relaxed names, each 0 lets one hold go: they stay
    // while any plug-in that asked for them is on.
    void SetFlag(int flag) override
    {
        if (flag)
            ++m_nFlag;
        else if (m_nFlag > 0)
            --m_nFlag;
    }

    bool IsCustomTag(const std::wstring &name) const;
    bool IsCustomAttribute(const std::wstring &name) const;

private:
    std::set<std::wstring> m_tags;
    std::set<std::wstring> m_attributes;
    int m_nFlag = 0;
};

class CHtmlSyntaxChecker
{
public:
    static constexpr int kIllegalTag = 2001;
    static constexpr int kIllegalAttribute = 2002;

    // owner: the document checker that names the file, or null (the file is then the
    // parsed document's own path).
    CHtmlSyntaxChecker(CCADocParser *owner,
                       const SyntaxParser::GRDocumentPtr &document,
                       SDK::IApplication *app,
                       CCAErrorsManager *errors,
                       CHtmlCustomItemsKeeper *keeper);
    ~CHtmlSyntaxChecker();
    CHtmlSyntaxChecker(const CHtmlSyntaxChecker &) = delete;
    CHtmlSyntaxChecker &operator=(const CHtmlSyntaxChecker &) = delete;

    // One pass over the parsed document's tags.
    void OnParsed(SyntaxParser::IGRDocument *document);
    // The errors of the last pass.
    const CAErrors &GetErrors() const { return m_errors; }

    // Where a tag stands: what judges its names.
    enum EContext { ContextHtml, ContextSvg, ContextMathml, ContextNotHtml };

private:
    bool IsAcceptedTag(const std::wstring &lower, EContext context) const;
    bool
    IsAcceptedAttribute(const std::wstring &tag, const std::wstring &name, EContext context) const;

    SDK::IApplication *m_pApp;
    CCAErrorsManager *m_pErrors;
    CHtmlCustomItemsKeeper *m_pKeeper;
    CAErrors m_errors;
    CCADocParser *m_pOwner;
    std::shared_ptr<const NameSet> m_pKnownTags;
    std::set<std::wstring> m_includeAttributes;
    SyntaxParser::IGRAttributeCatalogue *m_pAttributes = nullptr;
    std::shared_ptr<const NameSet> m_pSvgTags;
    const SyntaxParser::IGRAttributeCatalogue *m_pSvgAttributes = nullptr;
    std::shared_ptr<const NameSet> m_pMathmlTags;
    const SyntaxParser::IGRAttributeCatalogue *m_pMathmlAttributes = nullptr;
    // A missing tag catalogue checks no tag (and so no attribute either).
    bool m_bCheckTags = false;
    boost::signals2::scoped_connection m_parsed;
};

} // namespace Linter
} // namespace TE
