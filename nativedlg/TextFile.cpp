/*
 * Reads and writes text files in a chosen encoding, and turns file names into text and back
 * without losing a byte. A reader lets a byte-order mark settle the encoding, then serves
 * characters through its own UTF-8 and UTF-16 decoders (negative encoding numbers) or through a Qt
 * codec fed block by block; the line and whole-text reads sit on top of that. The byte buffer, the
 * push-backs and the end flag are shared by these layers, and the first error sticks. A writer
 * encodes each text as it comes and gathers the bytes through the same kind of buffer. For a path
 * they stay in memory until Close hands them to WriteUserFile, so a writer dropped without Close
 * leaves the target as it was.
 */
#include "nativedlg/TextFile.h"

#include "nativedlg/FileWriter.h"

#include <QBuffer>
#include <QFile>

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The decoders put a whole code point into one wchar_t, and WideToQString splits it again. With
// two-byte wide characters those casts would cut everything above U+FFFF.
static_assert(sizeof(wchar_t) == 4, "wide strings hold one code point per wchar_t");

namespace {

// The mark holds no zero byte, so QByteArray(kUtf8Mark) has length 3 and equals only a complete
// three-byte head.
const char kUtf8Mark[] = "\xEF\xBB\xBF";

bool IsScalar(quint32 cp)
{
    // Surrogates are no characters of their own. The 0xFFFFFFFF that ForEachCodePoint gives for a
    // lone one fails the first test.
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// The Unicode forms that we code ourselves: Qt's UTF-32 encoder garbles supplementary
// characters, its UTF-16 encoders add a byte-order mark to every call, and its UTF-8
// encoder drops a leading U+FEFF.
struct SUnitForm
{
    int nUnitSize = 0; // 1 for UTF-8
    bool bBigEndian = false;
};

// False means that a Qt codec has to do the work. EncodeText asks twice, first with the program's
// number and then with the MIB number of the codec found for it, so both kinds of number are
// listed here.
bool UnitFormFor(int encoding, SUnitForm &form)
{
    switch (encoding) {
    case CTextFileBase::Utf8Bom:
    case CTextFileBase::Utf8:
    case 106:
        form = {1, false};
        return true;
    case CTextFileBase::Utf16BE:
    case 1013:
        form = {2, true};
        return true;
    case 1014:
    case 1000:
    case 1015: // written as the host order, after its mark
        form = {2, false};
        return true;
    case 1018:
        form = {4, true};
        return true;
    case 1019:
    case 1001:
    case 1017:
        form = {4, false};
        return true;
    default:
        // Negative numbers not named above count as little-endian UTF-16, in step with the
        // defaults of CodecFor and ReadUnit. NoUtfEncoding gets no form here and no codec there,
        // so encoding with it fails.
        if (encoding < 0 && encoding != CTextFileBase::NoUtfEncoding) {
            form = {2, false};
            return true;
        }
        return false;
    }
}

// The Unicode codecs whose mark belongs to the encoding: they read and write it.
bool IsMarkedUnicodeMib(int mib)
{
    return mib == 1000 || mib == 1015 || mib == 1001 || mib == 1017;
}

// UTF-8 (106) is not in this list, so for it PrepareCodec leaves the file position where ReadBOM
// or SetEncoding put it.
bool IsUnicodeMib(int mib)
{
    return IsMarkedUnicodeMib(mib) || mib == 1013 || mib == 1014 || mib == 1018 || mib == 1019;
}

// Expects a scalar value: the callers test IsScalar first, because nothing here would stop a
// surrogate from being written as a character.
void AppendCodePoint(QByteArray &bytes, quint32 cp, const SUnitForm &form)
{
    const auto unit = [&](quint32 u) {
        if (form.nUnitSize == 2) {
            const char hi = char(u >> 8), lo = char(u & 0xFF);
            if (form.bBigEndian) {
                bytes.append(hi);
                bytes.append(lo);
            } else {
                bytes.append(lo);
                bytes.append(hi);
            }
        } else {
            char b[4]
                = {char(u >> 24), char((u >> 16) & 0xFF), char((u >> 8) & 0xFF), char(u & 0xFF)};
            // The four bytes are laid out big end first and mirrored for little-endian: U+20AC is
            // 00 00 20 AC, then AC 20 00 00.
            if (!form.bBigEndian)
                std::swap(b[0], b[3]), std::swap(b[1], b[2]);
            bytes.append(b, 4);
        }
    };
    if (form.nUnitSize == 1) {
        if (cp < 0x80) {
            bytes.append(char(cp));
        } else if (cp < 0x800) {
            bytes.append(char(0xC0 | (cp >> 6)));
            bytes.append(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // Four, six and six bits: U+20AC gives E2 82 AC.
            bytes.append(char(0xE0 | (cp >> 12)));
            bytes.append(char(0x80 | ((cp >> 6) & 0x3F)));
            bytes.append(char(0x80 | (cp & 0x3F)));
        } else {
            bytes.append(char(0xF0 | (cp >> 18)));
            bytes.append(char(0x80 | ((cp >> 12) & 0x3F)));
            bytes.append(char(0x80 | ((cp >> 6) & 0x3F)));
            bytes.append(char(0x80 | (cp & 0x3F)));
        }
    } else if (form.nUnitSize == 2 && cp >= 0x10000) {
        // Above U+FFFF two units are needed: U+1F600 becomes D83D DE00, each written in the form's
        // byte order.
        unit(QChar::highSurrogate(cp));
        unit(QChar::lowSurrogate(cp));
    } else {
        unit(cp);
    }
}

// Walks the code points of text; a lone surrogate comes out as 0xFFFFFFFF.
template<typename Fn> bool ForEachCodePoint(const QString &text, Fn fn)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        quint32 cp = c.unicode();
        const int start = i;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            cp = QChar::surrogateToUcs4(c, text.at(++i));
        else if (c.isSurrogate())
            cp = 0xFFFFFFFF;
        // start and the length count UTF-16 units (2 for a pair, otherwise 1), so that a caller
        // can cut the character out with mid. A false from fn ends the walk and is passed on.
        if (!fn(cp, start, i + 1 - start))
            return false;
    }
    return true;
}

// Tells whether the codec holds text without loss. Counting invalid characters is not enough,
// since a codec may put a similar character in place of one it lacks; so the bytes are decoded
// again and compared. out may be null and is set only on success.
bool ReadsBackTheSame(QTextCodec *codec, const QString &text, QByteArray *out)
{
    // IgnoreHeader keeps the codec from adding a byte-order mark, which would otherwise land in
    // the middle of a file at each call.
    QTextCodec::ConverterState encodeState(QTextCodec::IgnoreHeader);
    const QByteArray bytes = codec->fromUnicode(text.constData(), text.size(), &encodeState);
    if (encodeState.invalidChars != 0 || encodeState.remainingChars != 0)
        return false;
    QTextCodec::ConverterState decodeState(QTextCodec::IgnoreHeader);
    if (codec->toUnicode(bytes.constData(), bytes.size(), &decodeState) != text)
        return false;
    if (out)
        *out = bytes;
    return true;
}

} // namespace

