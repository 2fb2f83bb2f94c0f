#pragma once
// What the JavaScript library plug-ins' HTML completion handlers read at the caret: the
// symbols of the HTML symbol tree that hold it, the attribute at the caret in a start
// tag being typed, and an attribute's value in a tag's text.

#include "Interface/IGRStructure.h"
#include "Lib/buffer/TextPoint.h"

#include <string>
#include <vector>

namespace TE {
namespace Editor {
class IDocBuffer;
}
namespace SyntaxParser {
class IGRDocument;
}

namespace PluginLib {

// Kind numbers of the HTML symbols the handlers read: a start tag (5, 6), a tag's name
// (7), an attribute (9) and its value (11).
// (the records' ETagKind numbers).
enum EHtmlSymbolKind {
    HtmlKindStartTag = SyntaxParser::STN_OPEN_TAG_NOTCOMPLETE,
    HtmlKindOpenStartTag = SyntaxParser::STN_OPEN_TAG,
    HtmlKindTagName = SyntaxParser::STN_OPEN_TAG_NAME,
    HtmlKindAttribute = SyntaxParser::STN_TAG_ATTR,
    HtmlKindAttributeValue = SyntaxParser::STN_TAG_ATTR_VALUE
};
// The caret is in a start tag (kinds 5, 6).
inline bool IsHtmlStartTagKind(int kind)
{
    return kind == HtmlKindStartTag || kind == HtmlKindOpenStartTag;
}
// The kinds the HTML handlers read as a tag they offer component tags in (1, 3, 8).
inline bool IsHtmlTagSymbolKind(int kind)
{
    return kind == SyntaxParser::STN_TAG || kind == SyntaxParser::STN_CLOSED
           || kind == SyntaxParser::STN_NON_CLOSING_TAG;
}

// A record's kind number, and a record made with one (its range type the same number,
// as the parser's HTML records have it).
int HtmlKindOf(const SyntaxParser::SHtmlSymbolRecord &record);
SyntaxParser::SHtmlSymbolRecord MakeHtmlRecord(const std::wstring &name,
                                               const Base::CTextPoint &start,
                                               const Base::CTextPoint &end,
                                               int kind);
// Whether the record holds the position: its start before it (for a tag name also at
// it), its end after it (for kinds 1, 5, 7, 9 and 11 also at it).
bool HtmlSymbolHolds(const SyntaxParser::SHtmlSymbolRecord &record, const Base::CTextPoint &pos);

// The symbols holding the position, outermost first: among the children of the tree's
// first top-level record (the document's, not itself part of the path) the first that
// holds it, then the first of its children that does, until none does.
std::vector<SyntaxParser::SHtmlSymbolRecord>
HtmlSymbolPath(const SyntaxParser::CSymbolRecordTree &tree, const Base::CTextPoint &pos);
// The same over the document's tree of the language at the position; empty when the
// document has none.
std::vector<SyntaxParser::SHtmlSymbolRecord> HtmlSymbolPathAt(SyntaxParser::IGRDocument *document,
                                                              const Base::CTextPoint &pos);

// The attribute at the caret in the start tag beginning at tagStart (its "<"): none
// when the caret is in the tag's leading blanks, in an attribute's name or between
// attributes; one tag-name record (kind 7, empty name, from the tag's start to the
// caret) while the tag's name is typed; after an "=" (in the value, or right after its
// closing quote) an attribute record (kind 9, its name, from the name to the value's
// end) and a value record (kind 11, empty name, the value). A quoted value runs to the
// same quote (a backslash makes the next character plain); an unquoted one to the next
// white space, ">" or "/>".
std::vector<SyntaxParser::SHtmlSymbolRecord>
ScanTag(const std::wstring &text, int caret, const Base::CTextPoint &tagStart);
// The same over a buffer, reading from the tag's start to the end of the caret's line.
std::vector<SyntaxParser::SHtmlSymbolRecord> ScanTag(Editor::IDocBuffer *buffer,
                                                     const Base::CTextPoint &tagStart,
                                                     const Base::CTextPoint &caret);

// The value of the attribute in a tag's text: the first occurrence of the name as an
// attribute name, "=" after blanks, then the value up to white space, ">" or "/>" (or
// the end), one leading and one trailing quote removed, trimmed. Empty without "=".
std::wstring GetAttributeValue(const std::wstring &name, const std::wstring &tagText);

// A name lower-cased (Qt's lower-casing) and trimmed of white space.
std::wstring LowerTrimmed(const std::wstring &text);

} // namespace PluginLib
} // namespace TE
