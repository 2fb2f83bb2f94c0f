/*
 * Turns the text of a style file into a sheet that Qt can apply, in a fixed order of text passes.
 * LoadStyleSheet reads the file and PrepareStyleSheet runs the passes: the variables block is cut
 * out and parsed, literal sizes are scaled, the variables are put in, and file references are
 * resolved last. ScaleNumber does the arithmetic for the variables as well as for the literal
 * sizes. Some variables also fill the style parameters handed back to the caller.
 */
#include "App/MainFrame/StyleSheetLoader.h"

#include "Interface/IApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegExp>

namespace {

const QString kBlockWord = QStringLiteral("testylevars");

} // namespace

CStyleSheetLoader::CStyleSheetLoader(TE::SDK::IApplication *app)
    : m_pApp(app)
{}

float CStyleSheetLoader::ScaleFactor() const
{
    return m_pApp ? m_pApp->GetScaleFactor() : 1.0f;
}

// A number with a point stays fractional, a whole number is cut towards zero: at scale 1.5, "1.5"
// becomes "2.25", "5" becomes "7" and "-5" becomes "-7". Text that does not parse comes back
// unchanged.
QString CStyleSheetLoader::ScaleNumber(const QString &number)
{
    const float scale = ScaleFactor();
    bool ok = false;
    if (number.contains(QLatin1Char('.'))) {
        const double value = number.toDouble(&ok);
        if (ok)
            return QString::number(double(scale) * value, 'g', 6);
        return number;
    }
    const int value = number.toInt(&ok, 10);
    if (!ok)
        return number;
    const float scaled = scale * float(value);
    return QString::number(static_cast<int>(scaled));
}

CStyleSheetLoader::Variables CStyleSheetLoader::ParseStyleVariables(QString &text, SStyleParams &params)
{
    Variables variables;
    const int start = text.indexOf(kBlockWord, 0, Qt::CaseInsensitive);
    if (start < 0)
        return variables;
    // The block ends at the first closing brace, so a value cannot contain one. Without a closing
    // brace the text is left as it was and no variables are returned.
    const int end = text.indexOf(QLatin1Char('}'), start);
    if (end <= start)
        return variables;
    QString block = text.mid(start, end - start);
    text.remove(start, end - start + 1);

    block.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Comments go before the search for sections and variables, so that a commented-out "--" or
    // "@" is not taken for a real one. The line break goes with the comment; a comment on the last
    // line runs to the end of the block.
    for (int comment = block.indexOf(QStringLiteral("//")); comment >= 0;
         comment = block.indexOf(QStringLiteral("//"))) {
        const int lineEnd = block.indexOf(QLatin1Char('\n'), comment);
        block.remove(comment, lineEnd < 0 ? block.size() - comment : lineEnd - comment + 1);
    }

    // Platform sections: what comes before the first "--" holds everywhere, and the
    // "--win" section adds to it here.
    const int sections = block.indexOf(QStringLiteral("--"));
    if (sections >= 0) {
        QString own;
        const int win = block.indexOf(QStringLiteral("--win"), sections, Qt::CaseInsensitive);
        if (win >= 0) {
            const int from = win + 5;
            const int next = block.indexOf(QStringLiteral("--"), from);
            own = next < 0 ? block.mid(from) : block.mid(from, next - from);
        }
        block.truncate(sections);
        // The platform part is placed after the common part, so a name set in both gets the
        // platform value: the later assignment overwrites the earlier one in the map.
        block += QLatin1Char('\n') + own;
    }

    for (int at = block.indexOf(QLatin1Char('@')); at >= 0; ) {
        const int equals = block.indexOf(QLatin1Char('='), at);
        const int semicolon = block.indexOf(QLatin1Char(';'), at);
        // An entry needs its "@", "=" and ";" in this order. The first one that breaks the pattern
        // ends the parsing, and the variables read before it are kept.
        if (!(at < equals && equals < semicolon))
            break;
        const QString name = block.mid(at, equals - at).trimmed();
        QString value = block.mid(equals + 1, semicolon - equals - 1).trimmed();
        const QString lower = name.toLower();
        if (lower.contains(QStringLiteral("@adaptive"))) {
            // Only the leading number is scaled, and only when it has no unit, a px unit or a unit
            // that does not start with a letter. At scale 1.5, "12px" becomes "18px" while "10pt"
            // stays. A value that starts with a minus sign has no leading digits here and is left
            // alone.
            int digits = 0;
            while (digits < value.size()
                   && (value.at(digits).isDigit() || value.at(digits) == QLatin1Char('.')))
                ++digits;
            const QString number = value.left(digits);
            const QString unit = value.mid(digits).trimmed();
            if (!number.isEmpty()
                && (unit.isEmpty() || unit.startsWith(QStringLiteral("px")) || !unit.at(0).isLetter()))
                value = ScaleNumber(number) + value.mid(digits);
        } else if (lower == QStringLiteral("@colorscheme")) {
            params.sColorScheme = value.toStdWString();
        } else if (lower == QStringLiteral("@hidetabclosebuttons")) {
            if (value.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0
                || value == QStringLiteral("1"))
                params.bHideTabCloseButtons = true;
        } else if (lower == QStringLiteral("@codefont")) {
            // The quotes are dropped for the parameter only; the variable keeps them, so the sheet
            // receives the font name as it was written.
            QString font = value;
            font.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
            params.sCodeFont = font.toStdWString();
        }
        // The key keeps the "@" and its spelling, because the substitution replaces the whole name
        // and respects case, although the special names above are recognised in any case.
        variables[name] = value;
        at = block.indexOf(QLatin1Char('@'), semicolon);
    }
    return variables;
}

