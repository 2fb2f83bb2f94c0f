/*
 * Checks a plug-in's colouring of a text against what the language's own lexer says about it.
 * RunOracle and RunDriver give listings as text, ReadListing parses them per file, ExpectedSpans
 * and PluginSpans translate both into the same few kinds and normalise them over the same file
 * text, and Compare reports the first difference. The second half makes random Go and Ruby
 * snippets as input and shrinks those that fail. Points are zero-based, count columns in UTF-16
 * units, and a span's end is exclusive, because they index directly into the split text. The only
 * state carried between calls is the caller's random generator.
 */
#include "LexListings.h"

#include <QProcess>
#include <QRegularExpression>

#include <set>

namespace LexTests {

namespace {

// Leaves start and end untouched when the text is no range. The anchors make the whole text count:
// "2:0-2:4" gives {2, 0} and {2, 4}, while "2:0-2:4 x" is refused.
bool ReadRange(const QString &text, SPoint &start, SPoint &end)
{
    static const QRegularExpression range(QStringLiteral("^(\\d+):(\\d+)-(\\d+):(\\d+)$"));
    const QRegularExpressionMatch m = range.match(text);
    if (!m.hasMatch())
        return false;
    start = {m.captured(1).toInt(), m.captured(2).toInt()};
    end = {m.captured(3).toInt(), m.captured(4).toInt()};
    return true;
}

// rangeFirst: "l:c-l:c <kind>" (driver), else "<kind> l:c-l:c" (oracles).
CListing ReadListing(const QString &text, bool rangeFirst)
{
    CListing files;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("F "))) {
            files.emplace_back(line.mid(2), SFileListing());
            continue;
        }
        // Anything before the first "F " line has no file to belong to and is dropped, which also
        // keeps back() below from being called on an empty listing.
        if (files.empty() || line.isEmpty())
            continue;
        // Fetched again for each line, as the next emplace_back may move the files and leave an
        // older reference dangling.
        SFileListing &file = files.back().second;
        if (line.startsWith(QLatin1String("E "))) {
            file.errors = line.mid(2).trimmed().toInt();
            continue;
        }
        // Only the first blank splits the line. In "3:0-3:4 Ferrite:Ferrite Keyword" the kind is
        // everything after it, blanks included; with the kind first, the kind itself must hold no
        // blank.
        const int blank = line.indexOf(QLatin1Char(' '));
        if (blank < 0)
            continue;
        SSpan span;
        const QString range = rangeFirst ? line.left(blank) : line.mid(blank + 1);
        span.kind = rangeFirst ? line.mid(blank + 1) : line.left(blank);
        // A line whose range can't be read is skipped without a word, so it shows up later as a
        // missing or an extra span, not as a parse error.
        if (ReadRange(range, span.start, span.end))
            file.items.push_back(span);
    }
    return files;
}

// The kinds whose borders may differ between two lexers. Names, keywords and numbers are never
// trimmed or joined, so their ends have to match as listed.
bool Joinable(const QString &kind)
{
    return kind == QLatin1String("comment") || kind == QLatin1String("string");
}

