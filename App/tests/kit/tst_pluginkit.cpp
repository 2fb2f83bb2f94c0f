// The test plug-in (App/tests/moduleplugin) in-process through the plug-in test kit, on
// the real parser and editor: the host's order of calls, its file type, the pieces it
// adds to each PHP document, the change notices its recorder receives, its completion
// after typing, an item chosen into the view, tooltips, declarations and projects; and
// the same plug-in's pieces in a ".module" file.

#include "App/tests/kit/PluginTestKit.h"

#include "App/App/PluginManager.h"
#include "App/Document/TesselDoc.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IPlugin.h"
#include "Interface/IPortfolio.h"
#include "Interface/ISymbolStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using TE::Base::CTextPoint;

namespace {

// The plug-in runs in this process and leaves its records as dynamic properties of the application
// object, so they are read here without any call into the plug-in. A property not yet set yields
// an empty list rather than an error.
QStringList Published(const QString &name)
{
    return qApp->property(name.toUtf8().constData()).toStringList();
}

// The key is the document's title, which for these files is the full path. The list gathers
// notices over time, so a test that wants those of one edit notes the size first and takes what
// follows.
QStringList Notices(CTesselDoc *document)
{
    return Published(QStringLiteral("moduleProbe.notices:") + QString::fromStdWString(document->GetTitle()));
}

// The equipped-document row the plug-in published for the path: "path|factory|handlers".
QString DocumentRow(const QString &path)
{
    for (const QString &row : Published(QStringLiteral("moduleProbe.documents"))) {
        // The whole first field is compared, so a path that merely begins another one does not
        // match it.
        if (row.section(QLatin1Char('|'), 0, 0) == path)
            return row;
    }
    return QString();
}

// A null parse result counts as lacking the component, so callers check the pointer first where
// the difference matters.
bool HasComponent(const TE::SyntaxParser::GRDocumentPtr &parsed, const std::wstring &name)
{
    return parsed && !parsed->GetComponents(name).empty();
}

// Builds the text form in which the plug-in records a notice: kind, then two points as
// column,line. Notice(0, (4,2), (5,2)) gives "0 4,2 5,2". Kind 0 is an insertion, 1 a deletion,
// and 2 stands for a whole pass.
QString Notice(int kind, const CTextPoint &first, const CTextPoint &second)
{
    return QStringLiteral("%1 %2,%3 %4,%5").arg(kind).arg(first.x).arg(first.y).arg(second.x).arg(second.y);
}

} // namespace

// One kit, with one loaded plug-in, serves all the slots, and Qt Test runs them in the order
// declared. State left by a slot is therefore seen by the next ones: each closes its documents and
// projects, and a part switched off is switched on again.
class tst_PluginKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // Has to stay the first test slot: it compares the complete list of recorded calls, and later
    // slots make the plug-in record more.
    void hostOrderAndFileType();
    void phpDocumentsAreEquipped();
    void insertionAndDeletionNotices_data();
    void insertionAndDeletionNotices();
    void completionAfterTyping();
    void partSwitchedOffLeavesCompletion();
    void functionToolTip();
    void declarationSearchAddsThePluginsPlace();
    void projectsOpenAndClose();

    // What the layer is being given beside this kit (see the report of each).
    void handlersQueryIsTrueForEditorDocuments();
    void severalEditsOrAReplacementGiveAWholePass_data();
    void severalEditsOrAReplacementGiveAWholePass();
    void moduleFileParsesAsPhpWithTheHandlers();
    void moduleFunctionIsInTheProjectIndex();
    void writtenTypeListsItsMembers();

private:
    // Held by pointer so that cleanupTestCase() can destroy the kit while the application object,
    // and the records on it, are still there to be read.
    std::unique_ptr<CPluginTestKit> m_pKit;
    QString m_library;
};

void tst_PluginKit::initTestCase()
{
    CPluginTestKit::SOptions options;
    // Set once here for the later slots that open projects, since they share this kit.
    options.project = true;
    m_pKit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_pKit->IsValid());
    // The directory macro has to expand to a string literal, because it is joined with the file
    // name at compile time.
    m_library = QStringLiteral(TESSEL_TEST_PLUGIN_DIR "/libModuleProbe.so");
    QVERIFY2(QFileInfo::exists(m_library), qPrintable(m_library));
    // Installed before Start(), so that the plug-in is in place when the host loads its plug-ins.
    // A failed check in this function keeps the test slots from running.
    QVERIFY(m_pKit->InstallPlugin(m_library));
    QVERIFY(m_pKit->Start());
}