namespace {

// Bytes of a file name that are not valid UTF-8 are carried in the private-use characters U+F780
// to U+F7FF: byte E9 becomes U+F7E9.
constexpr ushort kEscapedByte = 0xF700;

bool IsEscapedByte(uint cp)
{
    // Bytes below 0x80 decode as themselves and never need escaping, so the range starts at +0x80.
    return cp >= kEscapedByte + 0x80 && cp <= kEscapedByte + 0xFF;
}

// The length of the strict UTF-8 sequence at p (no overlong forms, no surrogates, nothing
// above U+10FFFF) and its code point; 0 when there is none.
int Utf8Sequence(const unsigned char *p, const unsigned char *end, uint &cp)
{
    // Reads *p at once: the caller makes sure that p is before end.
    const unsigned c = *p;
    int extra;
    uint min;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0)
        cp = c & 0x1F, extra = 1, min = 0x80;
    else if ((c & 0xF0) == 0xE0)
        cp = c & 0x0F, extra = 2, min = 0x800;
    else if ((c & 0xF8) == 0xF0)
        cp = c & 0x07, extra = 3, min = 0x10000;
    else
        return 0;
    // The lead and its extra bytes must all be there: a three-byte lead (extra = 2) with two bytes
    // left is refused.
    if (end - p <= extra)
        return 0;
    for (int k = 1; k <= extra; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    // min catches overlong forms: C0 AF would give 0x2F, below 0x80, and would be written back as
    // one byte instead of two, naming another file.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return extra + 1;
}

} // namespace

// Together with EncodeFileName this keeps a name's bytes exactly, whatever they are. Bytes 61 E9
// 62 become "a", U+F7E9, "b".
QString DecodeFileName(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    QString name;
    name.reserve(bytes.size());
    while (p < end) {
        uint cp = 0;
        const int length = Utf8Sequence(p, end, cp);
        // A valid sequence whose character lies in the escape range must be escaped as well, or
        // EncodeFileName would shrink it to one byte. EF 9F A9 decodes to U+F7E9, so it is kept as
        // U+F7EF, U+F79F, U+F7A9.
        if (length == 0 || IsEscapedByte(cp)) {
            // The bytes of an escaped sequence are kept one by one.
            const int count = length == 0 ? 1 : length;
            // The bytes that get here are all 0x80 or above, so the results stay inside the range
            // that IsEscapedByte knows.
            for (int k = 0; k < count; ++k)
                name += QChar(ushort(kEscapedByte + p[k]));
            p += count;
            continue;
        }
        if (cp >= 0x10000) {
            name += QChar(QChar::highSurrogate(cp));
            name += QChar(QChar::lowSurrogate(cp));
        } else {
            name += QChar(ushort(cp));
        }
        p += length;
    }
    return name;
}

QByteArray EncodeFileName(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    int from = 0;
    // The loop runs one step past the end so that the last run of ordinary characters is written
    // too.
    for (int i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !IsEscapedByte(name[i].unicode()))
            continue;
        // Ordinary characters are converted in runs, not one at a time, so that a surrogate pair
        // stays together.
        bytes += name.midRef(from, i - from).toUtf8();
        if (i < name.size())
            bytes += char(name[i].unicode() - kEscapedByte);
        from = i + 1;
    }
    return bytes;
}

// False when the name holds an escaped byte. Qt would encode such a character as a character, not
// as the raw byte it stands for, and so look for a different file.
bool QtReachesFileName(const QString &name)
{
    return std::none_of(name.begin(), name.end(), [](QChar c) { return IsEscapedByte(c.unicode()); });
}

// Finds the file meant by a path in which Qt has already replaced undecodable bytes with U+FFFD.
// The path is walked folder by folder, and each damaged part is looked up among the entries of the
// folder resolved so far. The result uses the escapes of DecodeFileName, so it has to go through
// EncodeFileName to reach the file.
QString ResolveLossyFileName(const QString &path)
{
    const QChar lost(QChar::ReplacementCharacter);
    // U+FFFD may truly be part of a name; when the path exists as written, it is taken at its
    // word.
    if (!path.contains(lost) || ::access(EncodeFileName(path).constData(), F_OK) == 0)
        return path;
    const QStringList parts = path.split(QLatin1Char('/'));
    QString resolved;
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        QString found = part;
        if (part.contains(lost)) {
            // The entry of the folder that Qt's lossy decoding shows under this name.
            const QByteArray folder = EncodeFileName(resolved.isEmpty() && i > 0 ? QStringLiteral("/") : resolved);
            // An empty folder means a relative path whose first part is damaged, hence ".". For an
            // absolute path the part before the first slash is empty, and the line above gives "/"
            // instead.
            DIR *dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
            int matches = 0;
            // A folder that cannot be opened skips the loop and leaves matches at 0, which gives
            // up below.
            while (dir) {
                const dirent *entry = ::readdir(dir);
                if (!entry)
                    break;
                if (QString::fromUtf8(entry->d_name) == part) {
                    found = DecodeFileName(QByteArray(entry->d_name));
                    ++matches;
                }
            }
            if (dir)
                ::closedir(dir);
            // Two names can look alike once decoded: the single bytes E8 and E9 both show as
            // U+FFFD. Rather than pick one of them, the path goes back unchanged, as it does when
            // nothing matches.
            if (matches != 1)
                return path;
        }
        resolved += (i > 0 ? QStringLiteral("/") : QString()) + found;
    }
    return resolved;
}

// Opens file for reading under its exact name bytes, by a descriptor of our own, and refuses
// folders, pipes and devices. notRegular may be null; it lets a caller tell such a refusal from a
// failed open.
bool OpenRegularFile(QFile &file, QString &error, bool *notRegular)
{
    if (notRegular)
        *notRegular = false;
    const QByteArray name = EncodeFileName(file.fileName());
    // Without O_NONBLOCK, opening a named pipe waits for a writer.
    const int fd = name.isEmpty() ? -1 : ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(name.isEmpty() ? ENOENT : errno));
        return false;
    }
    struct stat info;
    // The check is made on the open descriptor, not on the path, so it speaks of the very file
    // that will be read even if the name is given to another one meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = QStringLiteral("not a regular file");
        if (notRegular)
            *notRegular = true;
        return false;
    }
    // The flag was wanted for the open alone; the reads that follow use the descriptor in its
    // ordinary mode.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile takes the descriptor over and closes it with itself. When
    // open fails, it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        error = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// CTextFileBase

