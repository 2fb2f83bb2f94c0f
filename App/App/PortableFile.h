#pragma once
// The data file of portable mode, "Portable/Portable.tev" beside the program: the
// settings values and the parser-cache entries as one small XML file, and the text
// forms used inside it (XML escaping, the "LOC:" and "BIN:" value forms).

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SDK {

// One stored value. Only the text reaches the settings store; bytes come from the file
// and go back to it unchanged. A deleted value has the text "n/a" (as the file says);
// a value that really is "n/a" goes into the file in the "LOC:" form.
struct SPoVerRecord
{
    std::vector<unsigned char> bytes;
    std::wstring text;
    bool deleted = false;
};

// The text of a deleted value.
extern const wchar_t kPoVerDeleted[];

struct SParserCacheEntry
{
    std::wstring name;
    std::wstring first;
    std::wstring second;
};

// Paths are the settings key, "@" and the value name, ordered by character code.
using PoVerTable = std::map<std::wstring, SPoVerRecord>;
using ParserCacheEntries = std::vector<SParserCacheEntry>;

// "&", "<", ">", "'" and the double quote by their entity references, in that order.
std::wstring XmlEscape(const std::wstring &text);
// The character entities of HTML 4 for Latin-1 (without the soft hyphen), the XML ones,
// and fnof, permil, euro and trade by their characters; "&amp;" last.
std::wstring XmlUnescape(const std::wstring &text);
// Base64 of the text's UTF-8 bytes, and back. Bytes that are no UTF-8 (files of older
// versions kept Latin-1 there) read as Latin-1.
std::wstring EncodeLocal(const std::wstring &text);
std::wstring DecodeLocal(const std::wstring &text);

enum class EPortableRead {
    Loaded,    // read; the table and the entries hold what the file holds
    Missing,   // no file there
    Unusable,  // there, but unreadable or not well-formed: nothing was taken from it
};

// Reads path into table (a path already there keeps its record) and entries.
EPortableRead ReadPortableFile(const QString &path, PoVerTable &table, ParserCacheEntries &entries);

// The whole file as written.
QByteArray PortableFileBytes(const PoVerTable &table, const ParserCacheEntries &entries);

// Writes the file atomically; false (and the old file as it was) when that fails.
bool WritePortableFile(const QString &path, const PoVerTable &table, const ParserCacheEntries &entries);

} // namespace SDK
} // namespace TE