// A point outside the text is not blank, so the loops that call this stop at a line's end instead
// of reading past it. A line end is no blank either: the split has taken it out.
bool IsBlank(const QStringList &lines, const SPoint &at)
{
    if (at.line < 0 || at.line >= lines.size() || at.col < 0 || at.col >= lines[at.line].size())
        return false;
    const QChar c = lines[at.line][at.col];
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Only blanks between the two points of one line.
bool BlanksBetween(const QStringList &lines, const SPoint &from, const SPoint &to)
{
    // Two line comments on successive lines therefore stay two spans, unless the first ends
    // exactly where the second starts. Equal points pass, with nothing between them to test.
    if (from.line != to.line || to.col < from.col)
        return false;
    for (SPoint p = from; p.col < to.col; ++p.col) {
        if (!IsBlank(lines, p))
            return false;
    }
    return true;
}

// Blanks at either end of a comment or string span belong to no one: a lexer may put
// them with the span or leave them out (a line comment's trailing blanks, the blank
// after an opening quote that starts the next token). Trims them, joins comment spans
// and string spans that touch or stand apart by blanks only, and drops empty spans.
QVector<SSpan> Normalised(const QVector<SSpan> &spans, const QString &text)
{
    // Must be the very text that was listed, or the points would look up the wrong characters.
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVector<SSpan> out;
    for (SSpan span : spans) {
        if (Joinable(span.kind)) {
            // A comment "// hi  " at 0:0-0:7 ends up as 0:0-0:5. Both loops stop when start meets
            // end, so a span of blanks only shrinks to an empty one and never turns inside out.
            while (span.start < span.end && IsBlank(lines, span.start))
                ++span.start.col;
            while (span.start < span.end && span.end.col > 0 && IsBlank(lines, {span.end.line, span.end.col - 1}))
                --span.end.col;
        }
        // Has to come after the trimming, which is what empties a span of blanks; before it, such
        // a span would be kept on one side and be absent on the other.
        if (span.start == span.end)
            continue;
        // Looks only at the last span kept, so a keyword or name between two strings keeps them
        // apart. Strings at 0:4-0:6 and 0:7-0:9 with a blank in column 6 become one at 0:4-0:9.
        if (!out.isEmpty() && Joinable(span.kind) && out.back().kind == span.kind
            && (out.back().end == span.start || BlanksBetween(lines, out.back().end, span.start))) {
            out.back().end = span.end;
            continue;
        }
        out.push_back(span);
    }
    return out;
}

SSpan Span(const QString &kind, const SSpan &from)
{
    return {kind, from.start, from.end};
}

// Translates the Go oracle's tokens. Operators make no span of their own; they are read only as
// the token after a name. In "foo (x)" the name foo is a function and x a variable; with a comment
// before the "(", foo would be a variable, since the next token is then the comment.
QVector<SSpan> GoExpected(const SFileListing &oracle)
{
    QVector<SSpan> spans;
    const QVector<SSpan> &t = oracle.items;
    for (int i = 0; i < t.size(); ++i) {
        const QString &k = t[i].kind;
        if (k == QLatin1String("comment") || k == QLatin1String("string") || k == QLatin1String("keyword")
            || k == QLatin1String("number")) {
            spans.push_back(t[i]);
        } else if (k == QLatin1String("ident")) {
            // A call: "(" next on the same line, blanks between or none.
            const bool call = i + 1 < t.size() && t[i + 1].kind == QLatin1String("op(")
                              && t[i + 1].start.line == t[i].end.line;
            spans.push_back(Span(call ? QStringLiteral("function") : QStringLiteral("variable"), t[i]));
        }
    }
    return spans;
}

QVector<SSpan> RubyExpected(const SFileListing &oracle)
{
    QVector<SSpan> spans;
    // Without the "sp" tokens, t[i - 1] and t[i + 1] are the real neighbours: in "def foo (" the
    // one before foo is "kw:def" and the one after it "lparen".
    QVector<SSpan> t;
    for (const SSpan &token : oracle.items) {
        if (token.kind != QLatin1String("sp"))
            t.push_back(token);
    }
    for (int i = 0; i < t.size(); ++i) {
        const QString &k = t[i].kind;
        const QString previous = i > 0 ? t[i - 1].kind : QString();
        if (k == QLatin1String("comment")) {
            spans.push_back(t[i]);
        } else if (k == QLatin1String("tstring_beg")) {
            // Everything from the opening to the closing quote becomes one span, whatever tokens
            // lie between. Without a closing token the string runs to the end of the last token.
            SSpan string = Span(QStringLiteral("string"), t[i]);
            int j = i + 1;
            while (j < t.size() && t[j].kind != QLatin1String("tstring_end"))
                ++j;
            string.end = j < t.size() ? t[j].end : t.back().end;
            spans.push_back(string);
            // Continues after the closing quote, so that the tokens within the string make no
            // spans of their own. When no quote was found, j is t.size() and the loop ends.
            i = j;
        } else if (k.startsWith(QLatin1String("kw:"))) {
            // The word itself is part of the kind, as in "kw:def", which is what the tests on
            // previous below rely on.
            spans.push_back(Span(QStringLiteral("keyword"), t[i]));
        } else if (k == QLatin1String("int") || k == QLatin1String("float")) {
            spans.push_back(Span(QStringLiteral("number"), t[i]));
        } else if (k == QLatin1String("ivar")) {
            spans.push_back(Span(QStringLiteral("instance"), t[i]));
        } else if (k == QLatin1String("cvar")) {
            spans.push_back(Span(QStringLiteral("classvar"), t[i]));
        } else if (k == QLatin1String("gvar")) {
            spans.push_back(Span(QStringLiteral("global"), t[i]));
        } else if (k == QLatin1String("ident") || k == QLatin1String("const")) {
            QString kind;
            // The name right after "class" or "def".
            if (previous == QLatin1String("kw:class"))
                kind = QStringLiteral("class");
            else if (previous == QLatin1String("kw:def"))
                kind = QStringLiteral("method");
            // The word before wins over the parenthesis after. Without either, the token's own
            // kind decides: "Foo(1)" makes Foo a method, a lone "Foo" a constant and a lone "foo"
            // a local.
            if (kind.isEmpty()) {
                const bool call = i + 1 < t.size() && t[i + 1].kind == QLatin1String("lparen")
                                  && t[i + 1].start.line == t[i].end.line;
                if (call)
                    kind = QStringLiteral("method");
                else
                    kind = k == QLatin1String("const") ? QStringLiteral("constant") : QStringLiteral("local");
            }
            spans.push_back(Span(kind, t[i]));
        }
    }
    return spans;
}

// Maps the driver's region names to the kinds the oracle side uses. One table serves both
// languages because each key carries its language before the colon. A region kind that should be
// compared needs an entry here, as PluginSpans passes over names it doesn't find.
const std::map<QString, QString> &PluginKinds()
{
    static const std::map<QString, QString> kinds = {
        {QStringLiteral("Ferrite:Ferrite Keyword"), QStringLiteral("keyword")},
        {QStringLiteral("Ferrite:Ferrite String"), QStringLiteral("string")},
        {QStringLiteral("Ferrite:Ferrite Comment"), QStringLiteral("comment")},
        {QStringLiteral("Ferrite:Ferrite Number"), QStringLiteral("number")},
        {QStringLiteral("Ferrite:Ferrite Function"), QStringLiteral("function")},
        {QStringLiteral("Ferrite:Ferrite Variable"), QStringLiteral("variable")},
        {QStringLiteral("Ruby:Ruby Keyword"), QStringLiteral("keyword")},
        {QStringLiteral("Ruby:Ruby String"), QStringLiteral("string")},
        {QStringLiteral("Ruby:Ruby Comment"), QStringLiteral("comment")},
        {QStringLiteral("Ruby:Ruby Number"), QStringLiteral("number")},
        {QStringLiteral("Ruby:Method Name"), QStringLiteral("method")},
        {QStringLiteral("Ruby:Class Name"), QStringLiteral("class")},
        {QStringLiteral("Ruby:Local Var"), QStringLiteral("local")},
        {QStringLiteral("Ruby:Constant"), QStringLiteral("constant")},
        {QStringLiteral("Ruby:Global Var"), QStringLiteral("global")},
        {QStringLiteral("Ruby:Instance Var"), QStringLiteral("instance")},
        {QStringLiteral("Ruby:Class Var"), QStringLiteral("classvar")},
    };
    return kinds;
}

} // namespace

