// Raptel's dynamic help as the loaded plug-in hands it to the help manager, on the real
// parser and project model of the plug-in kit: the class and interface index, one topic
// per query (through the class asked, never its parents), the documentation address,
// the language at the caret, reloads and a cut index, and the switch moving the handler.

#include "PluginLib/tests/FrameworkHelpFixture.h"

#include "App/Document/TesselDoc.h"
#include "Interface/IApplication.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/IViewEdit.h"

#include <QFile>
#include <QtTest>

using TE::DynHelp::GuidepostHandlerPtr;

namespace {

// Handler() looks the handler up by this name, and parkedUntilSwitchedOn() expects the same name
// in the fixture's lists.
const wchar_t kClass[] = L"CRaptelDynHelpHandler";
// An entry's location is appended to this as it stands, hence the closing slash: "c/Model" gives
// ".../api/c/Model".
const char kDocs[] = "https://docs.raptel.io/en/latest/api/";

// Child extends Model: Raptel does not follow it.
const char kClasses[] = "<?php\n"
                        "class Model {}\n"
                        "class Child extends Model {}\n";

// Each odd entry serves a case: a topic before any class, two topics of one name in one class, a
// "method" element that is passed over, a topic without dispname, and two "get" topics whose
// dispnames begin alike. Ten entries result: three classes and interfaces and seven topics.
// index() and reloadsAndCutIndex() rely on that count.
const char kIndex[]
    = "<?xml version=\"1.0\"?>\n"
      "<raptelhelp>\n"
      "  <topic name=\"orphan\" dispname=\"before any class\" location=\"o\"/>\n"
      "  <class name=\"Model\" location=\"c/Model\">\n"
      "    <topic name=\"save\" dispname=\"saves\" location=\"m/Model/save\"/>\n"
      "    <topic name=\"save\" dispname=\"saves again\" location=\"m/Model/save2\"/>\n"
      "    <method name=\"find\" dispname=\"finds\" location=\"m/Model/find\"/>\n"
      "  </class>\n"
      "  <interface name=\"Saveable\" location=\"i/Saveable\">\n"
      "    <topic name=\"save\" dispname=\"saves it\" location=\"m/Saveable/save\"/>\n"
      "  </interface>\n"
      "  <class name=\"Collection\" location=\"c/Collection\">\n"
      "    <topic name=\"save\" location=\"m/Collection/save\"/>\n"
      "    <topic name=\"get\" dispname=\"via::get2\" location=\"m/Collection/get2\"/>\n"
      "    <topic name=\"get\" dispname=\"via::get all\" location=\"m/Collection/get\"/>\n"
      "  </class>\n"
      "</raptelhelp>\n";

} // namespace

// The tests share one running kit, one handler and one data file. A test that rewrites the file or
// switches the plug-in on therefore puts kIndex back or switches it off again at its end, so that
// the next one finds the state initTestCase() made.
class tst_RaptelHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void parkedUntilSwitchedOn();
    void index();
    void topics_data();
    void topics();
    void documentationAddress();
    void classesOnly();
    void languageAtTheCaret_data();
    void languageAtTheCaret();
    void reloadsAndCutIndex();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    // Looks the handler up afresh by class name. It is found whether the plug-in is switched on or
    // off: most tests here query it while it is parked.
    GuidepostHandlerPtr Handler() const { return m_fixture.Handler(kClass); }
    // The caret in a fresh document of that name at "^" of the text.
    CTesselDoc *OpenAt(const QString &name, QString text)
    {
        // The position is taken while the mark is still in the text. It stays right after the
        // removal, because only characters behind the mark move.
        const TE::CTextPoint at = PointOf(text, QStringLiteral("^"));
        text.remove(QLatin1Char('^'));
        CTesselDoc *document = Kit()->Open(name, text);
        if (!document || !Kit()->Parsed(document))
            return nullptr;
        // The pending pass is run and the document activated before the caret is placed, so the
        // handler is later asked about a finished document that is in front.
        Kit()->RunPendingPass(document);
        Kit()->Activate(document);
        Kit()->View(document)->GetPositioning()->GetCaret()->SetDocSelection(at, at);
        return document;
    }

    CFrameworkHelpFixture m_fixture;
    // The PHP document that init() opens once and brings to the front before each test;
    // cleanupTestCase() closes it.
    CTesselDoc *m_pPhp = nullptr;
};

