#pragma once
// Text that survives a trip through an XML 1.0 file. XML has no form for most control
// characters (NUL, ESC, form feed, vertical tab...), for U+FFFE and U+FFFF and for an
// unpaired surrogate: written raw they make the whole file unreadable. EscapeXmlText
// writes each such UTF-16 unit as "_xHHHH_" (four upper-case hex digits), and writes the
// "_" of a literal text that would read as that form as "_x005F_"; UnescapeXmlText
// undoes both. A text without such characters (and without that form) is returned as
// it is, so files written before keep their bytes.
//
// The escaping works on the text itself: writers apply it before their own markup
// escaping ("&amp;", "&lt;", references, CDATA sections), readers after the parser has
// delivered the value.

#include <QString>

#include <string>

class QXmlStreamReader;

namespace TE {
namespace XML {

enum class EXmlPlace {
    // Element content or an attribute value written with references: a carriage return
    // survives as "&#13;" and is kept as it is.
    Markup,
    // A CDATA section: a parser reads every carriage return as a line feed, so it is
    // escaped as well.
    CData,
};

QString EscapeXmlText(const QString &text, EXmlPlace place = EXmlPlace::Markup);
QString UnescapeXmlText(const QString &text);
std::wstring EscapeXmlText(const std::wstring &text, EXmlPlace place = EXmlPlace::Markup);
std::wstring UnescapeXmlText(const std::wstring &text);

// text as an attribute value between double quotes: EscapeXmlText, then "&amp;", "&lt;",
// "&gt;", "&quot;" and "&apos;", and tab, line feed and carriage return as "&#9;",
// "&#10;" and "&#13;" (a parser reads them in a value as spaces). A reader gives the
// value to UnescapeXmlText.
QString XmlAttributeValue(const QString &text);

// Whether the UTF-16 unit at index i of text (with its partner, for a surrogate pair)
// is a character that XML 1.0 can hold.
bool IsXmlChar(const QString &text, int i);

// The reason a reader stopped (its own error when reason is empty), with the line and
// column it had reached: "Invalid XML character. (line 6, column 11)".
QString ReadErrorText(const QXmlStreamReader &xml, const QString &reason = QString());

} // namespace XML
} // namespace TE
