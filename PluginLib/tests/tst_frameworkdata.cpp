// The skeleton's shared pieces on the real parser, project model and editor of the
// plug-in kit: a plug-in's project data across the code structure's events, file types
// known by extension, the first line a pattern matches and the caret put there, and the
// active-view items a plug-in's factory makes.

#include "App/App/PluginManager.h"
#include "App/Document/TesselDoc.h"
#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginTestKit.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IPlugin.h"
#include "Interface/IPortfolio.h"
#include "Interface/ISymbolStore.h"
#include "Interface/IViewEdit.h"
#include "PluginLib/ExtensionFileType.h"
#include "PluginLib/Framework/NavigationHelpers.h"
#include "PluginLib/Framework/ProjectDataStore.h"
#include "PluginLib/Framework/WordReplaceACItem.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using TE::Base::CTextPoint;

namespace {

// The name activeViewItems passes to the plug-in manager to find the probe; if the installed
// library answered to another name, that test would stop at its check for a null plug-in.
const wchar_t kProbe[] = L"Framework Probe Plugin";

// Keeps "<itemsdata><item name=.../></itemsdata>" items; notes what the store asked of it.
class CItemsStore : public TE::PluginLib::CProjectDataStore
{
public:
    // The base gets "itemsdata" as the key of the project value; Format() writes a root element of
    // the same name, and the tests call SetValue and GetValue with the same key.
    CItemsStore()
        : CProjectDataStore(L"itemsdata")
    {}

    // Names gather in work rather than in items, so a read that breaks off halfway never leaves a
    // partial list in items. Elements of another name, such as the root, are passed over.
    void StartElement(const TE::XML::SXmlElement &element) override
    {
        if (element.name == L"item")
            work << QString::fromStdWString(element.GetAttr(L"name"));
    }
    void EndElement(const TE::XML::SXmlElement &) override {}

    // The answer of Serves(). A test sets it directly, or sets servesAtLoad and lets
    // ProjectLoading() overwrite it at each load.
    bool serves = true;
    // The answer of KeepsStoredValue(). While true, a save must leave the project's value alone
    // and a full parse is asked for.
    bool keeps = false;
    // When set, whether the store serves is decided as the project's data load.
    std::function<bool()> servesAtLoad;
    // The finished list: EndRead() fills it, Format() writes it out, and Clear() and ReadFailed()
    // empty it.
    QStringList items;
    QStringList work;
    // Hook calls in the order they came. Tests compare the whole list, so a hook called twice or
    // out of turn fails them as well as a missing one. Format() and StartElement() leave no entry.
    QStringList calls;

protected:
    // Without servesAtLoad this leaves no trace, which lets the other tests compare calls without
    // a "loading" entry at the front.
    void ProjectLoading() override
    {
        if (!servesAtLoad)
            return;
        calls << QStringLiteral("loading");
        serves = servesAtLoad();
    }
    bool Serves() const override { return serves; }
    bool KeepsStoredValue() const override { return keeps; }
    void NothingStored() override { calls << QStringLiteral("nothing"); }
    void BeginRead() override
    {
        calls << QStringLiteral("begin");
        work.clear();
    }
    // Only a read that reached its end replaces items; the former list stays in place until then.
    void EndRead() override
    {
        calls << QStringLiteral("end");
        items = work;
    }
    // Drops the list from before the read too, so after a fault the store holds nothing rather
    // than outdated names.
    void ReadFailed() override
    {
        calls << QStringLiteral("failed");
        items.clear();
    }
    // Names stand inside double quotes, so each goes through Escape(); a raw quote in a name would
    // end the attribute early and the value could not be read back.
    std::wstring Format() override
    {
        std::wstring text = L"<itemsdata>";
        for (const QString &item : items)
            text += L"<item name=\"" + Escape(item.toStdWString()) + L"\"/>";
        return text + L"</itemsdata>";
    }
    void Clear() override
    {
        calls << QStringLiteral("clear");
        items.clear();
    }
};

} // namespace

// Qt Test runs initTestCase first and cleanupTestCase last, and calls a slot once for each row of
// the _data slot that shares its name. All tests share one kit, so each closes the project or
// documents it opened and lets go of its connections.
class tst_frameworkdata : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void escape();
    void projectDataEvents();
    void projectDataNotServed();
    void projectDataKeptAsStored();
    void projectDataServedByLoad();
    void extensionFileType();
    void matchingLineAndCaret();
    void correspondingFileRequest();
    void entryIgnoringCase_data();
    void entryIgnoringCase();
    void activeViewItems();
    void charAfterWord_data();
    void charAfterWord();