QString ToString(const SSpan &span)
{
    return QStringLiteral("%1 %2:%3-%4:%5")
        .arg(span.kind)
        .arg(span.start.line)
        .arg(span.start.col)
        .arg(span.end.line)
        .arg(span.end.col);
}

CListing ReadOracleListing(const QString &text)
{
    return ReadListing(text, false);
}

CListing ReadDriverListing(const QString &text)
{
    return ReadListing(text, true);
}

QVector<SSpan> ExpectedSpans(Language language, const SFileListing &oracle, const QString &text)
{
    // Both sides go through Normalised with the same text, so a difference in blanks alone is gone
    // before Compare sees the spans.
    return Normalised(language == Language::Go ? GoExpected(oracle) : RubyExpected(oracle), text);
}

QVector<SSpan> PluginSpans(Language, const SFileListing &driver, const QString &text)
{
    QVector<SSpan> spans;
    const auto &kinds = PluginKinds();
    for (const SSpan &region : driver.items) {
        const auto it = kinds.find(region.kind);
        // Regions of other kinds are left out rather than reported, just as the expected side
        // makes no spans for operators.
        if (it != kinds.end())
            spans.push_back(Span(it->second, region));
    }
    return Normalised(spans, text);
}

// Walks both lists index by index, so they must be in text order. One span too many shifts all
// that follow, which is why only the first difference is told. Numbers are taken out first since
// the two sides may hold different counts of them; a difference in the other kinds is reported
// even when a number differs earlier in the text.
QString Compare(const QVector<SSpan> &expected, const QVector<SSpan> &actual)
{
    // Numbers: every number of the oracle starts a number region, and every number
    // region lies inside a number of the oracle (the driver may cut "3.14" in two).
    QVector<SSpan> wanted, got, wantedNumbers, gotNumbers;
    for (const SSpan &s : expected)
        (s.kind == QLatin1String("number") ? wantedNumbers : wanted).push_back(s);
    for (const SSpan &s : actual)
        (s.kind == QLatin1String("number") ? gotNumbers : got).push_back(s);
    // Runs to the longer list, so that its tail is reported as extra or missing. The two size
    // checks come before the comparison, which reads both lists at i.
    for (int i = 0; i < qMax(wanted.size(), got.size()); ++i) {
        if (i >= wanted.size())
            return QStringLiteral("extra %1").arg(ToString(got[i]));
        if (i >= got.size())
            return QStringLiteral("missing %1").arg(ToString(wanted[i]));
        if (!(wanted[i] == got[i]))
            return QStringLiteral("expected %1, got %2").arg(ToString(wanted[i]), ToString(got[i]));
    }
    // With "3.14" at 0:4-0:8 and regions 0:4-0:5 and 0:6-0:8, the start 0:4 is found here, and in
    // the loop below both regions lie inside the number.
    for (const SSpan &n : wantedNumbers) {
        bool found = false;
        for (const SSpan &g : gotNumbers)
            found = found || g.start == n.start;
        if (!found)
            return QStringLiteral("no number region starts at %1").arg(ToString(n));
    }
    // The other direction: a region over the digit of a name such as x1 starts no number of the
    // oracle, and the loop above would not notice it.
    for (const SSpan &g : gotNumbers) {
        bool inside = false;
        for (const SSpan &n : wantedNumbers)
            inside = inside || (n.start <= g.start && g.end <= n.end);
        if (!inside)
            return QStringLiteral("number region %1 is no number").arg(ToString(g));
    }
    return QString();
}

