#pragma once
// php's own tokenizer as the judge of the web languages' PHP: the classes it gives
// every byte (through php_token_classes.php), the classes a driver's regions give
// every character, and the comparison of the two; and the comparison of a driver's
// regions with those of a fresh parse.

#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/WebLanguages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace PhpOracle {

using namespace TE::SyntaxParser;
using TE::Base::CTextPoint;

struct SFile
{
    QString path;
    QString name;
    QByteArray bytes;
    std::wstring text;
    // False when the bytes are not UTF-8 and were read one character a byte.
    bool utf8 = true;
};

// Reads UTF-8 into one wide character per code point, or reports that the bytes are
// not UTF-8 (overlong forms, surrogates and stray continuation bytes included).
inline bool DecodeUtf8(const QByteArray &bytes, std::wstring &out)
{
    out.clear();
    out.reserve(size_t(bytes.size()));
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const int n = bytes.size();
    for (int i = 0; i < n;) {
        const unsigned char lead = p[i];
        int extra = 0;
        char32_t cp = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        if (i + extra >= n && extra > 0)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        out.push_back(wchar_t(cp));
        i += extra + 1;
    }
    return true;
}

inline SFile ReadFile(const QString &path, const QString &name)
{
    SFile file;
    file.path = path;
    file.name = name;
    QFile in(path);
    if (in.open(QIODevice::ReadOnly))
        file.bytes = in.readAll();
    if (!DecodeUtf8(file.bytes, file.text)) {
        file.utf8 = false;
        file.text.assign(file.bytes.size(), L'\0');
        for (int i = 0; i < file.bytes.size(); ++i)
            file.text[size_t(i)] = wchar_t(static_cast<unsigned char>(file.bytes[i]));
    }
    return file;
}

// Where each line of the text starts, as the driver splits it.
inline std::vector<size_t> LineStarts(const std::wstring &text)
{
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n')
            starts.push_back(i + 1);
    }
    return starts;
}

inline size_t LineLength(const std::wstring &text, const std::vector<size_t> &starts, int line)
{
    const size_t end = size_t(line) + 1 < starts.size() ? starts[size_t(line) + 1] : text.size();
    return end - starts[size_t(line)];
}

// The first region that is not a sound stretch of the text, described; empty when
// all are.
inline QString FirstUnsoundRegion(const CParseDriver &driver, const std::wstring &text)
{
    const std::vector<size_t> starts = LineStarts(text);
    const int lines = int(starts.size());
    if (driver.GetLinesCount() != lines)
        return QStringLiteral("%1 lines, the text has %2").arg(driver.GetLinesCount()).arg(lines);
    auto inside = [&](const CTextPoint &p) {
        return p.y >= 0 && p.y < lines && p.x >= 0 && size_t(p.x) <= LineLength(text, starts, p.y);
    };
    for (const SRegion &region : driver.GetRegions()) {
        const bool backwards = region.m_ptEnd < region.m_ptStart;
        if (backwards || !inside(region.m_ptStart) || !inside(region.m_ptEnd)) {
            return QStringLiteral("%1 region (%2,%3)-(%4,%5)")
                .arg(region.m_pKind ? QString::fromStdWString(region.m_pKind->GetFullName())
                                    : QStringLiteral("kindless"))
                .arg(region.m_ptStart.x)
                .arg(region.m_ptStart.y)
                .arg(region.m_ptEnd.x)
                .arg(region.m_ptEnd.y);
        }
    }
    return QString();
}

using RegionKey = std::tuple<int, int, int, int, std::wstring, int>;

