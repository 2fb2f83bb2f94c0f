#include "Framework/Creator/ConfigRewriter.h"

#include <QFile>
#include <QSaveFile>

namespace TE {
namespace PluginLib {

std::wstring PhpSingleQuoted(const std::wstring &value)
{
    std::wstring quoted;
    quoted.reserve(value.size());
    for (const wchar_t c : value) {
        if (c == L'\\' || c == L'\'')
            quoted += L'\\';
        quoted += c;
    }
    return quoted;
}

QString PhpSingleQuoted(const QString &value)
{
    return QString::fromStdWString(PhpSingleQuoted(value.toStdWString()));
}

void CConfigRewriter::AddPatternRule(const QRegularExpression &pattern, const QString &replacement)
{
    SRule rule;
    rule.pattern = pattern;
    rule.text = replacement;
    m_rules.push_back(rule);
}

void CConfigRewriter::AddMarkerRule(const QString &marker, const QString &line)
{
    SRule rule;
    rule.marker = true;
    rule.text = marker;
    rule.line = line;
    m_rules.push_back(rule);
}

QByteArray CConfigRewriter::Apply(const QByteArray &text) const
{
    m_applied.assign(m_rules.size(), 0);
    QByteArray result;
    result.reserve(text.size());
    int start = 0;
    while (start < text.size()) {
        int end = text.indexOf('\n', start);
        end = end < 0 ? text.size() : end + 1;
        // The line's text without its end ("\n", "\r\n" or none at the end of the file).
        int textEnd = end;
        if (textEnd > start && text.at(textEnd - 1) == '\n')
            --textEnd;
        if (textEnd > start && text.at(textEnd - 1) == '\r')
            --textEnd;
        const QByteArray raw = text.mid(start, textEnd - start);
        const QByteArray lineEnd = text.mid(textEnd, end - textEnd);
        const QString line = QString::fromUtf8(raw);
        bool replaced = false;
        for (size_t i = 0; i < m_rules.size() && !replaced; ++i) {
            const SRule &rule = m_rules[i];
            if (rule.marker) {
                if (!rule.text.isEmpty() && line.startsWith(rule.text)) {
                    result += rule.line.toUtf8();
                    replaced = true;
                }
            } else {
                const QRegularExpressionMatch match = rule.pattern.match(line);
                if (match.hasMatch()) {
                    result += (line.left(match.capturedStart()) + rule.text + line.mid(match.capturedEnd())).toUtf8();
                    replaced = true;
                }
            }
            if (replaced)
                ++m_applied[i];
        }
        if (!replaced)
            result += raw;
        result += lineEnd;
        start = end;
    }
    return result;
}

bool CConfigRewriter::Rewrite(const QString &path, QString *error) const
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    const QByteArray text = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        if (error)
            *error = in.errorString();
        return false;
    }
    in.close();
    const QByteArray rewritten = Apply(text);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(rewritten) != rewritten.size() || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

int CConfigRewriter::AppliedCount(int rule) const
{
    return rule >= 0 && static_cast<size_t>(rule) < m_applied.size() ? m_applied[static_cast<size_t>(rule)] : 0;
}

} // namespace PluginLib
} // namespace TE