namespace {

// Gives 0 to count - 1; count must be at least 1, or the distribution's bounds are the wrong way
// round. The standard leaves the distribution's algorithm open, so a seed repeats its snippet only
// with the same standard library.
int Pick(std::mt19937 &random, int count)
{
    return std::uniform_int_distribution<int>(0, count - 1)(random);
}

// Pick gives 0 to 99, so 0 is never true, 100 always, and 15 is true for 0 to 14.
bool Chance(std::mt19937 &random, int percent)
{
    return Pick(random, 100) < percent;
}

// Every entry is equally likely, so an entry listed twice comes up twice as often; the sigils in
// RubyStatement use this.
template<typename T, size_t N>
const T &OneOf(std::mt19937 &random, const T (&items)[N])
{
    return items[Pick(random, int(N))];
}

// Makes one to six characters, the first never a digit. The result may be a reserved word such as
// "if" or "go"; callers that need a plain name check for that themselves.
QString Word(std::mt19937 &random, bool capital)
{
    static const char first[] = "abcdefghijklmnopqrstuvwxyz_";
    static const char rest[] = "abcdefghijklmnopqrstuvwxyz_0123456789";
    // sizeof counts the terminating null, which the - 1 keeps from being picked.
    QString word(QChar(first[Pick(random, int(sizeof first) - 1)]));
    // An underscore has no upper case form, so "q" takes its place and gives "Q": a Ruby constant
    // has to start with a capital.
    if (capital)
        word[0] = QChar(std::toupper(word[0].toLatin1() == '_' ? 'q' : word[0].toLatin1()));
    const int length = Pick(random, 6);
    for (int i = 0; i < length; ++i)
        word += QChar(rest[Pick(random, int(sizeof rest) - 1)]);
    return word;
}

// A lone "0", or one to four digits that don't start with 0, as a leading zero would mean octal in
// both languages and make 089 an error. A quarter of the latter get a fraction, as in "7.5" or
// "42.130".
QString Number(std::mt19937 &random)
{
    if (Chance(random, 15))
        return QStringLiteral("0");
    QString number = QString::number(1 + Pick(random, 9));
    const int digits = Pick(random, 4);
    for (int i = 0; i < digits; ++i)
        number += QString::number(Pick(random, 10));
    if (Chance(random, 25))
        number += QLatin1Char('.') + QString::number(Pick(random, 1000));
    return number;
}

// A quoted text: letters, blanks, the other quote, "#", "/", "*", a non-Latin letter, an
// emoji, and escapes; multiLine lets it hold line ends.
QString Quoted(std::mt19937 &random, QChar quote, bool multiLine, const QStringList &escapes)
{
    // Holds no quote and no backslash, so only the last character closes the string. There is no
    // "{", "$" or "@" either, so a "#" starts no interpolation in a Ruby string.
    static const char *const plain[] = {"a", "b", "Z", " ", "#", "/", "*", "x1", "é", "\U0001F600", "//", "/*", "+", ":"};
    QString text(quote);
    const int length = Pick(random, 7);
    for (int i = 0; i < length; ++i) {
        const int what = Pick(random, 10);
        // Of ten draws two give an escape, one the other quote and one a line end. Without
        // multiLine that last draw falls through to the plain texts. escapes must not be empty, as
        // Pick needs a count of at least 1.
        if (what < 2)
            text += escapes[Pick(random, escapes.size())];
        else if (what == 2)
            text += quote == QLatin1Char('"') ? QStringLiteral("'") : QStringLiteral("\"");
        else if (what == 3 && multiLine)
            text += QLatin1Char('\n');
        else
            text += QString::fromUtf8(OneOf(random, plain));
    }
    return text + quote;
}

// Up to five words and no line end, so a line comment stays on its line. "*" and "/" may come
// together, which ends a Go block comment early; what follows is then read as code.
QString CommentText(std::mt19937 &random)
{
    static const char *const words[] = {"note", " ", "é", "\U0001F600", "\"", "'", "#", "*", "/", "x"};
    QString text;
    const int length = Pick(random, 6);
    for (int i = 0; i < length; ++i)
        text += QString::fromUtf8(OneOf(random, words));
    return text;
}

// Serves twice: as pieces of a Go snippet, and to keep generated names from being keywords.
const char *const kGoKeywords[] = {"break", "case", "chan", "const", "continue", "default", "defer", "else",
                                   "fallthrough", "for", "func", "go", "goto", "if", "import", "interface",
                                   "map", "package", "range", "return", "select", "struct", "switch", "type", "var"};

// Compares case and all, so "IF" counts as a name.
bool IsGoKeyword(const QString &word)
{
    for (const char *keyword : kGoKeywords) {
        if (word == QLatin1String(keyword))
            return true;
    }
    return false;
}

} // namespace

