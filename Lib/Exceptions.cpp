/*
 * Fills the exception family with its messages and throws on a bad validity field. Every
 * constructor that takes a line and file ends in one of the two SetInfo overloads, which store the
 * same text as UTF-8 and as a QString, so that what() and GetText() agree.
 */
#include "Lib/Exceptions.h"

#include "Lib/StringConv.h"

namespace TE {
namespace Base {

CException::~CException() = default;

const char *CException::what() const noexcept
{
    // The pointer belongs to this exception and holds until it is destroyed or SetInfo runs again.
    return m_sMessage.c_str();
}

std::wstring CException::GetText() const
{
    return m_qsText.toStdWString();
}

std::wstring CException::GetDescription() const
{
    // GetText is virtual, so a subclass that overrides it changes the description and the details
    // as well.
    return GetText();
}

std::wstring CException::GetDetails() const
{
    return GetText();
}

void CException::SetInfo(const std::string &message, int line, const char *sourceFile)
{
    m_sMessage = message;
    // A std::string must not be built from a null pointer, so a missing file name becomes empty.
    m_sSourceFile = sourceFile ? sourceFile : "";
    m_qsText = QString::fromStdString(message);
    m_nLine = line;
}

void CException::SetInfo(const std::wstring &message, int line, const char *sourceFile)
{
    m_qsText = QString::fromStdWString(message);
    // Taken from the QString because toStdString yields UTF-8, the encoding the other overload
    // expects.
    m_sMessage = m_qsText.toStdString();
    m_sSourceFile = sourceFile ? sourceFile : "";
    m_nLine = line;
}

namespace {
// Each prefix exists in both widths, and the pairs must stay equal so that an error reads alike
// whichever constructor made it.
const char kCritical[] = "Critical error: ";
const wchar_t kCriticalW[] = L"Critical error: ";
const char kWork[] = "Internal exception: ";
const wchar_t kWorkW[] = L"Internal exception: ";
} // namespace

CCriticalError::CCriticalError(const std::string &text, int line, const char *sourceFile)
{
    SetInfo(kCritical + text, line, sourceFile);
}

// A null text counts as empty and leaves the bare prefix, "Critical error: ".
CCriticalError::CCriticalError(const char *text, int line, const char *sourceFile)
    : CCriticalError(std::string(text ? text : ""), line, sourceFile)
{}

CCriticalError::CCriticalError(const std::wstring &text, int line, const char *sourceFile)
{
    SetInfo(kCriticalW + text, line, sourceFile);
}

CCriticalError::CCriticalError(const wchar_t *text, int line, const char *sourceFile)
    : CCriticalError(std::wstring(text ? text : L""), line, sourceFile)
{}

CNotImplementedYetError::CNotImplementedYetError(int line, const char *sourceFile)
{
    // Runs on the protected default constructor of CCriticalError, so the message carries no
    // "Critical error: " prefix.
    SetInfo(std::string("Functionality not implemented"), line, sourceFile);
}

CAccessViolation::CAccessViolation(int line, const char *sourceFile)
{
    SetInfo(std::string("Access violation"), line, sourceFile);
}

CWorkError::CWorkError(const std::string &text, int line, const char *sourceFile)
{
    SetInfo(kWork + text, line, sourceFile);
}

CWorkError::CWorkError(const char *text, int line, const char *sourceFile)
    : CWorkError(std::string(text ? text : ""), line, sourceFile)
{}

CWorkError::CWorkError(const std::wstring &text, int line, const char *sourceFile)
{
    SetInfo(kWorkW + text, line, sourceFile);
}

CWorkError::CWorkError(const wchar_t *text, int line, const char *sourceFile)
    : CWorkError(std::wstring(text ? text : L""), line, sourceFile)
{}

void CWorkError::SetLocal8BitInfo(const char *prefix,
                                  const std::wstring &text,
                                  int line,
                                  const char *sourceFile)
{
    SetInfo(std::string(prefix) + WStringToString(text), line, sourceFile);
}

void CheckValidity(int validField, int line, const char *sourceFile)
{
    // CheckValid passes 0 for a null object, so null, destroyed (100) and every other value but 10
    // are refused alike.
    if (validField != IBase::Alive)
        throw CAccessViolation(line, sourceFile);
}

} // namespace Base
} // namespace TE
