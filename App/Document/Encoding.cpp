#include "App/Document/Encoding.h"

#include "App/Document/EncodingGuess.h"
#include "Interface/IApplication.h"
#include "Interface/IPreferences.h"
#include "Interface/IRecentFiles.h"
#include "Interface/ITERegistryManager.h"
#include "nativedlg/TextFile.h"

#include <QFile>
#include <QRect>
#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <set>

namespace TE {
namespace Encoding {

namespace {

// Whether codec writes every character of text and reads it back the same; firstBad gets
// the index of the first character it cannot.
bool CodecCanEncode(QTextCodec *codec, const std::wstring &text, int *firstBad)
{
    auto holds = [codec](const QString &part) {
        QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
        const QByteArray bytes = codec->fromUnicode(part.constData(), part.size(), &state);
        return state.invalidChars == 0 && codec->toUnicode(bytes) == part;
    };
    if (holds(CTextFileBase::WideToQString(text)))
        return true;
    if (firstBad) {
        *firstBad = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (!holds(CTextFileBase::WideToQString(text.substr(i, 1)))) {
                *firstBad = int(i);
                break;
            }
        }
    }
    return false;
}

// Whether codec reads bytes as text: no byte it cannot read, no control character but
// tab, line feed, carriage return and form feed, and the text written back is the same
// bytes.
bool ReadsBackAsText(QTextCodec *codec, const QByteArray &bytes)
{
    if (!codec)
        return false;
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0)
        return false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f')
            || (u >= 0x7F && u < 0xA0) || u == 0xFFFD)
            return false;
    }
    return codec->fromUnicode(text) == bytes;
}

const wchar_t kFileKey[] = L"Codecs/File";
const wchar_t kFileNameValue[] = L"FileName";
const wchar_t kEncValue[] = L"Enc";
const wchar_t kDefaultEncodingName[] = L"UTF-8";

// The encodings list, shared by every CEncoding of the process.
std::vector<CEncSys *> &EncodingsList()
{
    static std::vector<CEncSys *> list;
    return list;
}

int &ServiceCount()
{
    static int count = 0;
    return count;
}

// The names Qt gives the codecs of its MIB numbers, so that the list is made without
// opening every codec: each lookup walks the codecs made so far and their aliases, and
// reads the converter tables, which made the whole list cost milliseconds and memory at
// every start. A number missing here is asked of Qt; tst_encoding compares the list with
// Qt's own answers. Rows in the order of their numbers, for the binary search.
struct SCodecRow
{
    int mib;
    const char *name;
};

