#include "Finder.h"

#include "ByteSearch.h"
#include "OrderedRun.h"

#include "nativedlg/TextFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextCodec>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cerrno>
#include <cstring>

#include <condition_variable>
#include <deque>
#include <thread>

#include <sys/stat.h>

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
    // Copies of the open documents' texts and of the selection, taken before the worker starts.
    CClosedBufferStorageForThread storage;
    // The names the run's detector can give (null: not known).
    FileEncodingNames encodingNames;
};

namespace {

struct SFileResult
{
    // A hit with the index of its line's text in lines; hits on one line share its text.
    struct SHitAt
    {
        int start;
        int length;
        STextPoint point;
        uint32_t text;
    };
    std::vector<SHitAt> hits;
    std::vector<FindString> lines;
    // The name the output lists the hits under; made with the output's lines (MakeHitTexts).
    FindString shownName;
    bool tooLarge = false; // left out: above the size limit of folder walks
    bool failed = false;
    FindString error;
    // The regular-expression engine gave up on this text after the hits found so far.
    bool regexFailed = false;
    FindString regexError;

    // Not searched: a binary file (an archive for the second), or a file that could not be
    // read, with the line that tells so.
    bool binary = false;
    bool archive = false;
    FindString problem;

    void Add(int start, int length, STextPoint point, FindString line, bool sameLine)
    {
        if (!sameLine || lines.empty())
            lines.push_back(std::move(line));
        hits.push_back(SHitAt{start, length, point, static_cast<uint32_t>(lines.size() - 1)});
    }
    // With an encoder, the output's lines in bytes one after another, in place of lines:
    // line i ends at encodedEnds[i]. One block for the file's lines, freed at once.
    std::string encoded;
    std::vector<size_t> encodedEnds;
    // Turns each line a hit is on into the output's line for that hit ("name(line):text"),
    // on the helper that searched the file: the thread that lists the hits only posts them.
    // With encode, the lines are kept in bytes only.
    void MakeHitTexts(FindString name, const CFindOutputMgr::Encoder &encode)
    {
        shownName = std::move(name);
        FindString text;
        std::string bytes;
        uint32_t next = 0;
        if (encode)
            encodedEnds.reserve(lines.size());
        for (const SHitAt &hit : hits) {
            if (hit.text < next)
                continue; // a line made already, for a hit before on the same line
            CFindOutputStatus::FormatInto(text, shownName, lines[hit.text], hit.point.y);
            if (encode) {
                bytes.clear();
                encode(text, bytes);
                encoded += bytes;
                encodedEnds.push_back(encoded.size());
                FindString().swap(lines[hit.text]);
            } else {
                lines[hit.text].swap(text);
            }
            next = hit.text + 1;
        }
    }
    // What the result holds, roughly, in bytes.
    size_t Weight() const
    {
        size_t bytes = hits.capacity() * sizeof(SHitAt) + lines.capacity() * sizeof(FindString);
        for (const FindString &line : lines)
            bytes += line.capacity() * sizeof(wchar_t);
        bytes += encoded.capacity() + encodedEnds.capacity() * sizeof(size_t);
        return bytes;
    }
};

// The line for a file that could not be read: errno's reason.
FindString CannotReadLine(const QString &name, const QString &reason)
{
    return L"Cannot read file: " + FromQString(name) + L" (" + FromQString(reason) + L")";
}

FindString ArchiveLine(const QString &name)
{
    return L"Archive not searched: " + FromQString(name);
}

FindString BinarySkippedLine(int count)
{
    return Tr("Binary files skipped") + L": " + std::to_wstring(count);
}

// What a source made from a file says about its reading; true when it read as text.
bool TakeLoad(const CFindText &source, const QString &name, SFileResult &result)
{
    const auto *closed = dynamic_cast<const CClosedFileFindText *>(&source);
    if (!closed)
        return true;
    switch (closed->GetLoad()) {
    case CEditTextStore::Loaded: return true;
    case CEditTextStore::Archive: result.archive = true; result.binary = true; return false;
    case CEditTextStore::Binary: result.binary = true; return false;
    case CEditTextStore::CannotRead:
        result.problem = CannotReadLine(name, closed->GetStore().GetError());
        return false;
    }
    return true;
}

// The regular-expression engine's message for a text it gave up on.
struct SRegexFailure
{
    bool failed = false;
    FindString message;
};

// The engine gave up on the text, or the search of the text ran past its time limit or was
// stopped: the hits found before stay.
void NoteRegexFailure(SRegexFailure &failure, const std::exception &e)
{
    failure.failed = true;
    failure.message = FromUtf8(e.what());
}

// Every hit in a text, each searched after the end of the one before; at most maxHits
// (below 0: all). With failure, a text the regular-expression engine gives up on ends with
// the hits found before; without it the error goes on.
std::vector<SHit> SearchAll(const FindString &text, const FindString &findText, int flags,
                            const FindString *replaceWith = nullptr, std::vector<FindString> *replacements = nullptr,
                            long maxHits = -1, SRegexFailure *failure = nullptr)
{
    std::vector<SHit> hits;
    CSearchResults found;
    int pos = 0;
    const int size = static_cast<int>(text.size());
    // A plain search without case lowers the text once, not once for every hit: the lower
    // case keeps every offset, and letters stay letters for whole words.
    const bool lowerOnce = (flags & (FF_REGEX | FF_MATCH_CASE)) == 0;
    const FindString lowerText = lowerOnce ? WStringToLower(text) : FindString();
    const FindString lowerFind = lowerOnce ? WStringToLower(findText) : FindString();
    const FindString &searched = lowerOnce ? lowerText : text;
    const FindString &what = lowerOnce ? lowerFind : findText;
    const int searchFlags = (flags & ~FF_BACKWARDS) | (lowerOnce ? FF_MATCH_CASE : 0);
    while ((pos < size || (pos == 0 && size == 0)) && (maxHits < 0 || static_cast<long>(hits.size()) < maxHits)) {
        try {
            Search(found, what, searched, pos, searchFlags, replaceWith);
        } catch (const CRegexFailed &e) {
            if (!failure)
                throw;
            NoteRegexFailure(*failure, e);
            break;
        } catch (const CSearchInterrupted &e) {
            // Past the time limit of one text, or stopped: the run goes on with the next name
            // (or ends at its stop).
            if (!failure)
                throw;
            NoteRegexFailure(*failure, e);
            break;
        }
        if (found.IsEmpty())
            break;
        hits.push_back(found.First());
        if (replacements)
            replacements->push_back((flags & FF_REGEX) ? found.replacement : *replaceWith);
        pos = found.First().end;
    }
    return hits;
}

// The hits of a text source, each with its line and point; a part gives its hits at their
// places in the whole document.
template <class Source>
void TakeHits(SFileResult &result, const Source &source, const std::vector<SHit> &hits)
{
    int lastLine = -1;
    for (const SHit &hit : hits) {
        const STextPoint point = source.PosToPoint(hit.start);
        const bool sameLine = point.y == lastLine;
        result.Add(source.ToDocument(hit.start), hit.end - hit.start, point,
                   sameLine ? FindString() : source.GetLine(hit.start, kMaxHitLineText), sameLine);
        lastLine = point.y;
    }
}

// Searches one name of a find-all run. needle is the find text in bytes when the bytes can
// be searched; at most maxHits hits are kept (below 0: all).
SFileResult SearchFile(const QString &name, bool checkSize, const CClosedBufferStorageForThread &storage,
                       const FindString &findText, const SByteQuery &query, int flags, long maxHits)
{
    SFileResult result;
    SRegexFailure regex;
    try {
        if (name == QString::fromWCharArray(kSelectionName)) {
            std::unique_ptr<CPartOfBuffer> part;
            try {
                part = storage.CreatePartSource();
            } catch (const CNoBuffer &) {
                return result;
            }
            TakeHits(result, *part, SearchAll(part->GetText(), findText, flags, nullptr, nullptr, maxHits, &regex));
        } else {
            bool searched = false;
            std::unique_ptr<CFindText> source;
            const bool open = storage.IsOpen(name);
            if (!open && (!query.needle.empty() || query.IsRegex())) {
                std::vector<SFileHit> hits;
                EByteSearch outcome;
                std::optional<QByteArray> detected;
                try {
                    outcome = SearchFileBytes(name,
                                              query,
                                              checkSize ? kMaxSearchedFileSize : -1,
                                              hits,
                                              storage.Detector(),
                                              maxHits,
                                              &detected);
                } catch (const CRegexFailed &e) {
                    // As in a decoded text: the hits found before stay.
                    outcome = EByteSearch::Searched;
                    NoteRegexFailure(regex, e);
                } catch (const CSearchInterrupted &e) {
                    outcome = EByteSearch::Searched;
                    NoteRegexFailure(regex, e);
                }
                switch (outcome) {
                case EByteSearch::TooLarge: result.tooLarge = true; return result;
                case EByteSearch::Searched: searched = true; break;
                case EByteSearch::NeedsText:
                    hits.clear();
                    // Decoded in the encoding the search of its bytes was told.
                    if (detected) {
                        const QByteArray codec = *detected;
                        source = std::make_unique<CClosedFileFindText>(
                            name, false, [codec](const QByteArray &, const QString &) {
                                return codec;
                            });
                    }
                    break;
                case EByteSearch::Archive: result.archive = true; result.binary = true; return result;
                case EByteSearch::Binary: result.binary = true; return result;
                case EByteSearch::CannotRead:
                    result.problem = CannotReadLine(name, QString::fromLocal8Bit(std::strerror(errno)));
                    return result;
                }
                result.hits.reserve(hits.size());
                for (SFileHit &hit : hits)
                    result.Add(hit.start, hit.length, hit.point, std::move(hit.line), hit.sameLine);
            } else if (!open && checkSize) {
                struct stat info;
                if (::stat(EncodeFileName(name).constData(), &info) == 0 && info.st_size > kMaxSearchedFileSize) {
                    result.tooLarge = true;
                    return result;
                }
            }
            if (!searched) {
                if (!source)
                    source = storage.CreateFileSource(name);
                if (!TakeLoad(*source, name, result))
                    return result;
                TakeHits(result, *source, SearchAll(source->GetText(), findText, flags, nullptr, nullptr, maxHits, &regex));
            }
        }
        result.regexFailed = regex.failed;
        result.regexError = regex.message;
    } catch (const std::exception &e) {
        result = SFileResult();
        result.failed = true;
        result.error = FromUtf8(e.what());
    } catch (...) {
        result = SFileResult();
        result.failed = true;
    }
    return result;
}

FindString RegexFailedLine(const FindString &name, const FindString &message)
{
    return Tr("Regular expression failed in") + L" " + name + L": " + message;
}

} // namespace

