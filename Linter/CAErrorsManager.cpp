/*
 * Keeps the linter's errors by file and tells listeners about changes. There are two stores:
 * document errors, one list per file, and special errors, one list per file and handler. Worker
 * threads do not change the stores directly; they post an event to the Errors bar, which calls
 * back into AddErrors or RemoveErrors on its own thread. One mutex guards both stores and is held
 * while the signals are raised, so a listener that calls a locking method would deadlock. The
 * parser's range requests are answered from the document errors.
 */
#include "Linter/CAErrorsManager.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Interface/IResourceManager.h"
#include "Linter/CAErrorsEvent.h"
#include "Polyglot/Polyglot.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <boost/pointer_cast.hpp>

#include <algorithm>

namespace TE {
namespace Linter {

using SyntaxParser::SScheme;

namespace {

// Pairs an error code with its English text, which is also what is passed to the translation
// lookup.
struct SCodeText
{
    int nCode;
    const wchar_t *sText;
};

// 2001 and 2501 share one message.
const SCodeText kMessages[] = {
    {101, L"Expression error"},
    {102, L"Missing ';'"},
    {103, L"Left and right operands for operator are identical"},
    {201, L"Error in function name"},
    {202, L"Error in function parameter"},
    {204, L"Missing '{'"},
    {251, L"Syntax error in the IF statement"},
    {252, L"ElSE or ELSEIF has no IF statement"},
    {253, L"You have operator '=' in condition. Do you mean '=='?"},
    {254, L"IF and ELSEIF statements have same conditions"},
    {301, L"Syntax error in the FOREACH statement"},
    {302, L"FOREACH $key have the same name as parent FOREACH $key"},
    {303, L"FOREACH $value have the same name as parent FOREACH $value"},
    {351, L"Syntax error in the SWITCH statement"},
    {401, L"Syntax error in the WHILE statement"},
    {451, L"Syntax error in the FOR statement"},
    {501, L"Syntax error in the CATCH statement"},
    {551, L"Syntax error in the CLASS statement"},
    {601, L"Syntax error in the NAMESPACE statement"},
    {602, L"Syntax error in the USE statement"},
    {901, L"Odd semicolon"},
    {2001, L"Illegal HTML tag name"},
    {2002, L"Illegal HTML tag attribute name"},
    {2501, L"Illegal HTML tag name"},
    {2502, L"Illegal CSS style attribute name"},
    {3001, L"Illegal QSS style property name"},
    {3002, L"Illegal QSS style class name"},
    {3003, L"Illegal QSS style pseudostate name"},
    {3004, L"Illegal QSS style subcontrol name"},
};

using Point = std::pair<int, int>; // (line, column)

// The line comes first in the pair, so the built-in comparison follows text order: (3, 40) is
// before (4, 0).
Point StartOf(const SCAError &e) { return {e.nStartLine, e.nStartCol}; }
Point EndOf(const SCAError &e) { return {e.nEndLine, e.nEndCol}; }

SScheme Piece(const Point &start, const Point &end)
{
    SScheme piece;
    piece.nStartCol = start.second;
    piece.nStartLine = start.first;
    piece.nEndCol = end.second;
    piece.nEndLine = end.first;
    return piece;
}

} // namespace

CCAErrorsManager::CCAErrorsManager() = default;

CCAErrorsManager::~CCAErrorsManager() = default;

// Has to come before SetErrorsBar, which looks up the parser through this pointer and skips the
// connection when it is null.
void CCAErrorsManager::SetApplication(SDK::IApplication *app)
{
    m_pApp = app;
}

void CCAErrorsManager::SetErrorsBar(QObject *bar)
{
    // The receiver is stored before the application is tested, so posting works even when no
    // parser can be connected.
    m_pErrorsBar = bar;
    if (!m_pApp)
        return;
    // A missing parser component throws here, as every required lookup does.
    auto parser = boost::dynamic_pointer_cast<SyntaxParser::IParserComponent>(
        m_pApp->GetComponent(L"IParserComponent"));
    if (parser)
        ConnectParser(parser->GetServices());
}

void CCAErrorsManager::ConnectParser(SyntaxParser::IParserServices *services)
{
    if (!services)
        return;
    // The scoped connection drops the former one when assigned, so one services object is answered
    // at a time, and the answers end when the manager is destroyed.
    m_rangesRequest = services->sigErrorRangesRequest.connect(
        [this](const std::wstring &file, const SScheme &range, std::vector<SScheme> &out) {
            GetErrorRanges(file, range, out);
        });
}

// An empty list is dropped here, so posting it does not clear a file; PostRemoveErrors does that.
// The event holds copies of the path and the list, and Qt deletes it after delivery.
void CCAErrorsManager::PostErrors(const std::wstring &file, const CAErrors &errors)
{
    if (errors.empty() || file.empty() || !m_pErrorsBar)
        return;
    QCoreApplication::postEvent(m_pErrorsBar,
                                new CCAErrorsEvent(CCAErrorsEvent::AddErrors, file, errors));
}

void CCAErrorsManager::PostRemoveErrors(const std::wstring &file)
{
    if (!m_pErrorsBar)
        return;
    QCoreApplication::postEvent(m_pErrorsBar,
                                new CCAErrorsEvent(CCAErrorsEvent::RemoveErrors, file, CAErrors()));
}

// Merges the errors into the file's list and announces just the new ones. With A stored and A, B,
// B arriving, B is stored once and announced once, because the list grows before the next
// comparison.
void CCAErrorsManager::AddErrors(const std::wstring &file, const CAErrors &errors)
{
    QMutexLocker locker(&m_mutex);
    CAErrors &list = m_errors[file];
    // One error never shows twice: a result that arrives again adds nothing.
    CAErrors added;
    for (const SCAError &error : errors) {
        if (std::find(list.begin(), list.end(), error) != list.end())
            continue;
        list.push_back(error);
        added.push_back(error);
    }
    sigErrorsAdded(file, added);
}

// Replaces the file's list without the duplicate test of AddErrors. The removal signal goes out
// first, so the bar can note its selected row, delete the old rows and select that position again
// after the addition.
void CCAErrorsManager::SetErrors(const std::wstring &file, const CAErrors &errors)
{
    QMutexLocker locker(&m_mutex);
    sigErrorsRemoved(file);
    m_errors[file] = errors;
    sigErrorsAdded(file, errors);
}

// Drops the document errors of the file; lists set by special handlers stay.
void CCAErrorsManager::RemoveErrors(const std::wstring &file)
{
    QMutexLocker locker(&m_mutex);
    sigErrorsRemoved(file);
    m_errors.erase(file);
}

void CCAErrorsManager::RemoveAllErrors()
{
    QMutexLocker locker(&m_mutex);
    sigAllErrorsRemoved();
    m_errors.clear();
}

// Returns a copy, which the caller can use after the lock is released. An unknown file gives an
// empty list and creates no entry.
CAErrors CCAErrorsManager::GetErrors(const std::wstring &file)
{
    QMutexLocker locker(&m_mutex);
    const auto it = m_errors.find(file);
    return it == m_errors.end() ? CAErrors() : it->second;
}

std::wstring CCAErrorsManager::GetErrorText(const SCAError &error)
{
    // A message carried by the error wins over the table and is returned untranslated. The code is
    // looked up when the message is empty, and an unknown code gets the general text.
    if (!error.sMessage.empty())
        return error.sMessage;
    for (const SCodeText &entry : kMessages) {
        if (entry.nCode == error.nCode)
            return Polyglot::CPolyglot::LoadStr(std::wstring(entry.sText));
    }
    return Polyglot::CPolyglot::LoadStr(std::wstring(L"Udefined error"));
}

bool CCAErrorsManager::HasError(const std::wstring &file, int line)
{
    QMutexLocker locker(&m_mutex);
    const auto it = m_errors.find(file);
    if (it != m_errors.end()) {
        for (const SCAError &error : it->second) {
            if (error.nStartLine == line)
                return true;
        }
    }
    const auto special = m_specialErrors.find(file);
    if (special != m_specialErrors.end()) {
        for (const auto &entry : special->second) {
            for (const SCAError &error : entry.second) {
                if (error.nStartLine == line)
                    return true;
            }
        }
    }
    return false;
}

QIcon CCAErrorsManager::GetErrorIcon()
{
    if (!m_pApp)
        return QIcon();
    SDK::IResourceManager *resources = m_pApp->GetResourceManager();
    return resources ? resources->GetIcon(L"caicons_01") : QIcon();
}

void CCAErrorsManager::AttachDocument(SCAErrorsSource *source)
{
    if (!source)
        return;
    source->sigErrorsFound.connect(
        [this](const std::wstring &file, const CAErrors &errors, ISpecErrorsHandler *handler) {
            SetSpecErrors(file, errors, handler);
        });
    source->sigHandlerRemoved.connect(
        [this](ISpecErrorsHandler *handler) { RemoveSpecErrors(handler); });
}

// Replaces what this handler reported for the file and leaves other handlers' lists alone. An
// empty list removes the rows and announces nothing new.
void CCAErrorsManager::SetSpecErrors(const std::wstring &file,
                                     const CAErrors &errors,
                                     ISpecErrorsHandler *handler)
{
    QMutexLocker locker(&m_mutex);
    sigSpecErrorsRemoved(file, handler);
    m_specialErrors[file][handler] = errors;
    if (!errors.empty())
        sigSpecErrorsAdded(file, handler, errors);
}

// The handler pointer serves purely as a key and is not dereferenced. The signal is raised for the
// files where the handler had a list, even an empty one.
void CCAErrorsManager::RemoveSpecErrors(ISpecErrorsHandler *handler)
{
    QMutexLocker locker(&m_mutex);
    for (auto &entry : m_specialErrors) {
        if (entry.second.erase(handler))
            sigSpecErrorsRemoved(entry.first, handler);
    }
}

void CCAErrorsManager::GetErrorRanges(const std::wstring &file,
                                      const SScheme &range,
                                      std::vector<SScheme> &out)
{
    // Results are appended to out, and existing entries are kept. The lock covers the whole walk,
    // so the list cannot change under it.
    QMutexLocker locker(&m_mutex);
    const auto it = m_errors.find(file);
    if (it == m_errors.end())
        return;
    const Point r1(range.nStartLine, range.nStartCol);
    const Point r2(range.nEndLine, range.nEndCol);
    for (const SCAError &error : it->second) {
        const Point s = StartOf(error);
        const Point e = EndOf(error);
        // For a range (10,0)-(12,0), an error (11,4)-(13,2) is cut to (11,4)-(12,0) here, and one
        // at (9,5)-(10,3) gives (10,0)-(10,3) in the next branch. An error from before the range
        // that ends exactly at its start gives nothing.
        if (r1 <= s && s < r2)
            out.push_back(Piece(s, e <= r2 ? e : r2));
        else if (r1 < e && e <= r2)
            out.push_back(Piece(s >= r1 ? s : r1, e));
        else if (s < r1 && r2 < e)
            // An error around the whole range covers all of it.
            out.push_back(Piece(r1, r2));
    }
}

} // namespace Linter
} // namespace TE
