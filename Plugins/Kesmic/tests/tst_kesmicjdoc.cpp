// Completion inside a template's include tags, in-process on the real parser, editor and
// project model of the plug-in kit: the tags the recorder finds on real passes, the lists
// the completion manager collects at a caret, the positions read from the project's
// templateDetails.xml files, and an item written into the view as one undo step.

#include "App/Document/TesselDoc.h"
#include "App/tests/kit/PluginTestKit.h"
#include "Interface/IPortfolio.h"
#include "Interface/IViewEdit.h"
#include "Plugins/Kesmic/Components/KesmicDocManager.h"
#include "Plugins/Kesmic/Components/KesmicJDoc.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include "Lib/GRBase/reader.h"

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

// QFETCH and addColumn store row values in QVariant, so the caret points in the data tables need
// this registration. It stands at global scope because the macro specialises a template of Qt's
// own.
Q_DECLARE_METATYPE(TE::CTextPoint)

using namespace TE::Kesmic;
using TE::Base::CTextPoint;

namespace {

// One of two manifest forms: the root is "install" here and "extension" in the next. Both declare
// "top", so the site as a whole yields that position twice.
const char kInstallForm[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<install type=\"template\">\n"
                            "  <name>alpha</name>\n"
                            "  <positions>\n"
                            "    <position>left</position>\n"
                            "    <position>top</position>\n"
                            "  </positions>\n"
                            "</install>\n";

// The blanks around "footer" are deliberate: the expected position is " footer " with both blanks
// kept, so trimming on the way from the manifest to the list would show up.
const char kExtensionForm[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<extension type=\"template\" client=\"site\">\n"
                              "  <positions>\n"
                              "    <position> footer </position>\n"
                              "    <position>top</position>\n"
                              "  </positions>\n"
                              "</extension>\n";

// The template the table walks over; the first tag opens the text.
const char kTemplate[] = "<jdoc:include type=\"modules\" name=\"top\" style=\"xhtml\" id=\"x1\" />\n"
                         "<?php echo 'ignored'; ?>\n"
                         "<div class=\"wrap\"><JDOC:INCLUDE TYPE=\"modules\" /></div>\n"
                         "<jdoc:include type=\"head\" type=\"component\" name=top>\n"
                         "<p>after</p>\n"
                         "<jdoc:include type=\"message\" ";

// These three lists are compared element by element, so their order is part of what is checked,
// not just their content.
const QStringList kTypes{"component", "head", "installation", "message", "module", "modules"};
const QStringList kStyles{"horz", "table", "xhtml", "rounded", "raw"};
const QStringList kNames{"type", "name", "style", "id"};

// Creates the missing folders first, since QFile does not. A short write counts as failure just
// like a file that won't open, and the file is closed when the local object goes away.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList Texts(const std::vector<std::wstring> &texts)
{
    QStringList out;
    for (const std::wstring &text : texts)
        out << QString::fromStdWString(text);
    return out;
}

// Turns a point into text such as "(19,0)", column first and then line, both counted from zero.
// Comparing these texts makes a failed QCOMPARE print both coordinates.
QString Point(const CTextPoint &p)
{
    return QStringLiteral("(%1,%2)").arg(p.x).arg(p.y);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, between initTestCase and
// cleanupTestCase, and pairs each test with its "_data" slot by name. The tests share one kit, one
// manager and one open template, so a test that switches the project has to put the site back
// before it ends.
class tst_KesmicJDoc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void recordedTags();
    void completions_data();
    void completions();
    void positionsFollowTheProject();
    void completeReplacesTheWordInOneStep();
    void replaceWord_data();
    void replaceWord();
    void tagClosedLaterIsFound();
    void documentsWithoutEditorGetNoCompletion();
    void itemFaces();

private:
    // The "JDoc" items the document's completion manager collects at the caret, in order
    // (the manager drops duplicates).
    QStringList JDocItems(CTesselDoc *document, const CTextPoint &at);
    // What the document's include-tag handler itself answers at the caret: "-" when its
    // FillItems is false, else its items.
    QStringList HandlerItems(CTesselDoc *document, const CTextPoint &at);
    // The positions of the project's manifests, read in the project's file order.
    QStringList ExpectedPositions() const;
    // Null unless the document has exactly one recorder, so a non-null result also proves that
    // none was attached twice.
    boost::shared_ptr<CKesmicJDocSP> Recorder(CTesselDoc *document) const;
    TE::SyntaxParser::ACItemPtr JDocItem(CTesselDoc *document, const CTextPoint &at, const QString &text);

    // Declared before m_docs, so even without cleanupTestCase the manager, which is built on the
    // kit's App(), is destroyed first.
    std::unique_ptr<CPluginTestKit> m_kit;
    std::unique_ptr<CKesmicDocManager> m_docs;
    QString m_site;
    CTesselDoc *m_template = nullptr;
    // Numbers the documents opened by replaceWord, so that each data row gets a file name of its
    // own.
    int m_files = 0;
};

void tst_KesmicJDoc::initTestCase()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    m_kit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_kit->IsValid());
    // The manager has to exist before the project and the template are opened: the checks below
    // expect it to know the project and to have put a recorder on the template's parsed document.
    m_docs = std::make_unique<CKesmicDocManager>(m_kit->App(), nullptr);

    m_site = m_kit->WorkDir() + QStringLiteral("/site");
    QVERIFY(WriteFile(m_site + QStringLiteral("/kesmic.xml"), "<?xml version=\"1.0\"?>\n<extension/>\n"));
    QVERIFY(WriteFile(m_site + QStringLiteral("/templates/alpha/templateDetails.xml"), kInstallForm));
    QVERIFY(WriteFile(m_site + QStringLiteral("/templates/beta/templateDetails.xml"), kExtensionForm));
    // Not XML at all, and a manifest whose file cannot be opened: neither adds anything.
    QVERIFY(WriteFile(m_site + QStringLiteral("/templates/broken/templateDetails.xml"),
                      "<install><positions><position>lost"));
    // The link's target is never created, so the project folder holds a manifest name that leads
    // nowhere. Its parent folder is "templates", which ExpectedPositions does not list, so it
    // contributes nothing there.
    QVERIFY(QFile::link(m_site + QStringLiteral("/templates/gone/nothing.xml"),
                        m_site + QStringLiteral("/templates/templateDetails.xml")));
    // The name elsewhere in the path: it counts too.
    QVERIFY(WriteFile(m_site + QStringLiteral("/templates/templateDetails.xml.d/more.xml"),
                      "<extension><positions><position>legacy</position></positions></extension>"));
    // All manifests are on disk by now; the positions expected later come from the files the
    // project finds when it opens.
    QVERIFY(m_kit->OpenProject(m_site));
    QVERIFY(m_docs->IsProject());

    m_template = m_kit->Open(QStringLiteral("index.php"), QString::fromLatin1(kTemplate));
    QVERIFY(m_template);
    QVERIFY(Recorder(m_template));
}

void tst_KesmicJDoc::cleanupTestCase()
{
    // The template is null when initTestCase stopped before opening it, and the slot can still run
    // then. The order matters: the document is closed while the manager and the kit live, and the
    // manager goes before the kit it was built on.
    if (m_template)
        m_kit->Close(m_template);
    m_docs.reset();
    m_kit.reset();
}

boost::shared_ptr<CKesmicJDocSP> tst_KesmicJDoc::Recorder(CTesselDoc *document) const
{
    const TE::SyntaxParser::GRDocumentPtr parsed = m_kit->Parsed(document);
    if (!parsed)
        return {};
    const auto components = parsed->GetComponents(L"CKesmicJDocSP");
    // The cast gives null if the component under this name is of another class, so callers need
    // just one null check.
    return components.size() == 1 ? boost::dynamic_pointer_cast<CKesmicJDocSP>(components.front())
                                  : boost::shared_ptr<CKesmicJDocSP>();
}

QStringList tst_KesmicJDoc::JDocItems(CTesselDoc *document, const CTextPoint &at)
{
    QStringList texts;
    // Goes through the completion manager, so the result shows what is left after duplicates are
    // dropped. Items of other groups are skipped, because other handlers may answer at the same
    // caret.
    for (const auto &item : m_kit->Completion(document, at)) {
        if (item->GetGroup() == L"JDoc") {
            texts << QString::fromStdWString(item->GetText());
            // A marker text is used because QVERIFY leaves with a bare return and cannot stand in
            // a function that returns a list. The marker makes the caller's comparison fail
            // instead. The description is the text in lower case, so this check holds for
            // lower-case entries; a test manifest with a position in capitals would trip it.
            if (item->GetType() != L"Base" || item->GetDescriptionRef() != item->GetText())
                texts << QStringLiteral("<bad item>");
        }
    }
    return texts;
}

// Bypasses the manager's merging and asks the handler directly. That keeps duplicates visible and
// tells a refusal, "-", from an accepted caret with an empty list, which look the same in
// JDocItems.
QStringList tst_KesmicJDoc::HandlerItems(CTesselDoc *document, const CTextPoint &at)
{
    const TE::SyntaxParser::GRDocumentPtr parsed = m_kit->Parsed(document);
    if (!parsed)
        return {QStringLiteral("<no document>")};
    int handlers = 0;
    QStringList texts;
    for (const auto &component : parsed->GetComponents(L"IACManager")) {
        auto *manager = dynamic_cast<TE::SyntaxParser::IACManager *>(component.get());
        // The conditional yields a temporary vector that lives for the whole loop, and a component
        // that is not a manager gives an empty one.
        for (const auto &handler : manager ? manager->GetHandlers() : std::vector<TE::SyntaxParser::ACHandlerPtr>()) {
            if (handler->GetName() != L"CKesmicJDocACHandler")
                continue;
            ++handlers;
            // Neither a quote nor a blank may count as a trigger character for this handler; if
            // one did, the extra text would break every comparison made with the result.
            if (handler->IsTriggerChar(L"\"") || handler->IsTriggerChar(L" "))
                texts << QStringLiteral("<triggered>");
            // FillItems is asked before GetItems, and a refusal ends the work for this handler.
            if (!handler->FillItems(at.x, at.y)) {
                texts << QStringLiteral("-");
                continue;
            }
            TE::SyntaxParser::ACItems items;
            handler->GetItems(items, at.x, at.y);
            for (const auto &item : items)
                texts << QString::fromStdWString(item->GetText());
        }
    }
    // Exactly one handler is expected over all managers. None or several come back as "<0
    // handlers>" or "<2 handlers>", so the failing comparison names the count.
    return handlers == 1 ? texts : QStringList{QStringLiteral("<%1 handlers>").arg(handlers)};
}

// Builds the expectation from the project's own file list, because the order of the positions
// follows that list and is not fixed here. If alpha comes before beta, their part reads left, top,
// " footer ", top.
QStringList tst_KesmicJDoc::ExpectedPositions() const
{
    // What each manifest declares, by the file's last folder.
    const QMap<QString, QStringList> declared{
        {QStringLiteral("alpha"), {"left", "top"}},
        // String values as written, blanks and all.
        {QStringLiteral("beta"), {" footer ", "top"}},
        {QStringLiteral("templateDetails.xml.d"), {"legacy"}},
    };
    std::vector<std::wstring> files;
    m_kit->Project()->GetFiles(files);
    QStringList positions;
    for (const std::wstring &file : files) {
        const QString path = QString::fromStdWString(file);
        // The name may stand anywhere in the path, which is how "templateDetails.xml.d/more.xml"
        // gets in. Folders absent from the map, such as "broken", give an empty list and so add
        // nothing.
        if (path.contains(QLatin1String("templateDetails.xml")))
            positions << declared.value(QFileInfo(path).dir().dirName());
    }
    return positions;
}

void tst_KesmicJDoc::recordedTags()
{
    const auto recorder = Recorder(m_template);
    QVERIFY(recorder);
    const JDocTags &tags = recorder->PassTags();
    // The first three are closed; the last one never is.
    QCOMPARE(tags.size(), size_t(3));

    // Columns are zero-based and ends lie one past the last character. "<jdoc:include" fills
    // columns 0 to 12, so the name ends at 13; the closing ">" is at 63, so the tag ends at 64.
    const SJDocTag &first = tags[0];
    QCOMPARE(Point(first.start), Point(CTextPoint(0, 0)));
    QCOMPARE(Point(first.nameEnd), Point(CTextPoint(13, 0)));
    QCOMPARE(Point(first.end), Point(CTextPoint(64, 0)));
    QStringList attributes;
    // The attributes sit in a container sorted by name, so they come out as id, name, style, type
    // and not in the order they were written.
    for (const auto &entry : first.attributes) {
        const SJDocAttribute &a = entry.second;
        attributes << QStringLiteral("%1=%2 %3-%4")
                          .arg(QString::fromStdWString(a.name), QString::fromStdWString(a.value),
                               Point(a.valueStart), Point(a.valueEnd));
    }
    // Ascending by name; each range from the opening quote to after the closing one.
    QCOMPARE(attributes, (QStringList{"id=x1 (57,0)-(61,0)", "name=top (34,0)-(39,0)",
                                      "style=xhtml (46,0)-(53,0)", "type=modules (19,0)-(28,0)"}));

    // In capitals: found, its attribute as written.
    const SJDocTag &capitals = tags[1];
    QCOMPARE(Point(capitals.start), Point(CTextPoint(18, 2)));
    QCOMPARE(capitals.attributes.size(), size_t(1));
    QCOMPARE(capitals.attributes.begin()->first, std::wstring(L"TYPE"));

    // The first of two "type"s stays; the unquoted value is its text.
    const SJDocTag &twice = tags[2];
    // Three attributes are written but two are kept, because the repeated "type" is dropped
    // together with its range. completions_data relies on this for the caret inside the second
    // value.
    QCOMPARE(twice.attributes.size(), size_t(2));
    QCOMPARE(twice.attributes.at(L"type").value, std::wstring(L"head"));
    QCOMPARE(Point(twice.attributes.at(L"type").valueStart), Point(CTextPoint(19, 3)));
    QCOMPARE(twice.attributes.at(L"name").value, std::wstring(L"top"));
    // Without quotes the range is just the text: "top" fills columns 48 to 50, so it ends at 51,
    // where the ">" stands, and the tag ends at 52.
    QCOMPARE(Point(twice.attributes.at(L"name").valueStart), Point(CTextPoint(48, 3)));
    QCOMPARE(Point(twice.attributes.at(L"name").valueEnd), Point(CTextPoint(51, 3)));
    QCOMPARE(Point(twice.end), Point(CTextPoint(52, 3)));

    // What the store answers for the document's path is the same list.
    const std::wstring path = m_kit->Parsed(m_template)->GetPathName();
    QCOMPARE(Point(m_docs->GetJDocStore().FindTag(path, CTextPoint(20, 2)).start), Point(CTextPoint(18, 2)));
    // A caret on the tag's first character is outside it, so an empty tag comes back. The end is
    // compared because the start would be (0,0) either way, while the real tag ends at (64,0).
    QCOMPARE(Point(m_docs->GetJDocStore().FindTag(path, CTextPoint(0, 0)).end), Point(CTextPoint(0, 0)));
    QCOMPARE(m_docs->GetJDocStore().FindTag(L"/elsewhere.php", CTextPoint(1, 0)).attributes.size(), size_t(0));
}

// The second column names a list and the test looks it up, since the positions depend on the open
// project. "none" means inside a tag but with no items to offer; "nothing" means outside any
// recorded tag, where the handler refuses.
void tst_KesmicJDoc::completions_data()
{
    QTest::addColumn<CTextPoint>("caret");
    QTest::addColumn<QString>("list");

    // Line 0: <jdoc:include type="modules" name="top" style="xhtml" id="x1" />
    QTest::newRow("inside type") << CTextPoint(22, 0) << "types";
    // A value's range includes its opening quote and stops after its closing one. For type that is
    // columns 19 to 27, so 19 still offers the types and 28 already offers the attribute names.
    QTest::newRow("on type's opening quote") << CTextPoint(19, 0) << "types";
    QTest::newRow("right after the quote opens") << CTextPoint(20, 0) << "types";
    QTest::newRow("before type's closing quote") << CTextPoint(27, 0) << "types";
    QTest::newRow("right after type's closing quote") << CTextPoint(28, 0) << "names";
    QTest::newRow("on the separator") << CTextPoint(18, 0) << "names";
    QTest::newRow("inside name") << CTextPoint(36, 0) << "positions";
    QTest::newRow("inside style") << CTextPoint(48, 0) << "styles";
    QTest::newRow("inside id") << CTextPoint(59, 0) << "none";
    QTest::newRow("blank between attributes") << CTextPoint(29, 0) << "names";
    QTest::newRow("in the tag's name") << CTextPoint(5, 0) << "names";
    QTest::newRow("before the self-close") << CTextPoint(62, 0) << "names";
    // Both borders of a tag are outside: for this tag, columns 1 to 63 count as inside, while 0
    // and 64 do not.
    QTest::newRow("on the tag's first character") << CTextPoint(0, 0) << "nothing";
    QTest::newRow("after the tag") << CTextPoint(64, 0) << "nothing";
    QTest::newRow("in PHP") << CTextPoint(8, 1) << "nothing";
    // Line 2: <div class="wrap"><JDOC:INCLUDE TYPE="modules" /></div>
    QTest::newRow("in another tag's value") << CTextPoint(13, 2) << "nothing";
    QTest::newRow("capital tag, blank") << CTextPoint(32, 2) << "names";
    // Column 40 is within the value of TYPE, which is recorded in capitals. The handler accepts
    // the caret but has no list for that spelling.
    QTest::newRow("capital TYPE") << CTextPoint(40, 2) << "none";
    // Line 3: <jdoc:include type="head" type="component" name=top>
    QTest::newRow("first of two types") << CTextPoint(21, 3) << "types";
    // The second "type" was not recorded, so column 35 falls in no known value and is treated like
    // a gap between attributes.
    QTest::newRow("second of two types") << CTextPoint(35, 3) << "names";
    QTest::newRow("unquoted name") << CTextPoint(49, 3) << "positions";
    QTest::newRow("unquoted name's end") << CTextPoint(51, 3) << "names";
    // Line 5: a tag without ">"
    QTest::newRow("unclosed tag's value") << CTextPoint(21, 5) << "nothing";
    QTest::newRow("unclosed tag's blank") << CTextPoint(29, 5) << "nothing";
}

void tst_KesmicJDoc::completions()
{
    QFETCH(CTextPoint, caret);
    QFETCH(QString, list);

    const std::wstring path = m_kit->Parsed(m_template)->GetPathName();
    // FindTag hands back an empty tag when nothing fits, so the answer has to be checked with
    // Contains before it means a hit.
    const bool inTag = m_docs->GetJDocStore().FindTag(path, caret).Contains(caret);
    QCOMPARE(inTag, list != QLatin1String("nothing"));

    QStringList expected;
    if (list == QLatin1String("types"))
        expected = kTypes;
    else if (list == QLatin1String("styles"))
        expected = kStyles;
    else if (list == QLatin1String("names"))
        expected = kNames;
    else if (list == QLatin1String("positions"))
        expected = ExpectedPositions();
    // The handler's own answer keeps duplicates, so this comparison comes before removeDuplicates.
    // With the site open, "top" is expected twice here and once in the manager's list below.
    QCOMPARE(HandlerItems(m_template, caret), inTag ? expected : QStringList{QStringLiteral("-")});
    expected.removeDuplicates();
    QCOMPARE(JDocItems(m_template, caret), expected);
}

void tst_KesmicJDoc::positionsFollowTheProject()
{
    // Two manifests declare "top": it comes twice; the broken and the missing one add nothing.
    const QStringList positions = Texts(m_docs->GetJDocElements().GetPositions());
    QCOMPARE(positions, ExpectedPositions());
    QCOMPARE(positions.count(QStringLiteral("top")), 2);
    QVERIFY(positions.contains(QStringLiteral(" footer ")));
    QVERIFY(!positions.contains(QStringLiteral("lost")));
    QVERIFY(positions.contains(QStringLiteral("legacy")));
    std::vector<std::wstring> files;
    m_kit->Project()->GetFiles(files);
    const QStringList listed = Texts(files);
    // Proves that the project does list the broken manifest, so the absence of "lost" above comes
    // from reading it and not from the file being overlooked.
    QVERIFY2(listed.contains(m_site + QStringLiteral("/templates/broken/templateDetails.xml")),
             qPrintable(listed.join('\n')));

    // Another site without manifests: no positions, the other lists as they were.
    const QString plain = m_kit->WorkDir() + QStringLiteral("/plain");
    QVERIFY(WriteFile(plain + QStringLiteral("/kesmic.xml"), "<?xml version=\"1.0\"?>\n<extension/>\n"));
    QVERIFY(m_kit->OpenProject(plain));
    QVERIFY(m_docs->GetJDocElements().GetPositions().empty());
    QCOMPARE(Texts(m_docs->GetJDocElements().GetTypes()), kTypes);
    QCOMPARE(Texts(m_docs->GetJDocElements().GetStyles()), kStyles);
    QCOMPARE(Texts(m_docs->GetJDocElements().GetAttributeNames()), kNames);
    // The template is still open and its tags are still recorded. Only the positions changed: the
    // caret inside name now offers nothing, while the one inside type offers the full list.
    QCOMPARE(JDocItems(m_template, CTextPoint(36, 0)), QStringList());
    QCOMPARE(JDocItems(m_template, CTextPoint(22, 0)), kTypes);
    // Closing leaves them; opening the site again reads them again.
    m_kit->CloseProject();
    QVERIFY(m_docs->GetJDocElements().GetPositions().empty());
    // Also restores the site for the tests that run later, which take their expected positions
    // from the open project.
    QVERIFY(m_kit->OpenProject(m_site));
    QCOMPARE(Texts(m_docs->GetJDocElements().GetPositions()), ExpectedPositions());
}

// Gives the first item of the group with exactly this text, or a null pointer if there is none,
// which the caller has to check.
TE::SyntaxParser::ACItemPtr tst_KesmicJDoc::JDocItem(CTesselDoc *document, const CTextPoint &at,
                                                     const QString &text)
{
    for (const auto &item : m_kit->Completion(document, at)) {
        if (item->GetGroup() == L"JDoc" && QString::fromStdWString(item->GetText()) == text)
            return item;
    }
    return {};
}

void tst_KesmicJDoc::completeReplacesTheWordInOneStep()
{
    const QString text = QStringLiteral("<p>\n<jdoc:include type=\"modul\" name=\"x\" />\n</p>\n");
    CTesselDoc *document = m_kit->Open(QStringLiteral("complete.php"), text);
    QVERIFY(document);
    TE::Editor::IViewEdit *edit = m_kit->View(document);
    const CTextPoint caret(23, 1); // mod|ul
    // Anchor and caret are the same point, so nothing is selected and the word to replace is found
    // around the caret.
    edit->GetPositioning()->GetCaret()->SetDocSelection(caret, caret);
    const TE::SyntaxParser::ACItemPtr item = JDocItem(document, caret, QStringLiteral("modules"));
    QVERIFY(item);
    // The kit's document has no window of its own, so no active view: the item writes
    // nothing and says nothing.
    item->Complete();
    QCOMPARE(m_kit->Text(document), text);

    // What the item writes into a view, on the document's real view edit.
    TE::PluginLib::CWordReplaceACItem::ReplaceWord(edit, item->GetText());
    QCOMPARE(m_kit->Text(document),
             QStringLiteral("<p>\n<jdoc:include type=\"modules\" name=\"x\" />\n</p>\n"));
    TE::Editor::ICaret *at = edit->GetPositioning()->GetCaret();
    QCOMPARE(Point(at->GetDocCaret()), Point(CTextPoint(27, 1)));
    QCOMPARE(Point(at->GetDocAnchor()), Point(CTextPoint(27, 1)));
    // A single undo has to bring back the full text; if removing the old word and inserting the
    // new one were separate steps, this would restore only part of it.
    m_kit->Undo(document);
    QCOMPARE(m_kit->Text(document), text);
    m_kit->Close(document);
}

// "extra" holds further characters to count as part of a word, and "after" is where both caret and
// anchor must end. Each row inserts "modules", so the final column is the start of the replaced
// range plus 7.
void tst_KesmicJDoc::replaceWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CTextPoint>("anchor");
    QTest::addColumn<CTextPoint>("caret");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("result");
    QTest::addColumn<CTextPoint>("after");