CFinder::CFinder()
{
    // The text of a hit's line is read again when it is asked for: from the open document,
    // else from the file, decoded as a search decodes it. One text is kept for the hits
    // that follow in it.
    struct SLastText
    {
        FindString name;
        std::unique_ptr<CFindText> text;
    };
    m_output.SetLineReader([this]() -> CFindOutputMgr::LineReader {
        auto last = std::make_shared<SLastText>();
        const FileEncodingDetector detect = m_makeDetector ? m_makeDetector() : FileEncodingDetector();
        return [this, last, detect](const FindString &name, int line, FindString &text) {
            if (!last->text || last->name != name) {
                last->text.reset();
                const QString path = ToQString(name);
                FindString open;
                if (m_pDocuments && m_pDocuments->GetText(path, open)) {
                    auto source = std::make_unique<CFindText>();
                    source->SetText(std::move(open));
                    last->text = std::move(source);
                } else {
                    last->text = std::make_unique<CClosedFileFindText>(path, false, detect);
                }
                last->name = name;
            }
            const int start = last->text->GetLineStart(line);
            if (start < 0)
                return false;
            text = last->text->GetLine(start, kMaxHitLineText);
            return true;
        };
    });
}

CFinder::~CFinder()
{
    StopFindAll();
    WaitFindAll();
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
    SSelectionPart selection = TakeSelection(m_pDocuments, request->params.scope);
    request->names.Init(request->params.scope, ScopeNames(m_pDocuments, request->params.scope, selection),
                        request->params.lookIn,
                        request->params.masks, (request->params.flags & FF_SUBFOLDERS) != 0);
    std::map<QString, FindString> openTexts;
    if (m_pDocuments) {
        for (const QString &name : m_pDocuments->GetNames()) {
            FindString text;
            if (m_pDocuments->GetText(name, text))
                openTexts[name] = std::move(text);
        }
    }
    const QString selectionTitle = selection.name;
    request->storage.Init(std::move(openTexts), std::move(selection),
                          m_makeDetector ? m_makeDetector() : FileEncodingDetector());
    if (m_makeDetector && m_makeNames)
        request->encodingNames = m_makeNames();
    // The worker searches forwards.
    m_data.SetFlags(m_data.GetFlags() & ~FF_BACKWARDS);
    m_output.Clear();
    m_output.SetSelectionTitle(FromQString(selectionTitle));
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
    if (m_stopRequests.load(std::memory_order_relaxed) == 0)
        return false;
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
    // A plain search reads the bytes of files that are not open (without case, those of ASCII
    // files and single-byte code pages); for whole words, only the files whose bytes hold the
    // text are decoded.
    SByteQuery query;
    if ((flags & FF_REGEX) == 0 && ByteSearchable(findText)) {
        query.needle = ToUtf8(findText);
        query.caseless = (flags & FF_MATCH_CASE) == 0;
        query.wholeWord = (flags & FF_WHOLE_WORD) != 0;
        // Characters beyond ASCII have other bytes in other encodings.
        const bool wide = std::any_of(query.needle.begin(), query.needle.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F;
        });
        if (wide && !query.caseless && request->encodingNames
            && request->storage.DetectsEncodings())
            query.forms = std::make_shared<CNeedleForms>(findText, request->encodingNames);
    }
    // A regular expression runs over the bytes of ASCII and UTF-8 files as over their
    // decoded text, its case and whole-word options included.
    if ((flags & FF_REGEX) && !findText.empty()) {
        query.pattern = findText;
        query.flags = flags & ~FF_BACKWARDS;
        query.prefix = RegexLiteralPrefix(findText, query.flags);
    }
    // The helpers leave out files above the size limit as they open them.
    request->names.SetCheckSizes(false);
    // With helpers, the folders are listed ahead as well, on a few threads of their own.
    if (m_readAhead > 1)
        request->names.SetListAhead(std::min(4, std::max(1, m_readAhead / 4)));
    bool stopped = false;
    bool failed = false;
    FindString error;
    QString lastName;
    // Helpers read and search files ahead while the walk goes on; the hits are listed here,
    // in the order of the names.
    struct SName
    {
        QString name;
        bool checkSize = false;
        // Folders the walk could not read on its way to this name.
        QStringList unreadableFolders;
    };
    auto walk = [&](SName &next) {
        next.name = request->names.GetNext();
        next.checkSize = request->names.LastNeedsSizeCheck();
        next.unreadableFolders = request->names.TakeUnreadable();
        return !next.name.isEmpty();
    };
    // No file needs to give more hits than one beyond the limit.
    const long maxHits = m_maxHits > 0 ? static_cast<long>(m_maxHits) : -1;
    const long maxFileHits = maxHits > 0 ? maxHits + 1 : -1;
    bool limited = false;
    const int timeLimitMs = m_matchTimeLimitMs;
    const CFindOutputMgr::Encoder &encode = m_output.GetEncoder();
    auto search = [&](const SName &next) {
        // Helpers open and close a file each for every one they search.
        TakeOwnFileTable();
        // A regular expression gets a time of its own in each text, its bytes or its decoded
        // text alike, and ends at a stop.
        CMatchLimit limit(timeLimitMs, &m_stopRequests);
        CMatchLimitScope scope(&limit);
        SFileResult result = SearchFile(
            next.name, next.checkSize, request->storage, findText, query, flags, maxFileHits);
        if (!result.hits.empty() || result.regexFailed)
            result.MakeHitTexts(ShownName(next.name, request->storage.GetSelection()), encode);
        return result;
    };
    int binarySkipped = 0;
    auto list = [&](SName &next, SFileResult &result) {
        for (const QString &folder : next.unreadableFolders)
            m_output.AddText(L"Cannot read folder: " + FromQString(folder));
        if (result.tooLarge)
            return true;
        if (TakeStop()) {
            stopped = true;
            return false;
        }
        lastName = next.name;
        // A binary file was read, as a file that could not be read was tried: both count as
        // searched.
        ++params.textsSearched;
        params.hitsInText = 0;
        if (result.binary) {
            ++binarySkipped;
            if (result.archive)
                m_output.AddText(ArchiveLine(next.name));
            return true;
        }
        if (!result.problem.empty())
            m_output.AddText(result.problem);
        if (result.failed) {
            failed = true;
            error = result.error;
            return false;
        }
        if (result.hits.empty() && !result.regexFailed)
            return true;
        const FindString &wideName = result.shownName;
        for (const SFileResult::SHitAt &hit : result.hits) {
            // The run ends at the first hit beyond the limit, which is neither counted nor
            // listed.
            if (maxHits > 0 && params.totalHits >= maxHits) {
                limited = true;
                return false;
            }
            if (params.hitsInText == 0)
                ++params.matchingFiles;
            ++params.totalHits;
            ++params.hitsInText;
            // A stop asked for at a hit counts that hit and does not list it.
            if (TakeStop()) {
                stopped = true;
                return false;
            }
            if (encode) {
                const size_t begin = hit.text ? result.encodedEnds[hit.text - 1] : 0;
                m_output.AddEncodedFindHit(wideName,
                                           result.encoded.data() + begin,
                                           result.encodedEnds[hit.text] - begin,
                                           hit.start,
                                           hit.point,
                                           hit.length);
            } else {
                m_output.AddFindHit(
                    wideName, result.lines[hit.text], hit.start, hit.point, hit.length);
            }
        }
        if (result.regexFailed)
            m_output.AddText(RegexFailedLine(wideName, result.regexError));
        return true;
    };
    try {
        // Results wait for their turn in at most this many bytes, besides the one each helper
        // works on.
        constexpr size_t kWaitingResults = size_t(64) << 20;
        RunInOrder<SName, SFileResult>(
            m_readAhead, static_cast<size_t>(m_readAhead) * 1024, walk, search, list,
            [](const SFileResult &result) { return result.Weight(); }, kWaitingResults);
    } catch (const std::exception &e) {
        failed = true;
        error = FromUtf8(e.what());
    } catch (...) {
        failed = true;
        error.clear();
    }
    if (!stopped && !failed) {
        // The folders after the last file.
        for (const QString &folder : request->names.TakeUnreadable())
            m_output.AddText(L"Cannot read folder: " + FromQString(folder));
    }
    if (failed) {
        m_output.AddText(error.empty() ? L"Undefined Error!!!!" : L"Error!!!!");
        if (!error.empty())
            m_output.AddText(error);
        m_output.AddText(L"Last file: " + FromQString(lastName));
    }
    if (binarySkipped)
        m_output.AddText(BinarySkippedLine(binarySkipped));
    m_output.AddText(Tr("Total found") + L": " + FormatTotals(params));
    if (stopped)
        m_output.AddText(Tr("Find was stopped in progress") + L".");
    if (limited)
        m_output.AddText(Tr("Search stopped after") + L" " + std::to_wstring(maxHits) + L" " + Tr("hits"));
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
    const SSelectionPart selection = TakeSelection(m_pDocuments, params.scope);
    const CClosedBufferStorage storage(m_pDocuments, selection, (params.flags & FF_OPEN_REPLACED) != 0,
                                       m_makeDetector ? m_makeDetector() : FileEncodingDetector());
    CMainFileList names;
    names.Init(params.scope, ScopeNames(m_pDocuments, params.scope, selection), params.lookIn, params.masks,
               (params.flags & FF_SUBFOLDERS) != 0);
    m_output.Clear();
    m_output.SetSelectionTitle(FromQString(selection.name));
    m_output.AddText(ReplaceAllHeader(params));
    const int flags = params.flags & ~FF_BACKWARDS;
    QString name;
    int binarySkipped = 0;
    try {
        while (!(name = names.GetNext()).isEmpty()) {
            for (const QString &folder : names.TakeUnreadable())
                m_output.AddText(L"Cannot read folder: " + FromQString(folder));
            ++params.textsSearched;
            const std::unique_ptr<CFindText> source = storage.CreateSource(name);
            // A binary file is neither searched nor written.
            SFileResult load;
            if (!TakeLoad(*source, name, load)) {
                if (load.binary) {
                    ++binarySkipped;
                    if (load.archive)
                        m_output.AddText(ArchiveLine(name));
                    continue;
                }
                m_output.AddText(load.problem);
            }
            // Hits are searched in the text as it was, each after the end of the one before,
            // and the new text is built in one pass.
            const FindString before = source->GetText();
            std::vector<FindString> inserts;
            SRegexFailure regex;
            // Each text gets the time limit of a regular expression; one past it stays as it was.
            CMatchLimit limit(m_matchTimeLimitMs);
            CMatchLimitScope scope(&limit);
            const std::vector<SHit> hits =
                SearchAll(before, params.findText, flags, &params.replaceText, &inserts, -1, &regex);
            // A text only partly searched is left as it is.
            if (regex.failed) {
                m_output.AddText(RegexFailedLine(ShownName(name, selection), regex.message));
                continue;
            }
            if (hits.empty())
                continue;
            FindString work;
            std::vector<int> offsets;
            std::vector<SReplacement> original;
            size_t copied = 0;
            for (size_t i = 0; i < hits.size(); ++i) {
                work.append(before, copied, static_cast<size_t>(hits[i].start) - copied);
                offsets.push_back(static_cast<int>(work.size()));
                work += inserts[i];
                copied = static_cast<size_t>(hits[i].end);
                original.push_back(SReplacement{hits[i].start, hits[i].end, inserts[i]});
            }
            work.append(before, copied, FindString::npos);
            const FindString shownName = ShownName(name, selection);
            // Every source takes its new text again where it lives; a selection's hits are
            // listed at their places in the whole document.
            const EWriteBack written = source->ReplaceWholeText(work, original);
            if (written == EWriteBack::NotUnchanged) {
                m_output.AddText(L"Skipped, the file cannot be written back unchanged: " + shownName);
                continue;
            }
            if (written == EWriteBack::CannotWrite) {
                m_output.AddText(L"Cannot write file: " + shownName);
                continue;
            }
            ++params.matchingFiles;
            params.totalHits += static_cast<int>(offsets.size());
            for (int offset : offsets) {
                m_output.AddResult(shownName, source->GetLine(offset, kMaxHitLineText), source->ToDocument(offset),
                                   source->PosToPoint(offset), true);
            }
        }
    } catch (const std::exception &e) {
        m_output.AddText(L"Error!!!!");
        m_output.AddText(FromUtf8(e.what()));
        m_output.AddText(L"Last file: " + ShownName(name, selection));
    }
    for (const QString &folder : names.TakeUnreadable())
        m_output.AddText(L"Cannot read folder: " + FromQString(folder));
    if (binarySkipped)
        m_output.AddText(BinarySkippedLine(binarySkipped));
    m_output.AddText(L"Total replaced: " + FormatTotals(params));
    return params.totalHits;
}

} // namespace Find
} // namespace TE
