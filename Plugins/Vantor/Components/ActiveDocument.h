#pragma once
// The parsed document of the document shown in the active view, the positions of its PHP
// calls, and the project's PHP declarations as completion and tooltips read them.

#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Interface/ISymbolStore.h"
#include "Interface/ViewLine.h"
#include "Lib/buffer/TextPoint.h"
#include "PluginLib/Framework/CallLookup.h"

namespace TE {
namespace SDK {
class IApplication;
}
namespace Editor {
class IViewEdit;
}

namespace Vantor {

// The active view's document, else the document manager's active one; empty when there
// is none or it is not parsed. Throws what the component lookup throws.
SyntaxParser::GRDocumentPtr ActiveParsedDocument(SDK::IApplication *app);

// The active view's editing object; throws CNoSuchActiveViewEditException when there is
// none (some hosts answer null instead of throwing).
Editor::IViewEdit *RequireActiveEdit(SDK::IApplication *app);

// An iterator over the view's buffer at the document position.
Editor::CViewIterator ViewIteratorAt(Editor::IViewEdit *edit, const Base::CTextPoint &pos);

// Symbol table 0 of the parser component, the PHP declarations of the project and the open
// documents; null when it keeps none. Throws what the component lookup throws.
SyntaxParser::ISymbolTable *PhpSymbolTable(SDK::IApplication *app);

// The table's entries of the function kind; methods are among them, named "Class::name".
std::vector<SyntaxParser::SymbolEntryPtr> PhpFunctionSymbols(SDK::IApplication *app);

// A declaration's signature as the function tooltips show it: its leading text (S3), the
// name, the parameters in parentheses (the one of the index in bold), "<br>" and its
// description (S5).
std::wstring SignatureText(const SyntaxParser::ISymbolInfo &info, const std::wstring &name, int bold);

using PluginLib::InnermostCallAt;
using PluginLib::RangeHolds;

} // namespace Vantor
} // namespace TE