constexpr SCodecRow kCodecNames[] = {
    {3, "US-ASCII"},
    {4, "ISO-8859-1"},
    {5, "ISO-8859-2"},
    {6, "ISO-8859-3"},
    {7, "ISO-8859-4"},
    {8, "ISO-8859-5"},
    {9, "ISO-8859-6"},
    {10, "ISO-8859-7"},
    {11, "ISO-8859-8"},
    {12, "ISO-8859-9"},
    {13, "ISO-8859-10"},
    {16, "ISO-2022-JP-1"},
    {17, "Shift_JIS"},
    {18, "EUC-JP"},
    {30, "US-ASCII"},
    {36, "windows-949"},
    {37, "ISO-2022-KR"},
    {38, "windows-949"},
    {39, "ISO-2022-JP"},
    {40, "ISO-2022-JP-2"},
    {57, "GBK"},
    {81, "ISO-8859-6"},
    {82, "ISO-8859-6"},
    {84, "ISO-8859-8"},
    {85, "ISO-8859-8"},
    {104, "ISO-2022-CN"},
    {105, "ISO-2022-CN-EXT"},
    {106, "UTF-8"},
    {109, "ISO-8859-13"},
    {110, "ISO-8859-14"},
    {111, "ISO-8859-15"},
    {113, "GBK"},
    {114, "GB18030"},
    {1000, "UTF-16"},
    {1001, "UTF-32"},
    {1011, "SCSU"},
    {1012, "UTF-7"},
    {1013, "UTF-16BE"},
    {1014, "UTF-16LE"},
    {1015, "UTF-16"},
    {1016, "CESU-8"},
    {1017, "UTF-32"},
    {1018, "UTF-32BE"},
    {1019, "UTF-32LE"},
    {1020, "BOCU-1"},
    {2004, "hp-roman8"},
    {2005, "Adobe-Standard-Encoding"},
    {2009, "IBM850"},
    {2010, "IBM852"},
    {2011, "IBM437"},
    {2013, "IBM862"},
    {2016, "IBM-Thai"},
    {2024, "Shift_JIS"},
    {2025, "GBK"},
    {2026, "Big5"},
    {2027, "macintosh"},
    {2028, "IBM037"},
    {2030, "IBM273"},
    {2033, "IBM277"},
    {2034, "IBM278"},
    {2035, "IBM280"},
    {2037, "IBM284"},
    {2038, "IBM285"},
    {2039, "IBM290"},
    {2040, "IBM297"},
    {2041, "IBM420"},
    {2043, "IBM424"},
    {2044, "IBM500"},
    {2045, "cp851"},
    {2046, "IBM855"},
    {2047, "IBM857"},
    {2048, "IBM860"},
    {2049, "IBM861"},
    {2050, "IBM863"},
    {2051, "IBM864"},
    {2052, "IBM865"},
    {2053, "IBM868"},
    {2054, "IBM869"},
    {2055, "IBM870"},
    {2056, "IBM871"},
    {2062, "IBM918"},
    {2063, "IBM1026"},
    {2084, "KOI8-R"},
    {2085, "HZ-GB-2312"},
    {2086, "IBM866"},
    {2087, "IBM775"},
    {2088, "KOI8-U"},
    {2089, "IBM00858"},
    {2091, "IBM01140"},
    {2092, "IBM01141"},
    {2093, "IBM01142"},
    {2094, "IBM01143"},
    {2095, "IBM01144"},
    {2096, "IBM01145"},
    {2097, "IBM01146"},
    {2098, "IBM01147"},
    {2099, "IBM01148"},
    {2100, "IBM01149"},
    {2101, "Big5-HKSCS"},
    {2102, "IBM1047"},
    {2107, "TSCII"},
    {2250, "windows-1250"},
    {2251, "windows-1251"},
    {2252, "windows-1252"},
    {2253, "windows-1253"},
    {2254, "windows-1254"},
    {2255, "windows-1255"},
    {2256, "windows-1256"},
    {2257, "windows-1257"},
    {2258, "windows-1258"},
    {2259, "TIS-620"},
};

constexpr bool SortedByMib()
{
    for (size_t i = 1; i < std::size(kCodecNames); ++i) {
        if (kCodecNames[i - 1].mib >= kCodecNames[i].mib)
            return false;
    }
    return true;
}
static_assert(SortedByMib(), "the codec names are looked up by binary search");

QString CodecNameOfMib(int mib)
{
    const auto end = std::end(kCodecNames);
    const auto row = std::lower_bound(
        std::begin(kCodecNames), end, mib, [](const SCodecRow &a, int b) { return a.mib < b; });
    if (row != end && row->mib == mib)
        return QString::fromLatin1(row->name);
    if (QTextCodec *codec = QTextCodec::codecForMib(mib))
        return QString::fromLatin1(codec->name());
    return QString();
}

void FillEncodingsList()
{
    std::vector<CEncSys *> &list = EncodingsList();
    for (int mib : QTextCodec::availableMibs()) {
        const QString name = CodecNameOfMib(mib);
        if (!name.isEmpty())
            list.push_back(new CEncSys(name, mib));
    }
    std::stable_sort(list.begin(), list.end(), [](CEncSys *a, CEncSys *b) {
        return a->GetName() < b->GetName();
    });
}

std::wstring FileKey(int index)
{
    return kFileKey + std::to_wstring(index);
}

std::wstring NormalPath(const std::wstring &path)
{
    std::wstring normal = path;
    std::replace(normal.begin(), normal.end(), L'\\', L'/');
    return normal;
}

QTextCodec *CodecOf(IEnc *encoding)
{
    return encoding ? CodecNamed(encoding->GetName().toLatin1()) : nullptr;
}