// Regions by what they are, so two drivers can be compared.
inline std::vector<RegionKey> Keys(const CParseDriver &driver)
{
    std::vector<RegionKey> keys;
    for (const SRegion &region : driver.GetRegions()) {
        keys.emplace_back(region.m_ptStart.y,
                          region.m_ptStart.x,
                          region.m_ptEnd.y,
                          region.m_ptEnd.x,
                          region.m_pKind ? region.m_pKind->GetFullName() : std::wstring(),
                          region.m_nContext);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

inline std::vector<RegionKey> ScratchKeys(const std::wstring &text)
{
    CParseDriver scratch;
    InstallWebLanguages(scratch);
    scratch.SetText(text);
    return Keys(scratch);
}

inline QString DescribeKey(const RegionKey &key)
{
    return QStringLiteral("%1 (%2,%3)-(%4,%5) context %6")
        .arg(QString::fromStdWString(std::get<4>(key)))
        .arg(std::get<1>(key))
        .arg(std::get<0>(key))
        .arg(std::get<3>(key))
        .arg(std::get<2>(key))
        .arg(std::get<5>(key));
}

// Empty when the incremental result equals a parse from scratch; else the first
// region that differs.
inline QString DiffersFromScratch(const CParseDriver &driver)
{
    const std::vector<RegionKey> have = Keys(driver);
    const std::vector<RegionKey> want = ScratchKeys(driver.GetText());
    if (have == want)
        return QString();
    const auto mismatch = std::mismatch(have.begin(), have.end(), want.begin(), want.end());
    return QStringLiteral("incremental %1, from scratch %2")
        .arg(mismatch.first != have.end() ? DescribeKey(*mismatch.first)
                                          : QStringLiteral("nothing"))
        .arg(mismatch.second != want.end() ? DescribeKey(*mismatch.second)
                                           : QStringLiteral("nothing"));
}

// The class of a PHP region: 'c' a comment, 's' a string (its quotes, its text, a
// heredoc with the "<<<" that opens it), '.' other PHP.
inline char ClassOfKind(ISynRegion *kind, const std::wstring &text)
{
    const std::wstring name = kind->GetName();
    if (name.size() >= 7 && name.compare(name.size() - 7, 7, L"comment") == 0)
        return 'c';
    if (name == L"String" || name == L"StringStart" || name == L"StringEnd" || name == L"Heredoc"
        || name == L"Attribute string")
        return 's';
    if ((name == L"Plain" || name == L"Attribute") && (text == L"<<<" || text == L"b<<<" || text == L"B<<<"))
        return 's';
    return '.';
}

// One class per character of the text: 'c' PHP comment, 's' PHP string, '.' other PHP,
// 'h' outside PHP. The driver's columns count UTF-16 units: the classes are made a unit
// each, then one a character.
inline QByteArray OurClasses(const CParseDriver &driver, const std::wstring &)
{
    const std::wstring text = driver.GetUnits();
    const std::vector<size_t> starts = LineStarts(text);
    QByteArray classes(int(text.size()), 'h');
    for (const SRegion &region : driver.GetRegions()) {
        if (!region.m_pKind || region.m_pKind->GetGroup() != L"PHP")
            continue;
        auto offset = [&](const CTextPoint &p) {
            if (p.y < 0)
                return size_t(0);
            if (size_t(p.y) >= starts.size())
                return text.size();
            return std::min(text.size(), starts[size_t(p.y)] + size_t(std::max(0, p.x)));
        };
        const size_t from = offset(region.m_ptStart);
        const size_t to = offset(region.m_ptEnd);
        const char mark = ClassOfKind(region.m_pKind, text.substr(from, to - from));
        for (size_t i = from; i < to; ++i)
            classes[int(i)] = mark;
    }
    QByteArray perCharacter;
    perCharacter.reserve(classes.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (!(i > 0 && QChar::isLowSurrogate(uint(text[i])) && QChar::isHighSurrogate(uint(text[i - 1]))))
            perCharacter += classes[int(i)];
    }
    return perCharacter;
}

// php's classes are one a byte; ours one a character.
inline QByteArray PerCharacter(const QByteArray &perByte, const SFile &file)
{
    if (!file.utf8)
        return perByte;
    QByteArray out;
    out.reserve(int(file.text.size()));
    for (int i = 0; i < perByte.size() && i < file.bytes.size(); ++i) {
        if ((static_cast<unsigned char>(file.bytes[i]) & 0xC0) != 0x80)
            out.append(perByte[i]);
    }
    return out;
}

inline bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\f' || c == L'\v';
}

struct STally
{
    int runs = 0;
    int chars = 0;
};

// Where the tokenizer's classes and ours disagree on a file: blanks are not compared
// (a trailing blank of a line comment is the comment's to php and nobody's to us), and
// the data after __halt_compiler() is anything but a string or a comment to us;
// neighbouring compared characters that disagree the same way make one disagreement,
// filed under php's class, or under ours where php saw neither.
inline void Compare(const SFile &file,
                    const QByteArray &wanted,
                    const QByteArray &got,
                    std::map<char, STally> &tally,
                    QStringList &examples)
{
    const std::vector<size_t> starts = LineStarts(file.text);
    char runWanted = 0;
    char runGot = 0;
    for (size_t i = 0; i < file.text.size(); ++i) {
        if (IsBlank(file.text[i]))
            continue;
        const char w = wanted[int(i)];
        const char g = got[int(i)];
        if (w == g || (w == 'd' && (g == '.' || g == 'h'))) {
            runWanted = runGot = 0;
            continue;
        }
        const char kind = w != '.' ? w : g;
        ++tally[kind].chars;
        if (w == runWanted && g == runGot)
            continue;
        runWanted = w;
        runGot = g;
        ++tally[kind].runs;
        if (examples.size() < 12) {
            const int line
                = int(std::upper_bound(starts.begin(), starts.end(), i) - starts.begin()) - 1;
            const size_t column = i - starts[size_t(line)];
            const std::wstring lineText
                = file.text.substr(starts[size_t(line)], LineLength(file.text, starts, line));
            examples << QStringLiteral("%1:%2:%3 php '%4' ours '%5': %6")
                            .arg(file.name)
                            .arg(line + 1)
                            .arg(column + 1)
                            .arg(QLatin1Char(w))
                            .arg(QLatin1Char(g))
                            .arg(QString::fromStdWString(lineText).trimmed().left(120));
        }
    }
}

// Runs one of the test scripts next to this file over the files in one php process
// (the list of paths as its last argument) and gives its output, one line a file.
// Short open tags are off, as the editor reads PHP: "<?" alone opens nothing. An empty
// list and the reason in error when php could not be run.
inline QList<QByteArray> RunPhpScript(const QString &scriptName,
                                      const QStringList &paths,
                                      const QStringList &options,
                                      QString &error)
{
    const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
    const QString script = qEnvironmentVariable("TESSEL_SOURCE_DIR")
                           + QStringLiteral("/Outside/Parser/tests/") + scriptName;
    if (php.isEmpty()) {
        error = QStringLiteral("php is missing: scripts/deps.sh --test installs php-cli");
        return {};
    }
    if (!QFile::exists(script)) {
        error = script + QStringLiteral(" is missing");
        return {};
    }
    QTemporaryDir dir;
    QFile list(dir.filePath(QStringLiteral("files.txt")));
    if (!dir.isValid() || !list.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("no room for the list of files");
        return {};
    }
    for (const QString &path : paths)
        list.write(path.toUtf8() + '\n');
    list.close();

    QStringList arguments{QStringLiteral("-d"),
                          QStringLiteral("memory_limit=1G"),
                          QStringLiteral("-d"),
                          QStringLiteral("short_open_tag=0"),
                          script};
    arguments << options << list.fileName();
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(php, arguments);
    const bool finished = process.waitForFinished(120000);
    QList<QByteArray> perFile = process.readAllStandardOutput().split('\n');
    if (!finished) {
        process.kill();
        process.waitForFinished();
        error = QStringLiteral("php did not finish");
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    if (perFile.size() < paths.size()) {
        error = QStringLiteral("php answered for %1 of %2 files").arg(perFile.size()).arg(paths.size());
        return {};
    }
    perFile.erase(perFile.begin() + paths.size(), perFile.end());
    return perFile;
}

// Runs php_token_classes.php over the files; with parse, a file that php does not
// parse gives "!". The classes of each file, one entry each.
inline QList<QByteArray> PhpClasses(const QStringList &paths, bool parse, QString &error)
{
    QStringList options;
    if (parse)
        options << QStringLiteral("--parse");
    return RunPhpScript(QStringLiteral("php_token_classes.php"), paths, options, error);
}

// The sorted paths of every PHP file of the corpus that scripts/fetch-php-corpus.sh
// unpacked into TESSEL_PHP_CORPUS (root: that folder); none when it is missing.
inline QStringList CorpusPhpFiles(QString &root)
{
    root = qEnvironmentVariable("TESSEL_PHP_CORPUS");
    QStringList paths;
    if (root.isEmpty() || !QFile::exists(root + QStringLiteral("/.complete")))
        return paths;
    QDirIterator it(root, {QStringLiteral("*.php")}, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    return paths;
}

// A region as offsets into the text.
struct SPlaced
{
    size_t start = 0;
    size_t end = 0;
    ISynRegion *kind = nullptr;
};

inline std::vector<SPlaced> Placed(const CParseDriver &driver, const std::wstring &text)
{
    const std::vector<size_t> starts = LineStarts(text);
    auto offset = [&](const CTextPoint &p) {
        return std::min(text.size(), starts[size_t(std::min<int>(p.y, int(starts.size()) - 1))] + size_t(p.x));
    };
    std::vector<SPlaced> placed;
    for (const SRegion &region : driver.GetRegions()) {
        if (region.m_pKind && region.m_ptStart < region.m_ptEnd)
            placed.push_back({offset(region.m_ptStart), offset(region.m_ptEnd), region.m_pKind});
    }
    std::sort(placed.begin(), placed.end(), [](const SPlaced &a, const SPlaced &b) { return a.start < b.start; });
    return placed;
}

// Character offsets of the file's bytes (its text has one character a code point).
inline std::vector<size_t> CharOfByte(const SFile &file)
{
    std::vector<size_t> at(size_t(file.bytes.size()) + 1, 0);
    size_t chars = 0;
    for (int i = 0; i < file.bytes.size(); ++i) {
        at[size_t(i)] = chars;
        if (!file.utf8 || (static_cast<unsigned char>(file.bytes[i]) & 0xC0) != 0x80)
            ++chars;
    }
    at[size_t(file.bytes.size())] = chars;
    return at;
}

// A file as the web languages parse it: its regions as offsets, found by their start,
// and the character offset of each of its bytes.
struct SPlacedFile
{
    explicit SPlacedFile(const SFile &file)
    {
        CParseDriver driver;
        InstallWebLanguages(driver);
        driver.SetText(file.text);
        placed = Placed(driver, file.text);
        for (size_t i = 0; i < placed.size(); ++i)
            byStart.emplace(placed[i].start, i);
        charOf = CharOfByte(file);
    }
    // The region that starts at the offset; null when none does.
    const SPlaced *At(size_t at) const
    {
        const auto found = byStart.find(at);
        return found == byStart.end() ? nullptr : &placed[found->second];
    }

    std::vector<SPlaced> placed;
    std::map<size_t, size_t> byStart;
    std::vector<size_t> charOf;
};

} // namespace PhpOracle