void tst_PluginKit::cleanupTestCase()
{
    // Destroying the kit is what closes the program, so the calls can only be read after this
    // line.
    m_pKit.reset();
    // The program's closing: states saved, then the closing event.
    const QStringList calls = Published(QStringLiteral("moduleProbe.calls"));
    // Only the last two entries are compared, as the slots in between may have added others, such
    // as the part being switched off and on.
    QCOMPARE(calls.mid(calls.size() - 2), (QStringList{QStringLiteral("SaveState"), QStringLiteral("AppClosing")}));
}

void tst_PluginKit::hostOrderAndFileType()
{
    QCOMPARE(Published(QStringLiteral("moduleProbe.calls")),
             (QStringList{QStringLiteral("AttachApplication"), QStringLiteral("InitComponent"),
                          QStringLiteral("PostInitComponent"), QStringLiteral("LoadState")}));
    // Equality with a list of one also shows that no other plug-in was loaded.
    QCOMPARE(m_pKit->Plugins()->GetPluginNames(), std::vector<std::wstring>{L"Module Probe"});
    // The plug-in found its data folder as the program installs it.
    QVERIFY(QFileInfo::exists(QString::fromStdWString(m_pKit->App()->GetAppPath())
                              + QStringLiteral("Plugins/ModuleProbeData/hooks.txt")));
    bool registered = false;
    for (TE::SDK::IFileType *type : m_pKit->App()->GetDocManager()->GetFileTypes()) {
        const std::vector<std::wstring> extensions = type->GetExtensions();
        // The extensions are compared as a whole, so a PHP type that lists other extensions as
        // well does not count; only a type made for "module" alone does.
        if (type->GetLanguageName() == L"PHP" && extensions == std::vector<std::wstring>{L"module"})
            registered = true;
    }
    QVERIFY(registered);
}

void tst_PluginKit::phpDocumentsAreEquipped()
{
    CTesselDoc *php = m_pKit->Open(QStringLiteral("page.php"), QStringLiteral("<?php\n$a = 1;\n"));
    CTesselDoc *css = m_pKit->Open(QStringLiteral("style.css"), QStringLiteral("a { color: red; }\n"));
    QVERIFY(php && css);
    // The pointer is checked before it is used for the factory name below.
    const TE::SyntaxParser::GRDocumentPtr parsed = m_pKit->Parsed(php);
    QVERIFY(parsed);
    QCOMPARE(QString::fromStdWString(parsed->GetFactoryName()), QStringLiteral("PHPGRDocFactory"));
    QVERIFY(HasComponent(parsed, L"ModuleProbeNotices"));
    QVERIFY(HasComponent(parsed, L"ModuleProbeTypeWriter"));
    // Handlers added on sigDocumentCreated take part in the document's first pass.
    QCOMPARE(Notices(php).value(0).section(QLatin1Char(' '), 0, 0), QStringLiteral("2"));
    QVERIFY(!DocumentRow(QString::fromStdWString(php->GetTitle())).isEmpty());
    // A style sheet has no PHP: the plug-in leaves it alone.
    QVERIFY(!HasComponent(m_pKit->Parsed(css), L"ModuleProbeNotices"));
    QVERIFY(DocumentRow(QString::fromStdWString(css->GetTitle())).isEmpty());
    m_pKit->Close(css);
    m_pKit->Close(php);
}

void tst_PluginKit::insertionAndDeletionNotices_data()
{
    // The marker is the text at which the edit starts and length the number of characters removed
    // from there. The row "deleted" looks for "$x)" but removes two characters, so the bracket
    // stays.
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<int>("kind");
    // The full text expected after the edit, compared before the notice so that a wrong edit is
    // not mistaken for a wrong notice.
    QTest::addColumn<QString>("after");

    // One pure insertion: first..second span the inserted text.
    QTest::newRow("typed") << QStringLiteral("return") << 0 << QStringLiteral("1;") << 0
                           << QStringLiteral("<?php\nfunction f($x) {\n    1;return $x;\n}\n");
    QTest::newRow("lines pasted") << QStringLiteral("}") << 0 << QStringLiteral("// a\n// b\n") << 0
                                  << QStringLiteral("<?php\nfunction f($x) {\n    return $x;\n// a\n// b\n}\n");
    // One pure deletion: first..second is the range removed.
    QTest::newRow("deleted") << QStringLiteral("$x)") << 2 << QString() << 1
                             << QStringLiteral("<?php\nfunction f() {\n    return $x;\n}\n");
    QTest::newRow("line joined") << QStringLiteral("\n    return") << 1 << QString() << 1
                                 << QStringLiteral("<?php\nfunction f($x) {    return $x;\n}\n");
}

