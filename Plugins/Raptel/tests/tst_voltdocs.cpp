// Volt documents in the plug-in test kit, on the real parser and editor buffer: the file
// type and the factory, the code areas the semantic parser publishes and their
// background in the buffer, the marks of brackets without a partner and the pair at
// the caret.

#include "App/tests/kit/FrameworkPluginFixture.h"
#include "App/tests/kit/LanguagePluginChecks.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IGRStructure.h"
#include "Interface/IHighlightManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPreferences.h"
#include "Lib/GRBase/CodeArea.h"
#include "Lib/GRBase/reader.h"
#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/tests/ParserTestText.h"
#include "PluginLib/Language/BracketChecks.h"
#include "PluginLib/Language/LanguageFileType.h"

#include <QtTest>

using TE::Base::CTextPoint;

namespace {

// Serves both as the key for finding the factory and as the language name passed to the embedded
// parser, so it has to match the name the plug-in registers.
const wchar_t kFactory[] = L"Volt";

// The position of the needle's first occurrence, plus a column offset.
CTextPoint At(const QString &text, const QString &needle, int offset = 0)
{
    return ParserTest::PointOf(text, needle, 1, offset);
}

} // namespace

// The plug-in is loaded as a library, as the program would load it. The cases therefore reach its
// pieces through the kit's interfaces and by component name, and cast to the shared parser and
// plug-in classes where the interface shows too little.
class tst_VoltDocs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fileNames_data();
    void fileNames();
    void factoryBuildsVoltDocuments();
    void attachGoesByTheTitle();
    void embeddedParser();
    void codeAreas();
    void codeAreaFollowsTyping();
    void areaBackgroundInTheBuffer();
    void unmatchedBracketMarked();
    void strayCloserAndShapes_data();
    void strayCloserAndShapes();
    void pairAtTheCaret();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    TE::SyntaxParser::GRFactoryPtr Factory() const
    {
        // Looked up afresh on each call, so no case holds a factory longer than it needs.
        return Kit()->Parser()->GetDocManager()->FindFactory(kFactory);
    }
    TE::Editor::SDocCharData Char(CTesselDoc *document, const CTextPoint &at) const
    {
        return document->GetBuffer()->GetCharData(at.x, at.y);
    }
    std::uint32_t InvalidBack() const
    {
        TE::SDK::IPreferenceVariable *invalid
            = Kit()->App()->GetASManager()->FindVariable(L"Editor:Invalid code");
        // The variable holds a pair of colours, of which the second is compared with the
        // background. A missing variable gives 0, which initTestCase() rules out.
        return invalid ? std::uint32_t(invalid->GetColor(0, 0).nSecond) : 0;
    }
    // The published area's ranges, "x,y-x,y/closed ...".
    QString Ranges(CTesselDoc *document) const
    {
        TE::SyntaxParser::ILanguageKeeper *keeper = Kit()->Parsed(document)->GetLanguageKeeper();
        // The cast gives null both when the document has no Volt area and when the area is of
        // another class; either reads as "none". A found area reads like "5,0-8,0/1": start, end,
        // and 1 for closed or 0 for still open.
        auto *area = dynamic_cast<TE::SyntaxParser::CCodeArea *>(keeper->GetCodeArea(L"Volt"));
        if (!area)
            return QStringLiteral("none");
        return ParserTest::AreaRanges(*area);
    }
    CTesselDoc *OpenVolt(const QString &name, const QString &text)
    {
        // Runs the pending pass so that the areas are there when the caller asks for them. A
        // document that could not be opened is handed back as null, so callers verify the result
        // before using it.
        CTesselDoc *document = Kit()->Open(name, text);
        if (document && Kit()->Parsed(document))
            Kit()->RunPendingPass(document);
        return document;
    }

    CFrameworkPluginFixture m_fixture;
};

void tst_VoltDocs::initTestCase()
{
    QVERIFY2(m_fixture.Start(
                 {QStringLiteral("libRaptel.so"), L"Raptel", L"Raptel", {L"Raptel"}, QString()}),
             qPrintable(m_fixture.Error()));
    // Checked once here, since the cases use the factory without testing it for null.
    QVERIFY(Factory());
    // The marking cases compare backgrounds with this colour; if it were 0 for want of the
    // variable, they would be comparing with nothing meaningful.
    QVERIFY(InvalidBack() != 0);
}

void tst_VoltDocs::cleanupTestCase()
{
    m_fixture.Stop();
}