// The index is written only after the fixture has started, so the handler must be told to reload
// before any test can see it.
void tst_RaptelHelp::initTestCase()
{
    QVERIFY2(m_fixture.Start({QStringLiteral("RaptelData"), kClasses, L"Child", QStringLiteral("libRaptel.so")}),
             qPrintable(m_fixture.Error()));
    QVERIFY(m_fixture.WriteData(QStringLiteral("raptel_help.xml"), kIndex));
    QVERIFY(Handler());
    Handler()->Reload(Kit()->App());
}

// The document is closed while the kit that opened it is still running.
void tst_RaptelHelp::cleanupTestCase()
{
    if (m_pPhp)
        Kit()->Close(m_pPhp);
    m_fixture.Stop();
}

// Qt Test calls this before every test function and again before every data row, so
// languageAtTheCaret() can close its own document and the next row still starts in PHP code.
void tst_RaptelHelp::init()
{
    m_fixture.RecordMessages();
    // Every query below is made with the caret in PHP code.
    if (!m_pPhp)
        m_pPhp = OpenAt(QStringLiteral("query.php"), QStringLiteral("<?php\n$m->sa^ve();\n"));
    QVERIFY(m_pPhp);
    Kit()->Activate(m_pPhp);
}

// The handler must be in exactly one of two lists, the active (true) or the parked one (false).
// Both are checked after each switch, so a handler that was copied or lost would show. The title
// suffix is read at the end, while the handler is parked again.
void tst_RaptelHelp::parkedUntilSwitchedOn()
{
    QCOMPARE(m_fixture.HandlerNames(true, QStringLiteral("CRaptel")), QStringList());
    QCOMPARE(m_fixture.HandlerNames(false, QStringLiteral("CRaptel")), QStringList{"CRaptelDynHelpHandler"});
    QVERIFY(m_fixture.SwitchPlugin(L"Raptel", true));
    QCOMPARE(m_fixture.HandlerNames(true, QStringLiteral("CRaptel")), QStringList{"CRaptelDynHelpHandler"});
    QCOMPARE(m_fixture.HandlerNames(false, QStringLiteral("CRaptel")), QStringList());
    QVERIFY(m_fixture.SwitchPlugin(L"Raptel", false));
    QCOMPARE(m_fixture.HandlerNames(true, QStringLiteral("CRaptel")), QStringList());
    QCOMPARE(m_fixture.HandlerNames(false, QStringLiteral("CRaptel")), QStringList{"CRaptelDynHelpHandler"});
    QCOMPARE(QString::fromStdWString(Handler()->GetTitleSuffix()), QStringLiteral(" : Raptel"));
}

// Pins the order and the form of the entries. Keys are in lower case and sorted, and entries with
// the same key keep the file's order: Saveable's "save" comes before Collection's. A missing
// dispname leaves just the blank after the name, a topic outside any class starts with "::", and
// "find" is absent.
void tst_RaptelHelp::index()
{
    QCOMPARE(CFrameworkHelpFixture::Entries(*Handler()),
             (QStringList{"collection=Collection class|c/Collection",
                          "get=Collection::get via::get2|m/Collection/get2",
                          "get=Collection::get via::get all|m/Collection/get",
                          "model=Model class|c/Model",
                          "orphan=::orphan before any class|o",
                          "save=Model::save saves|m/Model/save",
                          "save=Model::save saves again|m/Model/save2",
                          "save=Saveable::save saves it|m/Saveable/save",
                          "save=Collection::save |m/Collection/save",
                          "saveable=Saveable interface|i/Saveable"}));
    QVERIFY(m_fixture.Messages().isEmpty());
}

