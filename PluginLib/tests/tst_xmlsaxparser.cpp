// The SAX reader of the plug-ins' data files: what a receiver sees of each element.
#include "PluginLib/XmlSaxParser.h"

#include "Lib/XML/XMLParser.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace TE::XML;

namespace {

// Writes one line per call: "start name a=x" / "end name characters=y".
class CRecorder : public IXmlElementHandler
{
public:
    // Calls in the order they came, so a comparison checks the sequence of events as well as their
    // content.
    QStringList lines;
    // Name of the one attribute shown as " a="; an element without it, or with an empty value,
    // gets no such part.
    QString watch = QStringLiteral("a");

    void StartElement(const SXmlElement &element) override { lines << Line(QStringLiteral("start"), element); }
    void EndElement(const SXmlElement &element) override { lines << Line(QStringLiteral("end"), element); }
    void Characters(const QString &text) override { lines << QStringLiteral("text ") + text; }

private:
    // Empty values are left out, so a line can't tell an absent attribute from an empty one. The
    // text collected for an element is read as an attribute named "characters".
    QString Line(const QString &what, const SXmlElement &element) const
    {
        QString line = what + QLatin1Char(' ') + QString::fromStdWString(element.name);
        const QString a = QString::fromStdWString(element.GetAttr(watch));
        if (!a.isEmpty())
            line += QStringLiteral(" a=") + a;
        const QString text = QString::fromStdWString(element.GetAttr(L"characters"));
        // The copy is needed because replace edits the string in place and text is const. A
        // newline becomes a backslash and an n, which keeps each event on one line.
        if (!text.isEmpty())
            line += QStringLiteral(" characters=") + QString(text).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        return line;
    }
};

} // namespace

class tst_XmlSaxParser : public QObject
{
    Q_OBJECT

private slots:
    void elements_data();
    void elements();
    void malformedThrowsAfterTheElementsBefore();
    void missingFileIsSilent();
    void readsAFile();
};

// The column types must match the types QFETCH names in elements(), which runs once for each row
// added here.
void tst_XmlSaxParser::elements_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("text only at the end")
        << "<hook>abc</hook>" << QStringList{"start hook", "text abc", "end hook characters=abc"};
    // Characters reports both pieces of text, but the end of r carries only "after": the text
    // before a child is not kept for the parent's end.
    QTest::newRow("text after the last child only")
        << "<r>before<c/>after</r>"
        << QStringList{"start r", "text before", "start c", "end c", "text after", "end r characters=after"};
    QTest::newRow("an inner element's text stays its own")
        << "<r><c>x</c></r>" << QStringList{"start r", "start c", "text x", "end c characters=x", "end r"};
    // White space alone is not reported as text; the element's end still gets it.
    QTest::newRow("white space between children")
        << "<r>\n<c/>\n</r>" << QStringList{"start r", "start c", "end c", "end r characters=\\n"};
    // j has no attribute a, so its lines show none even though the enclosing o has a=1 and the
    // sibling before it a=2.
    QTest::newRow("inner attributes, not the outer")
        << "<o a='1'><i a='2'/><j/></o>"
        << QStringList{"start o a=1", "start i a=2", "end i a=2", "start j", "end j", "end o a=1"};
    QTest::newRow("comments and processing instructions skipped")
        << "<?xml version='1.0'?><!-- x --><r a='&lt;'><?pi x?></r>" << QStringList{"start r a=<", "end r a=<"};
}

void tst_XmlSaxParser::elements()
{
    QFETCH(QString, xml);
    QFETCH(QStringList, lines);
    CRecorder recorder;
    CXmlSaxParser parser;
    // With false as the third argument the string is the XML itself; the file tests leave the
    // argument out and pass a path.
    parser.ParseFile(&recorder, xml.toStdWString(), false);
    QCOMPARE(recorder.lines, lines);
}

// The </r> arrives while b is still open, which is the error. What was reported before it must
// have reached the recorder.
void tst_XmlSaxParser::malformedThrowsAfterTheElementsBefore()
{
    CRecorder recorder;
    CXmlSaxParser parser;
    QString message;
    try {
        parser.ParseFile(&recorder, L"<r><a/><b></r>", false);
    } catch (const CXmlError &error) {
        message = QString::fromUtf8(error.what());
    }
    // If nothing is thrown, message stays empty and this check fails too, so no separate check for
    // the exception is needed.
    QVERIFY2(message.startsWith(QStringLiteral("Xml exception: ")), qPrintable(message));
    // Something must follow the prefix, so that the error says what went wrong.
    QVERIFY(message.size() > int(qstrlen("Xml exception: ")));
    // Only the first four lines are compared; whether more follow once the error is met is left
    // open.
    QCOMPARE(recorder.lines.mid(0, 4), (QStringList{"start r", "start a", "end a", "start b"}));
}

void tst_XmlSaxParser::missingFileIsSilent()
{
    QTemporaryDir dir;
    CRecorder recorder;
    CXmlSaxParser parser;
    // The new temporary directory is empty, so the file can't exist. There is no catch here: an
    // exception that got out would fail the test.
    parser.ParseFile(&recorder, (dir.path() + QStringLiteral("/none.xml")).toStdWString());
    QVERIFY(recorder.lines.isEmpty());
}

void tst_XmlSaxParser::readsAFile()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/d.xml");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><e a=\"\xc3\xa9\">t</e></r>\n");
    // Closing flushes the buffered bytes, so the parser finds the whole file when it opens the
    // path.
    file.close();
    CRecorder recorder;
    CXmlSaxParser parser;
    parser.ParseFile(&recorder, path.toStdWString());
    // The bytes C3 A9 are one character in UTF-8; a reader that took each byte as a character
    // would give two and fail here.
    QCOMPARE(recorder.lines, (QStringList{"start r", QString::fromUtf8("start e a=\xc3\xa9"),
                                          "text t", QString::fromUtf8("end e a=\xc3\xa9 characters=t"), "end r"}));
}

QTEST_GUILESS_MAIN(tst_XmlSaxParser)
#include "tst_xmlsaxparser.moc"