void tst_VoltDocs::fileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("yes");
    QTest::newRow("a/b.volt") << "a/b.volt" << true;
    QTest::newRow("a/b.Volt") << "a/b.Volt" << true;
    // The end of the name decides: ".volt" followed by another ending does not count.
    QTest::newRow("a/b.volt.html") << "a/b.volt.html" << false;
    // The ending belongs to the folder here, not to the file.
    QTest::newRow("a.volt/b") << "a.volt/b" << false;
    QTest::newRow("volt") << "volt" << false;
}

void tst_VoltDocs::fileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, yes);
    // Searches the registered types by language name, because the type's id is "raptel" and not
    // "Volt". It stays null if there is no such type or it is of another class, and the check
    // after the loop stops the case then.
    TE::PluginLib::CLanguageFileType *registered = nullptr;
    for (TE::SDK::IFileType *type : Kit()->App()->GetDocManager()->GetFileTypes()) {
        if (type->GetLanguageName() == L"Volt")
            registered = dynamic_cast<TE::PluginLib::CLanguageFileType *>(type);
    }
    QVERIFY(registered);
    QCOMPARE(QString::fromStdWString(registered->GetId()), QStringLiteral("raptel"));
    QCOMPARE(registered->IsFileOfType(name.toStdWString()), yes);
    // The factory claims nothing by the name: the file type leads the parser to it.
    CTesselDoc document;
    document.SetTitleString(name.toStdWString());
    QVERIFY(!Factory()->IsMyDocument(&document));
}

void tst_VoltDocs::factoryBuildsVoltDocuments()
{
    CTesselDoc *document
        = OpenVolt(QStringLiteral("index.volt"), QStringLiteral("<p>{{ x }}</p>\n"));
    QVERIFY(document);
    const TE::SyntaxParser::GRDocumentPtr parsed = Kit()->Parsed(document);
    QCOMPARE(QString::fromStdWString(parsed->GetLanguage()), QStringLiteral("Volt"));
    QStringList order;
    // Only the plug-in's own pieces are kept, recognised by the "CVolt" prefix; the parser's other
    // components may change without breaking the case. The comparison afterwards covers the order
    // as well: the validator stands before the semantic parser, and a third piece would fail it.
    for (const auto &component :
         dynamic_cast<TE::SyntaxParser::CGRDocument *>(parsed.get())->Components()) {
        const QString name = QString::fromStdWString(component->GetComponentName());
        if (name.startsWith(QLatin1String("CVolt")))
            order << name;
    }
    QCOMPARE(order, (QStringList{"CVoltCodeValidator", "CVoltSemanticParser"}));
    // Not asked to create: nothing happens.
    TE::SyntaxParser::GRDocumentPtr scratch
        = boost::make_shared<TE::SyntaxParser::CGRDocument>(nullptr, L"scratch.volt");
    // The last argument, 0, withholds the request to create, even though the document passed along
    // is a Volt one.
    QVERIFY(!Factory()->CreateDocument(scratch, document, 0));
    QVERIFY(scratch->GetComponents(L"CVoltSemanticParser").empty());
    // Offered again: one set of pieces.
    for (int round = 0; round < 2; ++round)
        Kit()->Parser()->GetDocManager()->ReofferDocuments(L"Volt");
    // Each reoffer lets the factory attach again; without a check for pieces already present the
    // counts would have grown to 3.
    QCOMPARE(int(parsed->GetComponents(L"CVoltSemanticParser").size()), 1);
    QCOMPARE(int(parsed->GetComponents(L"CVoltCodeValidator").size()), 1);
    Kit()->Close(document);
}