// Each row gives a symbol, the context it is asked in and the one topic expected, as
// title=address; an empty string stands for no topic. A title found through a context gets "::" in
// front, one found without a context does not.
void tst_RaptelHelp::topics_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("topics");
    const QString docs = QString::fromLatin1(kDocs);
    QTest::newRow("no context: the first entry")
        << "save" << "" << "Model::save saves : Raptel=" + docs + "m/Model/save";
    // Two blanks stand before the colon: one ends the title, whose dispname is missing, and the
    // other begins the suffix " : Raptel".
    QTest::newRow("the second class as the context")
        << "save" << "Collection" << "::Collection::save  : Raptel=" + docs + "m/Collection/save";
    // The context is in lower case although the index has "Saveable", so case must not matter.
    QTest::newRow("an interface as the context")
        << "save" << "saveable" << "::Saveable::save saves it : Raptel=" + docs + "m/Saveable/save";
    QTest::newRow("the first of the class's entries")
        << "SAVE" << "Model" << "::Model::save saves : Raptel=" + docs + "m/Model/save";
    // Both "get" titles begin with "Collection::get via::get". The first goes on with "2" and the
    // second with a blank, so the second is expected although it comes later in the index.
    QTest::newRow("a blank after the prefix")
        << "get" << "Collection::get via" << "::Collection::get via::get all : Raptel=" + docs + "m/Collection/get";
    // Here the context already includes "::get", and neither title has another "::get" after it.
    QTest::newRow("another character after the prefix") << "get" << "Collection::get via::get" << "";
    QTest::newRow("a class name") << "model" << "" << "Model class : Raptel=" + docs + "c/Model";
    QTest::newRow("before any class") << "orphan" << "" << "::orphan before any class : Raptel=" + docs + "o";
    // Child extends Model in the parsed source and Model has a "save", yet nothing may come back.
    QTest::newRow("parents are not asked") << "save" << "Child" << "";
    // A context that matches nothing doesn't fall back to the first "save" of the index.
    QTest::newRow("a class without the symbol") << "save" << "Unknown" << "";
    QTest::newRow("elements passed over") << "find" << "" << "";
}

// Checks the query's answer, then that the same handler gives the same address when asked by
// title.
void tst_RaptelHelp::topics()
{
    QFETCH(QString, symbol);
    QFETCH(QString, context);
    QFETCH(QString, topics);
    const TE::DynHelp::HelpTopics found = CFrameworkHelpFixture::Query(*Handler(), symbol, context);
    QCOMPARE(CFrameworkHelpFixture::Join(found), topics);
    // Opening a plain topic asks for the address it came with.
    for (const auto &topic : found) {
        // Titles that start with "::" are passed over, which includes "orphan" although it is
        // found without a context. The symbol is put in lower case because the index keys are.
        if (topic.first.compare(0, 2, L"::") != 0)
            QCOMPARE(Handler()->GetHelpLink(symbol.toLower().toStdWString(), topic.first), topic.second);
    }
}

// The address setting is changed without a reload in between, so it has to take effect at the next
// request for a link.
void tst_RaptelHelp::documentationAddress()
{
    TE::SDK::ITERegistryManager *settings = Kit()->App()->GetRegistryManager();
    settings->SetValue(L"Raptel", L"DocsAddress", L"http://127.0.0.1:8080/raptel/");
    QCOMPARE(QString::fromStdWString(Handler()->GetHelpLink(L"model", L"Model class : Raptel")),
             QStringLiteral("http://127.0.0.1:8080/raptel/c/Model"));
    // Not an http(s) address: the default.
    settings->SetValue(L"Raptel", L"DocsAddress", L"file:///etc/");
    QCOMPARE(QString::fromStdWString(Handler()->GetHelpLink(L"model", L"Model class : Raptel")),
             QString::fromLatin1(kDocs) + QStringLiteral("c/Model"));
    // The setting lives on in the shared kit. It must not keep an address from this test, because
    // later tests compare their links with kDocs.
    settings->SetValue(L"Raptel", L"DocsAddress", L"");
    // The symbol exists, but no entry has this title, so the link is empty and not merely the bare
    // documentation address.
    QCOMPARE(QString::fromStdWString(Handler()->GetHelpLink(L"model", L"Other class")), QString());
}

// Classes written as empty elements, with no topic inside, must each still give an entry.
void tst_RaptelHelp::classesOnly()
{
    QVERIFY(m_fixture.WriteData(QStringLiteral("raptel_help.xml"),
                                "<raptelhelp><class name=\"Router\" location=\"c/Router\"/>"
                                "<class name=\"View\" location=\"c/View\"/></raptelhelp>"));
    Handler()->Reload(Kit()->App());
    QCOMPARE(CFrameworkHelpFixture::Join(CFrameworkHelpFixture::Query(*Handler(), QStringLiteral("router"), {})),
             QStringLiteral("Router class : Raptel=") + QString::fromLatin1(kDocs) + QStringLiteral("c/Router"));
    QCOMPARE(int(Handler()->GetIndex().size()), 2);
    // Later tests count on the ten entries of kIndex.
    QVERIFY(m_fixture.WriteData(QStringLiteral("raptel_help.xml"), kIndex));
    Handler()->Reload(Kit()->App());
}

