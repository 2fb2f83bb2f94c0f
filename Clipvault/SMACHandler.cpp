/*
 * Offers snippets as completion items at a position in the active document. FillItems does the
 * filtering: it checks the character before the position, asks the parsed document whether the
 * point lies in a comment or a string, and stores the snippets for the language there in
 * m_matched. GetItems turns that stored list into items, so FillItems has to run first. A chosen
 * item passes its snippet to the placeholder manager.
 */
#include "Clipvault/SMACHandler.h"

#include "Clipvault/SMPlaceholderManager.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IGRDocumentParts.h"
#include "Interface/IParserComponent.h"

#include <QString>

namespace TE {
namespace Clipvault {

using Base::CTextPoint;

// The lower-case name is built once and kept, because GetDescriptionRef returns a reference and
// needs a member behind it; "ForEach" gives "foreach".
CSMACItem::CSMACItem(CSMPlaceholderManager *manager, const SSnippet &snippet, const QIcon &icon)
    : m_pManager(manager)
    , m_snippet(snippet)
    , m_icon(icon)
    , m_sLowerName(QString::fromStdWString(snippet.sName).toLower().toStdWString())
{}

CSMACItem::~CSMACItem()
{
    m_nValid = Base::IBase::Dead;
}

void CSMACItem::Complete()
{
    if (m_pManager)
        m_pManager->InsertSnippet(m_snippet);
}

// Compares name and group only, so two snippets with the same name but different text count as
// equal. A null item equals nothing.
bool CSMACItem::IsEqual(const SyntaxParser::ACItemPtr &other)
{
    return other && other->GetText() == m_snippet.sName && other->GetGroup() == kSnippetGroup;
}

CSMACHandler::CSMACHandler(SDK::IApplication *app, CSMTemplatesKeeper *storage, CSMPlaceholderManager *manager, const QIcon &icon)
    : m_pApp(app)
    , m_pStorage(storage)
    , m_pManager(manager)
    , m_icon(icon)
{}

CSMACHandler::~CSMACHandler()
{
    m_nValid = 100;
}

bool CSMACHandler::FillItems(int column, int line)
{
    try {
        if (!m_pApp || !m_pStorage || !m_pApp->GetDocManager())
            return false;
        SDK::IStandartDocument *document = m_pApp->GetDocManager()->GetActiveStandartDocument();
        if (!document)
            return false;
        Editor::IEditorBuffer *buffer = document->GetBuffer();
        const CTextPoint point(column, line);
        // At column 0 of a later line, before stays a line break and passes. At column 5 the range
        // 4 to 5 is read; an empty result becomes a null character, which fails the test.
        if (point.x > 0 || point.y > 0) {
            QChar before = QLatin1Char('\n');
            if (point.x > 0)
            {
                const QString text = QString::fromStdWString(buffer->GetRangeText(CTextPoint(point.x - 1, point.y), point, L"\n"));
                before = text.isEmpty() ? QChar() : text.at(0);
            }
            // After "for(" the bracket stops the list; after "x = " the space lets it through.
            const bool fits = before.isLetterOrNumber() || before == QLatin1Char('_') || before == QLatin1Char(' ')
                || before == QLatin1Char('\t') || before == QLatin1Char(';') || before == QLatin1Char('\n');
            if (!fits)
                return false;
        }
        auto parser = m_pApp->GetComponentAs<SyntaxParser::IParserComponent>(L"IParserComponent");
        if (!parser)
            return false;
        SyntaxParser::GRDocumentPtr parsed = parser->GetDocManager()->GetDocument(document);
        if (!parsed)
            return false;
        // If the cast gives null, the throw below ends in this method's own catch, so the caller
        // just sees false.
        auto comments = boost::dynamic_pointer_cast<SyntaxParser::ICommentManager>(parsed->GetComponent(L"ICommentManager"));
        if (!comments)
            throw Base::CCriticalError("Bad sweak pointer", __LINE__, "Lib/sweak_ptr");
        if (comments->IsInComment(point))
            return false;
        auto strings = boost::dynamic_pointer_cast<SyntaxParser::IStringAreas>(parsed->GetComponent(L"IStringAreas"));
        if (!strings)
            throw Base::CCriticalError("Bad sweak pointer", __LINE__, "Lib/sweak_ptr");
        if (strings->IsInString(point))
            return false;
        SyntaxParser::IGRLanguagePart *part = parsed->GetLanguageAt(point);
        const std::wstring language = part ? part->GetName() : std::wstring();
        m_matched = m_pStorage->GetSnippetsOfTypes(CSMTemplatesKeeper::GetTypesForLanguage(language));
        return !m_matched.empty();
    } catch (...) {
        return false;
    }
}

// Each item copies its snippet, so it stays intact when a later FillItems replaces m_matched.
void CSMACHandler::GetItems(SyntaxParser::ACItems &items, int, int)
{
    for (const SSnippet &snippet : m_matched)
        items.push_back(SyntaxParser::ACItemPtr(new CSMACItem(m_pManager, snippet, m_icon)));
}

} // namespace Clipvault
} // namespace TE
