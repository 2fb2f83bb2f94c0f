// Savvo templates through the command-line region lister (the plug-in loaded and switched
// on as the program does, the files opened as the program opens them): the Savvo regions
// of each case as "text=Kind" (the kind's name after "Savvo:"), HTML around them left
// out; a damaged template still lists regions that are sound; switched off, none is Savvo.

#include "LexListings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace LexTests;

namespace {

QString Plugin()
{
    return QStringLiteral(TESSEL_BIN_DIR "/Plugins/libSavvo.so");
}

int Offset(const QStringList &lines, const SPoint &p)
{
    int offset = 0;
    for (int i = 0; i < p.line && i < lines.size(); ++i)
        offset += lines[i].size() + 1;
    return offset + p.col;
}

// The spans come as line and column points, so both ends are turned into offsets to cut the piece
// out of the text. The pieces keep the order of the listing, which makes the comparison check
// order as well as kinds.
QString SavvoList(const SFileListing &listing, const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList out;
    for (const SSpan &span : listing.items) {
        if (!span.kind.startsWith(QLatin1String("Savvo:")))
            continue;
        const int from = Offset(lines, span.start);
        QString piece = text.mid(from, Offset(lines, span.end) - from);
        // A line end becomes a visible sign, which keeps the joined result on one line; the "tag
        // across lines" case expects it as a region of its own.
        piece.replace(QLatin1Char('\n'), QStringLiteral("\u23ce"));
        // Six is the length of "Savvo:", which the check above has made sure of.
        out << piece + QLatin1Char('=') + span.kind.mid(6);
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestSavvoGolden : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void regions_data();
    void regions();
    void switchedOff();

private:
    // Lists the texts, each as a file of that name.
    CListing List(const QStringList &names, const QStringList &texts, bool active);

    QTemporaryDir m_dir;
};

void TestSavvoGolden::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(Plugin()));
}

// Every failure gives an empty listing, which the callers notice by requiring exactly one file
// before they call front().
CListing TestSavvoGolden::List(const QStringList &names, const QStringList &texts, bool active)
{
    QStringList arguments{QStringLiteral("--plugin"), Plugin()};
    if (active)
        arguments << QStringLiteral("--active");
    for (int i = 0; i < names.size(); ++i) {
        // The file object lives for one turn of the loop, so its destructor has closed and flushed
        // the file before the program reads it. Opening for writing only truncates, so a name used
        // twice holds just the newer text.
        QFile file(m_dir.filePath(names[i]));
        if (!file.open(QIODevice::WriteOnly) || file.write(texts[i].toUtf8()) < 0)
            return {};
        arguments << file.fileName();
    }
    QString output;
    QString error;
    if (!RunProgram(QStringLiteral(TESSEL_LEX_DRIVER), arguments, output, error)) {
        qWarning() << error;
        return {};
    }
    return ReadDriverListing(output);
}

void TestSavvoGolden::regions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // In the expected strings the first "=" after a piece separates it from its kind, so "==Savvo
    // Base" is the piece "=" itself. The blank between "foo" and "a" belongs to no listed region.
    QTest::newRow("function with a quoted parameter")
        << "call.tpl" << "<p>{foo a=\"b\"}</p>\n"
        << "{=Savvo Base foo=Function Name a=Function param name ==Savvo Base \"=Savvo String b=Savvo String "
           "\"=Savvo String }=Savvo Base";
    QTest::newRow("empty comment") << "comment.tpl" << "{**}\n" << "{=Savvo Comment *=Savvo Comment *}=Savvo Comment";
    QTest::newRow("no tag after a blank or before a closer") << "plain.tpl" << "<p>{ x} {}</p>\n" << "";
    QTest::newRow("method call")
        << "call.TPL" << "{$u->m()}\n"
        << "{=Savvo Base $=Var Dollar u=Var Name ->=Savvo Base m=Method call (=Savvo Base )=Savvo Base }=Savvo Base";
    // The blank before the second "#" changes the kind of "c" from Var Name to Savvo Base, while
    // both "#" stay Var Grate.
    QTest::newRow("config variables")
        << "conf.tpl.html" << "{#c#}{#c #}\n"
        << "{=Savvo Base #=Var Grate c=Var Name #=Var Grate }=Savvo Base {=Savvo Base #=Var Grate c=Savvo Base "
           "#=Var Grate }=Savvo Base";
    QTest::newRow("closing tag") << "close.tpl" << "{/if}\n" << "{=Savvo Base /if=Function Name }=Savvo Base";
    QTest::newRow("modifier against a blank after the bar")
        << "mod.html" << "{$a|upper}{$a| upper}\n"
        << "{=Savvo Base $=Var Dollar a=Var Name |=Savvo Base upper=Savvo Modifier }=Savvo Base {=Savvo Base "
           "$=Var Dollar a=Var Name |=Savvo Base upper=Function param name }=Savvo Base";
    // Here the comparison, the number and the closer form a single region, "> 5}", inner blank
    // included.
    QTest::newRow("condition ends in one closer")
        << "if.tpl" << "{if $a > 5}\n" << "{=Savvo Base if=Function Name $=Var Dollar a=Var Name > 5}=Savvo Base";
    QTest::newRow("tag in an attribute value")
        << "attr.tpl" << "<a href=\"{$u}\">x</a>\n" << "{=Savvo Base $=Var Dollar u=Var Name }=Savvo Base";
    QTest::newRow("tag across lines")
        << "lines.tpl" << "{foo\na=$b}\n"
        << "{=Savvo Base foo=Function Name \u23ce=Savvo Base a=Function param name ==Savvo Base $=Var Dollar "
           "b=Var Name }=Savvo Base";
}

void TestSavvoGolden::regions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const CListing listing = List({name}, {text}, true);
    QCOMPARE(int(listing.size()), 1);
    QCOMPARE(listing.front().second.errors, 0);
    QCOMPARE(SavvoList(listing.front().second, text), expected);
}

void TestSavvoGolden::switchedOff()
{
    const QString text = QStringLiteral("<p>{foo a=\"b\"}{$x}</p>\n");
    const CListing listing = List({QStringLiteral("off.tpl")}, {text}, false);
    QCOMPARE(int(listing.size()), 1);
    QCOMPARE(SavvoList(listing.front().second, text), QString());
    // An empty Savvo list would also come from a file that was not listed at all, so some other
    // region has to be there.
    QVERIFY(!listing.front().second.items.isEmpty());
}

QTEST_GUILESS_MAIN(TestSavvoGolden)
#include "tst_savvogolden.moc"
