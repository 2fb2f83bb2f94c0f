#pragma once
// What the tests of the Vantor region parsers share: a maker per parser (how it is built,
// how its records read as text), the records' positions as text, and the incremental
// check: seeded random edits typed into a real view of the plug-in test kit, each one
// followed by its own pass, after which the records the parser kept through the edits
// must equal those of a parser of the same kind that sees the text whole.
//
// A fresh parser is attached right before the pass it is compared after: the document's
// parser hands a handler registered since the last pass the whole document, while the
// kept one gets the edit's own change notice in the same pass. One character typed or
// deleted inside a record keeps that record as it was, by design (CRegionEdits::
// KeptAsItWas): after such an edit both sides start again from a whole pass.

#include "App/tests/kit/PluginTestKit.h"

#include "App/Document/TesselDoc.h"
#include "Plugins/Vantor/Components/VantorRegionParser.h"

#include <boost/shared_ptr.hpp>

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One parser kind of the tests' tables.
struct SRegionParserMaker
{
    QString name;
    std::function<boost::shared_ptr<TE::Vantor::CVantorRegionParserBase>(
        TE::SDK::IApplication *app)>
        make;
    // The records as text, everything the parser keeps; the records' positions alone
    // when empty.
    std::function<QString(TE::Vantor::CVantorRegionParserBase &parser)> describe;
};
Q_DECLARE_METATYPE(SRegionParserMaker)

// Every record: its start-end, then every position it holds, as column,line.
inline QString DescribeRecordPositions(TE::Vantor::CVantorRegionParserBase &parser)
{
    QStringList records;
    for (std::size_t i = 0; i < parser.RecordCount(); ++i) {
        QStringList points;
        parser.VisitPositions(i, [&points](TE::Base::CTextPoint &point) {
            points << QStringLiteral("%1,%2").arg(point.x).arg(point.y);
        });
        records << QStringLiteral("%1,%2-%3,%4 [")
                           .arg(parser.RecordStart(i).x)
                           .arg(parser.RecordStart(i).y)
                           .arg(parser.RecordEnd(i).x)
                           .arg(parser.RecordEnd(i).y)
                       + points.join(QLatin1Char(' ')) + QLatin1Char(']');
    }
    return records.join(QStringLiteral(" | "));
}

inline QString DescribeRecords(const SRegionParserMaker &maker,
                               TE::Vantor::CVantorRegionParserBase &parser)
{
    return maker.describe ? maker.describe(parser) : DescribeRecordPositions(parser);
}

// The parser in the document as the document components manager puts it there: among
// the document's components, registered with the document's parser.
inline void EquipDocument(const TE::SyntaxParser::GRDocumentPtr &document,
                          const boost::shared_ptr<TE::Vantor::CVantorRegionParserBase> &parser)
{
    parser->AttachTo(document.get());
    document->AddComponent(parser);
}

// Whether every position of every record lies inside the text (lines of text split at
// line feeds; the position after a line's last character included). An empty answer
// when they all do, else the first one that does not.
inline QString PositionOutside(TE::Vantor::CVantorRegionParserBase &parser, const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString outside;
    for (std::size_t i = 0; i < parser.RecordCount() && outside.isEmpty(); ++i) {
        parser.VisitPositions(i, [&](TE::Base::CTextPoint &point) {
            const bool inside = point.y >= 0 && point.y < lines.size() && point.x >= 0
                                && point.x <= lines[point.y].size();
            if (!inside && outside.isEmpty())
                outside = QStringLiteral("record %1: %2,%3").arg(i).arg(point.x).arg(point.y);
        });
    }
    return outside;
}

// Seeded random edits in and around the arrays of a text: characters typed one by one
// (the ones the parsers look at and plain ones), short snippets pasted, a few characters
// deleted; each at a place near an "array" of the current text.
class CRegionEdits
{
public:
    explicit CRegionEdits(quint32 seed)
        : m_random(seed)
    {}

