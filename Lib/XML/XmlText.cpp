/*
 * Escapes characters that XML 1.0 cannot hold into a plain-text form and turns that form back. One
 * predicate decides which UTF-16 units need escaping, and a second finds literal underscores that
 * would be mistaken for an escape once written. Both directions first scan for a place that needs
 * a change and return the input as it is when there is none. The attribute writer runs the
 * escaping first and adds markup references on top.
 */
#include "Lib/XML/XmlText.h"

#include <QXmlStreamReader>

namespace TE {
namespace XML {

namespace {

const QLatin1String kUnderscore("_x005F_");

int HexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// "x" and four hex digits after the "_" at i.
bool HexFormAfter(const QString &text, int i)
{
    // The fourth digit sits at i + 5, so that index must exist.
    if (i + 5 >= text.size() || text.at(i + 1) != QLatin1Char('x'))
        return false;
    for (int k = i + 2; k < i + 6; ++k) {
        if (HexValue(text.at(k)) < 0)
            return false;
    }
    return true;
}

// The escaped form "_xHHHH_" starting at i.
bool EscapedAt(const QString &text, int i)
{
    return text.at(i) == QLatin1Char('_') && i + 6 < text.size() && HexFormAfter(text, i)
        && text.at(i + 6) == QLatin1Char('_');
}

bool NeedsEscape(const QString &text, int i, EXmlPlace place)
{
    // Decided before the general test, which accepts a carriage return as a valid character.
    if (text.at(i) == QLatin1Char('\r'))
        return place == EXmlPlace::CData;
    return !IsXmlChar(text, i);
}

// A literal "_" that a reader would take for the start of an escaped form: the next
// five characters are "x" and hex digits (written as they are) and what is written
// after them starts with "_", either a literal one or an escaped character.
bool LiteralLooksEscaped(const QString &text, int i, EXmlPlace place)
{
    // "_x0041_" is written as "_x005F_x0041_", which reads back unchanged. "_x0041" followed by
    // U+0001 needs the same care, since the escape of U+0001 supplies the closing "_". At the end
    // of the text nothing can close the form, so the "_" stays.
    if (text.at(i) != QLatin1Char('_') || !HexFormAfter(text, i) || i + 6 >= text.size())
        return false;
    return text.at(i + 6) == QLatin1Char('_') || NeedsEscape(text, i + 6, place);
}

void AppendEscaped(QString &out, ushort unit)
{
    out += QLatin1String("_x");
    // Padded to four digits, which the reader requires: 0x1B gives "001B".
    out += QStringLiteral("%1").arg(unit, 4, 16, QLatin1Char('0')).toUpper();
    out += QLatin1Char('_');
}

} // namespace

bool IsXmlChar(const QString &text, int i)
{
    const ushort c = text.at(i).unicode();
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r';
    // Each half of a pair checks its neighbour, so both halves are kept or a lone one is rejected.
    if (QChar::isHighSurrogate(c))
        return i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    if (QChar::isLowSurrogate(c))
        return i > 0 && text.at(i - 1).isHighSurrogate();
    return c != 0xFFFE && c != 0xFFFF;
}

QString EscapeXmlText(const QString &text, EXmlPlace place)
{
    int first = 0;
    while (first < text.size() && !NeedsEscape(text, first, place) && !LiteralLooksEscaped(text, first, place))
        ++first;
    if (first == text.size())
        return text;
    QString out = text.left(first);
    out.reserve(text.size() + 16);
    for (int i = first; i < text.size(); ++i) {
        if (NeedsEscape(text, i, place))
            AppendEscaped(out, text.at(i).unicode());
        else if (LiteralLooksEscaped(text, i, place))
            out += kUnderscore;
        else
            out += text.at(i);
    }
    return out;
}

QString UnescapeXmlText(const QString &text)
{
    int first = text.indexOf(QLatin1String("_x"));
    // An "_x" that does not start a complete form is passed over, and the search resumes one unit
    // further on.
    while (first >= 0 && !EscapedAt(text, first))
        first = text.indexOf(QLatin1String("_x"), first + 1);
    if (first < 0)
        return text;
    QString out = text.left(first);
    out.reserve(text.size());
    for (int i = first; i < text.size(); ++i) {
        if (EscapedAt(text, i)) {
            ushort unit = 0;
            // Lower-case digits are accepted too. "001B" builds up as 0, 0, 1, 27.
            for (int k = i + 2; k < i + 6; ++k)
                unit = ushort(unit * 16 + HexValue(text.at(k)));
            out += QChar(unit);
            // With the loop's own step this skips all seven units. The decoded character is not
            // scanned again, so "_x005F_x0041_" yields "_x0041_" and not "A".
            i += 6;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

QString XmlAttributeValue(const QString &text)
{
    // Must come first: afterwards the text holds only characters that XML allows, and the
    // references added below are not touched by it.
    const QString escaped = EscapeXmlText(text);
    QString out;
    out.reserve(escaped.size());
    for (const QChar c : escaped) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        case '\t': out += QLatin1String("&#9;"); break;
        case '\n': out += QLatin1String("&#10;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        default: out += c;
        }
    }
    return out;
}

std::wstring EscapeXmlText(const std::wstring &text, EXmlPlace place)
{
    // Going through QString makes the rules apply to UTF-16 units, whatever the width of wchar_t.
    return EscapeXmlText(QString::fromStdWString(text), place).toStdWString();
}

std::wstring UnescapeXmlText(const std::wstring &text)
{
    return UnescapeXmlText(QString::fromStdWString(text)).toStdWString();
}

QString ReadErrorText(const QXmlStreamReader &xml, const QString &reason)
{
    return QStringLiteral("%1 (line %2, column %3)")
        .arg(reason.isEmpty() ? xml.errorString() : reason)
        .arg(xml.lineNumber())
        .arg(xml.columnNumber());
}

} // namespace XML
} // namespace TE
