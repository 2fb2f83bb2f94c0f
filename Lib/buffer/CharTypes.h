#pragma once
// Character classes of the text library: word, space and delimiter characters. A
// character is one UTF-16 code unit; the three classes cover every character once.

#include "Lib/Exceptions.h"

#include <QChar>

#include <memory>

namespace TE {
namespace Base {

class ICharType
{
public:
    virtual ~ICharType() = default;
    virtual bool Accepts(char16_t ch) const = 0;
};

class ICharTypes
{
public:
    virtual bool IsWordChar(char16_t ch) const = 0;
    virtual bool IsDigit(char16_t ch) const = 0;
    virtual bool IsDelimiter(char16_t ch) const = 0;
    virtual bool IsSpace(char16_t ch) const = 0;
    // The first of word, delimiters and space that accepts the character.
    virtual const ICharType *GetCharType(char16_t ch) const = 0;
    virtual ~ICharTypes() = default;
};

// The character service the system uses: Unicode letters and numbers from Qt.
struct CCommonCharTypesService
{
    static bool IsLetterOrNumber(char16_t ch) { return QChar(ch).isLetterOrNumber(); }
    static bool IsDecimalDigit(char16_t ch) { return QChar(ch).isDigit(); }
    static bool IsWord(char16_t ch) { return ch == u'_' || IsLetterOrNumber(ch); }
    // Only the space and the tab: a non-breaking space is a delimiter.
    static bool IsSpace(char16_t ch) { return ch == 32 || ch == 9; }
};

template<typename TService>
class CWordCharType : public ICharType
{
public:
    bool Accepts(char16_t ch) const override
    {
        return TService::IsDecimalDigit(ch) || TService::IsWord(ch);
    }
};

template<typename TService>
class CSpaceCharType : public ICharType
{
public:
    bool Accepts(char16_t ch) const override { return TService::IsSpace(ch); }
};

template<typename TService>
class CDelimetersCharType : public ICharType
{
public:
    bool Accepts(char16_t ch) const override
    {
        return !TService::IsSpace(ch) && !TService::IsDecimalDigit(ch) && !TService::IsWord(ch);
    }
};

template<typename TService>
class CCharTypes : public ICharTypes
{
public:
    CCharTypes()
        : m_word(std::make_unique<CWordCharType<TService>>())
        , m_delimiters(std::make_unique<CDelimetersCharType<TService>>())
        , m_space(std::make_unique<CSpaceCharType<TService>>())
    {
        m_types[0] = m_word.get();
        m_types[1] = m_delimiters.get();
        m_types[2] = m_space.get();
    }

    bool IsWordChar(char16_t ch) const override { return TService::IsWord(ch); }
    bool IsDigit(char16_t ch) const override { return TService::IsDecimalDigit(ch); }
    bool IsDelimiter(char16_t ch) const override { return !IsSpace(ch) && !IsWordChar(ch); }
    bool IsSpace(char16_t ch) const override { return TService::IsSpace(ch); }
    const ICharType *GetCharType(char16_t ch) const override
    {
        for (const ICharType *type : m_types) {
            if (type->Accepts(ch))
                return type;
        }
        throw CCriticalError("FALSE", __LINE__, __FILE__);
    }

    const ICharType *GetWordType() const { return m_word.get(); }
    const ICharType *GetDelimitersType() const { return m_delimiters.get(); }
    const ICharType *GetSpaceType() const { return m_space.get(); }

private:
    std::unique_ptr<ICharType> m_word;
    std::unique_ptr<ICharType> m_delimiters;
    std::unique_ptr<ICharType> m_space;
    const ICharType *m_types[3] = {};
};

} // namespace Base
} // namespace TE