void CStyleSheetLoader::ScaleSizes(QString &text)
{
    // The property name is not anchored, so "min-height" and "border-width" match through their
    // endings. The number must be followed by white space, ";" or "px", which leaves "12pt" and
    // "50%" untouched.
    QRegExp size(QStringLiteral("(?:height|width|font-size|spacing|padding-[^\\s:]*|margin-[^\\s:]*)"
                                "\\s*:\\s*(-?[0-9]+)(?:\\s|;|px)"),
                 Qt::CaseInsensitive);
    size.setMinimal(true);
    for (int at = size.indexIn(text, 0); at >= 0; at = size.indexIn(text, at)) {
        const QString scaled = ScaleNumber(size.cap(1));
        text.replace(size.pos(1), size.cap(1).size(), scaled);
        // The search resumes behind the new number, so a scaled size is not scaled again.
        at = size.pos(1) + scaled.size();
    }
}

void CStyleSheetLoader::ScaleBoxShorthands(QString &text)
{
    // The colon must follow the word directly or after white space, so "padding-left" does not
    // match here and is not scaled twice after ScaleSizes. At scale 1.5, "padding: 4px 8px;"
    // becomes "padding: 6px 12px;".
    QRegExp box(QStringLiteral("(?:padding|margin)\\s*:([^;\\}]*)[;\\}]"), Qt::CaseInsensitive);
    box.setMinimal(true);
    QRegExp number(QStringLiteral("(-?[0-9]+)(?:\\s|;|px)"), Qt::CaseInsensitive);
    for (int at = box.indexIn(text, 0); at >= 0; at = box.indexIn(text, at)) {
        QString values = box.cap(1);
        for (int inner = number.indexIn(values, 0); inner >= 0; inner = number.indexIn(values, inner)) {
            const QString scaled = ScaleNumber(number.cap(1));
            values.replace(number.pos(1), number.cap(1).size(), scaled);
            inner = number.pos(1) + scaled.size();
        }
        const int from = box.pos(1);
        text.replace(from, box.cap(1).size(), values);
        at = from + values.size();
    }
}

void CStyleSheetLoader::ResolveUrls(QString &text, const QString &stylePath)
{
    // The canonical path is empty when the folder does not exist; the references then stay as they
    // are.
    const QString folder = QFileInfo(QFileInfo(stylePath).absolutePath()).canonicalFilePath();
    QRegExp url(QStringLiteral("url\\s*\\([\\s'\"]*([^'\"\\)]+)[\\s'\"]*\\)"), Qt::CaseInsensitive);
    url.setMinimal(true);
    for (int at = url.indexIn(text, 0); at >= 0; at = url.indexIn(text, at)) {
        const QString target = url.cap(1);
        const int matchEnd = at + url.matchedLength();
        // Resource paths are not files on disk and are kept, as are targets for which no file is
        // found. In both cases the search moves past the match, otherwise it would find the same
        // one forever.
        if (target.contains(QStringLiteral(":/res"))) {
            at = matchEnd;
            continue;
        }
        const QFileInfo candidate(folder + QLatin1Char('/') + target);
        if (folder.isEmpty() || !candidate.exists()) {
            at = matchEnd;
            continue;
        }
        const QString resolved = candidate.canonicalFilePath();
        text.replace(url.pos(1), target.size(), resolved);
        at = url.pos(1) + resolved.size();
    }
}

void CStyleSheetLoader::PrepareStyleSheet(QString &text, const QString &path, SStyleParams &params)
{
    // The variables are substituted after the scaling passes because the adaptive ones were
    // already scaled while parsing. The references come last so that a path may itself be built
    // from a variable.
    const Variables variables = ParseStyleVariables(text, params);
    ScaleSizes(text);
    ScaleBoxShorthands(text);
    for (const auto &variable : variables)
        text.replace(variable.first, variable.second, Qt::CaseSensitive);
    ResolveUrls(text, path);
}

QString CStyleSheetLoader::LoadStyleSheet(const QString &path, SStyleParams &params)
{
    // Reset before the file is opened, so a failed load does not leave the values of an earlier
    // style behind.
    params = SStyleParams();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    PrepareStyleSheet(text, path, params);
    return text;
}