private:
    // Built in initTestCase and reset in cleanupTestCase, so the kit goes away at a set point and
    // not with the test object.
    std::unique_ptr<CPluginTestKit> m_kit;
};

void tst_frameworkdata::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    // The probe plug-in parks help handlers.
    options.help = true;
    m_kit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_kit->IsValid());
    const QString library = QStringLiteral(TESSEL_TEST_PLUGIN_DIR "/libFrameworkProbe.so");
    // Checked apart from the install, so a library that was not built shows up as its missing
    // path.
    QVERIFY2(QFileInfo::exists(library), qPrintable(library));
    QVERIFY(m_kit->InstallPlugin(library));
    QVERIFY(m_kit->Start());
}

void tst_frameworkdata::cleanupTestCase()
{
    // A failed check returns from its test at once and skips that test's own CloseProject, so a
    // project may still be open here.
    m_kit->CloseProject();
    m_kit.reset();
}

void tst_frameworkdata::escape()
{
    // The ampersand of the input becomes &amp; once, while the ampersands of the entities put in
    // for the other characters are not escaped again.
    QCOMPARE(TE::PluginLib::CProjectDataStore::Escape(L"a\"b<c>d&e'f"),
             std::wstring(L"a&quot;b&lt;c&gt;d&amp;e&#39;f"));
    QCOMPARE(TE::PluginLib::CProjectDataStore::Escape(L""), std::wstring());
}

