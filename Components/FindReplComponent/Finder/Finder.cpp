#include "Finder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextCodec>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include <condition_variable>
#include <deque>
#include <thread>

namespace TE {
namespace Find {

namespace {

FindString Quoted(const QString &text)
{
    return L"\"" + FromQString(text) + L"\"";
}

FindString Tr(const char *text)
{
    return FromQString(QCoreApplication::translate("Finder", text));
}

} // namespace

void CSearchParams::Init(const CFindData &data)
{
    flags = data.GetFlags();
    scope = data.GetScope();
    findText = FromQString(data.GetFindText());
    replaceText = FromQString(data.GetReplaceText());
    lookIn = data.GetLookIn();
    masks = data.GetMasks();
    totalHits = hitsInText = textsSearched = matchingFiles = 0;
}

FindString DescribeOptions(const CSearchParams &params)
{
    FindString text;
    if (params.flags & FF_MATCH_CASE)
        text += L", " + Tr("Match case");
    if (params.flags & FF_WHOLE_WORD)
        text += L", " + Tr("Whole word");
    if (params.flags & FF_SUBFOLDERS)
        text += L", " + Tr("Subfolders");
    switch (params.scope) {
    case FS_CURRENT_DOC: text += L", " + Tr("Current Document"); break;
    case FS_OPEN_DOCS: text += L", " + Tr("All Open Documents"); break;
    case FS_SELECTION: text += L", " + Tr("Selection"); break;
    case FS_FOLDERS:
        if (!params.lookIn.isEmpty())
            text += L", " + Quoted(params.lookIn);
        break;
    default: break;
    }
    if (params.scope != FS_CURRENT_DOC && !params.masks.isEmpty())
        text += L", " + Quoted(params.masks);
    return text;
}

FindString FormatTotals(const CSearchParams &params)
{
    return std::to_wstring(params.totalHits) + L"    " + Tr("Matching files") + L": " +
           std::to_wstring(params.matchingFiles) + L"    " + Tr("Total files searched") + L": " +
           std::to_wstring(params.textsSearched);
}

FindString FindAllHeader(const CSearchParams &params)
{
    return Tr("Find all") + L" \"" + params.findText + L"\"" + DescribeOptions(params);
}

FindString ReplaceAllHeader(const CSearchParams &params)
{
    return L"Replace all \"" + params.findText + L"\", \"" + params.replaceText + L"\"" + DescribeOptions(params);
}

struct CFinder::SRequest
{
    CSearchParams params;
    CMainFileList names;
    // Copies of the open documents' texts, taken before the worker starts.
    std::map<QString, FindString> openTexts;
};

namespace {

struct SFileHit
{
    int start = 0;
    FindString line;
    STextPoint point;
};

struct SFileResult
{
    std::vector<SFileHit> hits;
    bool failed = false;
    FindString error;
};

// Loads a text the way a search sees it: an open document's copy, else the file; a file
// that cannot be read or is binary is an empty text.
void LoadSource(CFindText &source, const QString &name, const std::map<QString, FindString> &openTexts)
{
    auto open = openTexts.find(name);
    if (open != openTexts.end()) {
        source.SetText(open->second);
        return;
    }
    CEditTextStore store;
    store.Load(name);
    source.SetText(store.TakeText());
}

bool ValidUtf8(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        // Runs of ASCII eight bytes at a time.
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned cp, min;
        if ((c & 0xE0) == 0xC0)
            extra = 1, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            extra = 2, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            extra = 3, cp = c & 0x07, min = 0x10000;
        else
            return false;
        if (end - p <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

// A case-sensitive plain search of an ASCII text (no line break in it) in a file that is not
// open, made on the file's bytes: in UTF-8 and in windows-1252 an ASCII character is one byte
// of the same value and no other character holds that byte. Lines, columns and offsets are
// counted as in the decoded text with uniform line breaks. False when the file needs the
// decoded way (a UTF-16 byte-order mark).
bool SearchBytes(const QString &name, const std::string &needle, SFileResult &result)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return true; // searched as an empty text
    // One buffer per helper thread, kept from file to file.
    thread_local std::vector<unsigned char> buffer;
    const qint64 size = file.size();
    if (size < 0 || size > kMaxSearchedFileSize * 2)
        return false;
    buffer.resize(static_cast<size_t>(size));
    const qint64 got = size ? file.read(reinterpret_cast<char *>(buffer.data()), size) : 0;
    if (got != size || !file.atEnd())
        return false;
    const unsigned char *begin = buffer.data();
    const unsigned char *end = begin + size;
    auto startsWith = [&](const char *mark, qint64 n) { return size >= n && std::memcmp(begin, mark, static_cast<size_t>(n)) == 0; };
    if (startsWith("\xFF\xFE", 2) || startsWith("\xFE\xFF", 2))
        return false;
    if (std::memchr(begin, 0, static_cast<size_t>(size)))
        return true; // binary: searched as an empty text
    const unsigned char *p = begin;
    if (startsWith("\xEF\xBB\xBF", 3))
        p += 3;
    const unsigned char *textStart = p;
    const unsigned char *hit = static_cast<const unsigned char *>(
        memmem(p, static_cast<size_t>(end - p), needle.data(), needle.size()));
    if (!hit)
        return true;
    const bool utf8 = ValidUtf8(textStart, end);
    if (!utf8 && textStart != begin)
        return false; // a damaged file with a UTF-8 mark: the decoded way
    static QTextCodec *const cp1252 = QTextCodec::codecForName("windows-1252");
    // One pass over the bytes up to each hit: the line, where it starts, and the units of
    // the normalised text before the hit in it.
    int line = 0;
    int lineStartUnits = 0;
    int unitsInLine = 0;
    const unsigned char *lineStart = textStart;
    const unsigned char *scanned = textStart;
    const unsigned char *lastLineStart = nullptr;
    FindString lastLineText;
    for (; hit; hit = static_cast<const unsigned char *>(
               memmem(p, static_cast<size_t>(end - p), needle.data(), needle.size()))) {
        for (const unsigned char *q = scanned; q < hit; ++q) {
            const unsigned c = *q;
            if (c == '\n' || c == '\r') {
                if (c == '\r' && q + 1 < end && q[1] == '\n')
                    ++q; // "\r\n" is one break
                ++line;
                lineStartUnits += unitsInLine + 1;
                unitsInLine = 0;
                lineStart = q + 1;
                continue;
            }
            if (!utf8 || (c & 0xC0) != 0x80)
                ++unitsInLine;
            if (utf8 && c >= 0xF0)
                ++unitsInLine;
        }
        scanned = hit;
        const int column = unitsInLine;
        const unsigned char *lineEnd = lineStart;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r' &&
               static_cast<size_t>(lineEnd - lineStart) < kMaxHitLineText * 4)
            ++lineEnd;
        FindString text;
        if (lineStart == lastLineStart) {
            text = lastLineText; // another hit on the same line
        } else {
            // A line of ASCII characters is its own text; others are decoded.
            const size_t kept = std::min(static_cast<size_t>(lineEnd - lineStart), kMaxHitLineText + 1);
            bool ascii = true;
            for (const unsigned char *q = lineStart; q < lineStart + kept && ascii; ++q)
                ascii = *q < 0x80;
            if (ascii) {
                text.assign(lineStart, lineStart + kept);
            } else {
                const QByteArray raw(reinterpret_cast<const char *>(lineStart), static_cast<int>(lineEnd - lineStart));
                text = FromQString(utf8 ? QString::fromUtf8(raw) : cp1252->toUnicode(raw));
            }
            lastLineStart = lineStart;
            lastLineText = text;
        }
        if (text.size() > kMaxHitLineText)
            text.resize(kMaxHitLineText);
        else if (lineEnd < end && (*lineEnd == '\n' || *lineEnd == '\r'))
            text += L'\n';
        result.hits.push_back(SFileHit{lineStartUnits + column, std::move(text), STextPoint{column, line}});
        p = hit + needle.size();
    }
    return true;
}

SFileResult SearchFile(const QString &name, const std::map<QString, FindString> &openTexts,
                       const FindString &findText, int flags)
{
    SFileResult result;
    if (!(flags & (FF_REGEX | FF_WHOLE_WORD)) && (flags & FF_MATCH_CASE) && !findText.empty() &&
        !openTexts.count(name) && std::all_of(findText.begin(), findText.end(), [](wchar_t c) {
            return c > 0 && c < 0x80 && c != L'\n' && c != L'\r';
        })) {
        try {
            if (SearchBytes(name, ToUtf8(findText), result))
                return result;
        } catch (const std::exception &e) {
            result.failed = true;
            result.error = FromUtf8(e.what());
            return result;
        }
        result = SFileResult();
    }
    try {
        CFindText source;
        LoadSource(source, name, openTexts);
        const FindString &text = source.GetText();
        CSearchResults found;
        int pos = 0;
        while (pos < source.GetSize() || (pos == 0 && source.GetSize() == 0)) {
            Search(found, findText, text, pos, flags & ~FF_BACKWARDS);
            if (found.IsEmpty())
                break;
            const SHit &hit = found.First();
            result.hits.push_back(
                SFileHit{hit.start, source.GetLine(hit.start, kMaxHitLineText), source.PosToPoint(hit.start)});
            pos = hit.end;
        }
    } catch (const std::exception &e) {
        result.failed = true;
        result.error = FromUtf8(e.what());
    } catch (...) {
        result.failed = true;
    }
    return result;
}

} // namespace

CFinder::CFinder() = default;

CFinder::~CFinder()
{
    StopFindAll();
    WaitFindAll();
}

QStringList CFinder::AppNames(int scope)
{
    if (!m_pDocuments)
        return QStringList();
    const QStringList open = m_pDocuments->GetNames();
    switch (scope) {
    case FS_CURRENT_DOC: return open.isEmpty() ? QStringList() : QStringList{open.first()};
    case FS_OPEN_DOCS: return open;
    case FS_PROJECT: return m_pDocuments->GetProjectNames();
    default: return QStringList();
    }
}

bool CFinder::StartFindAll()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_running)
            return false;
    }
    if (m_worker.joinable())
        m_worker.join();
    auto request = std::make_shared<SRequest>();
    request->params.Init(m_data);
    request->names.Init(request->params.scope, AppNames(request->params.scope), request->params.lookIn,
                        request->params.masks, (request->params.flags & FF_SUBFOLDERS) != 0);
    if (m_pDocuments) {
        for (const QString &name : m_pDocuments->GetNames()) {
            FindString text;
            if (m_pDocuments->GetText(name, text))
                request->openTexts[name] = std::move(text);
        }
    }
    // The worker searches forwards.
    m_data.SetFlags(m_data.GetFlags() & ~FF_BACKWARDS);
    m_output.Clear();
    m_output.AddText(FindAllHeader(request->params));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = 1;
        m_stopRequests = 0;
    }
    m_worker = std::thread([this, request] { FindAllJob(request); });
    return true;
}

