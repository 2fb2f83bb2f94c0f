/*
 * Turns the value table and the parser-cache entries into a small XML file and back. Writing goes
 * from WritePortableFile through PortableFileBytes to ValueForm, which picks a plain, "LOC:" or
 * "BIN:" form for each value; reading goes through ReadPortableFile to DecodeValue and
 * ApplyParserCacheLine, which undo those forms. The two directions must be changed together, since
 * each test on one side has its counterpart on the other. Reading collects the whole file before
 * it touches the caller's containers, and writing replaces the old file only when the new one is
 * complete.
 */
#include "App/App/PortableFile.h"

#include "Lib/XML/XmlText.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace TE {
namespace SDK {

namespace {

struct SEntity
{
    const char *name;
    ushort code;
};

// Every entity but "&amp;", which XmlUnescape replaces last.
const SEntity kEntities[] = {
    {"&apos;", 39},    {"&lt;", 60},       {"&gt;", 62},      {"&quot;", 34},
    {"&nbsp;", 160},   {"&iexcl;", 161},   {"&cent;", 162},   {"&pound;", 163},
    {"&curren;", 164}, {"&yen;", 165},     {"&brvbar;", 166}, {"&sect;", 167},
    {"&uml;", 168},    {"&copy;", 169},    {"&ordf;", 170},   {"&laquo;", 171},
    {"&not;", 172},    {"&reg;", 174},     {"&macr;", 175},   {"&deg;", 176},
    {"&plusmn;", 177}, {"&sup2;", 178},    {"&sup3;", 179},   {"&acute;", 180},
    {"&micro;", 181},  {"&para;", 182},    {"&middot;", 183}, {"&cedil;", 184},
    {"&sup1;", 185},   {"&ordm;", 186},    {"&raquo;", 187},  {"&frac14;", 188},
    {"&frac12;", 189}, {"&frac34;", 190},  {"&iquest;", 191}, {"&Agrave;", 192},
    {"&Aacute;", 193}, {"&Acirc;", 194},   {"&Atilde;", 195}, {"&Auml;", 196},
    {"&Aring;", 197},  {"&AElig;", 198},   {"&Ccedil;", 199}, {"&Egrave;", 200},
    {"&Eacute;", 201}, {"&Ecirc;", 202},   {"&Euml;", 203},   {"&Igrave;", 204},
    {"&Iacute;", 205}, {"&Icirc;", 206},   {"&Iuml;", 207},   {"&ETH;", 208},
    {"&Ntilde;", 209}, {"&Ograve;", 210},  {"&Oacute;", 211}, {"&Ocirc;", 212},
    {"&Otilde;", 213}, {"&Ouml;", 214},    {"&times;", 215},  {"&Oslash;", 216},
    {"&Ugrave;", 217}, {"&Uacute;", 218},  {"&Ucirc;", 219},  {"&Uuml;", 220},
    {"&Yacute;", 221}, {"&THORN;", 222},   {"&szlig;", 223},  {"&agrave;", 224},
    {"&aacute;", 225}, {"&acirc;", 226},   {"&atilde;", 227}, {"&auml;", 228},
    {"&aring;", 229},  {"&aelig;", 230},   {"&ccedil;", 231}, {"&egrave;", 232},
    {"&eacute;", 233}, {"&ecirc;", 234},   {"&euml;", 235},   {"&igrave;", 236},
    {"&iacute;", 237}, {"&icirc;", 238},   {"&iuml;", 239},   {"&eth;", 240},
    {"&ntilde;", 241}, {"&ograve;", 242},  {"&oacute;", 243}, {"&ocirc;", 244},
    {"&otilde;", 245}, {"&ouml;", 246},    {"&divide;", 247}, {"&oslash;", 248},
    {"&ugrave;", 249}, {"&uacute;", 250},  {"&ucirc;", 251},  {"&uuml;", 252},
    {"&yacute;", 253}, {"&thorn;", 254},   {"&yuml;", 255},   {"&fnof;", 402},
    {"&permil;", 8240}, {"&euro;", 8364},  {"&trade;", 8482},
};
static_assert(sizeof(kEntities) / sizeof(kEntities[0]) == 103, "103 entities and &amp;");

// Both tags are four characters long, which the mid(4) and midRef(4) calls in DecodeValue rely on.
const QLatin1String kBinPrefix("BIN:");
const QLatin1String kLocPrefix("LOC:");

// What a text needs to leave the file as it went in: XML carries no control characters
// but tab and line feed, turns a carriage return into a line feed, and has no form for
// a lone surrogate.
bool NeedsEncodedForm(const QString &escaped)
{
    // A text of just the four characters "BIN:" stays plain, because DecodeValue too accepts a tag
    // only from five characters on. The two tests must stay alike.
    if (escaped.size() >= 5 && (escaped.startsWith(kBinPrefix) || escaped.startsWith(kLocPrefix)))
        return true; // would read back as the other form
    for (int i = 0; i < escaped.size(); ++i) {
        const ushort c = escaped.at(i).unicode();
        if (c > 128)
            return true;
        if (c < 0x20 && c != '\t' && c != '\n')
            return true;
    }
    return false;
}

QString ValueForm(const SPoVerRecord &record)
{
    if (record.deleted)
        return QString::fromWCharArray(kPoVerDeleted);
    if (!record.text.empty() || record.bytes.empty()) {
        const QString escaped = QString::fromStdWString(XmlEscape(record.text));
        // A real text "n/a" has to be tagged, since the plain form means deleted. It becomes
        // "LOC:bi9h", and DecodeValue sets the deleted flag only for untagged values.
        if (NeedsEncodedForm(escaped) || record.text == kPoVerDeleted)
            return kLocPrefix + QString::fromStdWString(EncodeLocal(escaped.toStdWString()));
        return escaped;
    }
    QString form = kBinPrefix;
    // Bytes are decimal numbers with a space after each: 1 and 255 give "BIN:1 255 ". Reading
    // skips the empty piece after the last space.
    for (unsigned char byte : record.bytes)
        form += QString::number(byte) + QLatin1Char(' ');
    return form;
}

SPoVerRecord DecodeValue(const QString &value)
{
    SPoVerRecord record;
    if (value.size() >= 5 && value.startsWith(kBinPrefix)) {
        const QVector<QStringRef> pieces = value.midRef(4).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Numbers are cut to their low eight bits, so "300" reads as 44, and a piece that is no
        // number reads as 0.
        for (const QStringRef &piece : pieces)
            record.bytes.push_back(static_cast<unsigned char>(piece.toInt(nullptr, 10) & 0xFF));
    } else if (value.size() >= 5 && value.startsWith(kLocPrefix)) {
        // Undoes ValueForm in reverse, which escaped first and encoded afterwards. In the plain
        // branch below the XML reader has already resolved the references.
        record.text = XmlUnescape(DecodeLocal(value.mid(4).toStdWString()));
    } else {
        record.text = value.toStdWString();
        record.deleted = record.text == kPoVerDeleted;
    }
    return record;
}

void ApplyParserCacheLine(const QString &val, const QString &content, ParserCacheEntries &entries)
{
    if (val.isEmpty())
        return;
    // The last character tells which value the line carries, the rest is the encoded name: "cGhw1"
    // brings the first value of "php".
    const QChar flag = val.at(val.size() - 1);
    const std::wstring name = DecodeLocal(val.left(val.size() - 1).toStdWString());
    const std::wstring value = DecodeLocal(content.toStdWString());
    if (flag == QLatin1Char('1')) {
        for (SParserCacheEntry &entry : entries) {
            if (entry.name == name) {
                if (!value.empty())
                    entry.first = value;
                return;
            }
        }
        // Added even with an empty value, because a line for the second value only fills an entry
        // that exists and is dropped for an unknown name.
        entries.push_back({name, value, std::wstring()});
        return;
    }
    for (SParserCacheEntry &entry : entries) {
        if (entry.name == name && !value.empty())
            entry.second = value;
    }
}

} // namespace

// The extern declaration in the header gives this constant external linkage; without it a const at
// namespace scope would be private to this file.
const wchar_t kPoVerDeleted[] = L"n/a";

std::wstring XmlEscape(const std::wstring &text)
{
    QString result = QString::fromStdWString(text);
    // The ampersand goes first, or the references made below would be escaped again and "<" would
    // end as "&amp;lt;".
    result.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    result.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    result.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    result.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    result.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return result.toStdWString();
}

std::wstring XmlUnescape(const std::wstring &text)
{
    QString result = QString::fromStdWString(text);
    if (!result.contains(QLatin1Char('&')))
        return text;
    for (const SEntity &entity : kEntities)
        result.replace(QLatin1String(entity.name), QString(QChar(entity.code)));
    // Done last, so that an ampersand restored here does not start a new reference: "&amp;lt;"
    // gives "&lt;" and not "<".
    result.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return result.toStdWString();
}

std::wstring EncodeLocal(const std::wstring &text)
{
    return QString::fromLatin1(QString::fromStdWString(text).toUtf8().toBase64()).toStdWString();
}

std::wstring DecodeLocal(const std::wstring &text)
{
    const QByteArray bytes = QByteArray::fromBase64(QString::fromStdWString(text).toLatin1());
    const QString decoded = QString::fromUtf8(bytes);
    // Invalid bytes decode to U+FFFD, which encodes differently, so the round trip finds them: a
    // lone E9 comes back as EF BF BD and is then taken as Latin-1.
    if (decoded.toUtf8() != bytes)
        return QString::fromLatin1(bytes).toStdWString();
    return decoded.toStdWString();
}

EPortableRead ReadPortableFile(const QString &path, PoVerTable &table, ParserCacheEntries &entries)
{
    QFile file(path);
    // A folder of that name is no data file; writing one there fails later, and says so.
    if (!file.exists() || QFileInfo(path).isDir())
        return EPortableRead::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return EPortableRead::Unusable;

    // Everything is collected first: a file that turns out broken adds nothing.
    std::vector<std::pair<std::wstring, SPoVerRecord>> records;
    std::vector<std::pair<QString, QString>> cacheLines;
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("data"))
        return EPortableRead::Unusable;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("reg")) {
            const QString recordPath = XML::UnescapeXmlText(xml.attributes().value(QLatin1String("path")).toString());
            const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            records.emplace_back(recordPath.toStdWString(), DecodeValue(value));
        } else if (xml.name() == QLatin1String("parsercache")) {
            const QString val = xml.attributes().value(QLatin1String("val")).toString();
            const QString content = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            cacheLines.emplace_back(val, content);
        } else {
            xml.skipCurrentElement();
        }
    }
    // Nothing may follow the closing element but white space and comments.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    // readNextStartElement returns false on an error as well as at a closing element, so the loops
    // alone do not tell a complete file from a broken one.
    if (xml.hasError())
        return EPortableRead::Unusable;

    for (auto &record : records)
        table.emplace(std::move(record.first), std::move(record.second)); // the first stays
    // Applied in file order, because the line with the first value makes the entry that the line
    // with the second one fills.
    for (const auto &line : cacheLines)
        ApplyParserCacheLine(line.first, line.second, entries);
    return EPortableRead::Loaded;
}