void tst_VoltDocs::attachGoesByTheTitle()
{
    // ".volt" anywhere in the title, in that case.
    CTesselDoc *html
        = OpenVolt(QStringLiteral("index.volt.html"), QStringLiteral("<p>{{ x }}</p>\n"));
    QVERIFY(html);
    // The file type does not accept "index.volt.html", as fileNames() shows, yet the document
    // turns out as Volt: attaching follows a rule of its own.
    QCOMPARE(QString::fromStdWString(Kit()->Parsed(html)->GetLanguage()), QStringLiteral("Volt"));
    QCOMPARE(int(Kit()->Parsed(html)->GetComponents(L"CVoltSemanticParser").size()), 1);

    CTesselDoc *plain = OpenVolt(QStringLiteral("page.html"), QStringLiteral("<p>{{ x }}</p>\n"));
    QVERIFY(plain);
    QCOMPARE(QString::fromStdWString(Kit()->Parsed(plain)->GetLanguage()),
             QStringLiteral("HTMLGRDocFactory"));
    // The title is all that counts; another case is left to the file type.
    CTesselDoc upper;
    // Has to be tried before the lower-case title, because attaching changes the language of the
    // parsed document and would hide that this title does nothing.
    upper.SetTitleString(L"INDEX.VOLT");
    Factory()->AttachToDocument(Kit()->Parsed(plain), &upper, 0);
    QVERIFY(Kit()->Parsed(plain)->GetComponents(L"CVoltSemanticParser").empty());
    QCOMPARE(QString::fromStdWString(Kit()->Parsed(plain)->GetLanguage()),
             QStringLiteral("HTMLGRDocFactory"));
    CTesselDoc lower;
    lower.SetTitleString(L"x.volt.html");
    // The title comes from a document unrelated to the parsed one, whose own name is still
    // "page.html". The parsed document becomes Volt all the same, so neither its name nor its text
    // is consulted.
    Factory()->AttachToDocument(Kit()->Parsed(plain), &lower, 0);
    QCOMPARE(int(Kit()->Parsed(plain)->GetComponents(L"CVoltSemanticParser").size()), 1);
    QCOMPARE(QString::fromStdWString(Kit()->Parsed(plain)->GetLanguage()), QStringLiteral("Volt"));
    Kit()->Close(html);
    Kit()->Close(plain);
}

void tst_VoltDocs::embeddedParser()
{
    LanguageChecks::EmbeddedParsers(
        *Kit(), kFactory, QString(), L"<p>{{ x }}</p>", {L"volt", L"HTML"});
    // A failed check inside the helper leaves only the helper, not this function, so the failure
    // has to be asked for before going on.
    if (QTest::currentTestFailed())
        return;
    // Without a host the base state is its own parent: the regions end, nothing recurses.
    CPlainStorage storage;
    const QString text = QStringLiteral("<p>{{ x }}</p>");
    auto reader = boost::make_shared<TE::SyntaxParser::CSimpleReader>(text.toStdWString());
    QVERIFY(Factory()->CreateEmbeddedParser(&storage, reader, kFactory));
    // The driver is expected as the second component in the storage, so this depends on the order
    // in which CreateEmbeddedParser() adds them.
    auto *driver = dynamic_cast<TE::SyntaxParser::CParseDriver *>(storage.components[1].get());
    QVERIFY(driver);
    driver->SetText(text.toStdWString());
    // An empty string means that no fault was found in the regions.
    QCOMPARE(ParserTest::RegionFault(*driver), QString());
    // Asked separately, so that a text which produced no regions at all does not pass for a good
    // result.
    QVERIFY(!driver->GetRegions().empty());
}

void tst_VoltDocs::codeAreas()
{
    const QString text = QStringLiteral("<p>{{ a }}</p>\n{% if b %}\n");
    CTesselDoc *document = OpenVolt(QStringLiteral("areas.volt"), text);
    QVERIFY(document);
    // The area covers what lies between the delimiters, blanks included, with the end exclusive.
    // In the first line "{{" takes columns 3 and 4 and "}}" starts at 8, hence 5 to 8; in the
    // second "{%" takes 0 and 1 and "%}" starts at 8, hence 2 to 8.
    const QString two = QStringLiteral("5,0-8,0/1 2,1-8,1/1");
    QCOMPARE(Ranges(document), two);
    // Repeated passes must rebuild the ranges, not add to them: an area that was only appended to
    // would list the same two over and over.
    for (int pass = 0; pass < 3; ++pass)
        Kit()->Parsed(document)->Parse(1);
    QCOMPARE(Ranges(document), two);
    TE::SyntaxParser::ILanguageKeeper *keeper = Kit()->Parsed(document)->GetLanguageKeeper();
    QCOMPARE(QString::fromStdWString(keeper->GetLanguageAt(At(text, "a }}"))),
             QStringLiteral("Volt"));
    // One column into the closing tag, clear of the border with the Volt tag.
    QCOMPARE(QString::fromStdWString(keeper->GetLanguageAt(At(text, "</p>", 1))),
             QStringLiteral("HTML"));
    // The semantic parser taken away takes its area along: later passes find none.
    Kit()->Parsed(document)->RemoveComponent(L"CVoltSemanticParser");
    QCOMPARE(Ranges(document), QStringLiteral("none"));
    // A further pass shows that nothing else in the document publishes the area again once the
    // semantic parser is gone.
    Kit()->Parsed(document)->Parse(1);
    QCOMPARE(Ranges(document), QStringLiteral("none"));
    Kit()->Close(document);

    CTesselDoc *open
        = OpenVolt(QStringLiteral("open.volt"), QStringLiteral("<p>{{ a }}</p>{% for x"));
    QVERIFY(open);
    // The second tag starts at column 14, so its code begins at 16. It has no "%}" and runs to the
    // end of the text at 22, marked 0 for not closed.
    QCOMPARE(Ranges(open), QStringLiteral("5,0-8,0/1 16,0-22,0/0"));
    Kit()->Close(open);
}