void CFinder::StopFindAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running)
        ++m_stopRequests;
}

bool CFinder::IsFindAllRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running != 0;
}

void CFinder::WaitFindAll()
{
    if (m_worker.joinable())
        m_worker.join();
}

bool CFinder::TakeStop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_stopRequests)
        return false;
    --m_stopRequests;
    return true;
}

void CFinder::FindAllJob(std::shared_ptr<SRequest> request)
{
    if (onStartFindAll)
        onStartFindAll();
    CSearchParams &params = request->params;
    const FindString findText = params.findText;
    const int flags = params.flags;
    bool stopped = false;
    bool failed = false;
    FindString error;
    QString lastName;
    // Helpers read and search files ahead, each taking a run of consecutive names at a time;
    // the hits are listed here, in the order of the names. Runs keep the hand-overs between
    // threads to a few per run instead of a few per file.
    struct SSlot
    {
        QString name;
        SFileResult result;
    };
    using Batch = std::vector<SSlot>;
    // Names taken per run: small at first so that the first hits show soon.
    auto runLength = [](size_t run) -> size_t { return run < 4 ? 1 : run < 16 ? 8 : 32; };
    std::mutex poolGuard;          // the results and the counts below
    std::mutex walkGuard;          // the walk over the names
    std::condition_variable space; // helpers wait for room ahead
    std::condition_variable ready; // the lister waits for the next run
    std::map<size_t, Batch> done;  // searched runs by their place among the runs
    bool quit = false;
    bool listerWaits = false;
    size_t inFlight = 0;           // runs handed out and not listed yet
    size_t listed = 0;             // runs listed
    size_t runCount = SIZE_MAX;    // known once the walk is over
    size_t taken = 0;              // guarded by walkGuard
    bool walkOver = false;         // guarded by walkGuard
    const size_t window = static_cast<size_t>(m_readAhead) * 2;
    auto helper = [&] {
        Batch batch;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(poolGuard);
                space.wait(lock, [&] { return quit || runCount != SIZE_MAX || inFlight < window; });
                if (quit || runCount != SIZE_MAX)
                    return;
                ++inFlight;
            }
            size_t index;
            std::vector<QString> names;
            {
                std::lock_guard<std::mutex> lock(walkGuard);
                index = taken++;
                const size_t length = runLength(index);
                while (!walkOver && names.size() < length) {
                    QString name = request->names.GetNext();
                    if (name.isEmpty())
                        walkOver = true;
                    else
                        names.push_back(std::move(name));
                }
            }
            batch.clear();
            batch.reserve(names.size());
            for (QString &name : names) {
                SFileResult result = SearchFile(name, request->openTexts, findText, flags);
                batch.push_back(SSlot{std::move(name), std::move(result)});
            }
            std::lock_guard<std::mutex> lock(poolGuard);
            if (batch.empty()) {
                runCount = std::min(runCount, index);
                ready.notify_one();
                space.notify_all();
                return;
            }
            done[index] = std::move(batch);
            if (index == listed && listerWaits)
                ready.notify_one();
        }
    };
    std::vector<std::thread> helpers;
    for (int i = 0; i < m_readAhead; ++i)
        helpers.emplace_back(helper);
    std::vector<Batch> runs;
    while (!stopped && !failed) {
        runs.clear();
        {
            std::unique_lock<std::mutex> lock(poolGuard);
            listerWaits = true;
            ready.wait(lock, [&] { return done.count(listed) || listed >= runCount; });
            listerWaits = false;
            // Every run that is ready in order, in one go.
            for (auto next = done.find(listed); next != done.end() && next->first == listed; next = done.erase(next)) {
                runs.push_back(std::move(next->second));
                ++listed;
                --inFlight;
            }
            if (runs.empty())
                break;
            space.notify_all();
        }
        for (Batch &run : runs) {
            for (SSlot &slot : run) {
                if (TakeStop()) {
                    stopped = true;
                    break;
                }
                lastName = slot.name;
                ++params.textsSearched;
                params.hitsInText = 0;
                if (slot.result.failed) {
                    failed = true;
                    error = slot.result.error;
                    break;
                }
                const FindString wideName = FromQString(slot.name);
                for (const SFileHit &hit : slot.result.hits) {
                    if (params.hitsInText == 0)
                        ++params.matchingFiles;
                    ++params.totalHits;
                    ++params.hitsInText;
                    if (TakeStop()) {
                        stopped = true;
                        break;
                    }
                    m_output.AddResult(wideName, hit.line, hit.start, hit.point, false);
                }
                if (stopped)
                    break;
            }
            if (stopped || failed)
                break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(poolGuard);
        quit = true;
        space.notify_all();
    }
    for (auto &thread : helpers)
        thread.join();
    if (failed) {
        m_output.AddText(error.empty() ? L"Undefined Error!!!!" : L"Error!!!!");
        if (!error.empty())
            m_output.AddText(error);
        m_output.AddText(L"Last file: " + FromQString(lastName));
    }
    m_output.AddText(Tr("Total found") + L": " + FormatTotals(params));
    if (stopped)
        m_output.AddText(Tr("Find was stopped in progress") + L".");
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = 0;
        m_stopRequests = 0;
    }
    if (onEndFindAll)
        onEndFindAll();
}

