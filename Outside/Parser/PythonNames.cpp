/*
 * Finds what a word at a given line of Python text is bound to, working on lines and their
 * indentation with no parse tree. The text is split into lines, the enclosing "def" and "class"
 * headers are collected by walking upward, and each scope's body is then scanned downward for an
 * import, definition or assignment of the word. The innermost scope is asked first, and the first
 * binding found ends the search. The result is a chain that starts with the symbol's own name and
 * ends with the module marker.
 */
#include "Outside/Parser/PythonNames.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace TE {
namespace SyntaxParser {

namespace {

const wchar_t Global[] = L"__GLOBAL__";

struct SScope
{
    QString name;   // empty for the module
    bool isClass = false;
    int header = -1; // line of "def"/"class"; -1 for the module
    int indent = -1; // indentation of the header; -1 for the module
};

// A tab moves to the next multiple of 8: after 3 spaces the width is (3 / 8 + 1) * 8 = 8, so tabs
// and spaces can be compared.
int Indent(const QString &line)
{
    int width = 0;
    for (const QChar c : line) {
        if (c == QLatin1Char(' '))
            ++width;
        else if (c == QLatin1Char('\t'))
            width = (width / 8 + 1) * 8;
        else
            break;
    }
    return width;
}

// Comment lines count as blank, so that a comment at column 0 does not end the body it stands in.
bool IsBlank(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'));
}

const QRegularExpression &DefinitionPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(?:async\\s+)?(def|class)\\s+([A-Za-z_]\\w*)"));
    return pattern;
}

// The scopes around a line, innermost first, the module last.
std::vector<SScope> ScopesAt(const QStringList &lines, int line)
{
    std::vector<SScope> scopes;
    // A blank line, or one past the end, has no indentation to go by. The huge limit then lets the
    // nearest code line above decide, so an empty line right under "def f():" is inside f.
    int limit = line < lines.size() && !IsBlank(lines[line]) ? Indent(lines[line]) : 1 << 30;
    for (int i = std::min(line, int(lines.size())) - 1; i >= 0 && limit > 0; --i) {
        if (IsBlank(lines[i]))
            continue;
        const int indent = Indent(lines[i]);
        if (indent >= limit)
            continue;
        // Lines that are no header lower the limit too. From a line at 8 under an "if" at 4, an
        // earlier sibling "def" at 4 is passed over, and only a header at less than 4 still
        // encloses the line.
        limit = indent;
        const QRegularExpressionMatch match = DefinitionPattern().match(lines[i]);
        if (match.hasMatch())
            scopes.push_back({match.captured(2), match.captured(1) == QLatin1String("class"), i, indent});
    }
    // The default values fit the module: its body starts at line -1 + 1 = 0, and no indentation is
    // as low as -1, so its scan runs to the end.
    scopes.push_back(SScope());
    return scopes;
}

// The chain of a name bound by an import statement, or nothing.
std::vector<std::wstring> ImportChain(const QString &statement, const QString &word)
{
    static const QRegularExpression fromImport(
        QStringLiteral("^\\s*from\\s+([A-Za-z_][\\w.]*)\\s+import\\s+\\(?([^)#]*)"));
    static const QRegularExpression plainImport(QStringLiteral("^\\s*import\\s+([^#]*)"));
    static const QRegularExpression alias(QStringLiteral("^([A-Za-z_][\\w.]*)(?:\\s+as\\s+([A-Za-z_]\\w*))?$"));
    const auto chainOf = [](const QStringList &parts) {
        std::vector<std::wstring> chain;
        // The parts are reversed to run outward: os, path, join becomes join, path, os, then the
        // module marker.
        for (auto it = parts.crbegin(); it != parts.crend(); ++it)
            chain.push_back(it->toStdWString());
        chain.emplace_back(Global);
        return chain;
    };
    QRegularExpressionMatch match = fromImport.match(statement);
    if (match.hasMatch()) {
        const QStringList module = match.captured(1).split(QLatin1Char('.'));
        for (const QString &item : match.captured(2).split(QLatin1Char(','))) {
            const QRegularExpressionMatch name = alias.match(item.trimmed());
            // A "*" fails the alias pattern, so a star import binds no name here.
            if (!name.hasMatch() || name.captured(1).contains(QLatin1Char('.')))
                continue;
            const QString bound = name.captured(2).isEmpty() ? name.captured(1) : name.captured(2);
            // The word is compared with the bound name, but the chain holds the original: "from
            // a.b import c as d" gives c, b, a for d.
            if (bound == word)
                return chainOf(module + QStringList{name.captured(1)});
        }
        return {};
    }
    match = plainImport.match(statement);
    if (!match.hasMatch())
        return {};
    for (const QString &item : match.captured(1).split(QLatin1Char(','))) {
        const QRegularExpressionMatch name = alias.match(item.trimmed());
        if (!name.hasMatch())
            continue;
        const QStringList module = name.captured(1).split(QLatin1Char('.'));
        // "import a.b" binds "a"; "import a.b as c" binds the module a.b.
        if (name.captured(2).isEmpty() ? module.first() == word : name.captured(2) == word)
            return chainOf(name.captured(2).isEmpty() ? QStringList(module.mid(0, 1)) : module);
    }
    return {};
}

// The statement that starts at a line, with the lines a parenthesised import continues on.
QString Statement(const QStringList &lines, int i)
{
    QString statement = lines[i];
    if (statement.contains(QLatin1Char('(')) && !statement.contains(QLatin1Char(')'))) {
        // The 200 line limit bounds the work when a bracket is never closed.
        for (int k = i + 1; k < lines.size() && k < i + 200; ++k) {
            statement += QLatin1Char(' ') + lines[k].trimmed();
            if (lines[k].contains(QLatin1Char(')')))
                break;
        }
    }
    return statement;
}

// What the body of a scope binds to the word: the chain of the bound symbol, or nothing.
std::vector<std::wstring> FindInScope(const QStringList &lines,
                                      const std::vector<SScope> &scopes,
                                      size_t scopeIndex,
                                      const QString &word)
{
    const SScope &scope = scopes[scopeIndex];
    int bodyIndent = -1;
    // The last part refuses "==", and the optional middle part admits an annotation, as in "x: int
    // = 5".
    const QRegularExpression assignment(QStringLiteral("^\\s*%1\\s*(?::[^=]*)?=[^=]").arg(QRegularExpression::escape(word)));
    for (int i = scope.header + 1; i < lines.size(); ++i) {
        if (IsBlank(lines[i]))
            continue;
        const int indent = Indent(lines[i]);
        if (indent <= scope.indent)
            break;
        // The first code line sets the indentation of the body. Deeper lines are skipped, so names
        // bound inside nested blocks or functions are not found in this scope.
        if (bodyIndent < 0)
            bodyIndent = indent;
        if (indent != bodyIndent)
            continue;
        const QString &text = lines[i];
        std::vector<std::wstring> chain = ImportChain(Statement(lines, i), word);
        if (!chain.empty())
            return chain;
        const QRegularExpressionMatch definition = DefinitionPattern().match(text);
        if ((definition.hasMatch() && definition.captured(2) == word) || assignment.match(text).hasMatch()) {
            chain.push_back(word.toStdWString());
            // An x assigned in f of class A gives x, f, A and the module marker.
            for (size_t k = scopeIndex; k < scopes.size(); ++k)
                chain.push_back(scopes[k].name.isEmpty() ? std::wstring(Global) : scopes[k].name.toStdWString());
            return chain;
        }
    }
    return {};
}

} // namespace

std::vector<std::wstring> ResolvePythonName(const std::wstring &text, int line, const std::wstring &word)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_]\\w*$"));
    const QString name = QString::fromStdWString(word);
    // The word must be one plain identifier; an empty word or "a.b" gives an empty chain.
    if (!identifier.match(name).hasMatch())
        return {};
    const QStringList lines = QString::fromStdWString(text).split(QLatin1Char('\n'));
    const std::vector<SScope> scopes = ScopesAt(lines, line);
    for (size_t i = 0; i < scopes.size(); ++i) {
        // A class body's names are not seen from the functions inside it.
        if (i > 0 && scopes[i].isClass)
            continue;
        std::vector<std::wstring> chain = FindInScope(lines, scopes, i, name);
        if (!chain.empty())
            return chain;
    }
    return {};
}

} // namespace SyntaxParser
} // namespace TE
