#pragma once
// What the language plug-ins' lexer tests and benchmarks compare: the token listings
// of the two real lexers (Go's go/scanner through oracles/goscan.go, Ruby's Ripper
// through oracles/ripper.rb) and the region listings of the language driver, read
// into spans of the few kinds both sides name (comments, strings, keywords, names,
// number starts), and generated snippets of the two languages to feed them.

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <map>
#include <random>

namespace LexTests {

struct SPoint
{
    int line = 0;
    int col = 0;
    bool operator<(const SPoint &o) const { return line < o.line || (line == o.line && col < o.col); }
    bool operator==(const SPoint &o) const { return line == o.line && col == o.col; }
    bool operator<=(const SPoint &o) const { return !(o < *this); }
};

struct SSpan
{
    QString kind;
    SPoint start;
    SPoint end;
    bool operator==(const SSpan &o) const { return kind == o.kind && start == o.start && end == o.end; }
};

QString ToString(const SSpan &span);

// One file of a listing: the tokens (oracle) or regions (driver) in their order, and
// the count on its "E" line (oracle: errors the lexer reported; driver: states errors).
struct SFileListing
{
    QVector<SSpan> items;
    int errors = 0;
};

// "F <path>" starts a file; oracle lines are "<kind> l:c-l:c", driver lines
// "l:c-l:c <FullName>"; "E <n>" ends a file. Files in the order they came.
using CListing = std::vector<std::pair<QString, SFileListing>>;
CListing ReadOracleListing(const QString &text);
CListing ReadDriverListing(const QString &text);

enum class Language { Go, Ruby };

// The spans each side must agree on, in text order: "comment", "string", "keyword",
// and the name kinds ("function"/"variable" for Go; "method", "class", "local",
// "constant", "global", "instance", "classvar" for Ruby), with comment and string
// spans trimmed of blanks at their ends and joined when only blanks stand between
// them; and "number" spans, of which only the starts are compared. text is the file's.
QVector<SSpan> ExpectedSpans(Language language, const SFileListing &oracle, const QString &text);
QVector<SSpan> PluginSpans(Language language, const SFileListing &driver, const QString &text);

// Empty when the two agree, else the first difference in words.
QString Compare(const QVector<SSpan> &expected, const QVector<SSpan> &actual);

// A snippet as the pieces it was made of: dropping pieces shrinks it.
struct SSnippet
{
    QStringList pieces;
    QString Text() const { return pieces.join(QString()); }
};

SSnippet MakeGoSnippet(std::mt19937 &random);
SSnippet MakeRubySnippet(std::mt19937 &random);

// Drops pieces (halves first, then single ones) while stillFails answers true for
// the smaller snippet; every candidate of one round goes to stillFails in one batch,
// which answers the index of the first that still fails, or -1.
SSnippet Shrink(const SSnippet &failing,
                const std::function<int(const QVector<SSnippet> &)> &firstFailing);

// Runs a program to its end (no shell); the output is stdout. False when it could not
// start, crashed or exited non-zero; error then tells why, with its stderr.
bool RunProgram(const QString &program, const QStringList &arguments, QString &output, QString &error,
                int timeoutMs = 600000);

// The oracle of the language over the files: "-list" (every token) or "-count".
bool RunOracle(Language language, const QStringList &files, bool countOnly, QString &output, QString &error);
// The language driver over the files.
bool RunDriver(const QStringList &files, QString &output, QString &error);

} // namespace LexTests