void tst_PluginKit::insertionAndDeletionNotices()
{
    QFETCH(QString, marker);
    QFETCH(int, length);
    QFETCH(QString, inserted);
    QFETCH(int, kind);
    QFETCH(QString, after);

    const QString text = QStringLiteral("<?php\nfunction f($x) {\n    return $x;\n}\n");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("notices.php"), text);
    QVERIFY(document);
    // Opening the document already gave a notice for its first pass, and every row uses the same
    // file name, so only what is added beyond this count belongs to the edit.
    const int before = Notices(document).size();
    const CTextPoint from = PointOf(text, marker);
    // With length 0 both points are the same and Replace() is a pure insertion; with an empty
    // inserted text it is a pure deletion.
    const CTextPoint to = PointOf(text, marker, length);
    m_pKit->Replace(document, from, to, inserted);
    // The notice comes with the parser's pass and not with the edit itself, so the pass is run
    // before the list is read.
    m_pKit->RunPendingPass(document);
    QCOMPARE(m_pKit->Text(document), after);
    const QStringList notices = Notices(document).mid(before);
    QCOMPARE(notices.size(), 1);
    // For a deletion the second point is the end of the removed range, in the coordinates of the
    // text before the edit.
    CTextPoint second = to;
    if (kind == 0) {
        const int lines = int(inserted.count(QLatin1Char('\n')));
        second = lines ? CTextPoint(int(inserted.size() - inserted.lastIndexOf(QLatin1Char('\n')) - 1), from.y + lines)
                       : CTextPoint(from.x + int(inserted.size()), from.y);
    }
    QCOMPARE(notices.first(), Notice(kind, from, second));
    m_pKit->Close(document);
}

void tst_PluginKit::completionAfterTyping()
{
    const QString text = QStringLiteral("<?php\n\n");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("typing.php"), text);
    QVERIFY(document);
    m_pKit->Type(document, CTextPoint(0, 1), QStringLiteral("mod"));
    QCOMPARE(m_pKit->Text(document), QStringLiteral("<?php\nmod\n"));
    m_pKit->RunPendingPass(document);
    const QStringList offered = m_pKit->CompletionTexts(document, CTextPoint(3, 1));
    // The hook names of the plug-in's data file, in its order.
    QStringList hooks;
    // Other entries may be offered as well; they are skipped, while the order of those kept is
    // preserved for the comparison.
    for (const QString &item : offered) {
        if (item.startsWith(QLatin1String("module_")))
            hooks << item;
    }
    QCOMPARE(hooks,
             (QStringList{QStringLiteral("module_hook"), QStringLiteral("module_init"), QStringLiteral("module_render")}));
    // Chosen, the item replaces the word typed, in the view.
    QVERIFY(m_pKit->ChooseItem(document, CTextPoint(3, 1), QStringLiteral("module_render")));
    QCOMPARE(m_pKit->Text(document), QStringLiteral("<?php\nmodule_render\n"));
    // One undo step takes it back.
    m_pKit->Undo(document);
    // Only the choice is undone: the typed "mod" remains, so the two are separate undo steps.
    QCOMPARE(m_pKit->Text(document), QStringLiteral("<?php\nmod\n"));
    m_pKit->Close(document);
}

void tst_PluginKit::partSwitchedOffLeavesCompletion()
{
    TE::SDK::IPlugin *plugin = m_pKit->Plugins()->GetPlugin(L"Module Probe");
    QVERIFY(plugin);
    const std::vector<TE::SDK::IPluginActivateHandler *> parts = plugin->GetActivateHandlers();
    // Checked before front() is used, which is undefined on an empty vector.
    QCOMPARE(int(parts.size()), 1);
    QVERIFY(parts.front()->IsActive());
    CTesselDoc *document = m_pKit->Open(QStringLiteral("part.php"), QStringLiteral("<?php\nmo\n"));
    QVERIFY(document);
    parts.front()->Activate(false);
    QVERIFY(!m_pKit->CompletionTexts(document, CTextPoint(2, 1)).contains(QStringLiteral("module_hook")));
    // Besides testing the way back, this restores the shared plug-in:
    // moduleFileParsesAsPhpWithTheHandlers() expects its hook names later.
    parts.front()->Activate(true);
    QVERIFY(m_pKit->CompletionTexts(document, CTextPoint(2, 1)).contains(QStringLiteral("module_hook")));
    m_pKit->Close(document);
}

