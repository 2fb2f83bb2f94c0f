// The Twig plug-in in the plug-in test kit, on the real parser, editor buffer and help
// manager: the switch and its stored state, the menu, the colours, the file type and the
// factory, and in Twig documents the unpaired brackets painted in "Editor:Invalid code"
// and the pair the highlight manager answers.

#include "App/tests/kit/FrameworkPluginFixture.h"
#include "App/tests/kit/LanguagePluginChecks.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IGRStructure.h"
#include "Interface/IHighlightManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPreferences.h"
#include "PluginLib/Language/LanguageComponent.h"
#include "PluginLib/Language/LanguageFileType.h"

#include <QtTest>

#include <random>

using TE::Base::CTextPoint;

// Tests the plug-in in one kit that is started once and shared by the whole run, so state left by
// one test would reach the next. For that reason the plug-in is switched off before each test, and
// tests that change something shared put it back. The document tests follow one path: open a text,
// run the pending parser pass, then read the backgrounds of single characters or the ranges of the
// highlight manager. Unpaired brackets are recognised by their background alone, which is compared
// with the colour set for invalid code.
Q_DECLARE_METATYPE(TE::Base::CTextPoint)

namespace {
// Used both to find the factory and to check which one built a document.
const wchar_t kFactory[] = L"TwigGRDocFactory";
}

class tst_TwigPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void stored_data();
    void stored();
    void activateFlips();
    void twigFileSwitchesOn();
    void menu();
    void colours();
    void fileTypeAndFactory_data();
    void fileTypeAndFactory();
    void takenOverOnce();
    void marks_data();
    void marks();
    void markGoesWhenPaired();
    void pairs_data();
    void pairs();
    void areasFollowEdits();
    void noHtmlFactory();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    // The plug-in's first activate handler, which stands for its switch.
    TE::SDK::IPluginActivateHandler *Row() const { return m_fixture.Handler(0); }
    // Finds the type by its full filter text and answers null if none has it, which the callers
    // check.
    TE::SDK::IFileType *FileType() const
    {
        for (TE::SDK::IFileType *type : Kit()->App()->GetDocManager()->GetFileTypes()) {
            if (type->GetFilter() == L"Twig File (*.twig)|*.twig|")
                return type;
        }
        return nullptr;
    }
    // Reads the buffer the editor paints from, so it sees what the latest pass has applied and
    // nothing that is still pending.
    std::uint32_t Back(CTesselDoc *document, const CTextPoint &at) const
    {
        return document->GetBuffer()->GetCharData(at.x, at.y).m_nBkColor;
    }
    // The second colour of the variable is the background. Zero stands for a missing variable, and
    // initTestCase rules that out, because otherwise unpainted characters could pass for marked
    // ones.
    std::uint32_t InvalidBack() const
    {
        TE::SDK::IPreferenceVariable *invalid = Kit()->App()->GetASManager()->FindVariable(L"Editor:Invalid code");
        return invalid ? std::uint32_t(invalid->GetColor(0, 0).nSecond) : 0;
    }
    // The columns of line 0 painted in the invalid-code background, "3 8".
    QString Marked(CTesselDoc *document, int length) const
    {
        // Column numbers instead of a count, so that a mark on the wrong bracket fails as well.
        QStringList out;
        for (int x = 0; x < length; ++x) {
            if (Back(document, CTextPoint(x, 0)) == InvalidBack())
                out << QString::number(x);
        }
        return out.join(QLatin1Char(' '));
    }
    // Gives the ranges as text, such as "5,0-6,0 7,0-8,0" for a pair at columns 5 and 7, with the
    // end of each range one past the bracket.
    QString Pair(CTesselDoc *document, const CTextPoint &at) const
    {
        // The layer's own handler answers the keeper's bracket pairs too: the same ranges.
        QStringList ranges = m_fixture.HighlightsAt(document, at);
        ranges.removeDuplicates();
        return ranges.join(QLatin1Char(' '));
    }

    CFrameworkPluginFixture m_fixture;
};

