#include "Outside/Parser/ParseTokenizer.h"

#include <QChar>
#include <QString>

#include <cwchar>

namespace TE {
namespace SyntaxParser {

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\f' || c == L'\v' || c == L'\r';
}

bool IsWordChar(wchar_t c)
{
    return c == L'_' || QChar::isLetterOrNumber(static_cast<uint>(c));
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Longest first where one mark begins another.
const wchar_t *const kMarks[] = {L"<!--", L"-->", L"<<<", L"<?=", L"?>", L"</", L"/*", L"*/", L"//"};

bool StartsWith(const std::wstring &text, size_t pos, const wchar_t *mark)
{
    return text.compare(pos, std::wcslen(mark), mark) == 0;
}

} // namespace

void CParseTokenizer::SetLine(const std::wstring *text, int line, const std::wstring &lineEnd)
{
    m_pText = text;
    m_nLine = line;
    m_sLineEnd = lineEnd;
    m_nPos = 0;
    m_bEndGiven = false;
}

void CParseTokenizer::SkipLine()
{
    if (m_pText)
        m_nPos = m_pText->size();
}

void CParseTokenizer::AddRecognizer(CToken *token)
{
    m_aPending.emplace_back(token);
}

std::wstring CParseTokenizer::TextAfter(const CToken &token, int count) const
{
    if (!m_pText || token.m_ptStart.y != m_nLine || count <= 0)
        return std::wstring();
    const size_t from = size_t(token.m_ptStart.x) + token.m_sText.size();
    if (from >= m_pText->size())
        return std::wstring();
    return m_pText->substr(from, size_t(count));
}

const CToken *CParseTokenizer::Next()
{
    m_aCurrent = std::move(m_aPending);
    m_aPending.clear();
    if (!m_pText)
        return nullptr;
    const std::wstring &text = *m_pText;
    const size_t spaceStart = m_nPos;
    while (m_nPos < text.size() && IsBlank(text[m_nPos]))
        ++m_nPos;
    const CTextPoint space(int(spaceStart), m_nLine);
    if (m_nPos >= text.size()) {
        if (m_bEndGiven || m_sLineEnd.empty())
            return nullptr;
        m_bEndGiven = true;
        auto token = std::make_unique<CParseToken>(LineEnd);
        token->m_ptSpaceStart = space;
        token->m_ptStart = CTextPoint(int(m_nPos), m_nLine);
        token->m_sText = m_sLineEnd;
        m_aCurrent.push_back(std::move(token));
        return m_aCurrent.back().get();
    }
    const CTextPoint start(int(m_nPos), m_nLine);
    const wchar_t first = text[m_nPos];
    for (const auto &recognizer : m_aCurrent) {
        if (recognizer->Begin(space, first, start)) {
            ++m_nPos;
            while (m_nPos < text.size() && recognizer->Accept(text[m_nPos])) {
                recognizer->m_sText.push_back(text[m_nPos]);
                ++m_nPos;
            }
            return recognizer.get();
        }
    }
    auto token = std::make_unique<CParseToken>(Delimiter);
    token->m_ptSpaceStart = space;
    token->m_ptStart = start;
    size_t length = 1;
    if (IsWordChar(first)) {
        token->m_nType = IsDigit(first) ? Number : Word;
        while (m_nPos + length < text.size() && IsWordChar(text[m_nPos + length]))
            ++length;
    } else if (first == L'<' && m_nPos + 5 <= text.size()
               && QString::fromStdWString(text.substr(m_nPos, 5)).toLower() == QLatin1String("<?php")
               && (m_nPos + 5 == text.size() || IsBlank(text[m_nPos + 5]))) {
        // The PHP opening tag wants white space (or the line end) behind it.
        length = 5;
    } else {
        for (const wchar_t *mark : kMarks) {
            if (StartsWith(text, m_nPos, mark)) {
                length = std::wcslen(mark);
                break;
            }
        }
    }
    token->m_sText = text.substr(m_nPos, length);
    m_nPos += length;
    m_aCurrent.push_back(std::move(token));
    return m_aCurrent.back().get();
}

} // namespace SyntaxParser
} // namespace TE