    // Makes one edit in the document's view; what it did, for the report.
    QString Next(CPluginTestKit &kit, CTesselDoc *document)
    {
        const QString text = kit.Text(document);
        const int at = Place(text);
        const TE::Base::CTextPoint point = PointAt(text, at);
        const int choice = Pick(12);
        if (choice < 6) {
            // Half of these blanks: the edits that only move what follows.
            static const QString kTyped = QStringLiteral("()',=>;$ a_\n#/*x1\"");
            static const QString kBlanks = QStringLiteral(" \n\t");
            const QString typed(choice < 3 ? kTyped.at(Pick(kTyped.size()))
                                           : kBlanks.at(Pick(kBlanks.size())));
            // The keyboard's Return may indent the new line: the line break goes in alone.
            if (typed == QLatin1String("\n"))
                kit.Replace(document, point, point, typed);
            else
                kit.Type(document, point, typed);
            Made(point, point, typed);
            return QStringLiteral("typed %1 at %2,%3").arg(Quoted(typed)).arg(point.x).arg(point.y);
        }
        if (choice == 11) {
            // A blank taken out, where there is one.
            const int blank = text.indexOf(QRegularExpression(QStringLiteral("[ \t\n]")), at);
            if (blank >= 0) {
                kit.Replace(document, PointAt(text, blank), PointAt(text, blank + 1), QString());
                Made(PointAt(text, blank), PointAt(text, blank + 1), QString());
                return QStringLiteral("deleted %1 at %2")
                    .arg(Quoted(text.mid(blank, 1)))
                    .arg(blank);
            }
        }
        if (choice < 8) {
            static const QStringList kSnippets = {
                QStringLiteral("array("),
                QStringLiteral("'type' => "),
                QStringLiteral("), "),
                QStringLiteral("'#title' => t('T'),\n"),
                QStringLiteral("// note\n"),
                QStringLiteral("$field = "),
                QStringLiteral("array('label' => 'L'),"),
                QStringLiteral("/* c */"),
                QStringLiteral("\n\n"),
            };
            const QString &snippet = kSnippets.at(Pick(kSnippets.size()));
            kit.Replace(document, point, point, snippet);
            Made(point, point, snippet);
            return QStringLiteral("pasted %1 at %2,%3")
                .arg(Quoted(snippet))
                .arg(point.x)
                .arg(point.y);
        }
        const int length = std::min(1 + Pick(choice == 10 ? 12 : 2), int(text.size()) - at);
        if (length <= 0) {
            kit.Type(document, point, QStringLiteral(" "));
            Made(point, point, QStringLiteral(" "));
            return QStringLiteral("typed ' ' at %1,%2").arg(point.x).arg(point.y);
        }
        const TE::Base::CTextPoint end = PointAt(text, at + length);
        kit.Replace(document, point, end, QString());
        Made(point, end, QString());
        return QStringLiteral("deleted %1 at %2,%3")
            .arg(Quoted(text.mid(at, length)))
            .arg(point.x)
            .arg(point.y);
    }

    // Whether the last edit was one character typed or deleted on one line, not a ">" or
    // ",", at a place the parser's records hold: the parsers keep their records through
    // it as they are (the definition survives while its inside is typed), where a fresh
    // pass may read the half-typed text otherwise.
    bool KeptAsItWas(TE::Vantor::CVantorRegionParserBase &parser) const
    {
        const bool oneCharacter
            = m_last.y == m_first.y
              && (m_text.isEmpty() ? m_last.x - m_first.x == 1 : m_text.size() == 1)
              && m_text != QLatin1String(">") && m_text != QLatin1String(",")
              && m_text != QLatin1String("(") && m_text != QLatin1String("\n");
        if (!oneCharacter)
            return false;
        for (std::size_t i = 0; i < parser.RecordCount(); ++i) {
            if (TE::Vantor::Within(m_first, parser.RecordStart(i), parser.RecordEnd(i)))
                return true;
        }
        return false;
    }

private:
    void
    Made(const TE::Base::CTextPoint &first, const TE::Base::CTextPoint &last, const QString &text)
    {
        m_first = first;
        m_last = last;
        m_text = text;
    }