// Qt writes these with a byte-order mark; ours do the same, with the supplementary
// characters its UTF-32 encoder garbles coded right.
bool Utf32Mark(int mib, QByteArray &mark, int &encoding)
{
    switch (mib) {
    case 1001:
    case 1017:
    case 1019:
        mark = QByteArray("\xFF\xFE\x00\x00", 4);
        encoding = 1019;
        return true;
    case 1018:
        mark = QByteArray("\x00\x00\xFE\xFF", 4);
        encoding = 1018;
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// CEncSys

std::wstring CEncSys::Decode(const StringBuffer &bytes)
{
    QTextCodec *codec = CodecNamed(m_sName.toLatin1());
    if (!codec)
        return std::wstring();
    return codec->toUnicode(bytes.GetData(), bytes.GetSize()).toStdWString();
}

IEnc::StringBuffer *CEncSys::Encode(const std::wstring &text)
{
    QTextCodec *codec = CodecNamed(m_sName.toLatin1());
    if (!codec || !CanEncode(text))
        return nullptr;
    const QString q = CTextFileBase::WideToQString(text);
    QByteArray mark;
    int own = 0;
    if (Utf32Mark(codec->mibEnum(), mark, own)) {
        QByteArray body;
        CTextFileBase::EncodeText(q, own, body);
        return new StringBuffer(mark + body);
    }
    return new StringBuffer(codec->fromUnicode(q));
}

bool CEncSys::CanEncode(const std::wstring &text, int *firstBad)
{
    QTextCodec *codec = CodecNamed(m_sName.toLatin1());
    if (!codec) {
        if (firstBad)
            *firstBad = 0;
        return false;
    }
    // A codec without a number of its own (windows-949 has 0, as others do) is asked
    // itself: by its number another codec would answer.
    if (codec->mibEnum() <= 0 || QTextCodec::codecForMib(codec->mibEnum()) != codec)
        return CodecCanEncode(codec, text, firstBad);
    return CTextFileWrite::CanEncode(text, codec->mibEnum(), firstBad);
}

// ---------------------------------------------------------------------------------------
// CEncoding

CEncoding::CEncoding()
{
    if (ServiceCount()++ == 0 || EncodingsList().empty())
        FillEncodingsList();
}

CEncoding::~CEncoding()
{
    m_closing.disconnect();
    // The list goes with the last service that uses it.
    if (--ServiceCount() == 0)
        TE::Base::DeleteGuarded(EncodingsList());
    m_files.clear();
    m_fileOrder.clear();
    m_nValid = TE::Base::IBase::Dead;
}

void CEncoding::RegisterPreferences(TE::SDK::IApplication *app)
{
    m_pApp = app;
    if (!app)
        return;
    if (TE::SDK::IASManager *prefs = app->GetASManager()) {
        TE::SDK::IPreferenceTab *page = prefs->AddTab(L"IDE/General");
        const auto declare = [&](const std::wstring &name,
                                 const std::wstring &caption,
                                 const std::wstring &defaultText,
                                 int top,
                                 const std::vector<std::wstring> &values,
                                 int noCheck) {
            TE::SDK::IPreferenceVariable *variable = prefs->AddVariable(name);
            if (page)
                page->AddVariable(variable, 0, -1, -1);
            variable->GetViewInfo()->SetCaption(caption, 0);
            variable->SetString(defaultText, 1, 0);
            variable->GetViewInfo()->SetControlKind(TE::SDK::IVarViewInfo::ListCombo);
            variable->GetViewInfo()->SetRect(QRect(10, top, 240, 20));
            variable->GetViewInfo()->SetValueList(values, noCheck);
            return variable;
        };
        std::vector<std::wstring> names;
        for (CEncSys *encoding : EncodingsList())
            names.push_back(encoding->GetName().toStdWString());
        m_pDefaultEncoding = declare(
            L"default_encoding", L"Default encoding:", kDefaultEncodingName, 230, names, 1);
        m_pDefaultLineBreak = declare(
            L"default_linebreak", L"Default linebreak:", L"Unix", 280, {L"Windows", L"Unix"}, 0);
    }
    // The document manager's opened and renamed events reach OnDocumentNamed once the
    // documents are built; the memory is written when the application closes.
    m_closing = app->sigAppClosing.connect([this] { SaveFileEncodings(); });
    LoadFileEncodings();
}

std::vector<IEnc *> CEncoding::GetEncodings()
{
    return std::vector<IEnc *>(EncodingsList().begin(), EncodingsList().end());
}

IEnc *CEncoding::LocaleEntry()
{
    const QTextCodec *locale = QTextCodec::codecForLocale();
    const int mib = locale ? locale->mibEnum() : 106;
    IEnc *found = nullptr;
    for (CEncSys *encoding : EncodingsList()) {
        if (encoding->GetMib() == mib)
            found = encoding;
    }
    if (!found)
        throw TE::Base::CAccessViolation(__LINE__, __FILE__);
    TE_CHECK_VALID(found);
    return found;
}

IEnc *CEncoding::FindByMib(int mib)
{
    for (CEncSys *encoding : EncodingsList()) {
        if (encoding->GetMib() == mib)
            return encoding;
    }
    return GetDefaultEncoding();
}

IEnc *CEncoding::EntryNamed(const QString &name)
{
    for (CEncSys *encoding : EncodingsList()) {
        if (encoding->GetName() == name)
            return encoding;
    }
    return LocaleEntry();
}

IEnc *CEncoding::FindByName(const QString &name)
{
    return EntryNamed(name);
}

IEnc *CEncoding::GetDefaultEncoding()
{
    const QString name = m_pDefaultEncoding
                             ? QString::fromStdWString(m_pDefaultEncoding->GetString())
                             : QString::fromWCharArray(kDefaultEncodingName);
    for (CEncSys *encoding : EncodingsList()) {
        if (encoding->GetName() == name) {
            TE_CHECK_VALID(encoding);
            return encoding;
        }
    }
    return LocaleEntry();
}

std::wstring CEncoding::GetDefaultLineBreak()
{
    const std::wstring style = m_pDefaultLineBreak ? m_pDefaultLineBreak->GetString() : L"Unix";
    return style == L"Windows" ? L"\r\n" : L"\n";
}

IEnc *CEncoding::FindEntry(int mib)
{
    for (CEncSys *encoding : EncodingsList()) {
        if (encoding->GetMib() == mib)
            return encoding;
    }
    return nullptr;
}

IEnc *CEncoding::EntryOfCharset(const QByteArray &charset)
{
    // Detector names that the codecs know under another name.
    static const std::pair<const char *, const char *> aliases[] = {{"UHC", "windows-949"}};
    QByteArray name = charset;
    for (const auto &alias : aliases) {
        if (name == alias.first)
            name = alias.second;
    }
    QTextCodec *codec = CodecNamed(name);
    if (!codec)
        return nullptr;
    if (IEnc *entry = FindEntry(codec->mibEnum()))
        return entry;
    // Some codecs made by name carry no MIB number; the list names its entries after
    // the codecs of their numbers.
    const QString codecName = QString::fromLatin1(codec->name());
    for (CEncSys *encoding : EncodingsList()) {
        if (encoding->GetName() == codecName)
            return encoding;
    }
    return nullptr;
}

IEnc *CEncoding::Detect(const QByteArray &data, IEnc *remembered, IEnc *preferred, bool *guessed)
{
    if (guessed)
        *guessed = false;
    if (data.size() > 1) {
        if (QTextCodec *marked = QTextCodec::codecForUtfText(data, nullptr))
            return EntryNamed(QString::fromLatin1(marked->name()));
    }
    // Seven-bit bytes pass the UTF-8 test: ISO-2022-JP shows in its escape sequences.
    if (IsIso2022Jp(data)) {
        if (IEnc *jis = EntryOfCharset(QByteArrayLiteral("ISO-2022-JP")))
            return jis;
    }
    // Zero bytes are valid UTF-8: UTF-16 and UTF-32 without a mark are told before
    // the UTF-8 test, unless real multi-byte UTF-8 shows what the bytes are.
    const EUtf8 reading = ReadAsUtf8(data);
    const bool ascii = reading == EUtf8::Ascii;
    const bool utf8 = data.size() > 1 && reading == EUtf8::Valid;
    // Every unit of those forms that is ASCII or one of its supplements holds a zero byte.
    if (!utf8 && std::memchr(data.constData(), 0, static_cast<size_t>(data.size()))) {
        if (const int mib = UnmarkedUnicodeMib(data)) {
            if (IEnc *unicode = FindEntry(mib))
                return unicode;
        }
    }
    if (utf8)
        return EntryNamed(QStringLiteral("UTF-8"));
    if (remembered)
        return remembered;
    if (ascii) {
        // Nothing to ask about: the default holds it, unless it reads ASCII differently
        // (UTF-16, EBCDIC), when UTF-8 does. UTF-8 and ISO-8859-1 read every ASCII text as
        // it is.
        const int mib = preferred->GetMib();
        if (mib == 106 || mib == 4)
            return preferred;
        QTextCodec *codec = CodecOf(preferred);
        if (codec && codec->toUnicode(data) == QString::fromLatin1(data))
            return preferred;
        return EntryNamed(QStringLiteral("UTF-8"));
    }
    if (!preferred->GetName().contains(QLatin1String("utf"), Qt::CaseInsensitive))
        return preferred;

    // Not UTF-8, though the default expects a Unicode form. A damaged UTF-8 file reads
    // best as UTF-8; its document asks before saving. An answer of the detector that reads
    // the bytes without a fault or a control character and writes them back the same is
    // taken as it is; else its best guess is what the user confirms or changes.
    if (reading == EUtf8::Mostly) {
        if (guessed)
            *guessed = true;
        return EntryNamed(QStringLiteral("UTF-8"));
    }
    IEnc *found = EntryOfCharset(GuessCharsetName(data));
    // Only a caller that may ask the user needs the whole text read back.
    if (guessed)
        *guessed = !found || !ReadsBackAsText(CodecOf(found), data);
    if (found)
        return found;
    // Every byte is a character there and reads back as itself.
    if (IEnc *latin1 = FindEntry(4))
        return latin1;
    return preferred;
}

IEnc *CEncoding::DetectEncoding(const IEnc::StringBuffer &bytes, const std::wstring &path, int ask)
{
    const bool asking = ask && m_chooser;
    bool guessed = false;
    IEnc *found = Detect(bytes.ToByteArray(),
                         path.empty() ? nullptr : LookUpFileEncoding(path),
                         GetDefaultEncoding(),
                         asking ? &guessed : nullptr);
    if (!guessed)
        return found;
    return FindByMib(m_chooser(bytes, found));
}

FileEncodingDetector CEncoding::MakeFileEncodingDetector()
{
    // Copies of what the service and the recent files hold now: the detector reads
    // nothing that the user-interface thread changes.
    std::map<std::wstring, IEnc *> remembered;
    for (const auto &file : m_files)
        remembered.emplace(file.first, FindByMib(file.second));
    std::map<std::wstring, IEnc *> recentFiles;
    TE::SDK::ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    if (TE::SDK::IRecentFilesManager *recent
        = registry ? registry->GetRecentFilesManager() : nullptr) {
        for (const TE::SDK::SRecentFileInfo &info : recent->GetFiles()) {
            // An entry without a known encoding leaves it to the content.
            if (IEnc *recorded = FindEntry(info.nEncoding))
                recentFiles.emplace(NormalPath(info.sFileName), recorded);
        }
    }
    IEnc *preferred = GetDefaultEncoding();
    return [remembered = std::move(remembered), recentFiles = std::move(recentFiles), preferred](
               const QByteArray &data, const std::wstring &path) -> IEnc * {
        const std::wstring key = NormalPath(path);
        // As GetFileEncoding: a byte-order mark says more than a recent-files record.
        if (!StartsWithByteOrderMark(data)) {
            const auto recorded = recentFiles.find(key);
            if (recorded != recentFiles.end())
                return recorded->second;
        }
        const auto known = remembered.find(key);
        return Detect(
            data, known == remembered.end() ? nullptr : known->second, preferred, nullptr);
    };
}

FileEncodingNames CEncoding::MakeFileEncodingNames()
{
    // What Detect can give bytes without a mark, zero bytes or escapes that are not valid
    // UTF-8: a remembered or recorded encoding, the default, UTF-8 for a damaged UTF-8 text,
    // the detector's answers, ISO-8859-1.
    std::vector<QByteArray> taken;
    const auto take = [&taken](IEnc *encoding) {
        if (encoding)
            taken.push_back(encoding->GetName().toLatin1());
    };
    std::set<int> mibs;
    for (const auto &file : m_files)
        mibs.insert(file.second);
    for (const int mib : mibs)
        take(FindByMib(mib));
    mibs.clear();
    TE::SDK::ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    if (TE::SDK::IRecentFilesManager *recent
        = registry ? registry->GetRecentFilesManager() : nullptr) {
        for (const TE::SDK::SRecentFileInfo &info : recent->GetFiles())
            mibs.insert(info.nEncoding);
    }
    for (const int mib : mibs)
        take(FindEntry(mib));
    // The default is given such bytes unless it is a Unicode form.
    IEnc *preferred = GetDefaultEncoding();
    if (preferred && !preferred->GetName().contains(QLatin1String("utf"), Qt::CaseInsensitive))
        take(preferred);
    return [taken = std::move(taken)] {
        std::vector<QByteArray> names = taken;
        const auto add = [&names](IEnc *encoding) {
            if (encoding)
                names.push_back(encoding->GetName().toLatin1());
        };
        add(EntryNamed(QStringLiteral("UTF-8")));
        add(FindEntry(4));
        for (const QByteArray &charset : GuessedCharsetNames())
            add(EntryOfCharset(charset));
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    };
}

IEnc *CEncoding::GetFileEncoding(const QString &path)
{
    QFile file(path);
    QString error;
    const bool readable = OpenRegularFile(file, error);
    const QByteArray data = readable ? file.readAll() : QByteArray();
    // A byte-order mark says more than a record made before the file last changed.
    if (!StartsWithByteOrderMark(data)) {
        const std::wstring wanted = NormalPath(path.toStdWString());
        TE::SDK::ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
        TE::SDK::IRecentFilesManager *recent
            = registry ? registry->GetRecentFilesManager() : nullptr;
        if (recent) {
            for (const TE::SDK::SRecentFileInfo &info : recent->GetFiles()) {
                if (NormalPath(info.sFileName) != wanted)
                    continue;
                // An entry without a known encoding leaves it to the content.
                if (IEnc *recorded = FindEntry(info.nEncoding))
                    return recorded;
                break;
            }
        }
    }
    if (!readable)
        return GetDefaultEncoding();
    return DetectEncoding(IEnc::StringBuffer(data), path.toStdWString(), 0);
}

void CEncoding::SetFileEncoding(const std::wstring &path, int mib)
{
    const std::wstring key = NormalPath(path);
    const auto known = m_files.find(key);
    if (known != m_files.end()) {
        known->second = mib;
        m_fileOrder.erase(std::find(m_fileOrder.begin(), m_fileOrder.end(), key));
    } else {
        m_files.emplace(key, mib);
    }
    m_fileOrder.push_back(key);
    while (int(m_fileOrder.size()) > kMaxRememberedFiles) {
        m_files.erase(m_fileOrder.front());
        m_fileOrder.erase(m_fileOrder.begin());
    }
}

IEnc *CEncoding::LookUpFileEncoding(const std::wstring &path)
{
    const auto known = m_files.find(NormalPath(path));
    if (known == m_files.end())
        return nullptr;
    return FindByMib(known->second);
}

void CEncoding::OnDocumentNamed(const std::wstring &title, IEnc *encoding)
{
    if (!encoding || title.empty())
        return;
    if (encoding == GetDefaultEncoding()
        || encoding->GetName().contains(QLatin1String("utf"), Qt::CaseInsensitive))
        return;
    SetFileEncoding(title, encoding->GetMib());
}

void CEncoding::SetEncodingChooser(EncodingChooser chooser)
{
    m_chooser = std::move(chooser);
}

void CEncoding::LoadFileEncodings()
{
    TE::SDK::ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    if (!registry)
        return;
    for (int i = 0; i < kMaxRememberedFiles; ++i) {
        const std::wstring path = registry->GetValue(FileKey(i), kFileNameValue);
        if (path.empty())
            break;
        SetFileEncoding(path, TE::SDK::WStringToInt(registry->GetValue(FileKey(i), kEncValue), 10));
    }
}

void CEncoding::SaveFileEncodings()
{
    TE::SDK::ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    if (!registry)
        return;
    int index = 0;
    for (const std::wstring &path : m_fileOrder) {
        registry->SetValue(FileKey(index), kFileNameValue, path);
        registry->SetValue(FileKey(index), kEncValue, std::to_wstring(m_files[path]));
        ++index;
    }
    // Entries of an earlier, longer list would come back on the next start.
    for (;
         index < kMaxRememberedFiles && !registry->GetValue(FileKey(index), kFileNameValue).empty();
         ++index)
        registry->DeleteKey(FileKey(index));
}

} // namespace Encoding
} // namespace TE