CTextFileBase::CTextFileBase()
{
    std::memset(m_aBuffer, 0, sizeof m_aBuffer);
}

CTextFileBase::~CTextFileBase()
{
    ReleaseFile();
}

bool CTextFileBase::IsOpen() const
{
    return m_pFile && m_pFile->isOpen();
}

bool CTextFileBase::Close()
{
    ReleaseFile();
    return true;
}

// Closes and deletes the device only when it is ours; a caller's device is just let go. Clearing
// the pointer makes a second call harmless, which matters because Close and the destructor both
// come here.
void CTextFileBase::ReleaseFile()
{
    if (m_pFile && m_bOwnsFile) {
        if (m_pFile->isOpen())
            m_pFile->close();
        delete m_pFile;
    }
    m_pFile = nullptr;
    m_bOwnsFile = false;
}

void CTextFileBase::SetError(Error error, const QString &detail)
{
    // The first error wins, since it is the cause. When ReadByte has noted a ReadError, the
    // TruncatedError that ReadUtf8 then reports changes nothing.
    if (m_nError != NoError)
        return;
    m_nError = error;
    m_sErrorDetail = detail;
}

QString CTextFileBase::GetErrorString() const
{
    QString text;
    switch (m_nError) {
    case NoError:
        return QString();
    case OpenError:
        text = QStringLiteral("The file cannot be opened");
        break;
    case ReadError:
        text = QStringLiteral("The file cannot be read");
        break;
    case WriteError:
        text = QStringLiteral("The file cannot be written");
        break;
    case BinaryError:
        text = QStringLiteral("The file is not a text file");
        break;
    case TruncatedError:
        text = QStringLiteral("The file ends inside a character");
        break;
    case UnmappableError:
        text = QStringLiteral("The text holds characters that the encoding cannot hold");
        break;
    case EncodingError:
        text = QStringLiteral("The encoding is not known");
        break;
    }
    if (!m_sErrorDetail.isEmpty())
        text += QStringLiteral(": ") + m_sErrorDetail;
    return text;
}

// Does not check its input: two wide surrogates in a row would come out as a valid pair. Callers
// that take wide text from outside therefore test each character with IsScalar first.
QString CTextFileBase::WideToQString(const std::wstring &text)
{
    QString result;
    result.reserve(int(text.size()));
    for (wchar_t ch : text) {
        const uint cp = uint(ch);
        if (QChar::requiresSurrogates(cp)) {
            result.append(QChar(QChar::highSurrogate(cp)));
            result.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            result.append(QChar(ushort(cp)));
        }
    }
    return result;
}

// Null for NoUtfEncoding and for a MIB number that Qt has no codec for. The codecs belong to Qt
// and are not to be deleted.
QTextCodec *CTextFileBase::CodecFor(int encoding)
{
    switch (encoding) {
    case SystemCodePage:
        return QTextCodec::codecForLocale();
    case Utf16BE:
        return QTextCodec::codecForMib(1013);
    case Utf8Bom:
    case Utf8:
        return QTextCodec::codecForMib(106);
    default:
        if (encoding == NoUtfEncoding)
            return nullptr;
        if (encoding < 0)
            return QTextCodec::codecForMib(1014);
        return QTextCodec::codecForMib(encoding);
    }
}

// Encodes text without any byte-order mark, which is WriteBOM's task. On failure firstBad (may be
// null) gets a position in UTF-16 units, and bytes is not to be used: it may hold the part before
// the bad character.
bool CTextFileBase::EncodeText(const QString &text, int encoding, QByteArray &bytes, int *firstBad)
{
    bytes.clear();
    int bad = -1;
    QTextCodec *codec = nullptr;
    SUnitForm form;
    bool ownForm = UnitFormFor(encoding, form);
    if (!ownForm) {
        codec = CodecFor(encoding);
        if (!codec) {
            if (firstBad)
                *firstBad = 0;
            return false;
        }
        // A codec can turn out to be a Unicode one, such as a system code page that is UTF-8. It
        // then goes through our own coder as well.
        ownForm = UnitFormFor(codec->mibEnum(), form);
    }
    if (ownForm) {
        // Three bytes for each UTF-16 unit are enough for UTF-8: a single unit needs at most 3,
        // and a pair needs 4 of its 6.
        bytes.reserve(text.size() * (form.nUnitSize == 1 ? 3 : form.nUnitSize));
        const bool ok = ForEachCodePoint(text, [&](quint32 cp, int at, int) {
            if (!IsScalar(cp)) {
                bad = at;
                return false;
            }
            AppendCodePoint(bytes, cp, form);
            return true;
        });
        if (!ok && firstBad)
            *firstBad = bad;
        return ok;
    }

    // The whole text is tried at once, which is the usual case; the slow search by single
    // characters runs only after a failure.
    if (ReadsBackTheSame(codec, text, &bytes))
        return true;
    // Find the first character that does not survive on its own.
    bytes.clear();
    ForEachCodePoint(text, [&](quint32 cp, int at, int length) {
        if (!IsScalar(cp) || !ReadsBackTheSame(codec, text.mid(at, length), nullptr)) {
            bad = at;
            return false;
        }
        return true;
    });
    // With a codec that carries state from one character to the next, each may survive alone
    // although the whole does not. No position is known then, and 0 is reported.
    if (firstBad)
        *firstBad = bad < 0 ? 0 : bad;
    return false;
}

void CTextFileBase::CharToWstring(const char *bytes, std::wstring &text) const
{
    CharToWstring(std::string(bytes ? bytes : ""), text);
}

// Falls back to the system's codec when the encoding has none, so there is always a result. The
// state is new for each call: a character cut off at the end of bytes is not completed by the next
// call.
void CTextFileBase::CharToWstring(const std::string &bytes, std::wstring &text) const
{
    QTextCodec *codec = CodecFor(m_nEncoding);
    if (!codec)
        codec = QTextCodec::codecForLocale();
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    text = codec->toUnicode(bytes.data(), int(bytes.size()), &state).toStdWString();
}