SSnippet MakeGoSnippet(std::mt19937 &random)
{
    static const char *const ops[] = {"+", "-", "*", "/", "%", "==", "!=", "<=", ">=", "<", ">", "=", ":=", "&",
                                      "|", "^", "&&", "||", "!", ".", ",", ";", "(", ")", "[", "]", "{", "}", "..."};
    static const char *const names[] = {"x", "fmt", "Println", "é", "Func", "IF", "main", "_", "err", "s2"};
    static const char *const blanks[] = {" ", "  ", "\t", " \t "};
    const QStringList stringEscapes = {QStringLiteral("\\\""), QStringLiteral("\\\\"), QStringLiteral("\\n"),
                                       QStringLiteral("\\t")};
    static const char *const runes[] = {"'a'", "'\"'", "'\\''", "'\\\\'", "'\\n'", "'é'", "'#'", "'/'"};
    SSnippet snippet;
    const int count = 1 + Pick(random, 14);
    // A blank keeps a word or number from running into the piece before it, where Go's
    // scanner would read the two differently from a plain tokenizer (5x, x.5, 5.x).
    bool lastEndsWord = false;
    // The flags describe the end of the piece before. A blank, a line end, a string or a comment
    // leaves them all false, since a word may follow it directly.
    bool lastEndsNumber = false;
    bool lastEndsDot = false;
    for (int i = 0; i < count; ++i) {
        QString piece;
        bool startsWord = false, endsWord = false, isNumber = false, isDot = false;
        switch (Pick(random, 11)) {
        case 0:
            piece = Chance(random, 50) ? QString::fromUtf8(OneOf(random, names)) : Word(random, Chance(random, 30));
            // A random word can be a keyword, "go" for one; the underscore makes it "go_", a name
            // again.
            if (IsGoKeyword(piece))
                piece += QLatin1Char('_');
            startsWord = endsWord = true;
            break;
        case 1:
            piece = QLatin1String(OneOf(random, kGoKeywords));
            startsWord = endsWord = true;
            break;
        case 2:
            piece = Word(random, false);
            if (IsGoKeyword(piece))
                piece += QLatin1Char('_');
            // Both forms must be read as a call. The piece ends in "(", so endsWord stays false
            // and the next word needs no blank.
            piece += Chance(random, 50) ? QStringLiteral("(") : QStringLiteral(" (");
            startsWord = true;
            break;
        case 3:
            piece = Number(random);
            startsWord = endsWord = isNumber = true;
            break;
        case 4:
            // No line ends here: a Go string in double quotes must close on its own line.
            piece = Chance(random, 75) ? Quoted(random, QLatin1Char('"'), false, stringEscapes)
                                       : QString::fromUtf8(OneOf(random, runes));
            break;
        case 5:
            // The line end belongs to the piece, or the comment would swallow whatever comes next.
            piece = QStringLiteral("//") + CommentText(random) + QLatin1Char('\n');
            break;
        case 6: {
            piece = QStringLiteral("/*") + CommentText(random);
            if (Chance(random, 30))
                piece += QStringLiteral("**") + CommentText(random);
            if (Chance(random, 20))
                piece += QLatin1Char('\n') + CommentText(random);
            piece += QStringLiteral("*/");
            break;
        }
        case 7:
        case 8:
            // Two of the eleven draws, so operators come up twice as often. They may run together:
            // "/" and "/" open a comment over the pieces that follow. Both sides read the same
            // joined text.
            piece = QLatin1String(OneOf(random, ops));
            isDot = piece == QLatin1String(".") || piece == QLatin1String("...");
            break;
        case 9:
            piece = QLatin1String(OneOf(random, blanks));
            break;
        default:
            piece = QStringLiteral("\n");
            break;
        }
        // After "5", a word "x" becomes " x" and a "." becomes " ."; after ".", a number "5"
        // becomes " 5". A "." right after a name needs no blank.
        const bool needsBlank = (startsWord && (lastEndsWord || lastEndsDot)) || (isDot && lastEndsNumber);
        // The blank goes into the piece itself, so Shrink drops the two together. Elsewhere it is
        // left to chance, which also tries tokens that touch.
        if (!snippet.pieces.isEmpty() && (needsBlank || Chance(random, 40)))
            piece.prepend(QLatin1Char(' '));
        snippet.pieces << piece;
        lastEndsWord = endsWord;
        lastEndsNumber = isNumber;
        lastEndsDot = isDot;
    }
    // Ends a line comment that two "/" pieces may have opened.
    snippet.pieces << QStringLiteral("\n");
    return snippet;
}