    // Digits and the underscore belong to the word: "mod_1ul" is replaced from column 2 on, and 2
    // + 7 gives 9.
    QTest::newRow("inside a word") << "a mod_1ul b" << CTextPoint(5, 0) << CTextPoint(5, 0) << ""
                                   << "a modules b" << CTextPoint(9, 0);
    QTest::newRow("at the line's end") << "x\nk abc\ny" << CTextPoint(5, 1) << CTextPoint(5, 1) << ""
                                       << "x\nk modules\ny" << CTextPoint(9, 1);
    QTest::newRow("at a line's start") << "ab\ncd" << CTextPoint(0, 1) << CTextPoint(0, 1) << ""
                                       << "ab\nmodules" << CTextPoint(7, 1);
    QTest::newRow("at the text's start") << "cd ef" << CTextPoint(0, 0) << CTextPoint(0, 0) << ""
                                         << "modules ef" << CTextPoint(7, 0);
    // No word touches the caret, so nothing is removed and the text is inserted at column 2.
    QTest::newRow("between blanks") << "a  b" << CTextPoint(2, 0) << CTextPoint(2, 0) << ""
                                    << "a modules b" << CTextPoint(9, 0);
    // The anchor lies after the caret, and both ends are inside words. The range grows to whole
    // words, columns 1 to 8, so "one two" goes and the brackets stay.
    QTest::newRow("backward selection") << "(one two)" << CTextPoint(6, 0) << CTextPoint(3, 0) << ""
                                        << "(modules)" << CTextPoint(8, 0);
    // The same widening across a line break: the range runs from the start of "ab" to the end of
    // "cd", and the two lines become one.
    QTest::newRow("selection over lines") << "ab\ncd ef" << CTextPoint(1, 0) << CTextPoint(1, 1) << ""
                                          << "modules ef" << CTextPoint(7, 0);
    // The emoji takes two columns, so "mod" starts at 2 and ends at 5. It is not part of the word
    // and must survive unsplit.
    QTest::newRow("after an emoji") << QString::fromUtf8("\xF0\x9F\x98\x80mod") << CTextPoint(5, 0)
                                    << CTextPoint(5, 0) << ""
                                    << QString::fromUtf8("\xF0\x9F\x98\x80modules") << CTextPoint(9, 0);
    QTest::newRow("letters of other scripts") << QString::fromUtf8("\xD0\xB4om=") << CTextPoint(1, 0)
                                              << CTextPoint(1, 0) << "" << "modules=" << CTextPoint(7, 0);
    QTest::newRow("dash not a word character") << "a-bc" << CTextPoint(4, 0) << CTextPoint(4, 0) << ""
                                               << "a-modules" << CTextPoint(9, 0);
    // With "-" added, the word reaches back to column 0 and "a-bc" is replaced entirely; the row
    // before, without it, keeps "a-".
    QTest::newRow("dash made one") << "a-bc d" << CTextPoint(4, 0) << CTextPoint(4, 0) << "-"
                                   << "modules d" << CTextPoint(7, 0);
}

