#pragma once
// The search engine: find data, search output, find all on a worker thread with stop,
// and replace all.

#include "BufferStorage.h"
#include "FileList.h"
#include "FindData.h"
#include "FindOutput.h"
#include "SearchParams.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace TE {
namespace Find {

// The texts of the output.
FindString DescribeOptions(const CSearchParams &params);
FindString FormatTotals(const CSearchParams &params);
FindString FindAllHeader(const CSearchParams &params);
FindString ReplaceAllHeader(const CSearchParams &params);

// The hits find all lists before it stops, unless set otherwise.
constexpr int kDefaultMaxHits = 100000;

class CFinder
{
public:
    CFinder();
    ~CFinder();
    CFinder(const CFinder &) = delete;
    CFinder &operator=(const CFinder &) = delete;

    CFindData &GetFindData() { return m_data; }
    CFindOutputMgr &GetOutput() { return m_output; }
    void SetOpenDocuments(IOpenDocuments *documents)
    {
        m_pDocuments = documents;
        m_plain.SetOpenDocuments(documents);
    }
    // Makes, at the start of each run and on the thread that starts it, the detector of the
    // encodings of the files that are not open (see FileEncodingDetector); without one the
    // engine's own rule decodes them.
    void SetEncodingDetector(std::function<FileEncodingDetector()> makeDetector)
    {
        m_makeDetector = makeDetector;
        m_plain.SetEncodingDetector(std::move(makeDetector));
    }
    // Makes, with the detector and on the same thread, the list of the names it can give
    // (see FileEncodingNames): a search for a text beyond ASCII with case then asks it only
    // of the files that hold the text's bytes in one of those encodings.
    void SetEncodingNames(std::function<FileEncodingNames()> makeNames)
    {
        m_makeNames = std::move(makeNames);
    }
    // The storage find and replace next and previous walk.
    CBufferStorage &GetPlainStorage() { return m_plain; }

    // Takes the request on the calling thread and starts the worker; false while a run is
    // going on.
    bool StartFindAll();
    void StopFindAll();
    bool IsFindAllRunning() const;
    // Waits for the worker to end.
    void WaitFindAll();
    // How many files the worker reads ahead at once (1: one at a time).
    void SetReadAhead(int count) { m_readAhead = count < 1 ? 1 : count; }

    // Find all ends at this many hits (0: no limit) with a line that says so.
    void SetMaxHits(int count) { m_maxHits = count < 0 ? 0 : count; }
    int GetMaxHits() const { return m_maxHits; }
    // The time a regular expression may take in one text of find all and replace all, a
    // file or a document (milliseconds, 0: no limit); a text past it is listed as failed,
    // left as it is, and the run goes on.
    void SetMatchTimeLimit(int ms) { m_matchTimeLimitMs = ms < 0 ? 0 : ms; }
    int GetMatchTimeLimit() const { return m_matchTimeLimitMs; }

    // Replaces in every name of the scope; gives the number of replacements.
    int RunReplaceAll();

    std::function<void()> onStartFindAll;
    std::function<void()> onEndFindAll;

private:
    struct SRequest;
    void FindAllJob(std::shared_ptr<SRequest> request);
    bool TakeStop();

    CFindData m_data;
    CFindOutputMgr m_output;
    IOpenDocuments *m_pDocuments = nullptr;
    std::function<FileEncodingDetector()> m_makeDetector;
    std::function<FileEncodingNames()> m_makeNames;
    CBufferStorage m_plain;

    mutable std::mutex m_mutex;
    int m_running = 0;
    // Changed under the mutex; read without it to skip the mutex when there is no request.
    std::atomic<int> m_stopRequests{0};
    int m_readAhead = 1;
    int m_maxHits = kDefaultMaxHits;
    int m_matchTimeLimitMs = kDefaultMatchTimeLimitMs;
    std::thread m_worker;
};

} // namespace Find
} // namespace TE
