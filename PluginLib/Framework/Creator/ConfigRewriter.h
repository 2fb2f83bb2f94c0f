#pragma once
// Rewrites a configuration file line by line: a line matched by a rule is replaced, every
// other line keeps its bytes. Rules are tried in the order they were added and the first
// one that applies decides; the line end of a replaced line is kept. The file is written
// through QSaveFile, so a failure leaves the old file whole.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace TE {
namespace PluginLib {

// value as the body of a PHP single-quoted literal (without the quotes): "\" and "'"
// get a backslash before them.
std::wstring PhpSingleQuoted(const std::wstring &value);
QString PhpSingleQuoted(const QString &value);

class CConfigRewriter
{
public:
    // The part of the line matched by pattern is replaced by replacement, taken
    // literally (no back-references).
    void AddPatternRule(const QRegularExpression &pattern, const QString &replacement);
    // The part of the line matched by pattern is replaced by what make returns for that
    // match (a value drawn afresh per line, or one built from the captures).
    using Replacement = std::function<QString(const QRegularExpressionMatch &match)>;
    void AddComputedRule(const QRegularExpression &pattern, Replacement make);
    // A line that begins with marker (at its first character) is replaced whole by line
    // (without a line end).
    void AddMarkerRule(const QString &marker, const QString &line);
    // A line that contains part anywhere is replaced whole by line (without a line end).
    // Returns the rule's index.
    int AddContainsRule(const QString &part, const QString &line);

    // Limits a rule to spans of lines: one starts at a line containing begin (that line
    // included) and ends after the next line containing end; outside a span the rule
    // does not apply and the lines are left to the later rules.
    void LimitToSpan(int rule, const QString &begin, const QString &end);
    // A rule that replaces one line at most: the first it applies to.
    void ApplyOnce(int rule);

    // The rewritten text; counts how many lines each rule replaced (see AppliedCount).
    QByteArray Apply(const QByteArray &text) const;
    // Reads path, applies the rules and writes the result in its place. False (with the
    // reason in error) when the file cannot be read or written.
    bool Rewrite(const QString &path, QString *error = nullptr) const;
    // Reads path, applies the rules and writes the result to target (through QSaveFile),
    // leaving path as it was (an empty target: path itself). False (with the reason in
    // error) when either fails.
    bool RewriteTo(const QString &path, const QString &target, QString *error = nullptr) const;
    // Lines replaced by rule index in the last Apply / Rewrite.
    int AppliedCount(int rule) const;

    // Hands every line of text to take: its bytes without the line end, and the line end
    // ("\n", "\r\n", or empty for a last line without one).
    static void ForEachLine(const QByteArray &text,
                            const std::function<void(const QByteArray &line, const QByteArray &lineEnd)> &take);
    // Reads path, hands its bytes to transform and writes what it returns in their place
    // through QSaveFile. transform may refuse (return false, its reason in error); the
    // file is then left as it was. False when reading, transforming or writing failed.
    // With a target, the result goes there instead and path stays as it was.
    using Transform = std::function<bool(const QByteArray &text, QByteArray &result, QString *error)>;
    static bool RewriteFile(const QString &path,
                            const Transform &transform,
                            QString *error = nullptr,
                            const QString &target = QString());

private:
    struct SRule
    {
        bool marker = false;
        QRegularExpression pattern;
        QString text;          // marker text, or the replacement
        QString line;          // the marker and contains rules' new line
        Replacement make;      // a computed rule's replacement
        bool contains = false;
        QByteArray spanBegin;  // empty: everywhere
        QByteArray spanEnd;
        bool once = false;
    };
    // Whether the rule may replace the line, with its span state.
    static bool Applies(const SRule &rule, int applied, bool inSpan);
    std::vector<SRule> m_rules;
    mutable std::vector<int> m_applied;
};

} // namespace PluginLib
} // namespace TE