namespace {

QString RubyName(std::mt19937 &random)
{
    static const char *const names[] = {"x", "foo", "puts", "é", "items", "a_1", "IF", "Foo", "Bar"};
    QString name = Chance(random, 50) ? QString::fromUtf8(OneOf(random, names)) : Word(random, false);
    static const std::set<QString> reserved = {"if", "in", "do", "or", "and", "not", "end", "def", "for", "nil",
                                               "redo", "then", "true", "self", "case", "else", "next", "when",
                                               "undef", "alias", "begin", "break", "class", "elsif", "false",
                                               "retry", "super", "until", "while", "yield", "ensure", "module",
                                               "rescue", "return", "unless", "__FILE__", "__LINE__", "BEGIN", "END"};
    // "if" becomes "if_". "IF" and "Foo" are no reserved words and stay, so a name may also be a
    // constant.
    if (reserved.count(name))
        name += QLatin1Char('_');
    return name;
}

QString RubyString(std::mt19937 &random)
{
    if (Chance(random, 50))
        return Quoted(random, QLatin1Char('"'), Chance(random, 20),
                      {QStringLiteral("\\\""), QStringLiteral("\\\\"), QStringLiteral("\\n"), QStringLiteral("\\t")});
    // In single quotes Ruby knows only these two escapes; a backslash before any other character
    // is just a backslash.
    return Quoted(random, QLatin1Char('\''), Chance(random, 20), {QStringLiteral("\\'"), QStringLiteral("\\\\")});
}

QString RubyAtom(std::mt19937 &random, int depth);

// Zero to two atoms, one level deeper, which is what brings the recursion through RubyAtom to its
// end.
QString RubyArguments(std::mt19937 &random, int depth)
{
    QStringList args;
    const int count = Pick(random, 3);
    for (int i = 0; i < count; ++i)
        args << RubyAtom(random, depth + 1);
    return args.join(QStringLiteral(", "));
}

QString RubyAtom(std::mt19937 &random, int depth)
{
    static const char *const literals[] = {"nil", "true", "false", "self", "__FILE__"};
    // From depth 2 on only the first eight cases remain, and none of them nests. A call at depth 0
    // may hold a call at depth 1, whose arguments are then plain.
    const int what = Pick(random, depth > 1 ? 8 : 11);
    switch (what) {
    case 0:
        return RubyName(random);
    case 1:
        return Word(random, true);
    case 2:
        return QStringLiteral("@") + Word(random, false);
    case 3:
        return QStringLiteral("@@") + Word(random, false);
    case 4:
        return QStringLiteral("$") + Word(random, false);
    case 5:
        return Number(random);
    case 6:
        return RubyString(random);
    case 7:
        return QLatin1String(OneOf(random, literals));
    case 8:
        // The "x" at the end keeps the symbol's word from being reserved: ":if" becomes ":ifx". A
        // capitalised word needs no such ending.
        return QLatin1Char(':') + (Chance(random, 70) ? Word(random, false) + QLatin1Char('x') : Word(random, true));
    case 9:
        return RubyName(random) + QLatin1Char('(') + RubyArguments(random, depth) + QLatin1Char(')');
    default:
        if (Chance(random, 50))
            return RubyName(random) + QStringLiteral(" (") + RubyAtom(random, depth + 1) + QLatin1Char(')');
        return RubyAtom(random, depth + 1) + QLatin1Char('.') + Word(random, false)
               + (Chance(random, 50) ? QLatin1Char('(') + RubyArguments(random, depth) + QLatin1Char(')')
                                     : QString());
    }
}

QString RubyExpression(std::mt19937 &random)
{
    // The blanks on both sides make each operator a binary one. In "foo -1" or "foo *x" Ruby could
    // take the sign or star as the start of an argument.
    static const char *const ops[] = {" + ", " * ", " == ", " < ", " > ", " != ", " && ", " || ", " - ", " and ", " or "};
    QString expression = RubyAtom(random, 0);
    if (Chance(random, 40))
        expression += QLatin1String(OneOf(random, ops)) + RubyAtom(random, 0);
    return expression;
}

QString RubyStatement(std::mt19937 &random, int depth)
{
    // Inside a one-line statement no comment: it would take the rest of the line.
    static const int nested[] = {0, 1, 2, 5};
    // The compound statements, cases 6 to 9, come up at depth 0 only, so a body holds one simple
    // statement and the recursion is one level deep.
    const int what = depth > 0 ? OneOf(random, nested) : Pick(random, 11);
    switch (what) {
    case 0:
    case 1: {
        static const char *const sigils[] = {"", "", "@", "@@", "$"};
        const QString sigil = QLatin1String(OneOf(random, sigils));
        // After a sigil a reserved word is an ordinary name, as in "@if", so Word will do there; a
        // bare target has to go through RubyName.
        const QString target = sigil.isEmpty() ? (Chance(random, 25) ? Word(random, true) : RubyName(random))
                                               : sigil + Word(random, false);
        return target + QStringLiteral(" = ") + RubyExpression(random);
    }
    case 2:
        return RubyExpression(random);
    case 3:
        return QStringLiteral("# ") + CommentText(random);
    case 4:
        return RubyExpression(random) + QStringLiteral(" # ") + CommentText(random);
    case 5:
        return RubyExpression(random) + (Chance(random, 50) ? QStringLiteral(" if ") : QStringLiteral(" unless "))
               + RubyExpression(random);
    case 6: {
        QString def = QStringLiteral("def ") + (Chance(random, 20) ? QStringLiteral("self.") : QString())
                      + RubyName(random);
        if (Chance(random, 60))
            def += QStringLiteral("(") + Word(random, false) + QStringLiteral(")");
        return def + QStringLiteral("\n  ") + RubyStatement(random, depth + 1) + QStringLiteral("\nend");
    }
    case 7: {
        QString header = QStringLiteral("class ") + Word(random, true);
        if (Chance(random, 40))
            header += QStringLiteral(" < ") + Word(random, true);
        return header + QStringLiteral("\n  ") + RubyStatement(random, depth + 1) + QStringLiteral("\nend");
    }
    case 8:
        return QStringLiteral("if ") + RubyExpression(random) + QStringLiteral(" then ")
               + RubyStatement(random, depth + 1) + QStringLiteral(" end");
    case 9:
        return QStringLiteral("begin\n  ") + RubyStatement(random, depth + 1) + QStringLiteral("\nend");
    default:
        return QStringLiteral("while false do ") + RubyStatement(random, depth + 1) + QStringLiteral(" end");
    }
}

} // namespace