void tst_TwigPlugin::initTestCase()
{
    QVERIFY2(m_fixture.Start({QStringLiteral("libTwig.so"), L"Twig Plugin", L"Twig", {}, QString()}),
             qPrintable(m_fixture.Error()));
    // Nothing stored: off, and a save writes "none".
    QVERIFY(!Row()->IsActive());
    QCOMPARE(m_fixture.SavedState(), QStringLiteral("none"));
    QCOMPARE(QString::fromStdWString(Row()->GetName()), QStringLiteral("Twig"));
    QVERIFY(InvalidBack() != 0);
}

// Runs before each data row too. Activate flips the state, so it is called only when the plug-in
// is on; an unconditional call would switch it on half of the time.
void tst_TwigPlugin::init()
{
    if (Row()->IsActive())
        Row()->Activate(false);
    QVERIFY(!Row()->IsActive());
}

void tst_TwigPlugin::cleanupTestCase()
{
    m_fixture.Stop();
}

// Only the exact word counts: another case or a trailing blank reads as off.
void tst_TwigPlugin::stored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("on");
    QTest::newRow("absent") << QString() << false;
    QTest::newRow("Active") << "Active" << false;
    QTest::newRow("with a blank") << "active " << false;
    QTest::newRow("active") << "active" << true;
}

void tst_TwigPlugin::stored()
{
    QFETCH(QString, stored);
    QFETCH(bool, on);
    m_fixture.SetStored(stored);
    // Loads again within the running program, so the stored value has to replace the state in
    // force. "Active" is read as off and is then saved as "none".
    m_fixture.Plugin()->LoadState();
    QCOMPARE(Row()->IsActive(), on);
    QCOMPARE(m_fixture.SavedState(), on ? QStringLiteral("active") : QStringLiteral("none"));
    // Factory and file type are there in both states.
    QVERIFY(Kit()->Parser()->GetDocManager()->FindFactory(kFactory));
    QVERIFY(FileType());
}

void tst_TwigPlugin::activateFlips()
{
    Row()->Activate(true);
    QVERIFY(Row()->IsActive());
    // The argument does not set the state: the second call with true turns the plug-in off.
    Row()->Activate(true);
    QVERIFY(!Row()->IsActive());
    QVERIFY(Kit()->Parser()->GetDocManager()->FindFactory(kFactory));
}

void tst_TwigPlugin::twigFileSwitchesOn()
{
    // The plug-in is off at this point through init, so the opening itself must have switched it
    // on.
    CTesselDoc *document = Kit()->Open(QStringLiteral("page.twig"), QStringLiteral("<p>{{ a|upper }}</p>\n"));
    QVERIFY(document && Kit()->Parsed(document));
    QVERIFY(Row()->IsActive());
    QCOMPARE(QString::fromStdWString(Kit()->Parsed(document)->GetFactoryName()), QString::fromWCharArray(kFactory));
    // Since Activate flips, a second Twig file must not trigger it again, or the plug-in would go
    // off with the first document still open.
    CTesselDoc *second = Kit()->Open(QStringLiteral("other.twig"), QStringLiteral("{{ b }}\n"));
    QVERIFY(second);
    QVERIFY(Row()->IsActive());
    Kit()->Close(second);
    Kit()->Close(document);
}

void tst_TwigPlugin::menu()
{
    // The second filling shows that a rebuilt menu holds the entries once and not twice.
    for (int build = 0; build < 2; ++build) {
        QMenu *plugins = m_fixture.FillMenus();
        QVERIFY(plugins);
        QAction *twig = CFrameworkPluginFixture::Entry(plugins, QStringLiteral("Twig"));
        QVERIFY(twig && twig->menu());
        QCOMPARE(CFrameworkPluginFixture::EntryTexts(twig->menu()),
                 (QStringList{QStringLiteral("Go to twig.symfony.com"), QStringLiteral("|")}));
    }
}