// The mark "^" shows where OpenAt() puts the caret. The PHP and the HTML row use the same kind of
// mixed page, so the caret's place decides and not the file's extension.
void tst_RaptelHelp::languageAtTheCaret_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("php");
    QTest::newRow("PHP code") << "a.php" << "<p>x</p>\n<?php $m->sa^ve(); ?>\n" << true;
    QTest::newRow("the page's HTML") << "b.php" << "<p>sa^ve</p>\n<?php $m->save(); ?>\n" << false;
    QTest::newRow("Volt code") << "c.volt" << "<p>{{ mod^el.save() }}</p>\n" << false;
    QTest::newRow("a Volt page's HTML") << "d.volt" << "<p>sa^ve</p>\n" << false;
}

// The index holds "save" in every row, so whether the query finds it depends only on the language
// at the caret.
void tst_RaptelHelp::languageAtTheCaret()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, php);
    QVERIFY(m_fixture.SwitchPlugin(L"Raptel", true));
    CTesselDoc *document = OpenAt(name, text);
    QVERIFY(document);
    // Polls for up to 30 seconds, as the answer may come only once the document has been worked
    // through. It also runs before the query, which must see the caret's current language.
    QTRY_COMPARE_WITH_TIMEOUT(Handler()->FindSymbolAtCaret(), php, 30000);
    QCOMPARE(CFrameworkHelpFixture::Query(*Handler(), QStringLiteral("save"), {}).empty(), !php);
    Kit()->Close(document);
    QVERIFY(m_fixture.SwitchPlugin(L"Raptel", false));
}

// Follows the index through repeated, broken and missing files; the messages are counted across
// all three stages.
void tst_RaptelHelp::reloadsAndCutIndex()
{
    Handler()->Reload(Kit()->App());
    Handler()->Reload(Kit()->App());
    // Three loads of the same file, counting the one at the start, still give 10 entries, so a
    // reload replaces the old ones.
    QCOMPARE(int(Handler()->GetIndex().size()), 10);

    QByteArray cut(kIndex);
    // The text ends just before the interface, and an unfinished tag follows, so the parser meets
    // the error after the whole Model class has been read.
    cut.truncate(cut.indexOf("<interface"));
    cut.append("<interface name=");
    QVERIFY(m_fixture.WriteData(QStringLiteral("raptel_help.xml"), cut));
    Handler()->Reload(Kit()->App());
    QCOMPARE(m_fixture.Messages().size(), 1);
    QVERIFY2(m_fixture.Messages().front().startsWith(QStringLiteral("Warning: ")), qPrintable(m_fixture.Messages().front()));
    // The entries before the cut, once.
    QCOMPARE(int(Handler()->GetIndex().size()), 4);
    QCOMPARE(CFrameworkHelpFixture::Join(CFrameworkHelpFixture::Query(*Handler(), QStringLiteral("save"), {})),
             QStringLiteral("Model::save saves : Raptel=") + QString::fromLatin1(kDocs) + QStringLiteral("m/Model/save"));

    // A missing file: no topics, no message.
    QVERIFY(QFile::remove(m_fixture.DataFile(QStringLiteral("raptel_help.xml"))));
    Handler()->Reload(Kit()->App());
    QVERIFY(Handler()->GetIndex().empty());
    QVERIFY(CFrameworkHelpFixture::Query(*Handler(), QStringLiteral("save"), {}).empty());
    // Still the one warning from the cut file.
    QCOMPARE(m_fixture.Messages().size(), 1);

    QVERIFY(m_fixture.WriteData(QStringLiteral("raptel_help.xml"), kIndex));
    Handler()->Reload(Kit()->App());
}

TESSEL_PLUGIN_KIT_MAIN(tst_RaptelHelp)
#include "tst_raptelhelp.moc"
