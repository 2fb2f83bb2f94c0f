// The escaping of characters that XML 1.0 cannot hold: a table over the classes of code
// units (controls, line ends, surrogates alone and paired, noncharacters, private use,
// text that looks like the escaped form), every UTF-16 unit on its own, generated texts
// made of the characters that interact, and files that xmllint and Qt's reader accept.
#include "Lib/XML/XmlText.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using TE::XML::EscapeXmlText;
using TE::XML::EXmlPlace;
using TE::XML::IsXmlChar;
using TE::XML::UnescapeXmlText;
using TE::XML::XmlAttributeValue;

// Lets addColumn and QFETCH carry the enum, since Qt Test keeps each cell of a data table as a
// meta type value.
Q_DECLARE_METATYPE(EXmlPlace)

namespace {

// Builds a text from raw UTF-16 units, so a row can hold NUL or a lone surrogate. A plain string
// literal would stop at the NUL, and its conversion from UTF-8 cannot yield an unpaired surrogate.
QString U(std::initializer_list<ushort> units)
{
    QString out;
    for (ushort unit : units)
        out += QChar(unit);
    return out;
}

// Passes the whole text with each index, because a surrogate can be judged only with its
// neighbour. An empty text passes.
bool AllXmlChars(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (!IsXmlChar(text, i))
            return false;
    }
    return true;
}

} // namespace

class tst_XmlText : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot whose name ends in _data first, to fill the rows for the slot of the
    // same name without that ending.
    void table_data();
    void table();
    void everyUnitAlone();
    void generatedTexts();
    void attributeValues_data();
    void attributeValues();
    void filesReadBack();
};

// Expected results use the form _xHHHH_ with four upper-case digits for a unit that cannot be
// kept. An underscore that already starts such a form in the text is itself written as _x005F_, so
// that reading back cannot mistake it for an escape.
void tst_XmlText::table_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<EXmlPlace>("place");
    QTest::addColumn<QString>("escaped");
    const EXmlPlace markup = EXmlPlace::Markup;
    const EXmlPlace cdata = EXmlPlace::CData;

    QTest::newRow("plain") << "a <b> & 'c'" << markup << "a <b> & 'c'";
    QTest::newRow("empty") << "" << markup << "";
    QTest::newRow("tab and line feed") << "a\tb\nc" << cdata << "a\tb\nc";
    QTest::newRow("carriage return in markup") << "a\r\nb" << markup << "a\r\nb";
    // A parser turns a literal CR, or CR LF, into one line feed, and a CDATA section has no
    // character references to prevent that. So the CR takes the underscore form here, while the
    // markup row above keeps it.
    QTest::newRow("carriage return in cdata") << "a\r\nb\r" << cdata << "a_x000D_\nb_x000D_";
    QTest::newRow("nul") << U({'a', 0, 'b'}) << markup << "a_x0000_b";
    QTest::newRow("u+0001") << U({1}) << markup << "_x0001_";
    QTest::newRow("vertical tab") << "\v" << cdata << "_x000B_";
    QTest::newRow("form feed") << "x\fy" << markup << "x_x000C_y";
    QTest::newRow("escape") << "\x1b[0m" << markup << "_x001B_[0m";
    QTest::newRow("u+001f") << U({0x1F}) << markup << "_x001F_";
    QTest::newRow("space") << " " << markup << " ";
    QTest::newRow("delete") << U({0x7F}) << markup << U({0x7F});
    QTest::newRow("c1 control") << U({0x85, 0x9F}) << markup << U({0x85, 0x9F});
    QTest::newRow("u+d7ff") << U({0xD7FF}) << markup << U({0xD7FF});
    QTest::newRow("lone high surrogate") << U({'a', 0xD83D, 'b'}) << markup << "a_xD83D_b";
    QTest::newRow("high surrogate at the end") << U({0xDBFF}) << markup << "_xDBFF_";
    QTest::newRow("lone low surrogate") << U({0xDE00}) << markup << "_xDE00_";
    // In the wrong order neither unit has a partner, so each is escaped by itself.
    QTest::newRow("pair reversed") << U({0xDE00, 0xD83D}) << markup << "_xDE00__xD83D_";
    QTest::newRow("supplementary") << U({0xD83D, 0xDE00}) << cdata << U({0xD83D, 0xDE00});
    QTest::newRow("last code point") << U({0xDBFF, 0xDFFF}) << markup << U({0xDBFF, 0xDFFF});
    // This pair is U+1FFFE: 0x10000 + (0x3F << 10) + 0x3FE. XML 1.0 excludes just FFFE and FFFF of
    // the noncharacters, so it stays as it is.
    QTest::newRow("supplementary noncharacter") << U({0xD83F, 0xDFFE}) << cdata << U({0xD83F, 0xDFFE});
    // The first high surrogate is followed by another high one and is escaped; the second pairs
    // with the low one and stays.
    QTest::newRow("two high, then low") << U({0xD83D, 0xD83D, 0xDE00}) << markup << "_xD83D_" + U({0xD83D, 0xDE00});
    QTest::newRow("private use") << U({0xE000, 0xF8FF}) << markup << U({0xE000, 0xF8FF});
    QTest::newRow("noncharacter fdd0") << U({0xFDD0}) << markup << U({0xFDD0});
    QTest::newRow("u+fffd") << U({0xFFFD}) << markup << U({0xFFFD});
    QTest::newRow("u+fffe") << U({0xFFFE}) << markup << "_xFFFE_";
    QTest::newRow("u+ffff") << U({0xFFFF}) << cdata << "_xFFFF_";
    QTest::newRow("looks escaped") << "_x001B_" << markup << "_x005F_x001B_";
    QTest::newRow("looks escaped, lower case") << "_x00ff_" << markup << "_x005F_x00ff_";
    QTest::newRow("the underscore form") << "_x005F_" << markup << "_x005F_x005F_";
    // The escape written for 0x1B begins with an underscore, which would close the unfinished form
    // before it: _x0041_x001B_ would read back as "A" and then "x001B_". Escaping the first
    // underscore prevents this.
    QTest::newRow("form then escaped character") << "_x0041" + U({0x1B}) << markup << "_x005F_x0041_x001B_";
    QTest::newRow("form then carriage return in cdata") << "_x0041\r" << cdata << "_x005F_x0041_x000D_";
    // In markup the CR stays a CR, so no underscore follows the four digits and nothing needs
    // guarding, unlike in the CDATA row above.
    QTest::newRow("form then carriage return in markup") << "_x0041\r" << markup << "_x0041\r";
    QTest::newRow("five digits") << "_x12345_" << markup << "_x12345_";
    QTest::newRow("three digits") << "_x123_" << markup << "_x123_";
    QTest::newRow("not hex") << "_x12G4_" << markup << "_x12G4_";
    QTest::newRow("upper X") << "_X0041_" << markup << "_X0041_";
    QTest::newRow("unclosed at the end") << "_x0041" << markup << "_x0041";
    // The first underscore is followed by another one and starts no form; the second one does and
    // is escaped.
    QTest::newRow("underscores") << "__x0041__" << markup << "__x005F_x0041__";
    // Reading back consumes the closing underscore of _x001B_, so the x0041_ after it has no
    // opening underscore and needs no guard.
    QTest::newRow("escaped then x form") << U({0x1B}) + "x0041_" << markup << "_x001B_x0041_";
    QTest::newRow("identifier") << "$my_x1234_var" << markup << "$my_x005F_x1234_var";
    QTest::newRow("snake case") << "max_x_value" << markup << "max_x_value";
}