void tst_KesmicJDoc::replaceWord()
{
    QFETCH(QString, text);
    QFETCH(CTextPoint, anchor);
    QFETCH(CTextPoint, caret);
    QFETCH(QString, extra);
    QFETCH(QString, result);
    QFETCH(CTextPoint, after);

    CTesselDoc *document = m_kit->Open(QStringLiteral("replace%1.txt").arg(++m_files), text);
    QVERIFY(document);
    TE::Editor::IViewEdit *edit = m_kit->View(document);
    // The anchor goes first and the caret second; the row with the backward selection depends on
    // that order.
    edit->GetPositioning()->GetCaret()->SetDocSelection(anchor, caret);
    TE::PluginLib::CWordReplaceACItem::ReplaceWord(edit, L"modules", extra.toStdWString());
    QCOMPARE(m_kit->Text(document), result);
    QCOMPARE(Point(edit->GetPositioning()->GetCaret()->GetDocCaret()), Point(after));
    QCOMPARE(Point(edit->GetPositioning()->GetCaret()->GetDocAnchor()), Point(after));
    m_kit->Undo(document);
    QCOMPARE(m_kit->Text(document), text);
    m_kit->Close(document);
}

void tst_KesmicJDoc::tagClosedLaterIsFound()
{
    CTesselDoc *document = m_kit->Open(QStringLiteral("typing.php"),
                                       QStringLiteral("<jdoc:include type=\"\" \n"));
    QVERIFY(document);
    // Column 20 is between the two quotes, but the tag has no ">" yet, so it is not recorded and
    // nothing is offered.
    QCOMPARE(JDocItems(document, CTextPoint(20, 0)), QStringList());
    // One insertion: its pass is no whole-document one, and still the tag is found.
    m_kit->Replace(document, CTextPoint(22, 0), CTextPoint(22, 0), QStringLiteral("/>"));
    // The recorded tags change with a parser pass, not with the edit itself, so each edit is
    // followed by a pass before the lists are read.
    m_kit->RunPendingPass(document);
    QCOMPARE(JDocItems(document, CTextPoint(20, 0)), kTypes);
    // A value typed key by key moves what follows it: the lists follow.
    m_kit->Replace(document, CTextPoint(20, 0), CTextPoint(20, 0), QStringLiteral("head"));
    m_kit->RunPendingPass(document);
    // After "head" is inserted, the self-close has moved from column 22 to 26, and the new
    // attribute goes right before it. Its quotes are at 31 and 32, so the caret at 32 below is
    // inside the empty value.
    m_kit->Type(document, CTextPoint(26, 0), QStringLiteral("name=\"\" "));
    m_kit->RunPendingPass(document);
    QCOMPARE(m_kit->Text(document), QStringLiteral("<jdoc:include type=\"head\" name=\"\" />\n"));
    QStringList positions = ExpectedPositions();
    positions.removeDuplicates();
    QCOMPARE(JDocItems(document, CTextPoint(32, 0)), positions);
    QCOMPARE(JDocItems(document, CTextPoint(22, 0)), kTypes);
    m_kit->Close(document);
}

