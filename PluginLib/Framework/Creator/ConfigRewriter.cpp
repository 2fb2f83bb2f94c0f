/*
 * Edits configuration text line by line with an ordered list of rules and copies the bytes no rule
 * touches. Rules are added first; a rule's index is the handle for LimitToSpan, ApplyOnce and
 * AppliedCount. Rewrite and RewriteTo pass Apply to RewriteFile, which reads the file, transforms
 * it in memory and saves the result. Apply is const yet resets the counters in m_applied, so
 * AppliedCount speaks of the latest Apply, and threads must not run it on one object at once.
 */
#include "Framework/Creator/ConfigRewriter.h"

#include <QFile>
#include <QSaveFile>
#include <QTextCodec>

namespace TE {
namespace PluginLib {

// In a PHP single-quoted string only the backslash and the quote need escaping: it's becomes it\'s
// and C:\a becomes C:\\a. The surrounding quotes are left to the caller.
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

void CConfigRewriter::AddComputedRule(const QRegularExpression &pattern, Replacement make)
{
    SRule rule;
    rule.pattern = pattern;
    rule.make = std::move(make);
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

int CConfigRewriter::AddContainsRule(const QString &part, const QString &line)
{
    SRule rule;
    rule.contains = true;
    rule.text = part;
    rule.line = line;
    m_rules.push_back(rule);
    // The Add methods append, so this index stays good while more rules are added.
    return static_cast<int>(m_rules.size()) - 1;
}

void CConfigRewriter::LimitToSpan(int rule, const QString &begin, const QString &end)
{
    if (rule < 0 || static_cast<size_t>(rule) >= m_rules.size())
        return;
    // Stored as UTF-8 because Apply looks for both marks in the raw bytes of a line. An empty
    // begin means no limit, whatever end holds.
    m_rules[static_cast<size_t>(rule)].spanBegin = begin.toUtf8();
    m_rules[static_cast<size_t>(rule)].spanEnd = end.toUtf8();
}

void CConfigRewriter::ApplyOnce(int rule)
{
    if (rule >= 0 && static_cast<size_t>(rule) < m_rules.size())
        m_rules[static_cast<size_t>(rule)].once = true;
}

bool CConfigRewriter::Applies(const SRule &rule, int applied, bool inSpan)
{
    // The count starts at 0 in each Apply, so such a rule works once per text, not once per
    // object.
    if (rule.once && applied > 0)
        return false;
    return rule.spanBegin.isEmpty() || inSpan;
}

QByteArray CConfigRewriter::Apply(const QByteArray &text) const
{
    m_applied.assign(m_rules.size(), 0);
    std::vector<char> inSpan(m_rules.size(), 0);
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QByteArray result;
    result.reserve(text.size());
    ForEachLine(text, [&](const QByteArray &raw, const QByteArray &lineEnd) {
        // Patterns see the line as UTF-8, or byte for byte (Latin-1) when it is not
        // UTF-8; either way the bytes around a match are copied, not re-encoded.
        QTextCodec::ConverterState state;
        QString line = utf8->toUnicode(raw.constData(), raw.size(), &state);
        const bool isUtf8 = state.invalidChars == 0 && state.remainingChars == 0;
        if (!isUtf8)
            line = QString::fromLatin1(raw);
        const auto byteOffset = [&](int index) {
            // Match positions count UTF-16 units, raw counts bytes. In "é=1" the "1" has index 2
            // but byte offset 3, since "é" takes two bytes. In Latin-1 both are the same.
            return isUtf8 ? line.left(index).toUtf8().size() : index;
        };
        // Spans open before the rules are tried and close after them, so the lines with the begin
        // and end marks belong to the span. A later begin mark opens it again.
        for (size_t i = 0; i < m_rules.size(); ++i) {
            if (!m_rules[i].spanBegin.isEmpty() && !inSpan[i] && raw.contains(m_rules[i].spanBegin))
                inSpan[i] = 1;
        }
        bool replaced = false;
        // The first rule that fits takes the line and the rest are not tried or counted, so the
        // order of adding decides.
        for (size_t i = 0; i < m_rules.size() && !replaced; ++i) {
            const SRule &rule = m_rules[i];
            if (!Applies(rule, m_applied[i], inSpan[i]))
                continue;
            if (rule.contains) {
                if (!rule.text.isEmpty() && raw.contains(rule.text.toUtf8())) {
                    result += rule.line.toUtf8();
                    replaced = true;
                }
            } else if (rule.marker) {
                // A marker must stand at the very start of the line; an indented one does not
                // match.
                if (!rule.text.isEmpty() && raw.startsWith(rule.text.toUtf8())) {
                    result += rule.line.toUtf8();
                    replaced = true;
                }
            } else {
                const QRegularExpressionMatch match = rule.pattern.match(line);
                if (match.hasMatch()) {
                    result += raw.left(byteOffset(match.capturedStart()));
                    // Only the first match in the line is replaced. A fixed text goes in
                    // literally, so "\1" is not expanded; a computed rule can read the captures
                    // from the match.
                    result += (rule.make ? rule.make(match) : rule.text).toUtf8();
                    result += raw.mid(byteOffset(match.capturedEnd()));
                    replaced = true;
                }
            }
            if (replaced)
                ++m_applied[i];
        }
        if (!replaced)
            result += raw;
        // The line's own end is put back even after a whole-line replacement, so a file mixing
        // "\r\n" and "\n" keeps its ends.
        result += lineEnd;
        for (size_t i = 0; i < m_rules.size(); ++i) {
            if (inSpan[i] && raw.contains(m_rules[i].spanEnd))
                inSpan[i] = 0;
        }
    });
    return result;
}

bool CConfigRewriter::Rewrite(const QString &path, QString *error) const
{
    return RewriteTo(path, QString(), error);
}

void CConfigRewriter::ForEachLine(const QByteArray &text,
                                  const std::function<void(const QByteArray &line, const QByteArray &lineEnd)> &take)
{
    int start = 0;
    while (start < text.size()) {
        int end = text.indexOf('\n', start);
        // "a\r\nb" is handed over as "a" with "\r\n", then "b" with an empty end. A final newline
        // yields no extra empty line.
        end = end < 0 ? text.size() : end + 1;
        // The line's text without its end ("\n", "\r\n" or none at the end of the file).
        int textEnd = end;
        if (textEnd > start && text.at(textEnd - 1) == '\n')
            --textEnd;
        if (textEnd > start && text.at(textEnd - 1) == '\r')
            --textEnd;
        take(text.mid(start, textEnd - start), text.mid(textEnd, end - textEnd));
        start = end;
    }
}

bool CConfigRewriter::RewriteFile(const QString &path, const Transform &transform, QString *error, const QString &target)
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
    // Closed before saving, as the target may be this same file and Windows can refuse to replace
    // an open one.
    in.close();
    QByteArray rewritten;
    // A transform that returns false leaves the target untouched, and any error text is its own to
    // set.
    if (!transform(text, rewritten, error))
        return false;
    QSaveFile out(target.isEmpty() ? path : target);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed or short
    // write leaves the old file whole.
    if (!out.open(QIODevice::WriteOnly) || out.write(rewritten) != rewritten.size() || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

bool CConfigRewriter::RewriteTo(const QString &path, const QString &target, QString *error) const
{
    return RewriteFile(
        path,
        [this](const QByteArray &text, QByteArray &result, QString *) {
            result = Apply(text);
            return true;
        },
        error, target);
}

int CConfigRewriter::AppliedCount(int rule) const
{
    // Before the first Apply the counters are empty, so a valid index gives 0 as well.
    return rule >= 0 && static_cast<size_t>(rule) < m_applied.size() ? m_applied[static_cast<size_t>(rule)] : 0;
}

} // namespace PluginLib
} // namespace TE
