#pragma once
// Lines of the text library: CLine holds one record per UTF-16 unit of a text (the base
// of a view line); CDocLine is a document buffer's line as callers see it, read through
// the buffer so that the buffer need not keep a record per character.

#include "Lib/Exceptions.h"
#include "Lib/buffer/LineSequence.h"

#include <QString>

#include <string>
#include <vector>

namespace TE {
namespace Base {

template<typename TChar>
class CLine
{
public:
    using CharType = TChar;

    CLine() = default;
    explicit CLine(const std::u16string &tsLine)
    {
        if (tsLine.find(u'\n') != std::u16string::npos)
            throw CCriticalError("tsLine.find(_T('\\n')) == npos", __LINE__, __FILE__);
        m_chars.resize(tsLine.size());
        for (size_t i = 0; i < tsLine.size(); ++i)
            m_chars[i].m_ch = tsLine[i];
    }
    explicit CLine(const std::wstring &tsLine)
        : CLine(QString::fromStdWString(tsLine).toStdU16String())
    {
        m_sText = tsLine;
    }
    virtual ~CLine() { m_nValid = IBase::Dead; }

    int size() const { return int(m_chars.size()); }
    bool empty() const { return m_chars.empty(); }
    const TChar &operator[](int i) const { return m_chars[size_t(i)]; }
    TChar &operator[](int i) { return m_chars[size_t(i)]; }

    std::vector<TChar> m_chars;
    int m_nValid = IBase::Alive;
    std::wstring m_sText;
    std::wstring m_sText2;
    int m_n1 = 0;
    int m_n2 = 0;
    int m_n3 = 0;
    int m_n4 = 0;
};

template<typename TChar>
class CDocLine
{
public:
    CDocLine(IDocLineSequence<TChar> *buffer, int line)
        : m_pBuffer(buffer)
        , m_nLine(line)
    {}

    int GetLineIndex() const { return m_nLine; }
    int size() const { return m_pBuffer->GetLineLength(m_nLine); }
    bool empty() const { return size() == 0; }
    TChar operator[](int column) const { return m_pBuffer->GetCharData(column, m_nLine); }
    std::wstring GetText() const { return m_pBuffer->GetLineText(m_nLine); }

    // The line's own record (initial and saved texts, change flags, line-end links).
    SDocLineInfo &Info() { return m_pBuffer->GetLineInfo(m_nLine); }
    SDocLineInfo GetInfo() const
    {
        const SDocLineInfo *info = m_pBuffer->FindLineInfo(m_nLine);
        return info ? *info : SDocLineInfo();
    }

private:
    IDocLineSequence<TChar> *m_pBuffer;
    int m_nLine;
};

} // namespace Base
} // namespace TE