    int Pick(int count) { return count > 0 ? int(m_random.bounded(quint32(count))) : 0; }

    // An offset near an "array" of the text (anywhere when there is none).
    int Place(const QString &text)
    {
        std::vector<int> arrays;
        static const QRegularExpression kArray(QStringLiteral("array"),
                                               QRegularExpression::CaseInsensitiveOption);
        for (auto it = kArray.globalMatch(text); it.hasNext();)
            arrays.push_back(it.next().capturedStart());
        if (arrays.empty())
            return Pick(int(text.size()) + 1);
        const int around = arrays[std::size_t(Pick(int(arrays.size())))] - 12 + Pick(80);
        return std::max(0, std::min(int(text.size()), around));
    }

    static TE::Base::CTextPoint PointAt(const QString &text, int offset)
    {
        const QString before = text.left(offset);
        const int line = int(before.count(QLatin1Char('\n')));
        return TE::Base::CTextPoint(offset - (before.lastIndexOf(QLatin1Char('\n')) + 1), line);
    }

    static QString Quoted(QString text)
    {
        return QLatin1Char('"') + text.replace(QLatin1Char('\n'), QStringLiteral("\\n"))
               + QLatin1Char('"');
    }

    QRandomGenerator m_random;
    TE::Base::CTextPoint m_first;
    TE::Base::CTextPoint m_last;
    QString m_text;
};

// Edits the document steps times with the seed's edits, one pass after each, and compares
// the kept parser with a fresh one after every pass. An empty answer when they always
// agreed; else the step, the edits up to it and both descriptions.
inline QString IncrementalAgainstFresh(CPluginTestKit &kit,
                                       CTesselDoc *document,
                                       const SRegionParserMaker &maker,
                                       quint32 seed,
                                       int steps)
{
    const TE::SyntaxParser::GRDocumentPtr parsed = kit.Parsed(document);
    const boost::shared_ptr<TE::Vantor::CVantorRegionParserBase> kept = maker.make(kit.App());
    EquipDocument(parsed, kept);
    parsed->Parse(1);
    CRegionEdits edits(seed);
    QStringList done;
    int compared = 0;
    for (int step = 0; step < steps; ++step) {
        done << edits.Next(kit, document);
        if (edits.KeptAsItWas(*kept)) {
            // Compared again from the next whole pass on.
            kit.RunPendingPass(document);
            parsed->Parse(1);
            continue;
        }
        ++compared;
        const boost::shared_ptr<TE::Vantor::CVantorRegionParserBase> fresh = maker.make(kit.App());
        fresh->AttachTo(parsed.get());
        kit.RunPendingPass(document);
        const QString incremental = DescribeRecords(maker, *kept);
        const QString whole = DescribeRecords(maker, *fresh);
        fresh->Detach();
        if (incremental != whole) {
            parsed->RemoveComponent(kept->GetComponentName());
            return QStringLiteral(
                       "%1, seed %2, step %3\nedits: %4\nkept:  %5\nfresh: %6\ntext:\n%7")
                .arg(maker.name)
                .arg(seed)
                .arg(step)
                .arg(done.mid(std::max(0, int(done.size()) - 5)).join(QStringLiteral("; ")))
                .arg(incremental, whole, kit.Text(document));
        }
    }
    parsed->RemoveComponent(kept->GetComponentName());
    // Most edits are compared.
    if (compared < steps / 2)
        return QStringLiteral("%1, seed %2: only %3 of %4 edits compared")
            .arg(maker.name)
            .arg(seed)
            .arg(compared)
            .arg(steps);
    return QString();
}