SSnippet MakeRubySnippet(std::mt19937 &random)
{
    SSnippet snippet;
    const int count = 1 + Pick(random, 6);
    for (int i = 0; i < count; ++i) {
        QString statement = RubyStatement(random, 0);
        const bool last = i + 1 == count;
        // A "; " is used only when the statement has no "#", since a comment would take the next
        // statement with it. A "#" in a string rules it out too. The last statement always gets a
        // line end.
        statement += (!last && Chance(random, 20) && !statement.contains(QLatin1Char('#'))) ? QStringLiteral("; ")
                                                                                           : QStringLiteral("\n");
        snippet.pieces << statement;
    }
    return snippet;
}

SSnippet Shrink(const SSnippet &failing, const std::function<int(const QVector<SSnippet> &)> &firstFailing)
{
    SSnippet current = failing;
    // Every round that goes on has lost at least one piece, so the loop ends. It stops at one
    // piece, or when no smaller candidate fails; then no single piece can be dropped any more.
    for (bool smaller = true; smaller && current.pieces.size() > 1;) {
        smaller = false;
        QVector<SSnippet> candidates;
        const int n = current.pieces.size();
        // Halves and quarters first, then every single piece.
        for (int chunk = n / 2; chunk >= 1; chunk = chunk > 1 ? chunk / 2 : 0) {
            for (int start = 0; start + chunk <= n; start += chunk) {
                SSnippet candidate = current;
                // Removes at the same index each time, because the pieces behind move down.
                for (int k = 0; k < chunk; ++k)
                    candidate.pieces.removeAt(start);
                if (!candidate.pieces.isEmpty())
                    candidates.push_back(candidate);
            }
        }
        // Larger cuts stand first in the list, so the first that still fails is among the largest
        // steps possible. The answer must be an index into candidates or negative.
        const int index = firstFailing(candidates);
        if (index >= 0) {
            current = candidates[index];
            smaller = true;
        }
    }
    return current;
}