bool CTextFileBase::WcharToString(const wchar_t *text, std::string &bytes) const
{
    const std::wstring wide(text ? text : L"");
    // This has to come before the conversion. The wide characters D83D and DE00 would merge into a
    // valid U+1F600 there, and EncodeText could no longer refuse them. bytes stays untouched on
    // failure.
    for (wchar_t ch : wide) {
        if (!IsScalar(quint32(ch)))
            return false;
    }
    QByteArray encoded;
    if (!EncodeText(WideToQString(wide), m_nEncoding, encoded))
        return false;
    bytes.assign(encoded.constData(), size_t(encoded.size()));
    return true;
}

// ---------------------------------------------------------------------------------------
// CTextFileRead

CTextFileRead::CTextFileRead(const wchar_t *path, int &encoding)
{
    Open(QString::fromWCharArray(path ? path : L""), encoding);
}

CTextFileRead::CTextFileRead(const QString &path, int &encoding)
{
    Open(path, encoding);
}

// Reads from a device of the caller, which is neither closed nor deleted here. Unlike Open, this
// keeps what ReadBOM finds: a UTF-16 mark overrides the encoding passed in.
CTextFileRead::CTextFileRead(QIODevice *file, int encoding)
{
    m_pFile = file;
    m_bOwnsFile = false;
    m_nEncoding = encoding;
    // The byte-order mark is looked for by seeking, so a sequential device such as a socket or
    // pipe cannot be used.
    if (!IsOpen() || file->isSequential()) {
        SetError(OpenError, QStringLiteral("not an open file"));
        m_pFile = nullptr;
        m_bEof = true;
        return;
    }
    ClearState();
    ReadBOM();
    PrepareCodec();
}

CTextFileRead::~CTextFileRead() = default;

// encoding goes in and out. SystemCodePage leaves the choice to the byte-order mark, and the
// caller gets the outcome back; any other value is the caller's own choice and stands.
void CTextFileRead::Open(const QString &path, int &encoding)
{
    m_nEncoding = encoding;
    auto *file = new QFile(path);
    m_pFile = file;
    m_bOwnsFile = true;
    QString error;
    if (!OpenRegularFile(*file, error)) {
        SetError(OpenError, path + QStringLiteral(": ") + error);
        ReleaseFile();
        m_bEof = true;
        return;
    }
    ClearState();
    ReadBOM();
    if (encoding != SystemCodePage)
        m_nEncoding = encoding;
    else
        encoding = m_nEncoding;
    // Must come last: it picks the codec by the final m_nEncoding and may move the file position
    // that ReadBOM set.
    PrepareCodec();
    m_nLineEndStyle = NoLineEnd;
}

// Forgets what was read ahead, but moves neither the file nor the codec's state; the callers see
// to those. -1 means "nothing" in the push-backs and in m_nBufferPos, which otherwise is the index
// of the last byte handed out.
void CTextFileRead::ClearState()
{
    m_bPushed = false;
    m_chPushed = 0;
    m_nPushedByte = -1;
    m_nPushedUnit = -1;
    m_nBufferPos = -1;
    m_nBufferCount = 0;
    m_bEof = !IsOpen();
    m_sDecoded.clear();
    m_nDecodedPos = 0;
    m_bDecodeEnd = false;
}

// Moves the file position, so the caller has to seek afterwards.
bool CTextFileRead::MarkAt(const char *mark, int length)
{
    if (!m_pFile->seek(0))
        return false;
    const QByteArray head = m_pFile->read(length);
    return head.size() == length && std::memcmp(head.constData(), mark, size_t(length)) == 0;
}

// Looks for a mark at the start and leaves the file just behind it. A UTF-16 mark sets the
// encoding whatever was asked for. A UTF-8 mark does so only for SystemCodePage; with another
// codec chosen, its three bytes stay in the text.
void CTextFileRead::ReadBOM()
{
    if (!IsOpen())
        return;
    m_pFile->seek(0);
    const QByteArray head = m_pFile->read(3);
    m_nBufferPos = -1;
    m_nBufferCount = 0;
    qint64 skip = 0;
    if (head.startsWith("\xFF\xFE")) {
        m_nEncoding = Utf16LE;
        skip = 2;
    } else if (head.startsWith("\xFE\xFF")) {
        m_nEncoding = Utf16BE;
        skip = 2;
    } else if (head == QByteArray(kUtf8Mark)) {
        if (m_nEncoding == SystemCodePage)
            m_nEncoding = Utf8Bom;
        if (m_nEncoding == Utf8Bom || m_nEncoding == Utf8)
            skip = 3;
    }
    m_pFile->seek(skip);
}

void CTextFileRead::PrepareCodec()
{
    m_pCodec = nullptr;
    m_pDecodeState.reset();
    m_sDecoded.clear();
    m_nDecodedPos = 0;
    m_bDecodeEnd = false;
    // The negative encodings need no codec: ReadWchar sends them to ReadUtf8 and ReadUtf16.
    if (m_nEncoding < 0 || !IsOpen())
        return;
    m_pCodec = CodecFor(m_nEncoding);
    if (!m_pCodec) {
        SetError(EncodingError, QString::number(m_nEncoding));
        m_bEof = true;
        return;
    }
    QTextCodec::ConversionFlags flags = QTextCodec::IgnoreHeader;
    const int mib = m_pCodec->mibEnum();
    if (IsUnicodeMib(mib)) {
        // The codec sees the mark itself: it tells the byte order, or (for a codec of
        // fixed order) stays in the text so that writing it back keeps it.
        m_pFile->seek(0);
        m_nBufferPos = -1;
        m_nBufferCount = 0;
        if (IsMarkedUnicodeMib(mib))
            flags = QTextCodec::DefaultConversion;
    }
    // Kept so that ResetFilePointer can build a fresh state that treats the mark in the same way.
    m_decodeFlags = flags;
    m_pDecodeState.reset(new QTextCodec::ConverterState(flags));
}

// Goes back to the very first byte, before any byte-order mark, so a following ReadByte gives the
// file's raw content. SetEncoding uses it as its first step and then skips the mark itself.
void CTextFileRead::ResetFilePointer()
{
    if (m_pFile)
        m_pFile->seek(0);
    ClearState();
    // Going back cures a read or content error, but not a file that did not open or an encoding
    // without a codec.
    if (m_nError != OpenError && m_nError != EncodingError) {
        m_nError = NoError;
        m_sErrorDetail.clear();
    }
    // The codec keeps its own data in the state (and flags for it): start a fresh one.
    if (m_pDecodeState)
        m_pDecodeState.reset(new QTextCodec::ConverterState(m_decodeFlags));
}