void tst_XmlText::table()
{
    QFETCH(QString, text);
    QFETCH(EXmlPlace, place);
    QFETCH(QString, escaped);
    const QString written = EscapeXmlText(text, place);
    QCOMPARE(written, escaped);
    QCOMPARE(UnescapeXmlText(written), text);
    QVERIFY(AllXmlChars(written));
    if (place == EXmlPlace::CData)
        QVERIFY(!written.contains(QLatin1Char('\r')));
    // The wide forms, where a wide string can hold the text (it has no lone surrogates).
    if (QString::fromStdWString(text.toStdWString()) == text) {
        // Where wchar_t has 32 bits, a surrogate pair becomes a single wide character, so this
        // runs the wide overloads on units that differ from those of QString.
        QCOMPARE(QString::fromStdWString(EscapeXmlText(text.toStdWString(), place)), escaped);
        QCOMPARE(QString::fromStdWString(UnescapeXmlText(written.toStdWString())), text);
    }
}

// The letters on both sides keep a surrogate without a partner, so the whole range D800 to DFFF
// must be refused here.
void tst_XmlText::everyUnitAlone()
{
    // The counter is an int because a 16-bit one would wrap after 0xFFFF and the loop would not
    // end.
    for (int unit = 0; unit <= 0xFFFF; ++unit) {
        const QString text = QStringLiteral("a") + QChar(ushort(unit)) + QStringLiteral("b");
        const bool holds = IsXmlChar(text, 1);
        const bool expected = unit == 0x9 || unit == 0xA || unit == 0xD || (unit >= 0x20 && unit <= 0xD7FF)
            || (unit >= 0xE000 && unit <= 0xFFFD);
        QVERIFY2(holds == expected, qPrintable(QString::number(unit, 16)));
        for (EXmlPlace place : {EXmlPlace::Markup, EXmlPlace::CData}) {
            const QString written = EscapeXmlText(text, place);
            const bool kept = holds && !(place == EXmlPlace::CData && unit == 0xD);
            // Comparing the two truth values catches a needless escape as well as a missing one.
            // For 0xD the text must stay the same in markup and change in CDATA.
            QVERIFY2((written == text) == kept, qPrintable(QString::number(unit, 16)));
            QVERIFY2(AllXmlChars(written), qPrintable(QString::number(unit, 16)));
            QVERIFY2(UnescapeXmlText(written) == text, qPrintable(QString::number(unit, 16)));
        }
    }
}