void tst_TwigPlugin::colours()
{
    // The bindings belong to the language component, not to the general plug-in interface, hence
    // the cast.
    auto *plugin = dynamic_cast<TE::PluginLib::CLanguageComponent *>(m_fixture.Plugin());
    QVERIFY(plugin);
    QCOMPARE(plugin->GetColorBindings().size(), size_t(19));
    QCOMPARE(plugin->GetFontBindings().size(), size_t(19));
    QStringList rows;
    // Each row is a name and its first colour in hexadecimal, padded to six digits, so that 0x80
    // reads "000080".
    for (const auto &binding : plugin->GetColorBindings())
        rows << QStringLiteral("%1 %2").arg(QString::fromStdWString(binding.first->GetName()))
                    .arg(binding.first->GetStyle().nFirst, 6, 16, QLatin1Char('0'));
    // Rows 12 to 17 of the 19, in the order in which the plug-in binds them.
    QCOMPARE(rows.mid(12, 6), (QStringList{QStringLiteral("Twig Start ff0000"), QStringLiteral("Twig End ff0000"),
                                           QStringLiteral("Twig Number 1e9696"), QStringLiteral("Twig Varname 800000"),
                                           QStringLiteral("Twig Funcname 323264"),
                                           QStringLiteral("Twig Filter 000080")}));
    LanguageChecks::BaseRegionsShareTheirVariables(*plugin, *Kit()->App()->GetASManager(), L"Twig:Twig Base", 5);
}

void tst_TwigPlugin::fileTypeAndFactory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<bool>("claimed");
    QTest::newRow("page.twig") << "page.twig" << true << true;
    // The file type ignores case while the factory does not, so this name is recognised but not
    // claimed.
    QTest::newRow("PAGE.TWIG") << "PAGE.TWIG" << true << false;
    QTest::newRow("archive.twig.html") << "archive.twig.html" << false << false;
    // The folder's extension must not count for a file inside it.
    QTest::newRow("dir.twig/file") << "dir.twig/file" << false << false;
    QTest::newRow("twig") << "twig" << false << false;
}

void tst_TwigPlugin::fileTypeAndFactory()
{
    QFETCH(QString, name);
    QFETCH(bool, recognised);
    QFETCH(bool, claimed);
    auto *type = dynamic_cast<TE::PluginLib::CLanguageFileType *>(FileType());
    QVERIFY(type);
    // A bare document with nothing set but its title, so the answers rest on the name and not on
    // any text.
    CTesselDoc document;
    document.SetTitleString(name.toStdWString());
    // The answer is a number, not a bool, and is compared as such.
    QCOMPARE(type->IsDocumentOfType(&document), recognised ? 1 : 0);
    // Recognising a Twig file switched the plug-in on.
    QCOMPARE(Row()->IsActive(), recognised);
    TE::SyntaxParser::GRFactoryPtr factory = Kit()->Parser()->GetDocManager()->FindFactory(kFactory);
    QVERIFY(factory);
    QCOMPARE(factory->IsMyDocument(&document), claimed);
}

// The name archive.twig.html is not claimed in fileTypeAndFactory, yet the document must end up
// with the Twig factory once the documents of the HTML factory are offered again. The second round
// must find it taken over already and add no second parser or validator.
void tst_TwigPlugin::takenOverOnce()
{
    CTesselDoc *document = Kit()->Open(QStringLiteral("archive.twig.html"), QStringLiteral("<p>{{ f(a }}</p>\n"));
    QVERIFY(document && Kit()->Parsed(document));
    for (int round = 0; round < 2; ++round)
        Kit()->Parser()->GetDocManager()->ReofferDocuments(L"HTMLGRDocFactory");
    const TE::SyntaxParser::GRDocumentPtr parsed = Kit()->Parsed(document);
    QCOMPARE(QString::fromStdWString(parsed->GetFactoryName()), QString::fromWCharArray(kFactory));
    QCOMPARE(int(parsed->GetComponents(L"CTwigSemanticParser").size()), 1);
    QCOMPARE(int(parsed->GetComponents(L"CTwigCodeValidator").size()), 1);
    Kit()->RunPendingPass(document);
    // In "<p>{{ f(a }}</p>" the open parenthesis stands at column 7. The comparison is retried,
    // since the mark may show a little later than the pass.
    QTRY_COMPARE(Marked(document, 17), QStringLiteral("7"));
    Kit()->Close(document);
}

void tst_TwigPlugin::marks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marked");
    QTest::newRow("unpaired parenthesis") << "<p>{{ f(a }}</p>" << "7";
    // The parenthesis at column 7 and the bracket at 9 do not fit each other, so both are marked.
    QTest::newRow("closer of another shape") << "<p>{{ f(a] }}</p>" << "7 9";
    QTest::newRow("unpaired square bracket") << "<p>{{ a ] }}</p>" << "8";
    QTest::newRow("tag left open") << "<p>{{ a" << "";
    QTest::newRow("nested pairs") << "<p>{{ f((a)[b]) }}</p>" << "";
    // Inside a statement the braces of a hash pair up like the other brackets and must not be
    // taken for tag delimiters.
    QTest::newRow("hash") << "<p>{% set a = {k: [1, (2)]} %}</p>" << "";
}