// Starts the file over with another encoding. A mark is skipped only when it suits the new
// encoding; otherwise its bytes are decoded like the rest.
void CTextFileRead::SetEncoding(int encoding)
{
    ResetFilePointer();
    // The old encoding's failure no longer counts: PrepareCodec below judges the new one.
    if (m_nError == EncodingError) {
        m_nError = NoError;
        m_sErrorDetail.clear();
    }
    m_nEncoding = encoding;
    if (!IsOpen())
        return;
    qint64 skip = 0;
    if (encoding == Utf8Bom || encoding == Utf8) {
        if (MarkAt(kUtf8Mark, 3))
            skip = 3;
    } else if (encoding < 0) {
        // Either mark is skipped, but the byte order stays the one that the caller named.
        if (MarkAt("\xFF\xFE", 2) || MarkAt("\xFE\xFF", 2))
            skip = 2;
    }
    m_pFile->seek(skip);
    PrepareCodec();
}

// Every byte of the built-in decoders and of ReadCharLine comes through here. The end flag is set
// only by an attempt to read past the last byte, not by the last byte itself; the line loops rely
// on that to tell a final character from none.
bool CTextFileRead::ReadByte(unsigned char &byte)
{
    byte = 0;
    if (m_nPushedByte >= 0) {
        byte = static_cast<unsigned char>(m_nPushedByte);
        m_nPushedByte = -1;
        return true;
    }
    if (m_bEof || !m_pFile) {
        m_bEof = true;
        return false;
    }
    // With 5 bytes in the buffer and m_nBufferPos at 4, all have been handed out and the next
    // block is read.
    if (m_nBufferPos == -1 || m_nBufferPos + 1 >= m_nBufferCount) {
        const qint64 got = m_pFile->read(reinterpret_cast<char *>(m_aBuffer), sizeof m_aBuffer);
        if (got < 0)
            SetError(ReadError, m_pFile->errorString());
        if (got <= 0) {
            m_nBufferPos = -1;
            m_nBufferCount = 0;
            m_bEof = true;
            return false;
        }
        m_nBufferCount = int(got);
        m_nBufferPos = 0;
    } else {
        ++m_nBufferPos;
    }
    byte = m_aBuffer[m_nBufferPos];
    return true;
}

// False means that the file ended, inside a character or before one. Malformed bytes do not stop
// the reading: they give U+FFFD and set m_bInvalidChars.
bool CTextFileRead::ReadUtf8(wchar_t &ch)
{
    ch = 0;
    unsigned char lead = 0;
    if (!ReadByte(lead))
        return false;
    if (lead < 0x80) {
        ch = lead;
        return true;
    }
    int follow = 0;
    quint32 cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        follow = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        follow = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        follow = 3;
        cp = lead & 0x07;
    } else {
        // A continuation byte without a lead, or a lead of F8 and above.
        m_bInvalidChars = true;
        ch = 0xFFFD;
        return true;
    }
    for (int i = 0; i < follow; ++i) {
        unsigned char next = 0;
        if (!ReadByte(next)) {
            SetError(TruncatedError);
            return false;
        }
        if ((next & 0xC0) != 0x80) {
            // The byte that breaks a sequence may begin the next character, so it goes back: E2 41
            // reads as U+FFFD and then "A".
            m_nPushedByte = next;
            m_bInvalidChars = true;
            ch = 0xFFFD;
            return true;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // The smallest code point for each number of following bytes, to refuse overlong forms: C1 81
    // gives 0x41, which is below 0x80 and becomes U+FFFD.
    static const quint32 kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[follow] || !IsScalar(cp)) {
        m_bInvalidChars = true;
        cp = 0xFFFD;
    }
    ch = wchar_t(cp);
    return true;
}

bool CTextFileRead::ReadUnit(char16_t &unit)
{
    unit = 0;
    if (m_nPushedUnit >= 0) {
        unit = char16_t(m_nPushedUnit);
        m_nPushedUnit = -1;
        return true;
    }
    unsigned char first = 0, second = 0;
    if (!ReadByte(first))
        return false;
    // An odd number of bytes: the file ends in the middle of a unit.
    if (!ReadByte(second)) {
        SetError(TruncatedError);
        return false;
    }
    // Bytes 20 AC are U+20AC in big-endian order; in the other order AC 20 are.
    unit = m_nEncoding == Utf16BE ? char16_t((first << 8) | second)
                                  : char16_t((second << 8) | first);
    return true;
}

bool CTextFileRead::ReadUtf16(wchar_t &ch)
{
    ch = 0;
    char16_t unit = 0;
    if (!ReadUnit(unit))
        return false;
    if (!QChar::isSurrogate(unit)) {
        ch = unit;
        return true;
    }
    if (QChar::isHighSurrogate(unit)) {
        char16_t low = 0;
        if (!ReadUnit(low)) {
            SetError(TruncatedError);
            return false;
        }
        if (QChar::isLowSurrogate(low)) {
            ch = wchar_t(QChar::surrogateToUcs4(unit, low));
            return true;
        }
        // A high surrogate without its partner gives U+FFFD, and the unit after it is read again:
        // D83D 0041 comes out as U+FFFD and "A". The unit may itself be a high surrogate that
        // starts a proper pair.
        m_nPushedUnit = low;
    }
    m_bInvalidChars = true;
    ch = 0xFFFD;
    return true;
}