void tst_frameworkdata::projectDataEvents()
{
    CItemsStore store;
    store.Init(m_kit->App());
    TE::SyntaxParser::ISymbolStore *structure = m_kit->Parser()->GetSymbolStore();
    QVERIFY(m_kit->OpenProject(m_kit->MakeFolder(QStringLiteral("data"), {QStringLiteral("index.php")})));
    TE::Portfolio::IPortfolio *project = m_kit->Project();
    // Opening the project may already have raised events that the store noted; from here on the
    // list holds only what the test triggers.
    store.calls.clear();

    // Nothing stored: the files are to be parsed.
    structure->sigLoad();
    QCOMPARE(store.calls, QStringList{QStringLiteral("nothing")});
    // The answer 1 asks for a full parse, 0 does not; the text passed along plays no part in what
    // is checked.
    QCOMPARE(structure->sigQueryFullParse(L"x"), 1);

    // Names with XML's characters go out escaped and come back as they were.
    store.items = QStringList{QStringLiteral("a\"<&"), QStringLiteral("b")};
    structure->sigSave();
    // Emptied after the save, so the names compared below can only have come back from the
    // project's value.
    store.items.clear();
    store.calls.clear();
    structure->sigLoad();
    QCOMPARE(store.calls, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
    QCOMPARE(store.items, (QStringList{QStringLiteral("a\"<&"), QStringLiteral("b")}));
    QCOMPARE(structure->sigQueryFullParse(L"x"), 0);
    // The stored text itself holds the entities; the round trip alone would not show in what form
    // the names were written.
    QVERIFY(QString::fromStdWString(project->GetValue(L"itemsdata")).contains(QStringLiteral("a&quot;&lt;&amp;")));

    // Text that is not XML: read up to the fault, then dropped; the files are parsed.
    store.calls.clear();
    // The first item is whole and gets into work, the second breaks off inside its tag. So "begin"
    // is followed by "failed" in place of "end", and "x" never reaches items.
    store.Restore(L"<itemsdata><item name=\"x\"/><item");
    QCOMPARE(store.calls, (QStringList{QStringLiteral("begin"), QStringLiteral("failed")}));
    QVERIFY(store.items.isEmpty());
    QCOMPARE(structure->sigQueryFullParse(L"x"), 1);

    // Gives the clear something to remove; items is already empty after the failed read.
    store.items = QStringList{QStringLiteral("y")};
    store.calls.clear();
    structure->sigClear();
    QCOMPARE(store.calls, QStringList{QStringLiteral("clear")});
    QVERIFY(store.items.isEmpty());

    // Let go: the events reach it no more.
    store.Release();
    store.calls.clear();
    structure->sigLoad();
    structure->sigClear();
    QVERIFY(store.calls.isEmpty());
    // With the store released nobody is left to ask for a parse, so the answer falls to 0.
    QCOMPARE(structure->sigQueryFullParse(L"x"), 0);
    m_kit->CloseProject();
}

// A store that decides at the load whether it serves the project keeps to it until the
// next load: what changes in between neither writes nor parses for it.
void tst_frameworkdata::projectDataServedByLoad()
{
    CItemsStore store;
    store.Init(m_kit->App());
    bool on = false;
    // The lambda holds a reference to the variable, so changing it below alters what the next load
    // decides, and nothing before that load.
    store.servesAtLoad = [&on] { return on; };
    TE::SyntaxParser::ISymbolStore *structure = m_kit->Parser()->GetSymbolStore();
    QVERIFY(m_kit->OpenProject(m_kit->MakeFolder(QStringLiteral("decided"), {QStringLiteral("index.php")})));
    // The value comes first and the key second. A readable value is stored so that skipping it and
    // reading it give different calls.
    m_kit->Project()->SetValue(L"<itemsdata><item name=\"x\"/></itemsdata>", L"itemsdata");
    store.calls.clear();
    structure->sigLoad();
    // "loading" stands alone: the store was asked, declined, and neither read the value nor
    // reported it missing.
    QCOMPARE(store.calls, QStringList{QStringLiteral("loading")});
    // The condition now holds, but serves still has the false from the load, so the save below
    // must not write "z".
    on = true;
    store.items = QStringList{QStringLiteral("z")};
    structure->sigSave();
    QCOMPARE(QString::fromStdWString(m_kit->Project()->GetValue(L"itemsdata")).contains(QLatin1Char('z')), false);
    store.calls.clear();
    structure->sigLoad();
    // The second load asks again, gets true and reads. That "x" comes back also shows the save in
    // between left the stored value untouched.
    QCOMPARE(store.calls, (QStringList{QStringLiteral("loading"), QStringLiteral("begin"), QStringLiteral("end")}));
    QCOMPARE(store.items, QStringList{QStringLiteral("x")});
    m_kit->CloseProject();
}

void tst_frameworkdata::projectDataNotServed()
{
    CItemsStore store;
    store.Init(m_kit->App());
    // Set directly, with servesAtLoad left empty, so ProjectLoading() neither changes it nor adds
    // to calls.
    store.serves = false;
    TE::SyntaxParser::ISymbolStore *structure = m_kit->Parser()->GetSymbolStore();
    QVERIFY(m_kit->OpenProject(m_kit->MakeFolder(QStringLiteral("other"), {QStringLiteral("index.php")})));
    m_kit->Project()->SetValue(L"<itemsdata><item name=\"x\"/></itemsdata>", L"itemsdata");
    store.calls.clear();
    // Neither read, nor parsed for, nor written.
    structure->sigLoad();
    QVERIFY2(store.calls.isEmpty(), qPrintable(store.calls.join(',')));
    // A store that does not serve the project asks for no parse, unlike a serving store that found
    // nothing stored, which answers 1.
    QCOMPARE(structure->sigQueryFullParse(L"x"), 0);
    store.items = QStringList{QStringLiteral("z")};
    structure->sigSave();
    // The stored markup has no "z" in it, so finding that letter would mean the store's own list
    // had been written.
    QCOMPARE(QString::fromStdWString(m_kit->Project()->GetValue(L"itemsdata")).contains(QLatin1Char('z')), false);
    m_kit->CloseProject();
}

// A value the store could not take in whole stays as stored: the save writes nothing
// and the files are parsed.
void tst_frameworkdata::projectDataKeptAsStored()
{
    CItemsStore store;
    store.Init(m_kit->App());
    TE::SyntaxParser::ISymbolStore *structure = m_kit->Parser()->GetSymbolStore();
    QVERIFY(m_kit->OpenProject(m_kit->MakeFolder(QStringLiteral("kept"), {QStringLiteral("index.php")})));
    m_kit->Project()->SetValue(L"<itemsdata><item name=\"x\"/></itemsdata>", L"itemsdata");
    structure->sigLoad();
    // The value was read whole and keeps is false, so there is no reason to parse.
    QCOMPARE(structure->sigQueryFullParse(L"x"), 0);
    store.keeps = true;
    // The answer changes without another load: KeepsStoredValue() is consulted when the question
    // comes, not remembered from the load.
    QCOMPARE(structure->sigQueryFullParse(L"x"), 1);
    store.items = QStringList{QStringLiteral("z")};
    structure->sigSave();
    QCOMPARE(QString::fromStdWString(m_kit->Project()->GetValue(L"itemsdata")).contains(QLatin1Char('z')), false);
    // The same save with only this flag changed now writes "z", so it was the flag that held the
    // first save back.
    store.keeps = false;
    structure->sigSave();
    QCOMPARE(QString::fromStdWString(m_kit->Project()->GetValue(L"itemsdata")).contains(QLatin1Char('z')), true);
    m_kit->CloseProject();
}

void tst_frameworkdata::extensionFileType()
{
    // Extensions are given without dot or asterisk; the filter text is a separate string that is
    // handed back as given. The type and the copy made from it are each given back through
    // Release().
    TE::SDK::IFileType *type = new TE::PluginLib::CExtensionFileType(L"PHP", L"Views (*.ctp *.thtml)", {L"ctp", L"thtml"});
    // The upper-case extension must match "ctp", while "index.ctp.bak" must not: only the last
    // extension counts, not one in the middle of the name.
    CTesselDoc *view = m_kit->Open(QStringLiteral("index.CTP"), QStringLiteral("<p>a</p>\n"));
    CTesselDoc *other = m_kit->Open(QStringLiteral("index.ctp.bak"), QStringLiteral("<p>a</p>\n"));
    QVERIFY(view && other);
    QCOMPARE(type->IsDocumentOfType(view), 1);
    QCOMPARE(type->IsDocumentOfType(other), 0);
    QCOMPARE(type->IsDocumentOfType(nullptr), 0);
    TE::SDK::IFileType *copy = type->CreateInstance(view);
    QCOMPARE(copy->GetLanguageName(), std::wstring(L"PHP"));
    QCOMPARE(copy->GetFilter(), std::wstring(L"Views (*.ctp *.thtml)"));
    QCOMPARE(copy->GetExtensions(), (std::vector<std::wstring>{L"ctp", L"thtml"}));
    copy->Release();
    type->Release();
    m_kit->Close(other);
    m_kit->Close(view);
}

void tst_frameworkdata::matchingLineAndCaret()
{
    const QString text = QStringLiteral("<?php\nfunction Alpha() {}\nfunction beta() {}\nfunction alpha() {}\n");
    CTesselDoc *document = m_kit->Open(QStringLiteral("lines.php"), text);
    QVERIFY(document);
    TE::Editor::IDocBuffer *buffer = document->GetBuffer()->GetDocBuffer();
    const QRegularExpression alpha(QStringLiteral("function\\s+alpha\\("));
    QCOMPARE(TE::PluginLib::FirstMatchingLine(buffer, alpha), 3);
    QCOMPARE(TE::PluginLib::FirstMatchingLine(buffer, alpha, true), 1);
    QCOMPARE(TE::PluginLib::FirstMatchingLine(buffer, QRegularExpression(QStringLiteral("gamma"))), -1);
    // The parenthesis is never closed, so the pattern is invalid; that gives -1 just like a
    // pattern without a match.
    QCOMPARE(TE::PluginLib::FirstMatchingLine(buffer, QRegularExpression(QStringLiteral("a(b"))), -1);
    QCOMPARE(TE::PluginLib::FirstMatchingLine(nullptr, alpha), -1);
    TE::Editor::IViewEdit *edit = m_kit->View(document);
    // Column first, then line: column 2 of the line with "beta".
    TE::PluginLib::PlaceCaret(edit, CTextPoint(2, 2));
    QCOMPARE(edit->GetPositioning()->GetCaret()->GetDocCaret(), CTextPoint(2, 2));
    // A null view is accepted and ignored; the check is that the call returns.
    TE::PluginLib::PlaceCaret(nullptr, CTextPoint(0, 0));
    m_kit->Close(document);
}

void tst_frameworkdata::correspondingFileRequest()
{
    int asked = 0;
    // The handler's return value becomes the result of the signal, and the counter shows that it
    // ran once per request.
    boost::signals2::connection connection = TE::PluginLib::ConnectCorrespondingFile(m_kit->App(), [&asked]() {
        ++asked;
        return 7;
    });
    QCOMPARE(m_kit->Parser()->sigCorrespondingFile(), 7);
    QCOMPARE(asked, 1);
    // The parser belongs to the shared kit and outlives this test, while the handler refers to a
    // local counter, so the connection must end here. With no handler the signal answers 0.
    connection.disconnect();
    QCOMPARE(m_kit->Parser()->sigCorrespondingFile(), 0);
    QCOMPARE(asked, 1);
}

void tst_frameworkdata::entryIgnoringCase_data()
{
    // An entry ending in a slash is made as a folder, any other as a file. An empty "found" means
    // that nothing may be found.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folders");
    QTest::addColumn<QString>("found");
    QTest::newRow("other case") << QStringList{"IndexController.php"} << "indexcontroller.php" << false
                                << "IndexController.php";
    // Both spellings exist side by side, and this row and the next ask for one each, so taking
    // simply the first match in the listing would fail one of them.
    QTest::newRow("exact spelling first") << QStringList{"A.php", "a.php"} << "a.php" << false << "a.php";
    QTest::newRow("exact spelling first, upper") << QStringList{"A.php", "a.php"} << "A.php" << false << "A.php";
    QTest::newRow("a folder is no file") << QStringList{"Index/"} << "index" << false << "";
    QTest::newRow("a folder") << QStringList{"Index/", "index.txt"} << "INDEX" << true << "Index";
    QTest::newRow("a file is no folder") << QStringList{"index"} << "index" << true << "";
    // Read as a regular expression, "A+B.phtml" without regard to case would match "aab.phtml";
    // the plus sign must stand for itself.
    QTest::newRow("pattern characters are text") << QStringList{"aab.phtml", "a+b.phtml"} << "A+B.phtml" << false
                                                 << "a+b.phtml";
    // On Unix a leading dot hides a file, and a directory listing leaves such files out unless
    // asked for them.
    QTest::newRow("hidden") << QStringList{".Show.phtml"} << ".show.phtml" << false << ".Show.phtml";
    QTest::newRow("none") << QStringList{"show.php"} << "show.phtml" << false << "";
    // A name with a slash finds nothing, even though the file is there below the folder.
    QTest::newRow("a path is no name") << QStringList{"a/b.php"} << "a/b.php" << false << "";
    QTest::newRow("no name") << QStringList{"b.php"} << "" << false << "";
}

void tst_frameworkdata::entryIgnoringCase()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, name);
    QFETCH(bool, folders);
    QFETCH(QString, found);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Some Folder"));
    QVERIFY(QDir().mkpath(folder));
    for (const QString &entry : entries) {
        if (entry.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(folder + QLatin1Char('/') + entry));
        else
            QVERIFY(writeAll(folder + QLatin1Char('/') + entry, "x"));
    }
    // The answer is the full path in the spelling found on disk, not in the one asked for.
    const QString answer = TE::PluginLib::FindEntryIgnoringCase(folder, name, folders);
    QCOMPARE(answer, found.isEmpty() ? QString() : folder + QLatin1Char('/') + found);
    // Every row also asks in a folder that does not exist, which must give an empty answer
    // whatever the name.
    QVERIFY(TE::PluginLib::FindEntryIgnoringCase(dir.filePath(QStringLiteral("missing")), name, folders).isEmpty());
}