void tst_PluginKit::functionToolTip()
{
    const QString text = QStringLiteral("<?php\n$n = str_repeat('a', 3);\n");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("tip.php"), text);
    QVERIFY(document);
    // The offset 2 puts the point inside the word, at (7,1), rather than on its edge.
    const QString tip = m_pKit->ToolTipText(document, PointOf(text, QStringLiteral("str_repeat"), 2));
    QVERIFY2(tip.contains(QStringLiteral("str_repeat")), qPrintable(tip));
    // Nothing over a plain number.
    QCOMPARE(m_pKit->ToolTipText(document, PointOf(text, QStringLiteral("3)"))), QString());
    m_pKit->Close(document);
}

void tst_PluginKit::declarationSearchAddsThePluginsPlace()
{
    const std::vector<TE::SyntaxParser::SSymbolData> found = m_pKit->Parser()->FindDeclarations(L"module_init");
    const QString hooks = QFileInfo(QString::fromStdWString(m_pKit->App()->GetAppPath())
                                    + QStringLiteral("Plugins/ModuleProbeData/hooks.txt"))
                              .absoluteFilePath();
    // Exactly one place: the plug-in's own, with no declaration from elsewhere beside it.
    QCOMPARE(int(found.size()), 1);
    QCOMPARE(QString::fromStdWString(found.front().place.file), hooks);
    // Lines count from 0, so this is the second line of the data file, in keeping with module_init
    // being second in the completion list.
    QCOMPARE(found.front().place.startLine, 1);
    // An unknown name has to give nothing, which shows that the plug-in answers by name and not to
    // every search.
    QVERIFY(m_pKit->Parser()->FindDeclarations(L"not_a_hook").empty());
}

void tst_PluginKit::projectsOpenAndClose()
{
    const QString site = m_pKit->WorkDir() + QStringLiteral("/site");
    QDir().mkpath(site);
    QFile file(site + QStringLiteral("/index.php"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?php\nfunction site_index() {}\n");
    // Closed before the project is opened, so that the buffered text is on disk when the parser
    // reads it.
    file.close();
    QVERIFY(m_pKit->OpenProject(site));
    std::vector<std::wstring> files;
    m_pKit->Project()->GetFiles(files);
    QVERIFY(std::find(files.begin(), files.end(), QFileInfo(file).absoluteFilePath().toStdWString()) != files.end());
    // The project's declarations reach the index.
    QTRY_VERIFY_WITH_TIMEOUT(!m_pKit->Parser()->FindDeclarations(L"site_index").empty(), 20000);
    m_pKit->CloseProject();
    QVERIFY(!m_pKit->Project()->IsProjectOpen());
    // Opened again, waiting for the parse: the declarations are there when it answers.
    QVERIFY(m_pKit->OpenProjectParsed(site));
    // Checked once and without waiting, unlike above, since OpenProjectParsed() promises a
    // finished index.
    QVERIFY(!m_pKit->Parser()->FindDeclarations(L"site_index").empty());
    m_pKit->CloseProject();
}

// --- with the layer's handler query, notices, plug-in file types and type names --------

void tst_PluginKit::handlersQueryIsTrueForEditorDocuments()
{
    CTesselDoc *document = m_pKit->Open(QStringLiteral("query.php"), QStringLiteral("<?php\n"));
    QVERIFY(document);
    // Asked before the plug-in added its first handler.
    QCOMPARE(DocumentRow(QString::fromStdWString(document->GetTitle())).section(QLatin1Char('|'), 2),
             QStringLiteral("yes"));
    m_pKit->Close(document);
}

void tst_PluginKit::severalEditsOrAReplacementGiveAWholePass_data()
{
    QTest::addColumn<bool>("replacement");
    // Each edit alone would be a pure insertion; it is the two of them falling into one pass that
    // rules out a single range.
    QTest::newRow("two insertions before the pass") << false;
    QTest::newRow("a replacement") << true;
}

void tst_PluginKit::severalEditsOrAReplacementGiveAWholePass()
{
    QFETCH(bool, replacement);
    const QString text = QStringLiteral("<?php\n$a = 1;\n$b = 2;\n");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("whole.php"), text);
    QVERIFY(document);
    const int before = Notices(document).size();
    if (replacement) {
        // The first ";" in the text is the one after the 1, so the range covers just that digit.
        // Text is both removed and inserted, which neither kind 0 nor kind 1 can describe.
        m_pKit->Replace(document, PointOf(text, QStringLiteral("1;")), PointOf(text, QStringLiteral(";")),
                        QStringLiteral("42"));
    } else {
        m_pKit->Replace(document, PointOf(text, QStringLiteral("1;")), PointOf(text, QStringLiteral("1;")),
                        QStringLiteral("4"));
        // The point is worked out from the original text and still holds, because the first
        // insertion was on another line. No pass may run between the two edits, or each would give
        // its own insertion notice.
        m_pKit->Replace(document, PointOf(text, QStringLiteral("2;")), PointOf(text, QStringLiteral("2;")),
                        QStringLiteral("4"));
    }
    m_pKit->RunPendingPass(document);
    const QStringList notices = Notices(document).mid(before);
    // Both edits together give one notice, not one each.
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().section(QLatin1Char(' '), 0, 0), QStringLiteral("2"));
    m_pKit->Close(document);
}