void tst_TwigPlugin::marks()
{
    QFETCH(QString, text);
    CTesselDoc *document = Kit()->Open(QStringLiteral("marks.twig"), text + QLatin1Char('\n'));
    QVERIFY(document && Kit()->Parsed(document));
    // The marks come from a parser pass that is still pending after the opening; read earlier, the
    // text could look unmarked.
    Kit()->RunPendingPass(document);
    QTEST(Marked(document, text.size()), "marked");
    Kit()->Close(document);
}

void tst_TwigPlugin::markGoesWhenPaired()
{
    CTesselDoc *document = Kit()->Open(QStringLiteral("paired.twig"), QStringLiteral("<p>{{ f(a }}</p>\n"));
    QVERIFY(document && Kit()->Parsed(document));
    Kit()->RunPendingPass(document);
    // First proves that the mark is there; without this the empty result further down would show
    // nothing.
    QTRY_COMPARE(Marked(document, 16), QStringLiteral("7"));
    // Column 9 is directly behind the a, so the tag becomes "{{ f(a) }}" and the line grows from
    // 16 to 17 characters.
    Kit()->Type(document, CTextPoint(9, 0), QStringLiteral(")"));
    Kit()->RunPendingPass(document);
    QTRY_COMPARE(Marked(document, 17), QString());
    Kit()->Close(document);
}

void tst_TwigPlugin::pairs_data()
{
    // A column of this type needs the metatype declared at the top.
    QTest::addColumn<CTextPoint>("at");
    QTest::addColumn<QString>("pair");
    // In "x {{ (a) }} y" the parentheses stand at columns 5 and 7. The caret on either one or
    // between them gives the same pair, opener first.
    QTest::newRow("on the opener") << CTextPoint(5, 0) << "5,0-6,0 7,0-8,0";
    QTest::newRow("on the closer") << CTextPoint(7, 0) << "5,0-6,0 7,0-8,0";
    QTest::newRow("inside the brackets") << CTextPoint(6, 0) << "5,0-6,0 7,0-8,0";
    QTest::newRow("away") << CTextPoint(0, 0) << "";
    // Column 13 is the end of the line, behind the last character.
    QTest::newRow("after the tag") << CTextPoint(13, 0) << "";
}

void tst_TwigPlugin::pairs()
{
    QFETCH(CTextPoint, at);
    CTesselDoc *document = Kit()->Open(QStringLiteral("pairs.twig"), QStringLiteral("x {{ (a) }} y\n"));
    QVERIFY(document && Kit()->Parsed(document));
    Kit()->RunPendingPass(document);
    QTEST(Pair(document, at), "pair");
    Kit()->Close(document);
}

