// The PHP of the web languages on generated code: small snippets built from the
// constructs that interact (interpolation, nested heredocs and nowdocs, comments and
// quotes inside expressions of strings, __halt_compiler, "?>" in comments, CR and
// mixed line ends, labels with characters beyond ASCII, "<<<" after an operator, PHP
// blocks in HTML attribute values and right after them, "<<<" and other text right
// before "<?php" and "<?=", members named like keywords or __halt_compiler) are
// kept when php parses them, and their strings, comments and areas must be what
// php's own tokenizer makes of them. A disagreement is shrunk to the smallest snippet
// that still shows it before it is reported. Every snippet, valid or not, edited at
// random places through the incremental path gives the regions of a fresh parse.
//
// The seeds are fixed; TESSEL_PHPGEN_SEEDS (a comma-separated list) runs others and
// TESSEL_PHPGEN_COUNT sets how many snippets each seed makes, TESSEL_PHPGEN_EDITS how
// many edits each snippet takes.

#include "PhpOracle.h"

#include <QtTest>

#include <algorithm>
#include <cwchar>
#include <random>
#include <set>

using namespace TE::SyntaxParser;
using namespace PhpOracle;
using TE::Base::CTextPoint;

namespace {

// With the five default seeds this allows up to 10000 snippets, fewer once generatedAgreeWithPhp()
// has dropped the duplicates.
constexpr int kSnippetsPerSeed = 2000;
// The first entry also seeds the random edits, whatever TESSEL_PHPGEN_SEEDS holds, so changing it
// changes those edits too.
const unsigned kSeeds[] = {19, 2026, 7, 1217, 4242};

// Makes one snippet a call: a grammar of PHP's lexical constructs, each choice drawn
// from the generator.
class CSnippetMaker
{
public:
    // The generator is seeded once and runs on from snippet to snippet. A new choice, or a table
    // of another length, therefore changes what a seed makes from that point on.
    explicit CSnippetMaker(unsigned seed)
        : m_random(seed)
    {}