void tst_frameworkdata::activeViewItems()
{
    // Never initialised, so it has neither application nor plug-in: its items carry text, group
    // and type but no icon. The description is the text in lower case.
    TE::PluginLib::CPluginItemFactory none(L"G", L"T");
    const TE::SyntaxParser::ACItemPtr bare = none.CreateItem(L"Html");
    QCOMPARE(bare->GetText(), std::wstring(L"Html"));
    QCOMPARE(bare->GetDescriptionRef(), std::wstring(L"html"));
    QCOMPARE(bare->GetGroup(), std::wstring(L"G"));
    QCOMPARE(bare->GetType(), std::wstring(L"T"));
    QCOMPARE(bare->GetToolTip(), std::wstring());
    QVERIFY(bare->GetIcon().isNull());
    // No view to complete in: nothing happens.
    bare->Complete();

    TE::SDK::IPlugin *plugin = m_kit->Plugins()->GetPlugin(kProbe);
    QVERIFY(plugin);
    TE::PluginLib::CPluginItemFactory factory(L"G", L"T");
    factory.Init(m_kit->App(), plugin);
    const TE::SyntaxParser::ACItemPtr item = factory.CreateItem(L"Session");
    QVERIFY(!item->GetIcon().isNull());
    // Equal cache keys mean that the item shares the plug-in's own icon instead of a separately
    // built one.
    QCOMPARE(item->GetIcon().cacheKey(), plugin->GetIcon().cacheKey());

    const QString text = QStringLiteral("<?php\n$this->Ses_x;\n");
    CTesselDoc *document = m_kit->Open(QStringLiteral("items.php"), text);
    QVERIFY(document);
    m_kit->Activate(document);
    // The kit's document manager knows the active document too.
    QCOMPARE(m_kit->App()->GetDocManager()->GetActiveDocument(), static_cast<TE::SDK::IDocument *>(document));
    // The caret stands inside "Ses_x", after "Ses". Completing replaces the whole word on both
    // sides of it, so "_x" goes as well and "$this->Session;" remains.
    const CTextPoint caret = PointAfter(text, QStringLiteral("$this->Ses"));
    m_kit->View(document)->GetPositioning()->GetCaret()->SetDocSelection(caret, caret);
    item->Complete();
    QCOMPARE(m_kit->Text(document), QStringLiteral("<?php\n$this->Session;\n"));
    // A single undo brings the old text back, so the replacement counts as one step.
    m_kit->Undo(document);
    QCOMPARE(m_kit->Text(document), text);
    m_kit->Close(document);
    // After the close the manager throws rather than returning null, so a caller has to be ready
    // for the exception.
    QVERIFY_EXCEPTION_THROWN(m_kit->App()->GetDocManager()->GetActiveDocument(), TE::Base::CException);
}