bool RunProgram(const QString &program, const QStringList &arguments, QString &output, QString &error, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    // Starting has its own limit of one minute; timeoutMs counts only from here on.
    if (!process.waitForStarted(60000)) {
        error = QStringLiteral("%1 did not start: %2").arg(program, process.errorString());
        return false;
    }
    // Closes the program's standard input, so one that reads from it sees the end instead of
    // waiting for the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed process to be gone, as a QProcess must not be destroyed while its
        // program runs.
        process.waitForFinished();
        error = QStringLiteral("%1 did not finish").arg(program);
        return false;
    }
    output = QString::fromUtf8(process.readAllStandardOutput());
    const QString stderrText = QString::fromUtf8(process.readAllStandardError());
    // The exit code means nothing after a crash, so the status is tested as well. output is
    // already set at this point and holds what was printed even when this returns false.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = QStringLiteral("%1 failed (exit %2): %3").arg(program).arg(process.exitCode()).arg(stderrText);
        return false;
    }
    return true;
}

bool RunOracle(Language language, const QStringList &files, bool countOnly, QString &output, QString &error)
{
    const QString folder = QStringLiteral(TESSEL_LEX_ORACLES_DIR);
    const QString mode = countOnly ? QStringLiteral("-count") : QStringLiteral("-list");
    // The mode stands between the script and the files for a reason: "go run" takes the .go names
    // at the front of its arguments as sources, and the mode ends that list. Without it the files
    // to scan would be compiled too.
    if (language == Language::Go)
        return RunProgram(QStringLiteral("go"), QStringList{QStringLiteral("run"), folder + QStringLiteral("/goscan.go"), mode} + files,
                          output, error);
    QStringList arguments{folder + QStringLiteral("/ripper.rb")};
    // The Ruby script gets a mode only for a count; for a listing its arguments are just the
    // files.
    if (countOnly)
        arguments << mode;
    return RunProgram(QStringLiteral("ruby"), arguments + files, output, error);
}

bool RunDriver(const QStringList &files, QString &output, QString &error)
{
    return RunProgram(QStringLiteral(TESSEL_LEX_DRIVER), files, output, error);
}

} // namespace LexTests
