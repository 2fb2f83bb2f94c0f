// Find all or replace all in folders, printing the lines of the "Search Result" bar.

#include "App/Document/Encoding.h"
#include "App/Document/EncodingGuess.h"
#include "Components/FindReplComponent/Finder/Finder.h"
#include "nativedlg/TextFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <thread>

using namespace TE::Find;

namespace {

void Usage()
{
    std::fputs("usage: tessel-find --find TEXT [--replace TEXT] [--regex] [--case] [--word]\n"
               "                   [--subfolders] --folder \"DIR[;DIR]\" [--masks \"*.php;*.js\"]\n"
               "                   [--replace-all] [--jobs N] [--max-hits N] [--time-limit MS]\n",
               stderr);
}

// Each line as the bar shows it (trimmed, at most 500 characters), in UTF-8, with its "\n".
// Called on the threads that search the files as well.
void Encode(const FindString &text, std::string &line)
{
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f'; };
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    end = std::min(end, begin + 500);
    line.resize(end - begin);
    // Most lines are ASCII: copied in one pass, which also tells whether they are.
    unsigned wide = 0;
    for (size_t i = begin; i < end; ++i) {
        const unsigned c = static_cast<unsigned>(text[i]);
        wide |= c;
        line[i - begin] = static_cast<char>(c);
    }
    if (wide >= 0x80) {
        line.clear();
        // Characters of the basic plane are written as UTF-8 here; surrogates and the
        // characters that stand for bytes of names go the long way.
        for (size_t i = begin; i < end; ++i) {
            const unsigned c = static_cast<unsigned>(text[i]);
            if (c < 0x80) {
                line.push_back(static_cast<char>(c));
            } else if (c < 0x800) {
                line.push_back(static_cast<char>(0xC0 | (c >> 6)));
                line.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            } else if ((c >= 0xD800 && c < 0xE000) || (c >= 0xF780 && c < 0xF800) || c > 0xFFFF) {
                line = EncodeFileName(ToQString(ShownText(text))).toStdString(); // names with their own bytes
                break;
            } else {
                line.push_back(static_cast<char>(0xE0 | (c >> 12)));
                line.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                line.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            }
        }
    }
    line.push_back('\n');
}

// Only the thread that lists the hits writes.
void Write(const char *bytes, size_t size)
{
    fwrite_unlocked(bytes, 1, size, stdout);
}

// The process's peak and current resident memory, as the kernel counts them.
void PrintMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    QByteArray peak, now;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            peak = line.mid(6).simplified();
        else if (line.startsWith("VmRSS:"))
            now = line.mid(6).simplified();
    }
    std::printf("Peak resident memory: %s    Resident memory: %s\n", peak.constData(), now.constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString find, replace, folder, masks;
    bool haveFind = false, replaceAll = false, stats = false;
    int maxHits = kDefaultMaxHits;
    int timeLimitMs = kDefaultMatchTimeLimitMs;
    int flags = 0;
    int jobs = static_cast<int>(std::thread::hardware_concurrency());
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&](QString &into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        bool ok = true;
        if (a == QLatin1String("--find"))
            ok = value(find), haveFind = true;
        else if (a == QLatin1String("--replace"))
            ok = value(replace);
        else if (a == QLatin1String("--folder"))
            ok = value(folder);
        else if (a == QLatin1String("--masks"))
            ok = value(masks);
        else if (a == QLatin1String("--regex"))
            flags |= FF_REGEX;
        else if (a == QLatin1String("--case"))
            flags |= FF_MATCH_CASE;
        else if (a == QLatin1String("--word"))
            flags |= FF_WHOLE_WORD;
        else if (a == QLatin1String("--subfolders"))
            flags |= FF_SUBFOLDERS;
        else if (a == QLatin1String("--replace-all"))
            replaceAll = true;
        else if (a == QLatin1String("--stats"))
            stats = true;
        else if (a == QLatin1String("--max-hits")) {
            QString n;
            ok = value(n);
            maxHits = n.toInt(&ok);
            ok = ok && maxHits >= 0;
        } else if (a == QLatin1String("--time-limit")) {
            // A file whose regular-expression search runs longer is reported, and the
            // search goes on (0: no limit).
            QString n;
            ok = value(n);
            timeLimitMs = n.toInt(&ok);
            ok = ok && timeLimitMs >= 0;
        } else if (a == QLatin1String("--jobs")) {
            QString n;
            ok = value(n);
            jobs = n.toInt(&ok);
        } else
            ok = false;
        if (!ok) {
            Usage();
            return 2;
        }
    }
    if (!haveFind) {
        Usage();
        return 2;
    }
    // Heaps of the helper threads grow in large steps: each step changes the process's
    // mappings, which holds up every thread.
    mallopt(M_TOP_PAD, 64 << 20);
    static char outputBuffer[1 << 20];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    CFinder finder;
    // Files are read in the encodings the program opens them in (here with its default
    // settings: UTF-8 by default, no remembered files). The service opens every codec it
    // lists, which takes longer than many a search and holds Qt's codec lock all the while:
    // it is made when the first file needs it. What it answers from the bytes alone with
    // these settings needs none of it: UTF-8 for ASCII and for valid UTF-8 (with or without
    // the UTF-8 mark; the other marks are no UTF-8) that hold no zero byte (which a Unicode
    // form without its mark holds) and no ISO-2022-JP escapes.
    std::unique_ptr<TE::Encoding::CEncoding> encodings;
    TE::Encoding::FileEncodingDetector detect;
    std::once_flag made;
    const auto makeService = [&] {
        std::call_once(made, [&] {
            encodings = std::make_unique<TE::Encoding::CEncoding>();
            detect = encodings->MakeFileEncodingDetector();
        });
    };
    finder.SetEncodingDetector([&]() -> FileEncodingDetector {
        return [&](const QByteArray &bytes, const QString &path) {
            if (!std::memchr(bytes.constData(), 0, static_cast<size_t>(bytes.size()))
                && !TE::Encoding::IsIso2022Jp(bytes)) {
                const TE::Encoding::EUtf8 reading = TE::Encoding::ReadAsUtf8(bytes);
                if (reading == TE::Encoding::EUtf8::Ascii
                    || (reading == TE::Encoding::EUtf8::Valid && bytes.size() > 1))
                    return QByteArrayLiteral("UTF-8");
            }
            makeService();
            TE::Encoding::IEnc *found = detect(bytes, path.toStdWString());
            return found ? found->GetName().toLatin1() : QByteArray();
        };
    });
    // What the detector can name, for a text beyond ASCII: its files that hold the text in
    // none of those encodings are not told.
    finder.SetEncodingNames([&]() -> FileEncodingNames {
        return [&]() {
            makeService();
            return encodings->MakeFileEncodingNames()();
        };
    });
    finder.GetFindData().SetRequest(find, replace, folder, masks, flags, FS_FOLDERS);
    finder.GetOutput().SetByteSink(Encode, Write);
    finder.SetReadAhead(jobs);
    finder.SetMaxHits(maxHits);
    finder.SetMatchTimeLimit(timeLimitMs);
    if (replaceAll) {
        finder.RunReplaceAll();
    } else {
        finder.StartFindAll();
        finder.WaitFindAll();
    }
    if (stats)
        PrintMemory();
    std::fflush(stdout);
    return 0;
}
