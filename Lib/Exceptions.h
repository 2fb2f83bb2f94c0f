#pragma once
// The one exception family of Tessel, the assertion that throws a critical error, and
// the validity field that guarded objects carry (10 while alive, 100 once destroyed).

#include <QString>
#include <exception>
#include <string>

namespace TE {
namespace Base {

class CException : public std::exception
{
public:
    CException(const CException &) = default;
    CException &operator=(const CException &) = default;
    ~CException() override;

    const char *what() const noexcept override;
    virtual std::wstring GetText() const;
    virtual std::wstring GetDescription() const;
    virtual std::wstring GetDetails() const;

    const std::string &GetMessage() const { return m_sMessage; }
    const std::string &GetSourceFile() const { return m_sSourceFile; }
    const QString &GetQText() const { return m_qsText; }
    int GetLine() const { return m_nLine; }

protected:
    CException() = default;
    // Fills the members from a complete 8-bit (UTF-8) message.
    void SetInfo(const std::string &message, int line, const char *sourceFile);
    // Fills the members from a complete wide message.
    void SetInfo(const std::wstring &message, int line, const char *sourceFile);

private:
    std::string m_sMessage;
    std::string m_sSourceFile;
    QString m_qsText;
    int m_nLine = 0;
};

class CCriticalError : public CException
{
public:
    CCriticalError(const std::string &text, int line, const char *sourceFile);
    CCriticalError(const char *text, int line, const char *sourceFile);
    CCriticalError(const std::wstring &text, int line, const char *sourceFile);
    CCriticalError(const wchar_t *text, int line, const char *sourceFile);

protected:
    CCriticalError() = default;
};

class CNotImplementedYetError : public CCriticalError
{
public:
    CNotImplementedYetError(int line, const char *sourceFile);
};

class CAccessViolation : public CCriticalError
{
public:
    CAccessViolation(int line, const char *sourceFile);
};

class CWorkError : public CException
{
public:
    CWorkError(const std::string &text, int line, const char *sourceFile);
    CWorkError(const char *text, int line, const char *sourceFile);
    CWorkError(const std::wstring &text, int line, const char *sourceFile);
    CWorkError(const wchar_t *text, int line, const char *sourceFile);

protected:
    CWorkError() = default;
    // For subclasses whose argument is a wide text turned into the local 8-bit
    // encoding first: message = prefix + converted text.
    void SetLocal8BitInfo(const char *prefix,
                          const std::wstring &text,
                          int line,
                          const char *sourceFile);
};

// Root of the guarded SDK interfaces: the validity field sits right behind the table
// of virtual operations and reads 10 from the start of construction until the last
// step of destruction, then 100.
class IBase
{
public:
    enum : int { Alive = 10, Dead = 100 };
    IBase() = default;
    IBase(const IBase &) {}
    IBase &operator=(const IBase &) { return *this; }
    virtual ~IBase() { m_nValid = Dead; }

    int m_nValid = Alive;
};

// Throws CAccessViolation naming the caller's line and file unless the field reads 10.
void CheckValidity(int validField, int line, const char *sourceFile);

inline void CheckValid(const IBase *object, int line, const char *sourceFile)
{
    CheckValidity(object ? object->m_nValid : 0, line, sourceFile);
}

// Deletes the guarded objects of a container that still read as alive, skips null
// entries and dead ones, and empties the container.
template<typename Container>
void DeleteGuarded(Container &objects)
{
    for (auto *object : objects) {
        if (object && object->m_nValid == IBase::Alive)
            delete object;
    }
    objects.clear();
}

} // namespace Base
} // namespace TE

// Active in every build: a false expression throws "Critical error: <expression>".
#define TE_ASSERT(expr) \
    do { \
        if (!(expr)) \
            throw ::TE::Base::CCriticalError(std::string(#expr), __LINE__, __FILE__); \
    } while (false)

#define TE_CHECK_VALID(object) ::TE::Base::CheckValid((object), __LINE__, __FILE__)