// Hands out characters from m_sDecoded and, when that runs dry, decodes another block into it. The
// codec's state lives across blocks, so a character split between two of them is put together.
bool CTextFileRead::ReadDecoded(wchar_t &ch)
{
    ch = 0;
    for (;;) {
        const int left = m_sDecoded.size() - m_nDecodedPos;
        if (left > 0) {
            const QChar c = m_sDecoded.at(m_nDecodedPos);
            if (!c.isSurrogate()) {
                ++m_nDecodedPos;
                ch = c.unicode();
                return true;
            }
            if (c.isHighSurrogate() && left >= 2
                && m_sDecoded.at(m_nDecodedPos + 1).isLowSurrogate()) {
                ch = wchar_t(QChar::surrogateToUcs4(c, m_sDecoded.at(m_nDecodedPos + 1)));
                m_nDecodedPos += 2;
                return true;
            }
            // A high surrogate at the end of what is decoded may get its partner next.
            if (!(c.isHighSurrogate() && left == 1 && !m_bDecodeEnd)) {
                ++m_nDecodedPos;
                m_bInvalidChars = true;
                ch = 0xFFFD;
                return true;
            }
        }
        if (m_bEof || m_bDecodeEnd || !m_pFile || !m_pCodec) {
            m_bEof = true;
            return false;
        }
        const char *chunk = nullptr;
        int length = 0;
        // Bytes that ReadByte fetched but did not hand out come first, or a change from byte to
        // character reading would lose them. With 10 bytes in the buffer and m_nBufferPos at 3,
        // decoding starts at byte 4 and takes 6.
        if (m_nBufferPos >= 0 && m_nBufferPos + 1 < m_nBufferCount) {
            chunk = reinterpret_cast<const char *>(m_aBuffer) + m_nBufferPos + 1;
            length = m_nBufferCount - m_nBufferPos - 1;
            m_nBufferPos = m_nBufferCount - 1;
        } else {
            const qint64 got = m_pFile->read(reinterpret_cast<char *>(m_aBuffer), sizeof m_aBuffer);
            if (got < 0) {
                SetError(ReadError, m_pFile->errorString());
                m_bEof = true;
                return false;
            }
            m_nBufferCount = int(got);
            m_nBufferPos = m_nBufferCount - 1;
            chunk = reinterpret_cast<const char *>(m_aBuffer);
            length = int(got);
        }
        // The file has ended. Bytes still waiting in the codec are a character cut short.
        // Otherwise one more round lets a high surrogate that was held back come out as U+FFFD.
        if (length == 0) {
            m_bDecodeEnd = true;
            if (m_pDecodeState->remainingChars > 0) {
                SetError(TruncatedError);
                m_bEof = true;
                return false;
            }
            continue;
        }
        // The state's count goes on from block to block, so only its growth tells of bad bytes in
        // this one.
        const int invalidBefore = m_pDecodeState->invalidChars;
        const QString more = m_pCodec->toUnicode(chunk, length, m_pDecodeState.get());
        if (m_pDecodeState->invalidChars != invalidBefore)
            m_bInvalidChars = true;
        // At most one unit is left over here, the held-back high surrogate; it is put in front of
        // its possible partner.
        m_sDecoded = m_sDecoded.mid(m_nDecodedPos) + more;
        m_nDecodedPos = 0;
    }
}

bool CTextFileRead::ReadWchar(wchar_t &ch)
{
    // The character that ReadWcharLine read to look behind a CR comes before anything else.
    if (m_bPushed) {
        m_bPushed = false;
        ch = m_chPushed;
        return true;
    }
    if (m_nEncoding >= 0)
        return ReadDecoded(ch);
    if (m_nEncoding == Utf8Bom || m_nEncoding == Utf8)
        return ReadUtf8(ch);
    return ReadUtf16(ch);
}

// Reads a line without its end and notes that end in m_sLastLineEnd. A file "a" LF gives "a" and
// then an empty line with no line end, because the end shows only on the next read. After a
// closing lone CR there is no such extra line: the look behind the CR has already met the end.
bool CTextFileRead::ReadWcharLine(std::wstring &line)
{
    m_sLastLineEnd.clear();
    if (m_bEof || m_nError != NoError)
        return false;
    wchar_t chunk[1024];
    int count = 0;
    wchar_t ch = 0;
    ReadWchar(ch);
    line.clear();
    while (!m_bEof) {
        if (ch == L'\r') {
            wchar_t next = 0;
            ReadWchar(next);
            if (!m_bEof && next == L'\n') {
                m_nLineEndStyle = CrLf;
                m_sLastLineEnd = L"\r\n";
            } else {
                if (!m_bEof) {
                    // The character after a lone CR belongs to the next line.
                    m_bPushed = true;
                    m_chPushed = next;
                }
                // CrLf sticks once it has been seen; between Cr and Lf the latest one counts.
                // WriteEndl knows the same styles.
                if (m_nLineEndStyle != CrLf)
                    m_nLineEndStyle = Cr;
                m_sLastLineEnd = L"\r";
            }
            break;
        }
        if (ch == L'\n') {
            if (m_nLineEndStyle != CrLf)
                m_nLineEndStyle = Lf;
            m_sLastLineEnd = L"\n";
            break;
        }
        // Text does not hold U+0000 to U+0007, so the reading stops here; tab and the other
        // controls pass. UTF-16 text read with an 8-bit encoding usually ends here at its first
        // zero byte.
        if (quint32(ch) <= 7) {
            SetError(
                BinaryError,
                QStringLiteral("control character U+%1").arg(quint32(ch), 4, 16, QLatin1Char('0')));
            break;
        }
        chunk[count++] = ch;
        // Emptied one place before the array is full, so count stays a valid index for the next
        // character.
        if (count == 1023) {
            line.append(chunk, size_t(count));
            count = 0;
        }
        ReadWchar(ch);
    }
    line.append(chunk, size_t(count));
    // line keeps the part read before the error, but the call fails, and so will the next ones.
    if (m_nError != NoError) {
        m_bEof = true;
        return false;
    }
    return true;
}

// The same line rules on raw bytes, with no decoding and no check for control characters. The byte
// after a lone CR goes back through m_nPushedByte, where ReadByte finds it.
bool CTextFileRead::ReadCharLine(std::string &line)
{
    m_sLastLineEnd.clear();
    if (m_bEof || m_nError != NoError)
        return false;
    char chunk[1024];
    int count = 0;
    unsigned char byte = 0;
    ReadByte(byte);
    line.clear();
    while (!m_bEof) {
        if (byte == '\r') {
            unsigned char next = 0;
            ReadByte(next);
            if (!m_bEof && next == '\n') {
                m_nLineEndStyle = CrLf;
                m_sLastLineEnd = L"\r\n";
            } else {
                if (!m_bEof)
                    m_nPushedByte = next;
                if (m_nLineEndStyle != CrLf)
                    m_nLineEndStyle = Cr;
                m_sLastLineEnd = L"\r";
            }
            break;
        }
        if (byte == '\n') {
            if (m_nLineEndStyle != CrLf)
                m_nLineEndStyle = Lf;
            m_sLastLineEnd = L"\n";
            break;
        }
        chunk[count++] = char(byte);
        if (count == 1023) {
            line.append(chunk, size_t(count));
            count = 0;
        }
        ReadByte(byte);
    }
    line.append(chunk, size_t(count));
    if (m_nError != NoError) {
        m_bEof = true;
        return false;
    }
    return true;
}

bool CTextFileRead::ReadLine(std::wstring &line)
{
    return ReadWcharLine(line);
}

