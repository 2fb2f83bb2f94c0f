#pragma once
// Find all's quick way through a file that is not open: a case-sensitive plain search of an
// ASCII text made on the file's bytes, with lines, columns and offsets counted as in the
// decoded text with uniform line breaks.

#include "FindText.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>

#include <string>
#include <vector>

namespace TE {
namespace Find {

// One hit of a file: its offset, its line (cut to the kept length, with its "\n" when it
// has one) and its point. A hit on the line of the hit before it holds no text of its own
// (sameLine), so that many hits on one long line cost little.
struct SFileHit
{
    int start = 0;
    FindString line;
    STextPoint point;
    bool sameLine = false;
    int length = 0; // in UTF-16 units
};

enum class EByteSearch
{
    Searched,  // hits holds every hit
    CannotRead, // the file could not be opened or read (errno tells why)
    Binary,    // a binary file, not searched
    Archive,   // a binary file that holds other files, not searched
    TooLarge,  // the file is above the size asked for; nothing was searched
    NeedsText, // the file must be decoded first (UTF-16, damaged UTF-8 with a mark, ...)
};

// Whether find text can be searched in the bytes: not empty, without line breaks, NUL or
// lone surrogates.
bool ByteSearchable(const FindString &findText);

// Searches needle (UTF-8, no line break) in the file. In UTF-8 an ASCII character is one byte
// of the same value and no other character holds that byte, and the bytes of a character
// beyond ASCII start and end only where characters do, so the hits are the same as in the
// decoded text. A file in neither is read in the encoding detect gives it (windows-1252
// without detect), as its decoded text would be: a single-byte code page or a multi-byte form
// whose characters tell themselves (Shift_JIS, EUC-KR, EUC-JP, GB18030, Big5) is searched for
// the needle's bytes in that encoding, each hit checked to start a character, and only the
// lines of hits are decoded; other encodings give NeedsText. A file larger than maxSize gives
// TooLarge (maxSize below 0: no limit). A file with NUL bytes that is text (UTF-16, say) is
// decoded first. At most maxHits hits are taken (below 0: all).
EByteSearch SearchFileBytes(const QString &name,
                            const std::string &needle,
                            qint64 maxSize,
                            std::vector<SFileHit> &hits,
                            const FileEncodingDetector &detect = FileEncodingDetector(),
                            long maxHits = -1);

// The bytes a find text beyond ASCII takes in every encoding a run's detector can name for a
// file without a byte-order mark, zero bytes or escape sequences (ESC, "~{"): a file that
// holds none of them has no hit in whichever one the detector would name, so it need not be
// asked. Made on threads of their own as the run starts (a multi-byte form's code page takes
// milliseconds); the first file that needs them waits for them.
class CNeedleForms
{
public:
    // names: the codecs the detector can name (a name no codec has reads as windows-1252).
    CNeedleForms(const FindString &text, std::function<std::vector<QByteArray>()> names);
    // False only when the bytes (no byte-order mark, no zero byte, no ESC) hold no form of the
    // text in any of those encodings, and no "~{".
    bool MayHold(const unsigned char *begin, const unsigned char *end) const;

private:
    struct SForms
    {
        // False when a form could not be told (a codec that is not read a byte or a code
        // page's character at a time, a character of two forms): every file may hold it.
        bool known = false;
        std::vector<std::string> forms;
    };
    std::shared_future<SForms> m_forms;
};

// What a search of the bytes looks for: the find text's bytes, or a regular expression
// (with the find flags it is compiled with) that runs over the characters of ASCII, valid
// UTF-8 and single-byte code page files without "\r"; other files give NeedsText.
struct SByteQuery
{
    std::string needle;
    // needle without case: ASCII files and files in single-byte code pages are searched for it
    // as their decoded text would be lowered, and any file without its longest run of
    // printable ASCII (in either case) has no hit; others give NeedsText.
    bool caseless = false;
    // needle as a whole word: the bytes tell only the files without a hit; a file whose
    // bytes hold the needle gives NeedsText, to be searched in its text.
    bool wholeWord = false;
    FindString pattern;
    int flags = 0;
    // The ASCII text every match of pattern begins with, when one is known.
    std::string prefix;
    // For a needle beyond ASCII with case: its forms in the encodings the detector can name.
    std::shared_ptr<const CNeedleForms> forms;
    bool IsRegex() const { return !pattern.empty(); }
};
// With detected, the name detect gave the file when it was asked (a file that still needs
// its text is decoded in it without asking again).
EByteSearch SearchFileBytes(const QString &name,
                            const SByteQuery &query,
                            qint64 maxSize,
                            std::vector<SFileHit> &hits,
                            const FileEncodingDetector &detect = FileEncodingDetector(),
                            long maxHits = -1,
                            std::optional<QByteArray> *detected = nullptr);

// The counts of a run of bytes that lines and UTF-16 offsets need.
struct SByteCounts
{
    size_t lf = 0;           // "\n"
    size_t cr = 0;           // "\r"
    size_t crlf = 0;         // "\r\n" wholly in the run
    size_t continuation = 0; // 0x80..0xBF
    size_t fourByteLead = 0; // 0xF0..0xFF
    bool high = false;       // any byte above 0x7F
};
// Without withCR the run is taken to hold no "\r" (cr and crlf stay 0).
SByteCounts CountBytes(const unsigned char *begin, const unsigned char *end, bool withCR);

} // namespace Find
} // namespace TE