    std::wstring Make()
    {
        m_depth = 0;
        // Six snippets in ten use LF, two CR LF and two a lone CR. m_sEnd is still drawn when
        // m_bMixed is set, but Nl() then ignores it.
        const int ends = Pick(10);
        m_sEnd = ends < 6 ? L"\n" : ends < 8 ? L"\r\n" : L"\r";
        m_bMixed = Pick(8) == 0;
        std::wstring out;
        if (Pick(4) == 0)
            out += Html();
        out += Open();
        const int statements = 1 + Pick(4);
        // After a halt the rest of the text is data, so no further statement and none of the
        // endings below may follow.
        bool halted = false;
        for (int i = 0; i < statements && !halted; ++i) {
            if (i > 0)
                out += Pick(3) == 0 ? std::wstring(L" ") : Nl();
            if (Pick(12) == 0) {
                out += Halt();
                halted = true;
            } else {
                out += Statement();
            }
        }
        // The draws are tried in turn: one in three closes PHP, one in eight of the rest leaves a
        // comment open, and half of what then remains ends in a line end. The quote lies inside
        // the open comment, so it starts no string.
        if (!halted && Pick(3) == 0)
            out += L"?>" + Html();
        else if (!halted && Pick(8) == 0)
            out += L" /* left open " + Nl() + L"'";
        else if (!halted && Pick(2) == 0)
            out += Nl();
        return out;
    }

private:
    // Gives 0 to n - 1 and uses up one number of the generator; n must be above zero.
    int Pick(int n) { return int(m_random() % unsigned(n)); }
    // The length comes from the array's type, so a table can grow without other changes. An entry
    // listed twice is drawn twice as often.
    template<size_t N> std::wstring OneOf(const wchar_t *const (&list)[N])
    {
        return list[Pick(int(N))];
    }
    // With mixed ends each call draws anew, so a single comment or heredoc can hold several kinds
    // of line end.
    std::wstring Nl()
    {
        if (m_bMixed) {
            static const wchar_t *const ends[] = {L"\n", L"\r\n", L"\r"};
            return OneOf(ends);
        }
        return m_sEnd;
    }
    std::wstring Open()
    {
        static const wchar_t *const opens[] = {L"<?php ",
                                               L"<?php\t",
                                               L"<?PhP ",
                                               L"<?php\f",
                                               L"<?= ",
                                               L"<?php/**/",
                                               L"<?php\v",
                                               L"<?php\r"};
        // Twelve in twenty give the plain tag with a line end, seven an entry of the table and one
        // the bare tag. Php's full tag needs a space, tab or line end after it, so the forms with
        // a form feed, a vertical tab, a comment or nothing test where PHP does not start.
        const int k = Pick(20);
        if (k < 12)
            return L"<?php" + Nl();
        if (k < 19)
            return OneOf(opens) + std::wstring(Pick(4) == 0 ? L"1;" : L"");
        return L"<?php";
    }
    std::wstring Html()
    {
        // PHP in attribute values: only at the outermost level, so that the PHP in them
        // makes no more HTML of this kind.
        if (m_depth == 0 && Pick(5) == 0) {
            std::wstring out = AttributeWithPhp();
            if (Pick(3) == 0)
                out += Nl();
            return out;
        }
        // Entries that open PHP with "<?php" or "<?=" also close it, since Comment() and
        // Statement() append a "<?php" of their own right after this text. Keep new entries
        // balanced in the same way.
        static const wchar_t *const html[]
            = {L"<p>'x\"</p>",
               L"text ",
               L"<b title=\"'\">\u00e9</b>",
               L"a /* b",
               L"<!-- ' -->",
               L"<script>var s = '",
               L"';</script>",
               L"<? x",
               L"{$a}",
               L"<<<EOT",
               L"<!-- <?php echo '-->'; ?> -->",
               L"<a href=\"<?= $u ?>\" title='<?php /* ' */ ?>'>",
               L"<script>var s = \"<?php echo \"x\"; ?>\"; // <?= 1 ?>\n</script>",
               L"<style>a { b: '<?= \"c\" ?>' } /* <?php # ?> */</style>",
               L"<?xml x ?>",
               // Text that ends right before the next open tag.
               L"x<<<",
               L"<<",
               L"a<",
               L"1<<<<",
               L"<<<?= 1 ?>",
               L"y<<<<?php echo 2; ?>"};
        // With "x<<<" drawn and no line end added, a caller's tag makes "x<<<<?php": three "<" of
        // text, and the fourth belongs to the tag.
        std::wstring out = OneOf(html);
        if (Pick(3) == 0)
            out += Nl();
        return out;
    }
    // A tag with PHP blocks in an attribute's value, side by side, and one right after
    // the value's closing quote.
    std::wstring AttributeWithPhp()
    {
        static const wchar_t *const tags[] = {L"<p id=", L"<a href=", L"<input value=", L"<div class="};
        // One quote character serves both attributes. The PHP inside may hold the same character,
        // as in <p id="<?php echo "$t"; ?>">, where the inner quotes belong to PHP and do not end
        // the value.
        const std::wstring quote = Pick(3) == 0 ? L"'" : L"\"";
        std::wstring out = OneOf(tags) + quote;
        if (Pick(3) == 0)
            out += L"x";
        for (int i = 1 + Pick(2); i > 0; --i)
            out += PhpBlock();
        if (Pick(3) == 0)
            out += L" y";
        out += quote;
        if (Pick(3) != 0)
            out += PhpBlock();
        if (Pick(3) == 0)
            out += L" title=" + quote + PhpBlock() + quote;
        return out + L">";
    }
    std::wstring PhpBlock()
    {
        // The raised depth keeps Html() from making another tag of this kind when an expression in
        // here leaves PHP, and it leaves room for just one more level of Nested().
        ++m_depth;
        std::wstring out;
        switch (Pick(5)) {
        case 0:
            out = L"<?php ?>";
            break;
        case 1:
            out = L"<?= " + Expr() + L" ?>";
            break;
        case 2:
            out = L"<?php echo \"$t\"; ?>";
            break;
        default:
            out = L"<?php echo " + DqString() + L"; ?>";
            break;
        }
        --m_depth;
        return out;
    }
    // A member named like a keyword: after "->" php reads any name as a member's, after
    // "::" it reads keywords as such.
    std::wstring Member()
    {
        // The two halt spellings stand among the keywords because after "->" they are plain names:
        // the code goes on behind them and does not turn into data.
        static const wchar_t *const names[] = {L"class", L"list", L"function", L"echo", L"fn", L"new",
                                               L"__halt_compiler", L"__HALT_COMPILER", L"exit", L"b"};
        static const wchar_t *const arrows[] = {L"->", L"?->", L" -> ", L"->/* c */", L"->"};
        const std::wstring name = OneOf(names);
        const std::wstring call = Pick(2) ? L"()" : L"";
        switch (Pick(4)) {
        case 0:
            return Var() + L"->" + Nl() + L"  " + name + call;
        case 1:
            // "::" takes the keywords that are no halt.
            return name.find(L"HALT") == std::wstring::npos && name.find(L"halt") == std::wstring::npos
                       ? L"A::" + name + L"()"
                       : L"A::x";
        default:
            return Var() + OneOf(arrows) + name + call;
        }
    }
    std::wstring Ident()
    {
        // "b" and "B" are also the prefixes of binary strings and "EOT" is also a heredoc label,
        // so a variable's name can look like the start of something else.
        static const wchar_t *const names[]
            = {L"a", L"b", L"x1", L"_k", L"\u00e9", L"\u00fc2", L"B", L"EOT"};
        return OneOf(names);
    }
    std::wstring Var() { return L"$" + Ident(); }
    std::wstring Label()
    {
        // These labels go with the table of lines in Heredoc(), where most entries begin with one
        // of them and then go on. A label added here needs such a line there to be tested as well.
        static const wchar_t *const labels[]
            = {L"EOT", L"A", L"X_1", L"\u00c9T\u00c9", L"A\u20ac", L"L\u00e9", L"\u20acX", L"b"};
        return OneOf(labels);
    }
    std::wstring Comment()
    {
        static const wchar_t *const inside[] = {L" x ",
                                                L"'",
                                                L"\"",
                                                L"*",
                                                L"/",
                                                L"{$a}",
                                                L"<<<EOT",
                                                L"\u00e9",
                                                L"#",
                                                L"//",
                                                L"/*",
                                                L"`",
                                                L"\\"};
        // The pieces may join into something none of them is: "*" followed by "/" ends a block
        // comment early and the rest is read as code. Such a snippet may be invalid; php's verdict
        // then keeps it from the comparison, but it still takes the edits.
        std::wstring body;
        for (int i = Pick(4); i > 0; --i)
            body += OneOf(inside);
        switch (Pick(6)) {
        case 0:
            // The line end belongs to the form, as callers go on with code right behind the
            // comment.
            return L"//" + body + Nl();
        case 1:
            return L"#" + body + Nl();
        case 2:
            return L"/*" + body + (Pick(2) ? L"?>" : L"") + body + L"*/";
        case 3:
            return L"/**" + body + Nl() + L" * " + body + L"*/";
        case 4:
            // "?>" ends a line comment: HTML, then PHP again.
            return (Pick(2) ? L"//" : L"#") + body + L"?>" + Html() + L"<?php" + Nl();
        default:
            return L"/*" + body + Nl() + body + L"*/";
        }
    }
    std::wstring SqString()
    {
        static const wchar_t *const parts[] = {L"x",
                                               L"\\'",
                                               L"\\\\",
                                               L"\"",
                                               L"$a",
                                               L"{$b}",
                                               L"/*",
                                               L"//",
                                               L"#",
                                               L"?>",
                                               L"\\",
                                               L" ",
                                               L"\u00e9"};
        // A lone backslash drawn last escapes the closing quote, so '\' stays open and runs on
        // into the code after it.
        std::wstring out = Pick(6) == 0 ? L"b'" : L"'";
        for (int i = Pick(4); i > 0; --i)
            out += Pick(8) == 0 ? Nl() : OneOf(parts);
        return out + L"'";
    }
    // A piece of an interpolated string; quote is its delimiter (0 in a heredoc).
    std::wstring Part(wchar_t quote)
    {
        static const wchar_t *const plain[]
            = {L"x",  L" ",      L"'",     L"/*",     L"#",  L"//", L"?>",   L"<?php",
               L"}",  L"{ $a}",  L"\\$a",  L"\\{$a}", L"$",  L"{",  L"\\\\", L"\t",
               L"$1", L"\u00e9", L"\\x41", L"*/",     L"${", L"{$"};
        // Choices from 12 up can hold whole expressions or longer code in braces. At depth 2 only
        // the first twelve are left, none of which calls Nested(), and this ends the recursion.
        const int k = Pick(m_depth < 2 ? 24 : 12);
        switch (k) {
        case 0:
            return Var();
        case 1:
            return Var() + L"[0]";
        case 2:
            return Var() + L"[k]";
        case 3:
            return Var() + L"->p";
        case 4:
            return L"{" + Var() + L"}";
        case 5:
            return L"${" + Ident() + L"}";
        case 6:
            // A heredoc has no delimiter to escape, so it gets an escaped double quote instead.
            return L"\\" + std::wstring(1, quote ? quote : L'"');
        case 7:
            return Nl();
        case 8:
        case 9:
        case 10:
        case 11:
            // Pieces can join with their neighbours: "$" followed by "{" makes "${", which opens
            // an expression although neither piece does so alone.
            return OneOf(plain);
        case 12:
            return L"{" + Var() + L"['k']}";
        case 13:
            return L"{" + Var() + L"[" + Nested() + L"]}";
        case 14:
            return L"{" + Var() + L"->f(" + Nested() + L")}";
        case 15:
            return L"${" + Ident() + L"[" + Nested() + L"]}";
        case 16:
            return L"{" + Var() + L" /*" + OneOf(plain) + L"*/ }";
        case 17:
            // The line comment would swallow a brace on its own line, so the line end has to come
            // before the "}" that closes the expression.
            return L"{" + Var() + L" //" + OneOf(plain) + Nl() + L"}";
        case 18:
            return L"{" + Var() + L" #" + OneOf(plain) + Nl() + L"}";
        case 19:
            return L"{" + Var() + L"[\"" + Var() + L"\"]}";
        case 20:
            return L"{$" + Ident() + L"[" + Nested() + L"] . " + Nested() + L"}";
        case 21:
            return L"{" + Var() + L"[2*/* } \" */3]}";
        case 22:
            // Covers a member's name in both syntaxes: the first in braces, where full PHP is
            // read, the second in the simple form directly in the string.
            return L"{" + Var() + L"->__halt_compiler()} " + Var() + L"->class";
        default:
            return L"$" + Ident() + L"[" + Ident() + L"]";
        }
    }
    // Expressions inside Expr() and Part() are made through here and not by calling Expr()
    // directly, because the depth is what bounds the recursion. From a statement at depth 0 the
    // first nested expression is made at depth 1, the next at 2, and at 2 Expr() offers only
    // literals, variables and quoted strings.
    std::wstring Nested()
    {
        ++m_depth;
        std::wstring out = Expr();
        --m_depth;
        return out;
    }
    std::wstring DqString()
    {
        // Three of the five entries are empty, so three strings in five carry no prefix.
        static const wchar_t *const prefixes[] = {L"", L"", L"", L"b", L"B"};
        std::wstring out = OneOf(prefixes) + L"\"";
        for (int i = Pick(5); i > 0; --i) {
            std::wstring part = Part(L'"');
            if (part == L"\"")
                continue;
            out += part;
        }
        return out + L"\"";
    }
    std::wstring Backtick()
    {
        std::wstring out = L"`";
        for (int i = Pick(3); i > 0; --i) {
            std::wstring part = Part(L'`');
            // Nested double-quoted strings become nested backticks: {$a["$b"]} turns into
            // {$a[`$b`]}. The change also reaches double quotes that are mere text, for example in
            // a single-quoted string.
            std::replace(part.begin(), part.end(), L'"', L'`');
            out += part;
        }
        return out + L"`";
    }
    std::wstring Heredoc()
    {
        const std::wstring label = Label();
        // Decided once for the whole construct, since the opener's quotes and the pieces of the
        // body must agree: a nowdoc takes no interpolation.
        const bool nowdoc = Pick(4) == 0;
        std::wstring out = Pick(8) == 0 ? L"b<<<" : L"<<<";
        if (Pick(6) == 0)
            out += L" ";
        if (nowdoc)
            out += L"'" + label + L"'";
        else
            out += Pick(6) == 0 ? L"\"" + label + L"\"" : label;
        out += Nl();
        // The same indent goes before each body line and the closing label. Php strips the closing
        // label's indent from the body and rejects a body line that is indented less.
        const std::wstring indent = Pick(5) == 0 ? L"  " : L"";
        // Most of these start like a label but go on with another label character, so they must
        // not close the heredoc: "EOTX" does not end one labelled EOT, nor "A€B" one labelled A€.
        static const wchar_t *const lines[] = {L"x",
                                               L"EOTX",
                                               L"A\u20acB",
                                               L"\u00c9T\u00c9\u00e9",
                                               L"L\u00e91",
                                               L" \u20acX_",
                                               L"b2",
                                               L"'\"",
                                               L"X_1x"};
        // No lines at all is a case of its own: the closing label then stands directly below the
        // opener.
        for (int n = Pick(4); n > 0; --n) {
            std::wstring line = indent;
            if (Pick(3) == 0) {
                // Starts like a label.
                line += OneOf(lines);
            }
            for (int i = Pick(4); i > 0; --i) {
                // In a nowdoc the added {$a[" is plain text, while in a heredoc it would open an
                // expression and a string.
                std::wstring part = nowdoc ? std::wstring(OneOf(lines)) + L"{$a[\"" : Part(0);
                // A line end inside a piece would start a body line without the indent, which php
                // rejects, so an indented heredoc gets a space in its place.
                if (part.find(L'\r') != std::wstring::npos
                    || part.find(L'\n') != std::wstring::npos)
                    part = indent.empty() ? part : L" ";
                line += part;
            }
            out += line + Nl();
        }
        // Nothing follows the label here, as the caller goes on in the same line with ";", ")" or
        // " . ".
        return out + indent + label;
    }
    std::wstring Expr()
    {
        // Depth 2 leaves only the first six cases. Cases listed in pairs are drawn twice as often
        // as the single ones.
        switch (Pick(m_depth < 2 ? 18 : 6)) {
        case 0:
            return L"1";
        case 1:
            return Var();
        case 2:
        case 3:
            return SqString();
        case 4:
        case 5:
            return DqString();
        case 6:
        case 7:
            return Heredoc();
        case 8:
            return Backtick();
        case 9:
            return Nested() + L" . " + Nested();
        case 10:
            return L"f(" + Nested() + L", " + Nested() + L")";
        case 11:
            return L"[" + Nested() + L" => " + Nested() + L"]";
        case 12:
            // "<<<" right after a shift.
            return L"1<<" + Heredoc();
        // Without a "b" prefix this reads 1<<<<<EOT. No label follows the first three "<", so php
        // takes two as the shift and the other three as the heredoc mark.
        case 13:
            return L"1</* it's */2";
        case 14:
            return L"2*/* x */3 + 4/*'*/ - 5//*" + Nl() + L"+ 6";
        case 15:
            // A "$" that ends one string, a "{" that starts the next.
            return L"[\"a$\", \"{" + Ident() + L"\" . " + Nested() + L"]";
        case 16:
            return Member();
        default:
            // If the comment is the form that leaves PHP, php takes its "?>" as the end of the
            // statement. That is valid where the expression is the last thing in a statement, but
            // not inside brackets.
            return L"(" + Nested() + L")" + (Pick(2) ? L"?->p" : L"") + Comment();
        }
    }
    std::wstring Statement()
    {
        // Half of the draws fall through to the assignment.
        switch (Pick(8)) {
        case 0:
            return Comment();
        case 1:
            return L"echo " + Expr() + L";";
        case 2:
            // "#[" opens an attribute and not a line comment, so the strings inside are code. An
            // attribute needs something to belong to, hence the function.
            return L"#[A(" + Expr() + L")]" + Nl() + L"function f() {}";
        case 3:
            return L"?>" + Html() + L"<?php" + Nl();
        default:
            return Var() + L" = " + Expr() + L";";
        }
    }
    std::wstring Halt()
    {
        // Php allows blanks and comments between the name, the parentheses and the end, and takes
        // "?>" for the ";". The last two literals have no comma between them and form one entry.
        static const wchar_t *const forms[] = {L"__halt_compiler();",
                                               L"__HALT_COMPILER ( ) ;",
                                               L"__halt_compiler()?>",
                                               L"__halt_compiler(/* ) */);",
                                               L"__halt_compiler()"
                                               L"\n;"};
        // Many of these would open a string, a comment, a heredoc or PHP if they were still read
        // as code, so a halt that was missed shows up in the areas after it.
        static const wchar_t *const data[] = {L"'",
                                              L"\"x",
                                              L"/*",
                                              L"<?php $a = 'x';",
                                              L"?>",
                                              L"<<<EOT",
                                              L"\u00e9",
                                              L"//",
                                              L"<p>",
                                              L"{$"};
        std::wstring out = OneOf(forms);
        for (int i = Pick(5); i > 0; --i)
            out += Pick(4) == 0 ? Nl() : OneOf(data);
        return out;
    }