void tst_VoltDocs::codeAreaFollowsTyping()
{
    const QString text = QStringLiteral("{{ a }} x {{ b }}\n");
    CTesselDoc *document = OpenVolt(QStringLiteral("typing.volt"), text);
    QVERIFY(document);
    QCOMPARE(Ranges(document), QStringLiteral("2,0-5,0/1 12,0-15,0/1"));
    // Typed between the tags: the second moves, still two.
    Kit()->Type(document, CTextPoint(8, 0), QStringLiteral("yy"));
    Kit()->RunPendingPass(document);
    QCOMPARE(Ranges(document), QStringLiteral("2,0-5,0/1 14,0-17,0/1"));
    // A tag typed after opening becomes an area.
    Kit()->Type(document, CTextPoint(0, 1), QStringLiteral("{{ c }}"));
    Kit()->RunPendingPass(document);
    QCOMPARE(Ranges(document), QStringLiteral("2,0-5,0/1 14,0-17,0/1 2,1-5,1/1"));
    Kit()->Close(document);
}

void tst_VoltDocs::areaBackgroundInTheBuffer()
{
    const QString text = QStringLiteral("<p>{{ name }}</p>\n");
    CTesselDoc *document = OpenVolt(QStringLiteral("back.volt"), text);
    QVERIFY(document);
    const CTextPoint inside = At(text, "name");
    // The background reaches the buffer some time after the pass, so the check is repeated with
    // the event loop running until it holds or the time is up. Once it holds, the colours around
    // it can be compared directly.
    QTRY_COMPARE(Char(document, inside).m_nBkColor, std::uint32_t(0xFEFCF5));
    // The region's own text colour stays over the background.
    QCOMPARE(Char(document, inside).m_nColor, std::uint32_t(0x880000));
    // The blank after "{{" is part of the area and is coloured like the word.
    QCOMPARE(Char(document, At(text, " name")).m_nBkColor, std::uint32_t(0xFEFCF5));
    // The delimiters and the HTML keep their own.
    QCOMPARE(Char(document, At(text, "{{")).m_nColor, std::uint32_t(0x6464FF));
    QVERIFY(Char(document, At(text, "{{")).m_nBkColor != 0xFEFCF5);
    QVERIFY(Char(document, At(text, "</p>", 2)).m_nBkColor != 0xFEFCF5);
    // The tag taken away: its text loses the background.
    Kit()->Replace(document, At(text, "}}"), At(text, "</p>"), QString());
    Kit()->RunPendingPass(document);
    Kit()->Replace(document, At(text, "{{"), At(text, "{{", 2), QString());
    Kit()->RunPendingPass(document);
    QCOMPARE(Kit()->Text(document), QStringLiteral("<p> name </p>\n"));
    // Column 4 is the "n" of "name" once the opening delimiter is gone.
    QTRY_VERIFY(Char(document, CTextPoint(4, 0)).m_nBkColor != 0xFEFCF5);
    Kit()->Close(document);
}

