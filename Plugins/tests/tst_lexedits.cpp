// The language plug-ins' colouring follows edits: generated Go and Ruby snippets,
// opened as the program opens files and edited at random places through the view (a
// character typed, a few deleted, a quote, a comment mark or a line end put in), give
// after the pass the regions a fresh parse of the edited text gives.
// TESSEL_LEXDIFF_SEED and TESSEL_LEXDIFF_COUNT give other or more snippets.

#include "App/Document/TesselDoc.h"
#include "App/tests/kit/PluginTestKit.h"
#include "Lib/GRBase/tests/TestKit.h"
#include "LexListings.h"

#include <QtTest>

using namespace LexTests;
using TE::SyntaxParser::GRDocumentPtr;

class TestLexEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void editsMatchFreshParse_data();
    void editsMatchFreshParse();
    void editAfterSupplementaryCharacter();

private:
    // Opens the text; the recorder takes part in the document's passes from the first.
    CTesselDoc *Open(const QString &name, const QString &text, TestKit::CRegionRecorder &recorder);

    std::unique_ptr<CPluginTestKit> m_kit;
};

void TestLexEdits::initTestCase()
{
    m_kit = std::make_unique<CPluginTestKit>();
    QVERIFY(m_kit->IsValid());
    QVERIFY(m_kit->InstallPlugin(QStringLiteral(TESSEL_BIN_DIR "/Plugins/libFerrite.so")));
    QVERIFY(m_kit->InstallPlugin(QStringLiteral(TESSEL_BIN_DIR "/Plugins/libRuby.so")));
    QVERIFY(m_kit->Start());
}

void TestLexEdits::cleanupTestCase()
{
    m_kit.reset();
}

CTesselDoc *TestLexEdits::Open(const QString &name, const QString &text, TestKit::CRegionRecorder &recorder)
{
    boost::signals2::scoped_connection created = m_kit->Parser()->GetDocManager()->sigDocumentCreated.connect(
        [&](const GRDocumentPtr &document) {
            if (auto parser = document->GetParser())
                parser->AddRegionHandler(&recorder);
        });
    return m_kit->Open(name, text);
}

void TestLexEdits::editsMatchFreshParse_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Go") << int(Language::Go);
    QTest::newRow("Ruby") << int(Language::Ruby);
}

void TestLexEdits::editsMatchFreshParse()
{
    QFETCH(int, language);
    const bool go = language == int(Language::Go);
    bool ok = false;
    int seed = qEnvironmentVariableIntValue("TESSEL_LEXDIFF_SEED", &ok);
    if (!ok)
        seed = go ? 8403 : 8404;
    int count = qEnvironmentVariableIntValue("TESSEL_LEXDIFF_COUNT", &ok) / 10;
    if (!ok || count < 1)
        count = 200;
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    static const char *const inserts[] = {"x", " ", "\"", "'", "\\", "/", "*", "#", "\n", "(", "@", "$", "//", "/*", "*/", "é"};
    const QString extension = go ? QStringLiteral(".go") : QStringLiteral(".rb");
    for (int n = 0; n < count; ++n) {
        const QString text = (go ? MakeGoSnippet(random) : MakeRubySnippet(random)).Text();
        TestKit::CRegionRecorder edited;
        CTesselDoc *document = Open(QStringLiteral("e%1").arg(n) + extension, text, edited);
        QVERIFY(document);
        QString before = m_kit->Text(document);
        QStringList steps;
        for (int e = 0; e < 3; ++e) {
            // The editor's columns count UTF-16 units; none falls inside a surrogate pair.
            const QStringList lines = before.split(QLatin1Char('\n'));
            const int line = std::uniform_int_distribution<int>(0, lines.size() - 1)(random);
            const QString &current = lines[line];
            const int width = current.size();
            int column = std::uniform_int_distribution<int>(0, width)(random);
            if (column > 0 && column < width && current[column].isLowSurrogate())
                --column;
            const TE::Base::CTextPoint at(column, line);
            if (std::uniform_int_distribution<int>(0, 3)(random) == 0 && column < width) {
                int length = qMin(width - column, std::uniform_int_distribution<int>(1, 3)(random));
                if (column + length < width && current[column + length].isLowSurrogate())
                    ++length;
                m_kit->Replace(document, at, TE::Base::CTextPoint(column + length, line), QString());
                steps << QStringLiteral("delete %1 at %2:%3").arg(length).arg(line).arg(column);
            } else {
                const QString insert = QString::fromUtf8(inserts[std::uniform_int_distribution<int>(0, 15)(random)]);
                m_kit->Replace(document, at, at, insert);
                steps << QStringLiteral("insert %1 at %2:%3").arg(QString(insert).replace('\n', "\\n")).arg(line).arg(column);
            }
            edited.regions.clear();
            m_kit->RunPendingPass(document);
            before = m_kit->Text(document);
        }
        TestKit::CRegionRecorder fresh;
        CTesselDoc *again = Open(QStringLiteral("f%1").arg(n) + extension, before, fresh);
        QVERIFY(again);
        const QStringList got = TestKit::Describe(edited.regions);
        const QStringList wanted = TestKit::Describe(fresh.regions);
        if (got != wanted) {
            int i = 0;
            while (i < got.size() && i < wanted.size() && got[i] == wanted[i])
                ++i;
            QFAIL(qPrintable(QStringLiteral("snippet %1 %2, then %3:\n%4\nfirst difference at region %5: edited "
                                            "\"%6\", fresh \"%7\"")
                                 .arg(n)
                                 .arg(QString(text).replace('\n', "\\n"), steps.join(", "),
                                      QString(before).replace('\n', "\\n"))
                                 .arg(i)
                                 .arg(got.value(i), wanted.value(i))));
        }
        m_kit->Close(again);
        m_kit->Close(document);
    }
}

// The editor counts a character beyond U+FFFF as two columns, and so does the parser: an
// edit after such a character on its line is re-lexed where it was made.
void TestLexEdits::editAfterSupplementaryCharacter()
{
    const QString text = QString::fromUtf8("\U0001F600 main ynpw\n");
    TestKit::CRegionRecorder edited;
    CTesselDoc *document = Open(QStringLiteral("supplementary.go"), text, edited);
    QVERIFY(document);
    // "(" before "ynpw": "main" becomes a call.
    m_kit->Replace(document, TE::Base::CTextPoint(8, 0), TE::Base::CTextPoint(8, 0), QStringLiteral("("));
    edited.regions.clear();
    m_kit->RunPendingPass(document);
    TestKit::CRegionRecorder fresh;
    CTesselDoc *again = Open(QStringLiteral("supplementary2.go"), m_kit->Text(document), fresh);
    QVERIFY(again);
    QCOMPARE(m_kit->Text(document), QString::fromUtf8("\U0001F600 main (ynpw\n"));
    QCOMPARE(TestKit::Describe(edited.regions), TestKit::Describe(fresh.regions));
    m_kit->Close(again);
    m_kit->Close(document);
}

TESSEL_PLUGIN_KIT_MAIN(TestLexEdits)
#include "tst_lexedits.moc"