bool CTextFileRead::ReadLine(QString &line)
{
    std::wstring wide;
    const bool ok = ReadWcharLine(wide);
    line = WideToQString(wide);
    return ok;
}

// An estimate for reserving memory and nothing more; a wrong one costs a reallocation or some
// spare room. The limit keeps the result inside an int.
int CTextFileRead::GuessCharacterCount() const
{
    if (!m_pFile)
        return 0;
    qint64 size = m_pFile->size();
    if (m_nEncoding < 0 && m_nEncoding != Utf8Bom)
        size /= 2;
    return int(qMin<qint64>(size, 1 << 30));
}

// Reads from the current position to the end and puts separator in place of each line end,
// whatever its style; a last line without an end gets none. "a" CR LF "b" with separator LF gives
// "a" LF "b". After an error text is empty, not partial.
bool CTextFileRead::Read(std::wstring &text, const std::wstring &separator)
{
    text.clear();
    if (!IsOpen() || m_nError != NoError)
        return false;
    text.reserve(size_t(GuessCharacterCount()) + 2);
    std::wstring line;
    while (!m_bEof) {
        if (!ReadWcharLine(line)) {
            if (m_nError != NoError) {
                text.clear();
                return false;
            }
            continue;
        }
        // A line end that closes the file (even a lone CR) still gets its separator.
        if (!m_sLastLineEnd.empty())
            line += separator;
        text += line;
    }
    return true;
}

bool CTextFileRead::Read(QString &text, const QString &separator)
{
    std::wstring wide;
    const bool ok = Read(wide, separator.toStdWString());
    text = WideToQString(wide);
    return ok;
}

// Judges the file by its mark or, without one, by its whole content, and leaves m_nEncoding alone.
// Plain ASCII counts as Utf8; a file of fewer than two bytes gives NoUtfEncoding.
int CTextFileRead::FindUtfEnc()
{
    if (!IsOpen())
        return NoUtfEncoding;
    // The reading in progress is kept: position, buffer and push-backs.
    const qint64 position = m_pFile->pos();
    int result = NoUtfEncoding;
    m_pFile->seek(0);
    const QByteArray head = m_pFile->read(3);
    if (head.size() < 2) {
        result = NoUtfEncoding;
    } else if (head.startsWith("\xFF\xFE")) {
        result = Utf16LE;
    } else if (head.startsWith("\xFE\xFF")) {
        result = Utf16BE;
    } else if (head == QByteArray(kUtf8Mark)) {
        result = Utf8Bom;
    } else {
        m_pFile->seek(0);
        const QByteArray all = m_pFile->readAll();
        result = IsUtf8(all.constData(), all.size()) ? Utf8 : NoUtfEncoding;
    }
    // m_aBuffer was not used above, so with the position back the reading goes on as if nothing
    // had happened.
    m_pFile->seek(position);
    return result;
}