    std::mt19937 m_random;
    std::wstring m_sEnd;
    bool m_bMixed = false;
    // How many expressions or PHP blocks enclose the one being made: 0 in a statement, 2 at most.
    // Nested() and PhpBlock() raise it and put it back. Expr() and Part() offer less at 2, and
    // Html() makes tags with PHP in their attributes only at 0.
    int m_depth = 0;
};

// A snippet as a C string literal, to be pasted into a table.
QString Literal(const std::wstring &text)
{
    static const wchar_t kPlain[] = L"\n\r\t\f\"\\";
    // Runs parallel to kPlain, entry by entry, so a character added to one needs its escape at the
    // same place in the other.
    static const char *const kEscaped[] = {"\\n", "\\r", "\\t", "\\f", "\\\"", "\\\\"};
    QString out = QStringLiteral("\"");
    for (wchar_t c : text) {
        const wchar_t *plain = std::wcschr(kPlain, c);
        // wcschr also finds the terminating null, so without the test of c a null character would
        // give index 6, one past the end of kEscaped.
        if (c && plain)
            out += QLatin1String(kEscaped[plain - kPlain]);
        else if (c > 0xFFFF)
            out += QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
        else if (c < 0x20 || c > 0x7E)
            out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        else
            out += QChar(uint(c));
    }
    return out + QLatin1Char('"');
}

// Snippets written to files for php, with php's verdict on each.
struct SJudged
{
    std::wstring text;
    bool valid = false;
    // One class for each character of the text, like ourClasses, so the two can be laid side by
    // side. Both stay empty for a snippet that php rejects.
    QByteArray phpClasses;
    // Where ours disagree; empty when they agree (or the snippet is not valid).
    QStringList disagreements;
    QByteArray ourClasses;
};

class CJudge
{
public:
    // Judges every text in one php process; false (and the reason) when php failed.
    bool Judge(const std::vector<std::wstring> &texts, std::vector<SJudged> &out, QString &error)
    {
        out.clear();
        // The folder and its files vanish when this goes out of scope, so php has to be finished
        // with them before the method returns.
        QTemporaryDir dir;
        if (!dir.isValid()) {
            error = QStringLiteral("no temporary folder");
            return false;
        }
        QStringList paths;
        std::vector<SFile> files;
        for (size_t i = 0; i < texts.size(); ++i) {
            SFile file;
            file.path = dir.filePath(QStringLiteral("s%1.php").arg(i));
            file.name = QStringLiteral("snippet");
            file.text = texts[i];
            file.bytes = QString::fromStdWString(texts[i]).toUtf8();
            // Opened without the Text flag, which could rewrite line ends on some platforms, and
            // the snippets depend on the exact CR and LF. The file is closed at the end of each
            // round, before php runs.
            QFile f(file.path);
            if (!f.open(QIODevice::WriteOnly) || f.write(file.bytes) != file.bytes.size()) {
                error = QStringLiteral("cannot write ") + file.path;
                return false;
            }
            paths << file.path;
            files.push_back(file);
        }
        // Success is read from error being empty, so callers pass in a string that is still empty.
        // The answers are matched to the files by index.
        const QList<QByteArray> classes = PhpClasses(paths, true, error);
        if (!error.isEmpty())
            return false;
        ++m_nPhpRuns;
        for (size_t i = 0; i < files.size(); ++i) {
            SJudged judged;
            judged.text = texts[i];
            judged.valid = classes[int(i)] != "!";
            if (judged.valid) {
                judged.phpClasses = PerCharacter(classes[int(i)], files[i]);
                // A driver of its own for each snippet, so nothing carries over from the one
                // before. The languages are installed before the text is set.
                CParseDriver driver;
                InstallWebLanguages(driver);
                driver.SetText(texts[i]);
                judged.ourClasses = OurClasses(driver, texts[i]);
                std::map<char, STally> tally;
                // Compare() goes through both character by character, which makes sense only for
                // equal lengths; a difference in length is itself reported as a disagreement.
                if (judged.phpClasses.size() == judged.ourClasses.size())
                    Compare(files[i],
                            judged.phpClasses,
                            judged.ourClasses,
                            tally,
                            judged.disagreements);
                else
                    judged.disagreements << QStringLiteral("php classified %1 characters of %2")
                                                .arg(judged.phpClasses.size())
                                                .arg(judged.ourClasses.size());
            }
            // Invalid snippets are kept as well, so the result has one entry for each text, in the
            // same order.
            out.push_back(judged);
        }
        return true;
    }