void tst_VoltDocs::unmatchedBracketMarked()
{
    const QString text = QStringLiteral("<p>{{ f(a }}</p>\n");
    CTesselDoc *document = OpenVolt(QStringLiteral("marks.volt"), text);
    QVERIFY(document);
    const CTextPoint paren = At(text, "(");
    // The "(" at column 7 is never closed inside the tag. The mark comes with a delay, hence the
    // retry; the next check shows that the neighbouring "a" is left alone.
    QTRY_COMPARE(Char(document, paren).m_nBkColor, InvalidBack());
    QVERIFY(Char(document, At(text, "a }}")).m_nBkColor != InvalidBack());
    // The next change paints it back in its first character's colours: the area's.
    Kit()->Type(document, At(text, "</p>", 4), QStringLiteral("x"));
    // Checked at once, before the pending pass: the mark has to go with the change itself. The
    // pass then finds the bracket unmatched again and the mark returns.
    QCOMPARE(Char(document, paren).m_nBkColor, std::uint32_t(0xFEFCF5));
    Kit()->RunPendingPass(document);
    QTRY_COMPARE(Char(document, paren).m_nBkColor, InvalidBack());
    // Without "Editor:Invalid code" to paint with nothing is marked.
    TE::PluginLib::CBracketValidator bare(nullptr, L"Volt", L"CBareValidator");
    bare.Attach(Kit()->Parsed(document).get());
    QVERIFY(!bare.CanMark());
    // Run on a document that does have an unmatched bracket, so an empty list of marks comes from
    // the missing colour and not from a lack of faults.
    bare.Check();
    QVERIFY(bare.GetMarks().empty());
    // Closed: no mark after the pass.
    Kit()->Type(document, At(text, "a }}", 1), QStringLiteral(")"));
    Kit()->RunPendingPass(document);
    QTRY_COMPARE(Char(document, paren).m_nBkColor, std::uint32_t(0xFEFCF5));
    Kit()->Close(document);
}

void tst_VoltDocs::strayCloserAndShapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QStringList>("unmarked");
    QTest::newRow("closer alone") << "{{ a) }}" << QStringList{")"} << QStringList{"a"};
    // Neither bracket is a partner for the other, so both are marked, not just the closing one.
    QTest::newRow("closer of another shape")
        << "{{ f(a] }}" << QStringList{"(", "]"} << QStringList{"a"};
    // The needle "{b" stands for the opening brace, since "{" alone would find the delimiter at
    // the start of the text. The ")" is the last of the brackets, so it stays unmarked only if the
    // nested pairs before it were matched properly.
    QTest::newRow("nested of every shape")
        << "{{ f([a], {b: 1}) }}" << QStringList() << QStringList{"(", "[", "{b", ")"};
}

void tst_VoltDocs::strayCloserAndShapes()
{
    QFETCH(QString, text);
    QFETCH(QStringList, marked);
    QFETCH(QStringList, unmarked);
    CTesselDoc *document = OpenVolt(QStringLiteral("shapes.volt"), text + QLatin1Char('\n'));
    QVERIFY(document);
    // The marks arrive with a delay, so the expected ones are waited for first; in the rows that
    // have some, the unmarked characters are then looked at with the marking already in place.
    for (const QString &needle : marked)
        QTRY_COMPARE(Char(document, At(text, needle)).m_nBkColor, InvalidBack());
    for (const QString &needle : unmarked)
        QVERIFY2(Char(document, At(text, needle)).m_nBkColor != InvalidBack(), qPrintable(needle));
    Kit()->Close(document);
}

void tst_VoltDocs::pairAtTheCaret()
{
    const QString text = QStringLiteral("<p>{{ f(a) }} x</p>\n");
    CTesselDoc *document = OpenVolt(QStringLiteral("pairs.volt"), text);
    QVERIFY(document);
    // Built here on the parsed document and asked directly, so the case does not depend on the
    // editor drawing anything. The document stays open for as long as the handler is used.
    TE::PluginLib::CBracketPairHighlighter handler(Kit()->Parsed(document).get(), L"Volt");
    auto show = [&](const CTextPoint &at) {
        QStringList out;
        // Only columns are written out, which is enough because the text has a single line with
        // brackets.
        for (const TE::SyntaxParser::SGRRange &range : handler.GetHighlights(at))
            out << QStringLiteral("%1-%2").arg(range.start.x).arg(range.end.x);
        return out.join(QLatin1Char(' '));
    };
    // The caret at column 8 stands directly behind the "(" at 7, whose partner is the ")" at 9;
    // each is given as a range one character wide.
    QCOMPARE(show(At(text, "a)")), QStringLiteral("7-8 9-10"));
    // No bracket touches the caret here, and the place lies outside the Volt tag: nothing is
    // highlighted, as at the very start of the text.
    QCOMPARE(show(At(text, "x")), QString());
    QCOMPARE(show(CTextPoint(0, 0)), QString());
    Kit()->Close(document);
}

// Supplies main() for this test program; the moc output has to follow in the same source file
// because the class with Q_OBJECT is declared here.
TESSEL_PLUGIN_KIT_MAIN(tst_VoltDocs)
#include "tst_voltdocs.moc"
