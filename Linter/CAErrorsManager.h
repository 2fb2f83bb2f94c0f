#pragma once
// The errors manager: the errors of every file, kept for the Errors bar, the views'
// underlines and the line marks. Checkers on worker threads post their results; the
// store changes on the GUI thread only.

#include "Interface/ICAComponent.h"
#include "Interface/IParserServices.h"

#include <QHash>
#include <QMutex>

#include <boost/signals2/connection.hpp>

#include <map>
#include <unordered_map>

class QObject;

namespace TE {
namespace SDK {
class IApplication;
}

namespace Linter {

class CCAErrorsManager final : public IErrorsManager
{
public:
    using ErrorsSignal = SDK::Signal<void(const std::wstring &file, const CAErrors &errors)>;
    using FileSignal = SDK::Signal<void(const std::wstring &file)>;
    using SpecAddedSignal = SDK::Signal<void(const std::wstring &file,
                                             ISpecErrorsHandler *handler,
                                             const CAErrors &errors)>;
    using SpecRemovedSignal
        = SDK::Signal<void(const std::wstring &file, ISpecErrorsHandler *handler)>;

    // Raised with the manager's mutex held: listeners may call GetErrorText only.
    ErrorsSignal sigErrorsAdded;
    FileSignal sigErrorsRemoved;
    SDK::Signal<void()> sigAllErrorsRemoved;
    SpecAddedSignal sigSpecErrorsAdded;
    SpecRemovedSignal sigSpecErrorsRemoved;

    CCAErrorsManager();
    ~CCAErrorsManager() override;

    void SetApplication(SDK::IApplication *app);
    // The receiver of posted results; also starts answering the parser's range requests.
    void SetErrorsBar(QObject *bar);
    // Answers the range requests of that services object (SetErrorsBar does it through the
    // application's parser component).
    void ConnectParser(SyntaxParser::IParserServices *services);

    // Any thread: the results reach the GUI thread through the Errors bar's event queue.
    void PostErrors(const std::wstring &file, const CAErrors &errors);
    void PostRemoveErrors(const std::wstring &file);

    // GUI thread.
    void AddErrors(const std::wstring &file, const CAErrors &errors);
    void SetErrors(const std::wstring &file, const CAErrors &errors);
    void RemoveErrors(const std::wstring &file);
    void RemoveAllErrors();
    CAErrors GetErrors(const std::wstring &file);

    // The text shown for an error; takes no lock.
    static std::wstring GetErrorText(const SCAError &error);

    bool HasError(const std::wstring &file, int line) override;
    QIcon GetErrorIcon() override;
    void AttachDocument(SCAErrorsSource *source) override;

    void SetSpecErrors(const std::wstring &file, const CAErrors &errors, ISpecErrorsHandler *handler);
    void RemoveSpecErrors(ISpecErrorsHandler *handler);

    // Appends the pieces of the file's errors that lie in the range.
    void GetErrorRanges(const std::wstring &file,
                        const SyntaxParser::SScheme &range,
                        std::vector<SyntaxParser::SScheme> &out);

private:
    using SpecLists = std::unordered_map<ISpecErrorsHandler *, CAErrors>;

    QObject *m_pErrorsBar = nullptr;
    QMutex m_mutex;
    std::map<std::wstring, CAErrors> m_errors;
    std::unordered_map<std::wstring, SpecLists> m_specialErrors;
    SDK::IApplication *m_pApp = nullptr;
    boost::signals2::scoped_connection m_rangesRequest;
};

} // namespace Linter
} // namespace TE