void tst_frameworkdata::charAfterWord_data()
{
    // "extra" lists characters that count as part of a word besides the usual ones; an empty
    // "after" stands for no character.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("after");
    // "^" the caret, "[" the anchor of a selection.
    QTest::newRow("in a word") << "ab^c(x)" << "" << "(";
    QTest::newRow("at the word's end") << "abc^ (x)" << "" << " ";
    // Here the word is "ab" and the hyphen follows it; in the next row the hyphen belongs to the
    // word, which becomes "ab-c" and is followed by the parenthesis.
    QTest::newRow("hyphen stops a word") << "a^b-c(" << "" << "-";
    QTest::newRow("hyphen as a word character") << "a^b-c(" << "-" << "(";
    // The line break is not reported as a character: at the end of a line the answer is null.
    QTest::newRow("line's end") << "ab^c\nd" << "" << "";
    QTest::newRow("selection from the right") << "a^bc[de(" << "" << "(";
    QTest::newRow("selection from the left") << "a[bc^de(" << "" << "(";
}

void tst_frameworkdata::charAfterWord()
{
    QFETCH(QString, text);
    QFETCH(QString, extra);
    QFETCH(QString, after);
    const int caretAt = text.indexOf(QLatin1Char('^'));
    const int anchorAt = text.indexOf(QLatin1Char('['));
    // Each marker shifts what follows it by one, so the later one is moved back. In "a[bc^de(" the
    // anchor is found at 1 and the caret at 4, which becomes 3 in "abcde(". The line is always 0,
    // so markers belong on the first line.
    CTextPoint caret(caretAt - (anchorAt >= 0 && anchorAt < caretAt ? 1 : 0), 0);
    CTextPoint anchor = caret;
    // Without "[" the anchor stays equal to the caret and the selection is empty. In "a^bc[de("
    // the caret stays at 1 and the anchor moves from 4 to 3.
    if (anchorAt >= 0)
        anchor = CTextPoint(anchorAt - (caretAt < anchorAt ? 1 : 0), 0);
    text.remove(QLatin1Char('^')).remove(QLatin1Char('['));
    CTesselDoc *document = m_kit->Open(QStringLiteral("after.txt"), text);
    QVERIFY(document);
    TE::Editor::IViewEdit *edit = m_kit->View(document);
    // The anchor goes first and the caret second, so the two selection rows differ in which end
    // the caret is on.
    edit->GetPositioning()->GetCaret()->SetDocSelection(anchor, caret);
    const QChar got = TE::PluginLib::CWordReplaceACItem::CharAfterWord(edit, extra.toStdWString());
    // A null character is turned into an empty string by hand, since QString(got) would be one
    // character long and differ from the empty "after".
    QCOMPARE(got.isNull() ? QString() : QString(got), after);
    m_kit->Close(document);
}

TESSEL_PLUGIN_KIT_MAIN(tst_frameworkdata)
#include "tst_frameworkdata.moc"