    // The smallest text found, by dropping lines, then ever smaller stretches, that
    // php still parses and on which ours still disagree.
    std::wstring Shrink(std::wstring text, QString &error)
    {
        const int runsBefore = m_nPhpRuns;
        // Starts with halves: 100 characters give two candidates that each lack 50, then four that
        // lack 25, and so on down to single characters. The lower limit of 1 matters, as a step of
        // 0 would never end the loop below. A round costs one php run however many candidates it
        // has.
        for (size_t chunk = std::max<size_t>(1, text.size() / 2);
             m_nPhpRuns - runsBefore < kMaxRuns;) {
            std::vector<std::wstring> candidates;
            std::set<std::wstring> seen;
            for (size_t from = 0; from < text.size(); from += chunk) {
                std::wstring smaller = text;
                smaller.erase(from, chunk);
                // Dropping either of two equal neighbours leaves the same text, which needs
                // judging only once.
                if (seen.insert(smaller).second)
                    candidates.push_back(smaller);
            }
            // Lines whole, too, whatever their length.
            for (size_t from = 0; from < text.size();) {
                // Splits behind each CR and each LF, so a CR LF counts as the end of one line and
                // then a line of its own, and a candidate can lose just the LF.
                size_t to = text.find_first_of(L"\r\n", from);
                to = to == std::wstring::npos ? text.size() : to + 1;
                std::wstring smaller = text;
                smaller.erase(from, to - from);
                if (seen.insert(smaller).second)
                    candidates.push_back(smaller);
                from = to;
            }
            std::vector<SJudged> judged;
            // On failure the smallest text so far is returned with error set, so callers must look
            // at error before they use the result.
            if (!Judge(candidates, judged, error))
                return text;
            // Takes the first candidate that still fails, not the shortest. It need not show the
            // same disagreement as the text it came from.
            const auto smaller = std::find_if(judged.begin(), judged.end(), [](const SJudged &j) {
                return j.valid && !j.disagreements.isEmpty();
            });
            if (smaller != judged.end()) {
                text = smaller->text;
                // After a success the step stays as it is unless it exceeds half of the shorter
                // text; it is halved only when no candidate failed. At step 1 without a find, no
                // single character or line can go, and the search is over.
                chunk = std::min(chunk, std::max<size_t>(1, text.size() / 2));
            } else if (chunk == 1) {
                break;
            } else {
                chunk /= 2;
            }
        }
        return text;
    }

private:
    // php runs a shrink may take.
    static constexpr int kMaxRuns = 300;
    int m_nPhpRuns = 0;
};

std::vector<unsigned> Seeds()
{
    std::vector<unsigned> seeds(std::begin(kSeeds), std::end(kSeeds));
    const QString more = qEnvironmentVariable("TESSEL_PHPGEN_SEEDS");
    if (!more.isEmpty()) {
        seeds.clear();
        // The list replaces the built-in seeds and does not add to them. An entry that is no
        // number counts as seed 0.
        for (const QString &seed : more.split(QLatin1Char(','), Qt::SkipEmptyParts))
            seeds.push_back(seed.trimmed().toUInt());
    }
    return seeds;
}

// A positive number from the environment, or the fallback.
int Setting(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    // Zero counts as not set, so the variables cannot turn a stage off.
    return ok && value > 0 ? value : fallback;
}

// Edits the driver's text at random places with pieces that open and close strings,
// comments and PHP; empty when every edit re-lexed to what a fresh parse gives, else
// what went wrong first.
QString RandomEdits(CParseDriver &driver, std::mt19937 &random, int edits)
{
    static const wchar_t *const pieces[]
        = {L"'",  L"\"",     L"/*",       L"*/",         L"//",  L"#",
           L"?>", L"<?php ", L"<<<EOT\n", L"EOT;\n",     L"\n",  L"\r",
           L"{$", L"${",     L"}",        L"\\",         L"$",   L"__halt_compiler();",
           L"`",  L"\u00e9", L"",         L"<<<'A'\r\n", L"\r\n"};
    // A plain string that takes the same edits as the driver and serves as the reference for its
    // text.
    std::wstring model = driver.GetText();
    for (int k = 0; k < edits; ++k) {
        const std::vector<size_t> starts = LineStarts(model);
        auto pointAt = [&](size_t offset) {
            const int line
                = int(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
            return CTextPoint(int(offset - starts[size_t(line)]), line);
        };
        const size_t from = random() % (model.size() + 1);
        // Two edits in three only insert; the others replace up to 7 characters, cut off at the
        // end of the text.
        const size_t to = std::min(model.size(), from + (random() % 3 == 0 ? random() % 8 : 0));
        // The empty piece makes pure deletions possible, and now and then an edit that changes
        // nothing.
        const std::wstring insert = pieces[random() % std::size(pieces)];
        driver.Replace(pointAt(from), pointAt(to), insert);
        model.replace(from, to - from, insert);
        const QString step = QStringLiteral("edit %1 (replacing %2..%3 by %4) gives %5")
                                 .arg(k + 1)
                                 .arg(from)
                                 .arg(to)
                                 .arg(Literal(insert), Literal(model));
        // The text is compared first, because the check of the regions below is made against model
        // and would mislead if the driver held something else.
        if (driver.GetText() != model)
            return step + QStringLiteral(": the driver's text differs");
        QString fault = FirstUnsoundRegion(driver, model);
        if (!fault.isEmpty())
            return step + QStringLiteral(": ") + fault;
        fault = DiffersFromScratch(driver);
        if (!fault.isEmpty())
            return step + QStringLiteral(": ") + fault;
    }
    return QString();
}

} // namespace

// The fixed rows run before the generated snippets, in the order of the slots. Both need a working
// php: when it cannot be run the tests fail and are not skipped.
class TestPhpGenerated : public QObject
{
    Q_OBJECT

private slots:
    void knownCases_data();
    void knownCases();
    void generatedAgreeWithPhp();
};

void TestPhpGenerated::knownCases_data()
{
    // The column's name must match the one in QFETCH in knownCases(), which Qt runs once for each
    // row added here.
    QTest::addColumn<QString>("source");
    // A "$" at the end of one string makes no "${" of a "{" in the next.
    QTest::newRow("dollar then brace in another string")
        << QStringLiteral("<?php\n$a = \"$\"; $b = \"{\"; $c = 'x';\n");
    // "</" is no mark when a comment follows the "<".
    QTest::newRow("less than before a comment")
        << QStringLiteral("<?php\n$a = 1</* it's */2;\n$b = 'x';\n");
    // Cases the generator found, shrunk.
    QTest::newRow("carriage return ends a line comment")
        << QStringLiteral("<?php\r$a = 1; // c '\r$b = 'x'; # d\r$c = \"y\";\r");
    QTest::newRow("heredoc with carriage returns") << QStringLiteral(
        "<?php\r$a = <<<EOT\rbody 'x $y\r  EOTX\rEOT;\r$b = \"y\"; $c = <<<'N'\r'\rN;\r");
    QTest::newRow("mixed line ends")
        << QStringLiteral("<?php\r\n$a = <<<EOT\rx\nEOT;\r// c\n$b = '\r';\r\n");
    // Each body has a line that begins with the label and goes on with another label character. If
    // "A€B '" closed the first heredoc, its quote would open a string and shift everything after
    // it.
    QTest::newRow("labels beyond ascii")
        << QStringLiteral("<?php\n$a = <<<A\u20ac\nA\u20acB '\nA\u20ac;\n$b = "
                          "<<<\u00c9T\u00c9\n\u00c9T\u00c9\u00e9\n\u00c9T\u00c9;\n"
                          "$c = <<<EOT\nEOT\u20ac\nEOT;\n$d = 'x';\n");
    QTest::newRow("heredoc after a shift")
        << QStringLiteral("<?php\n$a = 1<<<<<EOT\nx '\nEOT;\n$b = 'y';\n");
    QTest::newRow("star before a comment")
        << QStringLiteral("<?php\n$a = 2*/* ' */3;\n$b = \"{$c[2*/* } \" */3]}\"; $d = 'x';\n");
    QTest::newRow("comments in an expression of a string")
        << QStringLiteral("<?php\n$a = \"{$b /* } \" */ }\"; $c = \"{$d // } \"\n}\"; $e = \"{$f # "
                          "} \"\r}\"; $g = 'h';\n");
    QTest::newRow("data after halt compiler") << QStringLiteral(
        "<?php\n$a = 1; __halt_compiler()\n;'data /* <?php $b = \"x\"; ?>\n<?php // y\n");
    // The ")" in the comment does not close the parentheses and the "?>" stands for the ";". The
    // open tag on the next line is already data, so its 'x' is no string.
    QTest::newRow("halt compiler with a comment and a close tag")
        << QStringLiteral("<?php __HALT_COMPILER(/* ) */)?>\n<?php $a = 'x';\n");
    // A form feed is not among the characters that complete php's tag, so the first line is HTML
    // and PHP begins only at the second tag.
    QTest::newRow("form feed after the open tag")
        << QStringLiteral("<?php\f$a = 'x'; // c\n<?php $b = \"y\";\n");
    // A block in an attribute value, then one right after the value: the quote between
    // them is HTML.
    QTest::newRow("php in an attribute, then a block") << QStringLiteral("<p id=\"<?php ?>\"<?php echo \"$t\"; ?>>");
    QTest::newRow("blocks side by side in attribute values")
        << QStringLiteral("<a href='<?= $u ?>'<?= \"$v[0]\" ?> title=\"<?php ?><?php echo \"{$w}\"; ?>\">\n"
                          "<i class=\"<?php echo 'a'; ?>\"<?php echo `$x`; ?>>");
    // Only the last "<" before the "?" belongs to the tag, and outside PHP "<<<EOT" is text that
    // starts no heredoc.
    QTest::newRow("heredoc mark right before an open tag")
        << QStringLiteral("x<<<?php echo 1; ?>\n<<<?= 2 ?>y<<<<?php echo 3; ?>\n<<<EOT<?php $a = 'b'; ?>");
    // If one of these names halted, the string and the comment at the end of the row would be read
    // as data.
    QTest::newRow("member named __halt_compiler")
        << QStringLiteral("<?php $a->__halt_compiler(); $b?->__HALT_COMPILER; $c->\n  /* c */ __halt_compiler();\n"
                          "$d = 'x'; // e\n");
    // The line start after "->" remembers that a member's name comes (the lexing may
    // start there again: a long line before it keeps a checkpoint).
    QTest::newRow("member name on the next line")
        << QStringLiteral("<?php $s = '") + QString(140, QLatin1Char('x'))
               + QStringLiteral("'; $c->\n__halt_compiler(); $d = 'x'; // e\n$f = \"y\";\n");
    QTest::newRow("members named like keywords")
        << QStringLiteral("<?php $a->class; $a->list(); A::function(); A::list(); $a->fn; $e = \"x{$a->echo}\";\n");
}

void TestPhpGenerated::knownCases()
{
    QFETCH(QString, source);
    const std::wstring text = source.toStdWString();
    CJudge judge;
    std::vector<SJudged> judged;
    QString error;
    QVERIFY2(judge.Judge({text}, judged, error), qPrintable(error));
    // An invalid row has no disagreements either and would pass the next check without having
    // tested anything.
    QVERIFY2(judged.front().valid, "php does not parse the row");
    QVERIFY2(
        judged.front().disagreements.isEmpty(),
        qPrintable(judged.front().disagreements.join(QLatin1Char('\n')) + QStringLiteral("\nphp:  ")
                   + QString::fromLatin1(judged.front().phpClasses) + QStringLiteral("\nours: ")
                   + QString::fromLatin1(judged.front().ourClasses)));
    // Typed a character at a time, the text ends where a fresh parse does.
    CParseDriver typed;
    InstallWebLanguages(typed);
    // Starting from nothing, the text passes through all its unfinished states: strings still
    // open, labels half typed, and a CR that stands alone until its LF arrives. The points far
    // beyond the end are meant as the end of the text, which the comparison of the text below
    // confirms.
    typed.SetText(std::wstring());
    for (wchar_t c : text)
        typed.Replace(
            CTextPoint(INT_MAX, INT_MAX), CTextPoint(INT_MAX, INT_MAX), std::wstring(1, c));
    QCOMPARE(typed.GetText(), text);
    QCOMPARE(DiffersFromScratch(typed), QString());
}

void TestPhpGenerated::generatedAgreeWithPhp()
{
    const int perSeed = Setting("TESSEL_PHPGEN_COUNT", kSnippetsPerSeed);
    std::vector<std::wstring> texts;
    // Shared by all seeds, so a short snippet that several of them make is judged and edited once.
    std::set<std::wstring> seen;
    for (unsigned seed : Seeds()) {
        CSnippetMaker maker(seed);
        for (int i = 0; i < perSeed; ++i) {
            std::wstring text = maker.Make();
            if (seen.insert(text).second)
                texts.push_back(text);
        }
    }
    CJudge judge;
    std::vector<SJudged> judged;
    QString error;
    QVERIFY2(judge.Judge(texts, judged, error), qPrintable(error));

    // The check below asks for a third: 9000 distinct snippets need at least 3000 valid ones.
    int valid = 0;
    // These point into judged, which must stay unchanged from here on; the later calls of Judge()
    // therefore fill a list of their own.
    std::vector<const SJudged *> failing;
    for (const SJudged &j : judged) {
        if (!j.valid)
            continue;
        ++valid;
        if (!j.disagreements.isEmpty())
            failing.push_back(&j);
    }
    qInfo("%d snippets, %d of them valid PHP, %d disagree with php",
          int(texts.size()),
          valid,
          int(failing.size()));
    // A generator that makes little valid code proves little.
    QVERIFY2(valid * 3 >= int(texts.size()), "too few of the snippets are valid PHP");

    // The smallest of a few, reported as rows to keep.
    QStringList reports;
    // Different snippets often shrink to the same text, which is reported once. The limit of six
    // counts reports and not attempts, so repeats do not use it up.
    std::set<std::wstring> shrunk;
    for (const SJudged *j : failing) {
        if (reports.size() >= 6)
            break;
        const std::wstring smallest = judge.Shrink(j->text, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        if (!shrunk.insert(smallest).second)
            continue;
        // Shrink() returns only the text, so it is judged once more to get the classes and
        // disagreements for the report.
        std::vector<SJudged> again;
        QVERIFY2(judge.Judge({smallest}, again, error), qPrintable(error));
        reports << QStringLiteral("%1\n    from %2\n    %3\n    php:  %4\n    ours: %5")
                       .arg(Literal(smallest),
                            Literal(j->text),
                            again.front().disagreements.join(QStringLiteral("; ")),
                            QString::fromLatin1(again.front().phpClasses),
                            QString::fromLatin1(again.front().ourClasses));
    }
    // Printed before the check below, because a failing QVERIFY2 leaves the function at once. For
    // the same reason the edits run only when no snippet disagrees with php.
    for (const QString &report : reports)
        qInfo("smallest case: %s", qPrintable(report));
    QVERIFY2(
        failing.empty(),
        qPrintable(QStringLiteral("%1 snippets disagree with php (the smallest cases are above)")
                       .arg(failing.size())));

    // Every snippet, valid or not, takes edits as a fresh parse does.
    const int edits = Setting("TESSEL_PHPGEN_EDITS", 3);
    // One generator runs through all snippets, so the edits a snippet gets depend on those before
    // it. Repeating a failure takes the same seeds, count and number of edits.
    std::mt19937 random(kSeeds[0]);
    for (const std::wstring &text : texts) {
        CParseDriver driver;
        InstallWebLanguages(driver);
        driver.SetText(text);
        // Checked before the first edit, so that a fault of the first parse is not put down to an
        // edit.
        QString fault = FirstUnsoundRegion(driver, text);
        QVERIFY2(fault.isEmpty(), qPrintable(Literal(text) + QStringLiteral(": ") + fault));
        fault = RandomEdits(driver, random, edits);
        QVERIFY2(fault.isEmpty(), qPrintable(Literal(text) + QStringLiteral(": ") + fault));
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The class is declared in a
// source file, which is why the moc output is included below.
QTEST_GUILESS_MAIN(TestPhpGenerated)
#include "tst_phpgenerated.moc"