// Checks the pattern of lead and following bytes only; overlong forms and coded surrogates pass.
// For decoding, ReadUtf8 is stricter.
bool CTextFileRead::IsUtf8(const char *data, int length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    int i = 0;
    while (i < length) {
        const unsigned char lead = bytes[i++];
        if (lead < 0x80)
            continue;
        // The leading one bits give the length of the sequence: E2 is 11100010, so three bytes
        // with two to follow. A single one bit marks a following byte that has no lead.
        int ones = 0;
        for (unsigned char bit = 0x80; bit && (lead & bit); bit >>= 1)
            ++ones;
        if (ones == 1 || ones > 4)
            return false;
        for (int k = 1; k < ones; ++k) {
            // A sequence cut off by the end of the data still counts, so the start of a longer
            // text can be tested too.
            if (i >= length)
                return true;
            if ((bytes[i++] & 0xC0) != 0x80)
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// CTextFileWrite

CTextFileWrite::CTextFileWrite(const wchar_t *path, int encoding)
{
    Open(QString::fromWCharArray(path ? path : L""), encoding);
}

CTextFileWrite::CTextFileWrite(const QString &path, int encoding)
{
    Open(path, encoding);
}

// Writes to a device of the caller, which stays open. Full buffers go to it at once, but the last
// bytes only through Flush or Close; the destructor does not write them.
CTextFileWrite::CTextFileWrite(QIODevice *file, int encoding)
{
    m_nEncoding = encoding;
    // WriteBOM uses the codec without testing it for null, so an unknown encoding has to be turned
    // away before.
    if (encoding >= 0 && !CodecFor(encoding)) {
        SetError(EncodingError, QString::number(encoding));
        m_bFailed = true;
        return;
    }
    if (!file || !file->isOpen() || !file->isWritable()) {
        SetError(OpenError, QStringLiteral("not a file open for writing"));
        m_bFailed = true;
        return;
    }
    m_pFile = file;
    m_bOwnsFile = false;
    m_nBufferPos = -1;
    WriteBOM();
}

CTextFileWrite::~CTextFileWrite()
{
    // Only Close commits: a writer left by an exception or an early return must not
    // put its partial text in place of the file.
    ReleaseFile();
    m_pPending = nullptr;
}

void CTextFileWrite::Open(const QString &path, int encoding)
{
    m_nEncoding = encoding;
    if (encoding >= 0 && !CodecFor(encoding)) {
        SetError(EncodingError, QString::number(encoding));
        m_bFailed = true;
        return;
    }
    QString error;
    // Asked at the start, so that the caller hears of a file that cannot be written before
    // producing the text. The file itself is not touched yet.
    if (!TE::FileWrite::CanWriteUserFile(path, &error)) {
        SetError(OpenError, path + QStringLiteral(": ") + error);
        m_bFailed = true;
        return;
    }
    // The text gathers in memory; Close writes it over the file in one go.
    auto *pending = new QBuffer;
    pending->open(QIODevice::WriteOnly);
    // m_pPending and m_pFile are the same buffer, and m_pFile owns it. Wherever ReleaseFile
    // deletes it, m_pPending must be cleared too.
    m_pPending = pending;
    m_sTarget = path;
    m_pFile = pending;
    m_bOwnsFile = true;
    m_nBufferPos = -1;
    WriteBOM();
}

// Ends the writer for good: with m_pFile gone, later writes return false, and Close reports the
// failure through m_bFailed.
void CTextFileWrite::Fail(Error error, const QString &detail)
{
    SetError(error, detail);
    m_bFailed = true;
    if (error == UnmappableError)
        m_bUnmappable = true;
    // The target stays as it was: what was gathered is thrown away.
    ReleaseFile();
    m_pPending = nullptr;
    m_nBufferPos = -1;
}

// Moves the buffered bytes into m_pFile, which for a path is the memory buffer and not yet the
// file. Here m_nBufferPos is the index of the last byte filled, so 4 means 5 bytes, and -1 means
// none.
bool CTextFileWrite::Flush()
{
    if (!m_pFile)
        return false;
    if (m_nBufferPos < 0)
        return true;
    const qint64 length = m_nBufferPos + 1;
    // A short write counts as a failure as well. The error text is fetched before Fail deletes the
    // device.
    if (m_pFile->write(reinterpret_cast<const char *>(m_aBuffer), length) != length) {
        Fail(WriteError, m_pFile->errorString());
        return false;
    }
    m_nBufferPos = -1;
    return true;
}

bool CTextFileWrite::WriteBytes(const char *bytes, int length)
{
    while (length > 0) {
        if (!m_pFile)
            return false;
        // The buffer is emptied only when more bytes arrive, so it can stay full until the next
        // write or Close.
        if (m_nBufferPos + 1 >= int(sizeof m_aBuffer) && !Flush())
            return false;
        const int room = int(sizeof m_aBuffer) - (m_nBufferPos + 1);
        const int part = qMin(room, length);
        std::memcpy(m_aBuffer + m_nBufferPos + 1, bytes, size_t(part));
        m_nBufferPos += part;
        bytes += part;
        length -= part;
    }
    return m_pFile != nullptr;
}

bool CTextFileWrite::WriteBOM()
{
    if (!m_pFile)
        return false;
    switch (m_nEncoding) {
    case Utf8Bom:
        return WriteBytes(kUtf8Mark, 3);
    case Utf16BE:
        return WriteBytes("\xFE\xFF", 2);
    case Utf16LE:
        return WriteBytes("\xFF\xFE", 2);
    default:
        break;
    }
    if (m_nEncoding > 0) {
        // Codecs whose mark is part of the encoding (no byte order in their name).
        const int mib = CodecFor(m_nEncoding)->mibEnum();
        // These marks are little-endian because UnitFormFor has the same encodings written in that
        // order; the two must change together.
        if (mib == 1000 || mib == 1015)
            return WriteBytes("\xFF\xFE", 2);
        // The length is given because the mark contains zero bytes.
        if (mib == 1001 || mib == 1017)
            return WriteBytes("\xFF\xFE\x00\x00", 4);
    }
    return true;
}

// Nothing of a text is written when one character of it cannot be encoded, and the writer fails. A
// surrogate pair must not be split between two calls: each half alone is refused.
bool CTextFileWrite::WriteText(const QString &text)
{
    if (!m_pFile)
        return false;
    QByteArray bytes;
    int bad = -1;
    if (!EncodeText(text, m_nEncoding, bytes, &bad)) {
        // Two units are taken so that a pair is named as one character: D83D DE00 is reported as
        // U+1F600.
        const QString what = bad >= 0 && bad < text.size() ? QStringLiteral("U+%1").arg(
                                 text.mid(bad, 2).toUcs4().value(0), 4, 16, QLatin1Char('0'))
                                                           : QString();
        Fail(UnmappableError, what.toUpper());
        return false;
    }
    return WriteBytes(bytes.constData(), bytes.size());
}

bool CTextFileWrite::Write(const std::wstring &text)
{
    if (!m_pFile)
        return false;
    for (wchar_t ch : text) {
        // Tested before the conversion, where two wide surrogates in a row would merge into a
        // character.
        if (!IsScalar(quint32(ch))) {
            Fail(UnmappableError,
                 QStringLiteral("U+%1").arg(quint32(ch), 4, 16, QLatin1Char('0')).toUpper());
            return false;
        }
    }
    return WriteText(WideToQString(text));
}

bool CTextFileWrite::Write(const wchar_t *text)
{
    return Write(std::wstring(text ? text : L""));
}

bool CTextFileWrite::Write(const QString &text)
{
    return WriteText(text);
}

// The result of the write is dropped so that calls can be chained; a failure shows in Close.
CTextFileWrite &CTextFileWrite::operator<<(const wchar_t *text)
{
    Write(text);
    return *this;
}

CTextFileWrite &CTextFileWrite::operator<<(wchar_t ch)
{
    Write(std::wstring(1, ch));
    return *this;
}

bool CTextFileWrite::WriteEndl()
{
    // Any style but Lf and Cr, NoLineEnd included, writes CR LF. The line end is encoded like
    // other text, so LF takes two bytes in UTF-16.
    switch (m_nLineEndStyle) {
    case Lf:
        return WriteText(QStringLiteral("\n"));
    case Cr:
        return WriteText(QStringLiteral("\r"));
    default:
        return WriteText(QStringLiteral("\r\n"));
    }
}

// The step that puts the gathered text into the user's file; its result has to be checked, since
// the real writing can fail only here. A further call changes nothing and repeats the outcome.
bool CTextFileWrite::Close()
{
    if (!m_pFile)
        return !m_bFailed;
    if (!Flush())
        return false;
    if (m_pPending) {
        const TE::FileWrite::SResult written = TE::FileWrite::WriteUserFile(m_sTarget, m_pPending->data());
        if (!written.bOk) {
            SetError(WriteError, written.sError);
            m_bFailed = true;
        }
        // The buffer goes whether or not the save worked, so a failed Close cannot be tried again
        // with the same writer.
        ReleaseFile();
        m_pPending = nullptr;
    }
    // A device of the caller stays open; we only stop writing to it.
    m_pFile = nullptr;
    m_bOwnsFile = false;
    return !m_bFailed;
}

// Tries the encoding without writing anything. firstBad (may be null) counts wide characters, not
// UTF-16 units, and is 0 for an unknown encoding.
bool CTextFileWrite::CanEncode(const std::wstring &text, int encoding, int *firstBad)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsScalar(quint32(text[i]))) {
            if (firstBad)
                *firstBad = int(i);
            return false;
        }
    }
    const QString q = WideToQString(text);
    QByteArray bytes;
    int bad = -1;
    if (EncodeText(q, encoding, bytes, &bad))
        return true;
    // The second half of a pair is not counted. For U+1F600, "a" and then a bad character,
    // EncodeText reports unit 3; units 0 and 2 count, unit 1 does not, and the index is 2.
    if (firstBad) {
        // From UTF-16 units back to code points.
        int index = 0;
        for (int unit = 0; unit < bad && unit < q.size(); ++unit) {
            if (!(q.at(unit).isLowSurrogate() && unit > 0 && q.at(unit - 1).isHighSurrogate()))
                ++index;
        }
        *firstBad = index;
    }
    return false;
}