void tst_PluginKit::moduleFileParsesAsPhpWithTheHandlers()
{
    const QString text = QStringLiteral("<?php\nfunction mymod_render() {\n    \n}\n");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("mymod.module"), text);
    QVERIFY(document);
    const TE::SyntaxParser::GRDocumentPtr parsed = m_pKit->Parsed(document);
    QVERIFY(parsed);
    QVERIFY(parsed->GetLanguagePart(L"PHP"));
    // The point lies in the blank line within the function body, where the typing below takes
    // place.
    QCOMPARE(parsed->GetLanguageAt(CTextPoint(2, 2))->GetName(), std::wstring(L"PHP"));
    QVERIFY(HasComponent(parsed, L"ModuleProbeNotices"));
    // Its notices and its completion after typing, as in a ".php" file.
    const int before = Notices(document).size();
    m_pKit->Type(document, CTextPoint(4, 2), QStringLiteral("m"));
    // A pass after each letter keeps the edits apart. Without it the two insertions would meet in
    // one pass and give a whole-pass notice of kind 2.
    m_pKit->RunPendingPass(document);
    m_pKit->Type(document, CTextPoint(5, 2), QStringLiteral("o"));
    m_pKit->RunPendingPass(document);
    QCOMPARE(Notices(document).mid(before), (QStringList{Notice(0, CTextPoint(4, 2), CTextPoint(5, 2)),
                                                         Notice(0, CTextPoint(5, 2), CTextPoint(6, 2))}));
    QVERIFY(m_pKit->CompletionTexts(document, CTextPoint(6, 2)).contains(QStringLiteral("module_hook")));
    m_pKit->Close(document);
}

void tst_PluginKit::moduleFunctionIsInTheProjectIndex()
{
    const QString site = m_pKit->WorkDir() + QStringLiteral("/modsite");
    QDir().mkpath(site);
    QFile file(site + QStringLiteral("/mymod.module"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?php\nfunction mymod_block_view() {}\n");
    file.close();
    QVERIFY(m_pKit->OpenProject(site));
    QTRY_VERIFY_WITH_TIMEOUT(!m_pKit->Parser()->FindDeclarations(L"mymod_block_view").empty(), 20000);
    // Searched again once the wait has succeeded; the wait leaves the function on a timeout, so
    // front() has an element here.
    const std::vector<TE::SyntaxParser::SSymbolData> found = m_pKit->Parser()->FindDeclarations(L"mymod_block_view");
    QCOMPARE(QString::fromStdWString(found.front().place.file), QFileInfo(file).absoluteFilePath());
    QCOMPARE(found.front().place.startLine, 1);
    m_pKit->CloseProject();
}

void tst_PluginKit::writtenTypeListsItsMembers()
{
    // The plug-in writes "Foo" on $v at the end of each pass; nothing in the text says
    // what $v is.
    const QString text = QStringLiteral("<?php\nclass Foo {\n    public function fooMember() {}\n}\n"
                                        "class Bar {\n    public function barMember() {}\n}\n$v = make();\n$v->");
    CTesselDoc *document = m_pKit->Open(QStringLiteral("typed.php"), text);
    QVERIFY(document);
    // The type is written at the end of a pass, so one has to be complete before the members of $v
    // are asked for.
    m_pKit->RunPendingPass(document);
    // The last argument hands over ">" as the character just typed, with the point right after
    // "$v->" at (4,8).
    const QStringList offered = m_pKit->CompletionTexts(document, PointAfter(text, QStringLiteral("$v->")), L">");
    QVERIFY2(offered.contains(QStringLiteral("fooMember")), qPrintable(offered.join(QLatin1Char(' '))));
    // Without this a list of every known member would pass too; the absence of Bar's member shows
    // that the written type decides.
    QVERIFY(!offered.contains(QStringLiteral("barMember")));
    m_pKit->Close(document);
}

// The class is declared in a .cpp file, so its moc output has to be included after it, as the last
// line does.
TESSEL_PLUGIN_KIT_MAIN(tst_PluginKit)
#include "tst_pluginkit.moc"
