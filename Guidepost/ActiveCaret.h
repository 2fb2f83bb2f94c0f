#pragma once
// The active document's caret as help sees it: the editing view, the parsed document and
// the caret and anchor as document positions.

#include "Interface/IParserComponent.h"

#include <string>

namespace TE {
namespace SDK {
class IApplication;
class IStandartDocument;
} // namespace SDK
namespace Editor {
class IViewEdit;
}
namespace DynHelp {

struct SActiveCaret
{
    TE::SDK::IStandartDocument *document = nullptr;
    TE::Editor::IViewEdit *edit = nullptr;
    TE::SyntaxParser::GRDocumentPtr parsed; // empty when the parser has none
    Base::CTextPoint anchor;
    Base::CTextPoint caret;
    bool hasSelection = false;
};

// False when there is no active standard document or no active editing view; any error
// of the services reads as "none".
bool GetActiveCaret(TE::SDK::IApplication *app, SActiveCaret &out);

// The name of the language region at the active caret; empty when there is no caret or
// no parsed document.
std::wstring RegionAtCaret(TE::SDK::IApplication *app);
// The name of the factory that made the active caret's parsed document; empty likewise.
std::wstring FactoryAtCaret(TE::SDK::IApplication *app);

// The parsed document of a document; empty when there is none.
TE::SyntaxParser::GRDocumentPtr FindParsedDocument(TE::SDK::IApplication *app, TE::SDK::IStandartDocument *document);

} // namespace DynHelp
} // namespace TE