void tst_KesmicJDoc::documentsWithoutEditorGetNoCompletion()
{
    // A parsed document of a file the editor does not show, handed to the manager as the
    // parser announces a new one.
    const std::wstring path = (m_site + QStringLiteral("/templates/alpha/index.php")).toStdWString();
    const TE::SyntaxParser::GRDocumentPtr file = m_kit->Parser()->GetDocManager()->CreateDocument(
        boost::make_shared<TE::SyntaxParser::CSimpleReader>(L"<?php ?>\n<jdoc:include type=\"head\" />\n"),
        path, L"PHPGRDocFactory");
    QVERIFY(file);
    QVERIFY(!file->GetStandartDocument());
    // Has to come before Parse: the recorder must already be attached when the pass runs, or the
    // tag would not reach the store.
    m_docs->OnDocumentCreated(file);
    file->Parse(1);
    int handlers = 0;
    for (const auto &component : file->GetComponents(L"IACManager")) {
        if (auto *manager = dynamic_cast<TE::SyntaxParser::IACManager *>(component.get())) {
            for (const auto &handler : manager->GetHandlers())
                handlers += handler->GetName() == L"CKesmicJDocACHandler" ? 1 : 0;
        }
    }
    // Recorder and semantic parser are attached even without an editor; only the completion
    // handler depends on one.
    QCOMPARE(file->GetComponents(L"CKesmicJDocSP").size(), size_t(1));
    QCOMPARE(file->GetComponents(L"CKesmicSemanticParser").size(), size_t(1));
    QCOMPARE(handlers, 0);
    // Its pass recorded the tag under the file's path.
    QCOMPARE(Point(m_docs->GetJDocStore().FindTag(path, CTextPoint(20, 1)).start), Point(CTextPoint(0, 1)));
    // The editor's document of the template got both.
    QCOMPARE(HandlerItems(m_template, CTextPoint(22, 0)), kTypes);
}

void tst_KesmicJDoc::itemFaces()
{
    // Both items are made without a document, which is enough for their texts and for comparing
    // them.
    const auto lower = boost::make_shared<CJDocACItem>(QIcon(), L"modules", nullptr);
    const auto upper = boost::make_shared<CJDocACItem>(QIcon(), L"Modules", nullptr);
    QCOMPARE(QString::fromStdWString(upper->GetDescriptionRef()), QStringLiteral("modules"));
    QCOMPARE(QString::fromStdWString(upper->GetGroup() + L"/" + upper->GetType()), QStringLiteral("JDoc/Base"));
    QVERIFY(upper->GetToolTip().empty());
    // The text against the other's lower-case text.
    QVERIFY(lower->IsEqual(upper));
    QVERIFY(!upper->IsEqual(lower));
    QVERIFY(!upper->IsEqual(upper));
    QVERIFY(!lower->IsEqual(TE::SyntaxParser::ACItemPtr()));
    // Without a document there is no view to write into: nothing happens.
    upper->Complete();
}

TESSEL_PLUGIN_KIT_MAIN(tst_KesmicJDoc)
#include "tst_kesmicjdoc.moc"
