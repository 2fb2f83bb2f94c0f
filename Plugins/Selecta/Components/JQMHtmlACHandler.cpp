/*
 * Works out what the caret is on inside an HTML start tag and offers matching Selecta Mobile
 * names. FillItems stores the findings in the five context texts and GetItems reads them back, so
 * it depends on the FillItems call before it. A non-empty attribute name means that values are
 * wanted; otherwise the tag name and its data-role, data-rel and type select the attributes to
 * offer.
 */
#include "Components/JQMHtmlACHandler.h"

#include "Components/JQACItemsGetter.h"

#include "Interface/IDocBuffer.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IGRStructure.h"
#include "PluginLib/JavaScript/DocumentText.h"
#include "PluginLib/JavaScript/HtmlContext.h"

#include <QString>

namespace TE {
namespace Selecta {

using Base::CTextPoint;
using PluginLib::HtmlKindOf;
using PluginLib::LowerTrimmed;
using SyntaxParser::SHtmlSymbolRecord;

CJQMHtmlACHandler::CJQMHtmlACHandler(CJQACItemsGetter *data,
                                     const SyntaxParser::GRDocumentPtr &document,
                                     SDK::IApplication *app)
    : m_pDocument(document.get())
    , m_pData(data)
    , m_pApp(app)
{}

void CJQMHtmlACHandler::ResetContext()
{
    // An attribute name left from an earlier request would make GetItems offer values where
    // attributes are wanted, so all five go together.
    m_sTagName.clear();
    m_sAttributeName.clear();
    m_sDataRole.clear();
    m_sDataRel.clear();
    m_sType.clear();
}

bool CJQMHtmlACHandler::FillItems(int column, int line)
{
    ResetContext();
    try {
        SyntaxParser::ILanguageRanges *ranges
            = m_pDocument ? m_pDocument->GetLanguageRanges() : nullptr;
        const CTextPoint caret(column, line);
        if (!ranges || ranges->GetLanguageAt(caret) != L"HTML")
            return false;
        Editor::IDocBuffer *buffer = PluginLib::DocumentBuffer(m_pDocument);
        if (!buffer)
            return false;

        std::vector<SHtmlSymbolRecord> path = PluginLib::HtmlSymbolPathAt(m_pDocument, caret);
        // When the path stops at the start tag, the tag's text is scanned up to the caret and the
        // result appended, so that the last element is again the innermost one.
        if (!path.empty() && PluginLib::IsHtmlStartTagKind(HtmlKindOf(path.back()))) {
            const std::vector<SHtmlSymbolRecord> scanned
                = PluginLib::ScanTag(buffer, path.back().GetStart(), caret);
            path.insert(path.end(), scanned.begin(), scanned.end());
        }
        if (path.empty())
            return false;
        if (HtmlKindOf(path.back()) == PluginLib::HtmlKindAttributeValue) {
            // The value itself is not needed, only its attribute, which has to come directly
            // before it in the path. For a caret in the value of data-role the name kept is
            // "data-role", and the tag texts stay empty.
            path.pop_back();
            if (path.empty() || HtmlKindOf(path.back()) != PluginLib::HtmlKindAttribute)
                return false;
            m_sAttributeName = LowerTrimmed(path.back().GetName());
            return true;
        }
        const SHtmlSymbolRecord &tag = path.back();
        if (!PluginLib::IsHtmlStartTagKind(HtmlKindOf(tag)))
            return false;
        m_sTagName = LowerTrimmed(tag.GetName());
        // The whole tag is lower-cased before the lookups, so DATA-ROLE="Button" is found as
        // "data-role" and gives "button".
        const std::wstring text
            = QString::fromStdWString(buffer->GetRangeText(buffer->ClampPos(tag.GetStart()),
                                                           buffer->ClampPos(tag.GetEnd()),
                                                           L"\n"))
                  .toLower()
                  .toStdWString();
        m_sDataRel = PluginLib::GetAttributeValue(L"data-rel", text);
        m_sDataRole = PluginLib::GetAttributeValue(L"data-role", text);
        m_sType = PluginLib::GetAttributeValue(L"type", text);
        return true;
    } catch (const Base::CException &) {
        // The fault may come after some texts were set; a half-filled context must not reach
        // GetItems.
        ResetContext();
        return false;
    }
}

void CJQMHtmlACHandler::GetItems(SyntaxParser::ACItems &items, int, int)
{
    if (!m_pData)
        return;
    try {
        if (!m_sAttributeName.empty())
            m_pData->AddAttributeValueItems(items, m_sAttributeName);
        else
            m_pData->AddElementItems(items, m_sTagName, m_sDataRole, m_sDataRel, m_sType);
    } catch (const Base::CException &) {
    }
}

} // namespace Selecta
} // namespace TE