// Without the parser's HTML factory a Twig document cannot be built: false, the
// document left as it was.
// After every edit of a seeded run, typed and passed as the editor does, each character
// has the background a fresh opening of the same text gives it: the areas' backgrounds
// where tags are, none where they left. Marks of unpaired brackets are left out.
void tst_TwigPlugin::areasFollowEdits()
{
    QString text;
    for (int line = 0; line < 40; ++line)
        text += line % 3 ? QStringLiteral("<p>{{ user.name|upper }} and {%% if a %%}x{%% endif %%}</p>\n").replace(QStringLiteral("%%"), QStringLiteral("%"))
                         : QStringLiteral("plain text {# note #} here\n");
    CTesselDoc *document = Kit()->Open(QStringLiteral("edited.twig"), text);
    QVERIFY(document && Kit()->Parsed(document));
    Kit()->RunPendingPass(document);
    // Fetched once, as the colour does not change during the run.
    const std::uint32_t invalid = InvalidBack();
    // Openers and closers come separately, so an insertion can leave a tag open over many lines or
    // cut one short.
    const QStringList pieces{QStringLiteral("{{ "), QStringLiteral(" }}"), QStringLiteral("{%"), QStringLiteral("%}"),
                             QStringLiteral("x"), QStringLiteral("\n"), QStringLiteral(" "), QStringLiteral("{#")};
    std::mt19937 random(20261220);
    for (int edit = 0; edit < 60; ++edit) {
        // Split anew for each edit, because earlier ones may have added lines or changed their
        // lengths.
        const QStringList lines = Kit()->Text(document).split(QLatin1Char('\n'));
        const int y = int(random() % unsigned(lines.size()));
        // The end of the line is a valid place too, hence the one added to the size. An empty line
        // leaves column 0 and draws no number.
        const int x = lines[y].isEmpty() ? 0 : int(random() % unsigned(lines[y].size() + 1));
        // About one edit in three deletes; at the end of a line there is nothing to delete and a
        // piece is inserted instead.
        if (random() % 3 == 0 && x < lines[y].size()) {
            // Limits the deletion to the rest of the line, so it takes one to three characters and
            // never a line break. With one character left and a draw of three, one is removed.
            const int count = std::min(int(lines[y].size()) - x, 1 + int(random() % 3));
            Kit()->Replace(document, CTextPoint(x, y), CTextPoint(x + count, y), QString());
        } else {
            Kit()->Replace(document, CTextPoint(x, y), CTextPoint(x, y), pieces[int(random() % unsigned(pieces.size()))]);
        }
        // The backgrounds follow in the pass, so it has to run before the two documents are
        // compared.
        Kit()->RunPendingPass(document);
        const QString now = Kit()->Text(document);
        // Opened from the text as it is now, so both buffers have the same lines and columns and
        // can be compared cell by cell.
        CTesselDoc *fresh = Kit()->Open(QStringLiteral("fresh.twig"), now);
        QVERIFY(fresh && Kit()->Parsed(fresh));
        Kit()->RunPendingPass(fresh);
        const QStringList nowLines = now.split(QLatin1Char('\n'));
        for (int line = 0; line < nowLines.size(); ++line) {
            for (int column = 0; column < nowLines[line].size(); ++column) {
                const std::uint32_t edited = Back(document, CTextPoint(column, line));
                const std::uint32_t opened = Back(fresh, CTextPoint(column, line));
                // Skips the cell if either document has a mark there, not just when both do.
                if (edited == invalid || opened == invalid)
                    continue;
                if (edited != opened)
                    QFAIL(qPrintable(QStringLiteral("edit %1: background at %2,%3 is %4, a fresh opening gives %5\n%6")
                                         .arg(edit).arg(column).arg(line).arg(edited, 0, 16).arg(opened, 0, 16).arg(nowLines[line])));
            }
        }
        // The next edit opens the same name again with a newer text.
        Kit()->Close(fresh);
    }
    Kit()->Close(document);
}

// The document is opened while the HTML factory is still there, which gives a finished parse to
// call CreateDocument on. The number of semantic parsers before and after the call shows whether
// the refused build left anything behind.
void tst_TwigPlugin::noHtmlFactory()
{
    CTesselDoc *document = Kit()->Open(QStringLiteral("alone.twig"), QStringLiteral("{{ a }}\n"));
    QVERIFY(document && Kit()->Parsed(document));
    const TE::SyntaxParser::GRDocumentPtr parsed = Kit()->Parsed(document);
    TE::SyntaxParser::IGRDocManager *documents = Kit()->Parser()->GetDocManager();
    // This pointer keeps the factory so that it can be added again after its removal.
    const TE::SyntaxParser::GRFactoryPtr html = documents->FindFactory(L"HTMLGRDocFactory");
    QVERIFY(html);
    const int before = int(parsed->GetComponents(L"CTwigSemanticParser").size());
    documents->RemoveFactory(L"HTMLGRDocFactory");
    const bool built = documents->FindFactory(kFactory)->CreateDocument(parsed, document, 1);
    // Put back before the checks, because a failing check leaves the function at once and the
    // shared kit would go on without its HTML factory.
    documents->AddFactory(html);
    QVERIFY(!built);
    QCOMPARE(int(parsed->GetComponents(L"CTwigSemanticParser").size()), before);
    Kit()->Close(document);
}

TESSEL_PLUGIN_KIT_MAIN(tst_TwigPlugin)
#include "tst_twigplugin.moc"
