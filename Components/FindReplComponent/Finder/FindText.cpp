#include "FindText.h"

#include <QFile>
#include <QSaveFile>
#include <QTextCodec>

#include <algorithm>
#include <stdexcept>

namespace TE {
namespace Find {

FindString FromQString(const QString &text)
{
    return FindString(text.utf16(), text.utf16() + text.size());
}

QString ToQString(const FindString &text)
{
    QString q(static_cast<int>(text.size()), Qt::Uninitialized);
    QChar *out = q.data();
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = QChar(static_cast<ushort>(text[i]));
    return q;
}

void CFindText::SetText(const FindString &text)
{
    m_text.clear();
    m_text.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r') {
            m_text.push_back(L'\n');
            if (i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
        } else {
            m_text.push_back(text[i]);
        }
    }
    m_lines.clear();
    int start = 0;
    for (size_t i = 0; i < m_text.size(); ++i) {
        if (m_text[i] == L'\n') {
            m_lines.emplace_back(start, static_cast<int>(i) + 1);
            start = static_cast<int>(i) + 1;
        }
    }
    m_lines.emplace_back(start, static_cast<int>(m_text.size()));
}

int CFindText::LineOf(int pos) const
{
    if (pos < 0 || pos > static_cast<int>(m_text.size()))
        throw std::out_of_range("0 <= nPos && nPos <= (int)m_text.size()");
    // The first line whose end is past pos; pos at the very end belongs to the last line.
    auto it = std::upper_bound(m_lines.begin(), m_lines.end(), pos,
                               [](int p, const std::pair<int, int> &line) { return p < line.second; });
    if (it == m_lines.end())
        return static_cast<int>(m_lines.size()) - 1;
    return static_cast<int>(it - m_lines.begin());
}

FindString CFindText::GetLine(int pos) const
{
    if (m_lines.empty())
        return FindString();
    const auto &line = m_lines[static_cast<size_t>(LineOf(pos))];
    return m_text.substr(static_cast<size_t>(line.first), static_cast<size_t>(line.second - line.first));
}

STextPoint CFindText::PosToPoint(int pos) const
{
    if (m_lines.empty())
        return STextPoint();
    const int y = LineOf(pos);
    return STextPoint{pos - m_lines[static_cast<size_t>(y)].first, y};
}

int CFindText::GetLineEnd(int pos) const
{
    const size_t found = m_text.find(L'\n', static_cast<size_t>(std::max(pos, 0)));
    return found == FindString::npos ? static_cast<int>(m_text.size()) : static_cast<int>(found);
}

CEditTextStore::ELoad CEditTextStore::Load(const QString &path)
{
    m_bytes.clear();
    m_bom.clear();
    m_pCodec = nullptr;
    m_sText.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CannotRead;
    m_bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_bytes.clear();
        return CannotRead;
    }
    QByteArray body = m_bytes;
    if (m_bytes.startsWith("\xEF\xBB\xBF")) {
        m_bom = m_bytes.left(3);
        m_pCodec = QTextCodec::codecForName("UTF-8");
    } else if (m_bytes.startsWith("\xFF\xFE")) {
        m_bom = m_bytes.left(2);
        m_pCodec = QTextCodec::codecForName("UTF-16LE");
    } else if (m_bytes.startsWith("\xFE\xFF")) {
        m_bom = m_bytes.left(2);
        m_pCodec = QTextCodec::codecForName("UTF-16BE");
    }
    body = m_bytes.mid(m_bom.size());
    if (!m_pCodec) {
        if (body.contains('\0')) {
            m_bytes.clear();
            return Binary;
        }
        QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QString text = utf8->toUnicode(body.constData(), body.size(), &state);
        if (state.invalidChars == 0 && state.remainingChars == 0) {
            m_pCodec = utf8;
            m_sText = FromQString(text);
            return Loaded;
        }
        m_pCodec = QTextCodec::codecForName("windows-1252");
    }
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    m_sText = FromQString(m_pCodec->toUnicode(body.constData(), body.size(), &state));
    return Loaded;
}

bool CEditTextStore::Encode(const FindString &text, QByteArray &bytes) const
{
    if (!m_pCodec)
        return false;
    const QString q = ToQString(text);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    bytes = m_bom + m_pCodec->fromUnicode(q.constData(), q.size(), &state);
    if (state.invalidChars != 0)
        return false;
    // The encoding must give the text back: a character it cannot hold would be lost.
    QTextCodec::ConverterState back(QTextCodec::IgnoreHeader);
    const QByteArray body = bytes.mid(m_bom.size());
    return m_pCodec->toUnicode(body.constData(), body.size(), &back) == q;
}

bool CEditTextStore::RoundTrips() const
{
    QByteArray again;
    return Encode(m_sText, again) && again == m_bytes;
}

bool CEditTextStore::WriteFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QByteArray CEditTextStore::EncodingName() const
{
    return m_pCodec ? m_pCodec->name() : QByteArray();
}

FindString ApplyToRaw(const FindString &raw, const std::vector<SReplacement> &replacements)
{
    FindString out;
    out.reserve(raw.size());
    size_t r = 0;   // position in raw
    int n = 0;      // matching position in the normalised text
    auto advance = [&](int to, bool copy) {
        while (n < to && r < raw.size()) {
            const size_t width = (raw[r] == L'\r' && r + 1 < raw.size() && raw[r + 1] == L'\n') ? 2 : 1;
            if (copy)
                out.append(raw, r, width);
            r += width;
            ++n;
        }
    };
    for (const auto &rep : replacements) {
        advance(rep.start, true);
        advance(rep.end, false);
        out += rep.text;
    }
    out.append(raw, r, FindString::npos);
    return out;
}

} // namespace Find
} // namespace TE