int CFinder::RunReplaceAll()
{
    CSearchParams params;
    params.Init(m_data);
    CMainFileList names;
    names.Init(params.scope, AppNames(params.scope), params.lookIn, params.masks,
               (params.flags & FF_SUBFOLDERS) != 0);
    m_output.Clear();
    m_output.AddText(ReplaceAllHeader(params));
    const int flags = params.flags & ~FF_BACKWARDS;
    QString name;
    try {
        while (!(name = names.GetNext()).isEmpty()) {
            ++params.textsSearched;
            FindString text;
            CEditTextStore store;
            const bool open = m_pDocuments && m_pDocuments->GetText(name, text);
            if (!open) {
                store.Load(name);
                text = store.GetText();
            }
            CFindText working;
            working.SetText(std::move(text));
            // Hits are searched in the text as it was, each after the end of the one before,
            // and the new text is built in one pass.
            const FindString &before = working.GetText();
            FindString work;
            std::vector<int> offsets;
            std::vector<SReplacement> original;
            size_t copied = 0;
            int pos = 0;
            CSearchResults found;
            while (pos < static_cast<int>(before.size())) {
                Search(found, params.findText, before, pos, flags, &params.replaceText);
                if (found.IsEmpty())
                    break;
                const SHit hit = found.First();
                const FindString &insert = (flags & FF_REGEX) ? found.replacement : params.replaceText;
                work.append(before, copied, static_cast<size_t>(hit.start) - copied);
                offsets.push_back(static_cast<int>(work.size()));
                work += insert;
                copied = static_cast<size_t>(hit.end);
                original.push_back(SReplacement{hit.start, hit.end, insert});
                pos = hit.end;
            }
            work.append(before, copied, FindString::npos);
            if (offsets.empty())
                continue;
            if (open) {
                if (!m_pDocuments->ReplaceWholeText(name, work)) {
                    m_output.AddText(L"Cannot write file: " + FromQString(name));
                    continue;
                }
            } else {
                QByteArray bytes;
                if (!store.RoundTrips() || !store.Encode(ApplyToRaw(store.GetText(), original), bytes)) {
                    m_output.AddText(L"Skipped, the file cannot be written back unchanged: " + FromQString(name));
                    continue;
                }
                if (!CEditTextStore::WriteFile(name, bytes)) {
                    m_output.AddText(L"Cannot write file: " + FromQString(name));
                    continue;
                }
            }
            ++params.matchingFiles;
            params.totalHits += static_cast<int>(offsets.size());
            CFindText result;
            result.SetText(work);
            const FindString wideName = FromQString(name);
            for (int offset : offsets)
                m_output.AddResult(wideName, result.GetLine(offset, kMaxHitLineText), offset, result.PosToPoint(offset), true);
        }
    } catch (const std::exception &e) {
        m_output.AddText(L"Error!!!!");
        m_output.AddText(FromUtf8(e.what()));
        m_output.AddText(L"Last file: " + FromQString(name));
    }
    m_output.AddText(L"Total replaced: " + FormatTotals(params));
    return params.totalHits;
}

} // namespace Find
} // namespace TE