void tst_XmlText::generatedTexts()
{
    // The characters whose neighbourhood matters, and texts of up to ten of them.
    const QString alphabet = QStringLiteral("_x0F9aG") + U({0x1B, 0xD, 0xD83D, 0xDE00, 0});
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator random(56);
    for (int round = 0; round < 200000; ++round) {
        QString text;
        // The bound is exclusive: lengths run from 0 to 10, and empty texts occur too.
        const int length = int(random.bounded(11));
        for (int i = 0; i < length; ++i)
            text += alphabet.at(int(random.bounded(alphabet.size())));
        for (EXmlPlace place : {EXmlPlace::Markup, EXmlPlace::CData}) {
            const QString written = EscapeXmlText(text, place);
            if (UnescapeXmlText(written) != text || !AllXmlChars(written)) {
                QString units;
                // The failing text is reported as hexadecimal units, as it may hold NUL or lone
                // surrogates that would not print.
                for (const QChar c : text)
                    units += QString::number(c.unicode(), 16) + QLatin1Char(' ');
                QFAIL(qPrintable(QStringLiteral("round trip fails for ") + units));
            }
        }
    }
}

void tst_XmlText::attributeValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "a b/c@d" << "a b/c@d";
    QTest::newRow("markup") << "<a href='x' t=\"y\">&amp;</a>" << "&lt;a href=&apos;x&apos; t=&quot;y&quot;&gt;&amp;amp;&lt;/a&gt;";
    // A parser turns literal tabs and line ends in an attribute value into spaces; character
    // references come through unchanged.
    QTest::newRow("white space") << "a\tb\nc\r\n" << "a&#9;b&#10;c&#13;&#10;";
    QTest::newRow("controls") << "\x1b\f" + U({0, 0xFFFE}) << "_x001B__x000C__x0000__xFFFE_";
    // Two layers meet here: the underscore form is guarded and the ampersand becomes an entity.
    QTest::newRow("looks escaped") << "_x0041_&" << "_x005F_x0041_&amp;";
}

void tst_XmlText::attributeValues()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(XmlAttributeValue(text), written);
    QXmlStreamReader xml(QStringLiteral("<e a=\"") + written + QStringLiteral("\"/>"));
    QVERIFY(xml.readNextStartElement());
    // The reader resolves the entities and references first, and UnescapeXmlText then undoes the
    // underscore forms.
    QCOMPARE(UnescapeXmlText(xml.attributes().value(QLatin1String("a")).toString()), text);
}

void tst_XmlText::filesReadBack()
{
    // Every unit in an element's text, an attribute and a CDATA section of one file.
    QString all;
    // The units stand in rising order, so 0xDBFF meets 0xDC00 and these two form a valid pair; the
    // other surrogates stay alone.
    for (int unit = 1; unit <= 0xFFFF; ++unit)
        all += QChar(ushort(unit));
    all += U({0, 0xD83D, 0xDE00, 0x1B}) + QStringLiteral("_x0041_ ]]> _x001B");
    QString cdata = EscapeXmlText(all, EXmlPlace::CData);
    // A CDATA section ends at the first ]]>, so the text is cut after ]] and a new section starts
    // with the >. The reader joins both parts again in readElementText.
    cdata.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    const QString content = XmlAttributeValue(all);
    const QString document = QStringLiteral("<root a=\"") + content + QStringLiteral("\">\n<t>") + content
        + QStringLiteral("</t>\n<c><![CDATA[") + cdata + QStringLiteral("]]></c>\n</root>");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("all.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(document.toUtf8()) > 0);
    // Closing writes out the buffered data before xmllint opens the file by its path.
    file.close();

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // A machine without xmllint fails this test; it is not skipped.
    QVERIFY2(!xmllint.isEmpty(), "xmllint (libxml2-utils) is needed");
    QProcess lint;
    lint.start(xmllint, {QStringLiteral("--noout"), path});
    QVERIFY(lint.waitForFinished(60000));
    QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().left(2000).constData());

    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(UnescapeXmlText(xml.attributes().value(QLatin1String("a")).toString()), all);
    QVERIFY(xml.readNextStartElement());
    // readElementText leaves the reader at the end tag of t, so the next readNextStartElement
    // finds c.
    QCOMPARE(UnescapeXmlText(xml.readElementText()), all);
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(UnescapeXmlText(xml.readElementText()), all);
    // Reads on to the end of the document, so that an error after the last element is noticed too.
    while (!xml.atEnd())
        xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
}

QTEST_GUILESS_MAIN(tst_XmlText)
#include "tst_xmltext.moc"
