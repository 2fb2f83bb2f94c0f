#pragma once
// The PHP lint: runs the PHP interpreter with "-l" on a file and turns its "Parse error:"
// lines into errors of that file.
//
// Everything a check needs of the program (text, title, modified flag, interpreter) is
// taken on the GUI thread into an SLintJob; the check itself runs on any thread and
// reads nothing else.

#include "Interface/ICAComponent.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IDocument;
} // namespace SDK

namespace Linter {

class CCAErrorsManager;

struct SLintJob
{
    // The file the errors are reported for: the document's title.
    std::wstring sReportPath;
    // The interpreter to run (absolute); empty: nothing runs.
    std::wstring sInterpreter;
    // An unsaved document is linted from a private copy of this text.
    bool bModified = false;
    std::wstring sText;
    // Where that copy is written (the user data folder).
    std::wstring sTempFolder;
    int nTimeoutMs = 30000;
};

class CPhpCodeChecker
{
public:
    static constexpr int kDefaultTimeoutMs = 30000;
    // Prefix of the private copies of unsaved documents.
    static constexpr const wchar_t *kTempPrefix = L"_te_ca";

    // Texts above this size (bytes) are linted only when the user asks for a check.
    static constexpr qint64 kDefaultMaxBackgroundBytes = 2 * 1024 * 1024;

    explicit CPhpCodeChecker(CCAErrorsManager *errors);

    // Kills every interpreter running now; none starts after it. For the program's end:
    // its checks then end at once instead of running their files to the end. (A program
    // that dies takes its interpreters with it: they are asked to be killed then.)
    static void StopAll();
    // The interpreters running now (for tests).
    static std::vector<long> RunningInterpreters();

    // GUI thread: the job that checks the document as it stands now.
    static SLintJob PrepareDocument(SDK::IApplication *app, SDK::IDocument *document);
    // GUI thread: the interpreter chosen by the open project or the "php8" ... "php5"
    // preferences, as an absolute path; empty when none exists.
    static std::wstring FindInterpreter(SDK::IApplication *app);
    // The same choice from the project's language setting and the preferences' texts.
    static std::wstring ChooseInterpreter(
        const std::wstring &projectLanguage,
        const std::function<std::wstring(const std::wstring &name)> &preference);

    // Any thread; blocks until the interpreter ends or the time-out kills it.
    void CheckDocument(const SLintJob &job);
    void CheckFile(const std::wstring &path, const std::wstring &interpreter, int timeoutMs);
    // Runs the interpreter on lintPath (reportPath when empty) and posts what it found
    // under reportPath.
    void Run(const std::wstring &reportPath,
             const std::wstring &lintPath,
             const std::wstring &interpreter,
             int timeoutMs);

    // The errors in the interpreter's output for a run on lintPath.
    static CAErrors ParseOutput(const QString &output, const QString &lintPath);

private:
    CCAErrorsManager *m_pErrors;
};

} // namespace Linter
} // namespace TE