QByteArray PortableFileBytes(const PoVerTable &table, const ParserCacheEntries &entries)
{
    QString out = QStringLiteral("<data>\n");
    for (const auto &item : table) {
        out += QLatin1String("\t<reg path=\"") + XML::XmlAttributeValue(QString::fromStdWString(item.first))
               + QLatin1String("\">") + ValueForm(item.second) + QLatin1String("</reg>\n");
    }
    for (const SParserCacheEntry &entry : entries) {
        // Both lines are written even for empty values, since the first one brings the name back
        // on reading. Base64 text needs no XML escaping.
        const QString name = QString::fromStdWString(EncodeLocal(entry.name));
        out += QLatin1String("\t<parsercache val=\"") + name + QLatin1String("1\">")
               + QString::fromStdWString(EncodeLocal(entry.first)) + QLatin1String("</parsercache>\n");
        out += QLatin1String("\t<parsercache val=\"") + name + QLatin1String("2\">")
               + QString::fromStdWString(EncodeLocal(entry.second)) + QLatin1String("</parsercache>\n");
    }
    out += QLatin1String("</data>\n");
    // No XML declaration is written, so a reader takes the bytes as UTF-8, the default of XML.
    return out.toUtf8();
}

bool WritePortableFile(const QString &path, const PoVerTable &table, const ParserCacheEntries &entries)
{
    // QSaveFile writes to a temporary file and commit puts that in place of the old one, so a
    // return before commit leaves the old file. The folder must exist already.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = PortableFileBytes(table, entries);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace SDK
} // namespace TE
