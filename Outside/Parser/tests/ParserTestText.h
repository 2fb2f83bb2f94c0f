#pragma once
// Positions in a test text and a comparable listing of a driver's regions, for the
// parser tests.

#include "Lib/GRBase/CodeArea.h"
#include "Outside/Parser/DocFactories.h"
#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/ParseDriver.h"

#include <boost/make_shared.hpp>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <random>

namespace ParserTest {

using TE::Base::CTextPoint;

// Lines of HTML tags, each with a few regions, and lines of plain words: the stretches
// of a long text in which a place lies far from where what holds it opened.
inline QString TaggedLines(int count)
{
    QString lines;
    for (int i = 0; i < count; ++i)
        lines += QStringLiteral("<p class=\"c%1\">text <b>%1</b></p>\n").arg(i);
    return lines;
}

inline QString PlainLines(int count)
{
    QString lines;
    for (int i = 0; i < count; ++i)
        lines += QStringLiteral("plain words, line %1\n").arg(i);
    return lines;
}

// The position of the occurrence-th needle in the text, plus a column offset;
// (-1, -1) when there is no such occurrence.
inline CTextPoint PointOf(const QString &text, const QString &needle, int occurrence = 1, int offset = 0)
{
    int at = -1;
    for (int i = 0; i < occurrence; ++i) {
        at = text.indexOf(needle, at + 1);
        if (at < 0)
            return CTextPoint(-1, -1);
    }
    at += offset;
    const int line = text.left(at).count(QLatin1Char('\n'));
    const int lineStart = at > 0 ? text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1 : 0;
    return CTextPoint(at - lineStart, line);
}

// The position after the last character.
inline CTextPoint EndOf(const QString &text)
{
    const int line = text.count(QLatin1Char('\n'));
    return CTextPoint(text.size() - (text.lastIndexOf(QLatin1Char('\n')) + 1), line);
}

// The character offset of a position; positions past the text give its size.
inline int Offset(const QString &text, const CTextPoint &p)
{
    int offset = 0;
    for (int line = 0; line < p.y; ++line) {
        const int lf = text.indexOf(QLatin1Char('\n'), offset);
        if (lf < 0)
            return text.size();
        offset = lf + 1;
    }
    return std::min(offset + p.x, int(text.size()));
}

// A PHP text of count lines "$vN = 'text'; // note" after "<?php", each with eight
// coloured regions: large enough that painting it whole shows.
inline QString AssignmentLines(int count)
{
    QString text = QStringLiteral("<?php\n");
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("$v%1 = 'text'; // note\n").arg(i);
    return text;
}

// Every region as "x,y-x,y kind context", sorted, so two drivers can be compared.
inline QStringList RegionList(const std::vector<TE::SyntaxParser::SRegion> &regions)
{
    QStringList out;
    for (const TE::SyntaxParser::SRegion &region : regions) {
        out << QStringLiteral("%1,%2-%3,%4 %5 %6")
                   .arg(region.m_ptStart.x)
                   .arg(region.m_ptStart.y)
                   .arg(region.m_ptEnd.x)
                   .arg(region.m_ptEnd.y)
                   .arg(region.m_pKind ? QString::fromStdWString(region.m_pKind->GetFullName())
                                       : QStringLiteral("-"))
                   .arg(region.m_nContext);
    }
    out.sort();
    return out;
}

inline QStringList RegionList(const TE::SyntaxParser::CParseDriver &driver)
{
    return RegionList(driver.GetRegions());
}

// "Name[text]" per region in text order, for the regions name(kind) gives a name (line
// breaks inside show as "\n"); the others are left out.
inline QString ListedRegions(const TE::SyntaxParser::CParseDriver &driver,
                             const QString &text,
                             const std::function<QString(const TE::SyntaxParser::ISynRegion *)> &name)
{
    std::vector<TE::SyntaxParser::SRegion> regions = driver.GetRegions();
    std::stable_sort(regions.begin(), regions.end(),
                     [](const TE::SyntaxParser::SRegion &a, const TE::SyntaxParser::SRegion &b) {
                         return a.m_ptStart < b.m_ptStart;
                     });
    QStringList out;
    for (const TE::SyntaxParser::SRegion &region : regions) {
        const QString kind = region.m_pKind ? name(region.m_pKind) : QString();
        if (kind.isEmpty())
            continue;
        const int from = Offset(text, region.m_ptStart);
        QString piece = text.mid(from, Offset(text, region.m_ptEnd) - from);
        piece.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        out << QStringLiteral("%1[%2]").arg(kind, piece);
    }
    return out.join(QLatin1Char(' '));
}

// "Kind[text]" per region in text order, the kinds without the language's prefix
// (other languages' kinds keep theirs behind a "?"); line breaks inside show as "\n".
inline QString NamedRegions(const TE::SyntaxParser::CParseDriver &driver, const QString &text, const QString &language)
{
    const QString prefix = language + QLatin1Char(':');
    return ListedRegions(driver, text, [&prefix](const TE::SyntaxParser::ISynRegion *kind) {
        const QString full = QString::fromStdWString(kind->GetFullName());
        return full.startsWith(prefix) ? full.mid(prefix.size()) : QStringLiteral("?") + full;
    });
}

// "Entry[text]" per region in text order for the kinds the names give (a plug-in's table
// entries, which may share one full name); other kinds are left out.
inline QString EntryRegions(const TE::SyntaxParser::CParseDriver &driver,
                            const QString &text,
                            const std::map<const TE::SyntaxParser::ISynRegion *, QString> &names)
{
    return ListedRegions(driver, text, [&names](const TE::SyntaxParser::ISynRegion *kind) {
        const auto named = names.find(kind);
        return named == names.end() ? QString() : named->second;
    });
}

// A code area's ranges, "x,y-x,y/closed" each.
inline QString AreaRanges(const TE::SyntaxParser::CCodeArea &area)
{
    QStringList out;
    for (const TE::SyntaxParser::CCodeArea::SRange &range : area.m_aRanges)
        out << QStringLiteral("%1,%2-%3,%4/%5")
                   .arg(range.m_ptStart.x)
                   .arg(range.m_ptStart.y)
                   .arg(range.m_ptEnd.x)
                   .arg(range.m_ptEnd.y)
                   .arg(range.m_nClosed);
    return out.join(QLatin1Char(' '));
}

// How a built-in language ("JSON", "QSS", "Python", ...) is installed in a driver; null
// for a name no built-in language has.
inline void (*InstallerOf(const QString &language))(TE::SyntaxParser::CParseDriver &)
{
    for (const TE::SyntaxParser::SBuiltInLanguage &row : TE::SyntaxParser::BuiltInLanguages()) {
        if (language == QString::fromWCharArray(row.language))
            return row.install;
    }
    return nullptr;
}

// The regions of a fresh parse of the text by the languages install puts in a driver.
inline QStringList ScratchRegions(void (*install)(TE::SyntaxParser::CParseDriver &), const QString &text)
{
    TE::SyntaxParser::CParseDriver scratch;
    install(scratch);
    scratch.SetText(text.toStdWString());
    return RegionList(scratch);
}

// Replaces length characters at the offset in both the model and the driver.
inline void Edit(TE::SyntaxParser::CParseDriver &driver, QString &model, int at, int length, const QString &insert)
{
    const CTextPoint from = EndOf(model.left(at));
    const CTextPoint to = EndOf(model.left(at + length));
    model.replace(at, length, insert);
    driver.Replace(from, to, insert.toStdWString());
}

// Empty when every region ends at or after its start and lies within the text's lines;
// else what is wrong with the first region that does not.
inline QString RegionFault(const TE::SyntaxParser::CParseDriver &driver)
{
    const int lines = driver.GetLinesCount();
    for (const TE::SyntaxParser::SRegion &region : driver.GetRegions()) {
        const bool backwards = region.m_ptEnd < region.m_ptStart;
        const bool outside = region.m_ptStart.y < 0 || region.m_ptEnd.y > lines;
        if (!backwards && !outside)
            continue;
        const QString where = QStringLiteral("%1,%2-%3,%4")
                                  .arg(region.m_ptStart.x)
                                  .arg(region.m_ptStart.y)
                                  .arg(region.m_ptEnd.x)
                                  .arg(region.m_ptEnd.y);
        return (backwards ? QStringLiteral("region ends before it starts: ")
                          : QStringLiteral("region outside the text: "))
               + where;
    }
    return QString();
}

// Bad input's three edits: text put at the start, in the middle of the middle line and at
// the end; empty when every region stays sound, else the first fault with the edit.
inline QString EditsKeepRegionsSound(TE::SyntaxParser::CParseDriver &driver,
                                     const std::wstring &atStart,
                                     const std::wstring &inMiddle,
                                     const std::wstring &atEnd)
{
    QString fault = RegionFault(driver);
    if (!fault.isEmpty())
        return QStringLiteral("after the text was set: ") + fault;
    driver.Replace(CTextPoint(0, 0), CTextPoint(0, 0), atStart);
    if (!(fault = RegionFault(driver)).isEmpty())
        return QStringLiteral("after the edit at the start: ") + fault;
    const int middle = driver.GetLinesCount() / 2;
    driver.Replace(CTextPoint(3, middle), CTextPoint(10, middle), inMiddle);
    if (!(fault = RegionFault(driver)).isEmpty())
        return QStringLiteral("after the edit in the middle: ") + fault;
    driver.Replace(CTextPoint(INT_MAX, INT_MAX), CTextPoint(INT_MAX, INT_MAX), atEnd);
    if (!(fault = RegionFault(driver)).isEmpty())
        return QStringLiteral("after the edit at the end: ") + fault;
    return QString();
}

// One random edit, the same on the model text and on the driver: a piece inserted (or
// nothing) at a random place, sometimes over up to five characters. Says what it did.
template<size_t N>
QString RandomEdit(std::mt19937 &random,
                const QString (&pieces)[N],
                QString &model,
                TE::SyntaxParser::CParseDriver &driver)
{
    const int at = int(random() % uint(model.size() + 1));
    const int remove = random() % 3 == 0 ? int(random() % 6) : 0;
    const int removeEnd = std::min(at + remove, int(model.size()));
    const QString insert = random() % 4 == 0 ? QString() : pieces[random() % N];
    const CTextPoint from = EndOf(model.left(at));
    const CTextPoint to = EndOf(model.left(removeEnd));
    model.replace(at, removeEnd - at, insert);
    driver.Replace(from, to, insert.toStdWString());
    return QStringLiteral("\"%1\" at %2 over %3").arg(insert).arg(at).arg(removeEnd - at);
}

// A parsed document of the text in a built-in language, without editor document.
inline boost::shared_ptr<TE::SyntaxParser::CGRDocument> ParsedDocument(const QString &text,
                                                                      const std::wstring &path = L"test.php",
                                                                      const QString &language = QStringLiteral("PHP"))
{
    auto document = boost::make_shared<TE::SyntaxParser::CGRDocument>(nullptr, path);
    if (void (*install)(TE::SyntaxParser::CParseDriver &) = InstallerOf(language))
        install(document->GetDriver());
    document->SetSourceText(text.toStdWString());
    document->Parse(1);
    return document;
}

} // namespace ParserTest
