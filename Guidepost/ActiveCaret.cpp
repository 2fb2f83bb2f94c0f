/*
 * Finds where the user is in the active document and asks the parser about that spot.
 * GetActiveCaret collects the document, view, caret and anchor, then gets the parsed document from
 * FindParsedDocument; the region and factory queries both start from that snapshot. Every failure
 * ends as false or an empty result, so no exception from the services caught here reaches a
 * caller.
 */
#include "Guidepost/ActiveCaret.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IViewEdit.h"

namespace TE {
namespace DynHelp {

using namespace TE::SyntaxParser;

GRDocumentPtr FindParsedDocument(TE::SDK::IApplication *app, TE::SDK::IStandartDocument *document)
{
    if (!app || !document)
        return {};
    // The first component that proves to be an IParserComponent decides: if it has no document
    // manager, the result is empty and later components are not tried.
    for (const auto &component : app->GetComponents(L"IParserComponent")) {
        if (auto *parser = dynamic_cast<IParserComponent *>(component.get())) {
            IGRDocManager *documents = parser->GetDocManager();
            return documents ? documents->FindDocument(document) : GRDocumentPtr();
        }
    }
    return {};
}

bool GetActiveCaret(TE::SDK::IApplication *app, SActiveCaret &out)
{
    // Values left from an earlier call are dropped before the first early return.
    out = SActiveCaret();
    if (!app)
        return false;
    try {
        TE::SDK::IDocManager *documents = app->GetDocManager();
        if (!documents || documents->GetDocumentCount() <= 0)
            return false;
        out.document = dynamic_cast<TE::SDK::IStandartDocument *>(documents->GetActiveDocument());
        out.edit = app->GetActiveViewEdit();
        if (!out.document || !out.edit)
            return false;
        TE::Editor::IPositioning *positioning = out.edit->GetPositioning();
        TE::Editor::ICaret *caret = positioning ? positioning->GetCaret() : nullptr;
        if (!caret)
            return false;
        out.caret = caret->GetDocCaret();
        out.anchor = caret->GetDocAnchor();
        out.hasSelection = positioning->HasSelection() != 0;
        // May stay empty while the call still succeeds, which is why the two queries below test
        // parsed as well as the result.
        out.parsed = FindParsedDocument(app, out.document);
        return true;
    } catch (...) {
        // No active view, a document iterator error, a closing document: nothing to ask.
        out = SActiveCaret();
        return false;
    }
}

std::wstring RegionAtCaret(TE::SDK::IApplication *app)
{
    SActiveCaret at;
    if (!GetActiveCaret(app, at) || !at.parsed)
        return {};
    // The handler inside GetActiveCaret no longer covers this call, so it needs its own.
    try {
        return at.parsed->GetLanguageRegionAt(at.caret).GetName();
    } catch (...) {
        return {};
    }
}

std::wstring FactoryAtCaret(TE::SDK::IApplication *app)
{
    SActiveCaret at;
    if (!GetActiveCaret(app, at) || !at.parsed)
        return {};
    try {
        return at.parsed->GetFactoryName();
    } catch (...) {
        return {};
    }
}

} // namespace DynHelp
} // namespace TE
