/*
 * Builds the text row by row, each a random HTML opening followed by a random tag or plain words,
 * so equal sizes give equal text.
 */
#pragma once
// The Savvo benchmarks' template: HTML with a Savvo tag on most lines, made from a seed.

#include <QString>
#include <QStringList>

#include <random>

namespace Bench {

// About bytes of HTML, most lines holding a Savvo tag.
inline QString MakeSavvoTemplate(int bytes)
{
    // The standard fixes this generator's numbers for a seed, and plain remainders, unlike library
    // distributions, pick alike on every platform; an extra draw or a longer list changes the
    // text.
    std::mt19937 random(85);
    const QStringList tags = {
        QStringLiteral("{$user->name|upper}"),
        QStringLiteral("{if $a > 5}<b>big</b>{else}small{/if}"),
        QStringLiteral("{foreach from=$items item=row key=k}<i>{$row.title|escape:'html'}</i>{/foreach}"),
        QStringLiteral("{assign var=total value=$price*$count}"),
        QStringLiteral("{include file='header.tpl' title=\"Home\"}"),
        QStringLiteral("{$list[$k]->m($x, 'a')|default:'none'}"),
        QStringLiteral("{* a comment *}"),
        QStringLiteral("{section name=i loop=$rows}{$rows[i]}{/section}"),
    };
    const QStringList html = {
        QStringLiteral("<div class=\"row\">"), QStringLiteral("<p id=\"p%1\">Text "),
        QStringLiteral("<a href=\"/page/%1\">link</a> "), QStringLiteral("<span>"),
    };
    QString text = QStringLiteral("<html>\n<body>\n");
    int line = 0;
    while (text.size() < bytes) {
        ++line;
        QString row = html.at(int(random() % unsigned(html.size())));
        // QString::arg warns at run time when there is no place marker to fill.
        if (row.contains(QLatin1String("%1")))
            row = row.arg(line);
        // Remainders 0 to 7 out of 0 to 9 take a tag, about 80 % of rows.
        if (random() % 10 < 8)
            row += tags.at(int(random() % unsigned(tags.size())));
        else
            row += QStringLiteral("plain words on this line");
        text += row + QStringLiteral("\n");
    }
    // The last row may overshoot bytes, and these 16 characters come on top; at 14 or less no row
    // is added.
    return text + QStringLiteral("</body>\n</html>\n");
}

} // namespace Bench
