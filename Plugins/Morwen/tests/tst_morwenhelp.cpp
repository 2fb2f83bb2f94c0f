// Morwen's dynamic help as the loaded plug-in hands it to the help manager, on the real
// parser and project model of the plug-in kit: the class and namespace index, topics
// through the class asked and its parents as the parser knows them, namespaced symbols,
// the documentation address, the language at the caret, reloads and a cut index, and the
// switch moving the handler.

#include "PluginLib/tests/FrameworkHelpFixture.h"

#include "App/Document/TesselDoc.h"
#include "Interface/IViewEdit.h"

#include <QFile>
#include <QtTest>

using TE::DynHelp::GuidepostHandlerPtr;

namespace {

// The fixture looks the handler up by this wide name; HandlerNames() returns the same name as
// narrow text.
const wchar_t kClass[] = L"CMorwenDynHelpHandler";
// Expected addresses are this base with an entry's location put straight after it, so the trailing
// slash has to stay: "m/Base/save" brings none of its own.
const char kDocs[] = "https://www.morwen-php.org/api/";

// Child extends Base; LoopA and LoopB extend each other.
const char kClasses[] = "<?php\n"
                        "class Base {}\n"
                        "class Child extends Base {}\n"
                        "class LoopA extends LoopB {}\n"
                        "class LoopB extends LoopA {}\n";

// Ten entries come out of this: one namespace, four classes and five topics; the method element
// yields none. The order matters to reloadsAndCutIndex(), which cuts the text just before the
// class Other and counts what stands ahead of it.
const char kIndex[]
    = "<?xml version=\"1.0\"?>\n"
      "<morwenhelp>\n"
      "  <topic name=\"orphan\" dispname=\"before any scope\" location=\"o\"/>\n"
      "  <namespace name=\"Morwen\\Support\" location=\"n/Support\"/>\n"
      "  <class name=\"Morwen\\Support\\Str\" location=\"c/Str\"/>\n"
      "  <class name=\"Base\" location=\"c/Base\">\n"
      "    <topic name=\"save\" dispname=\"saves\" location=\"m/Base/save\"/>\n"
      "    <method name=\"find\" dispname=\"finds\" location=\"m/Base/find\"/>\n"
      "  </class>\n"
      "  <class name=\"Other\" location=\"c/Other\">\n"
      "    <topic name=\"save\" dispname=\"saves another\" location=\"m/Other/save\"/>\n"
      "    <topic name=\"str\" dispname=\"a string helper\" location=\"m/Other/str\"/>\n"
      "  </class>\n"
      "  <class name=\"LoopA\" location=\"c/LoopA\">\n"
      "    <topic name=\"spin\" dispname=\"spins\" location=\"m/LoopA/spin\"/>\n"
      "  </class>\n"
      "</morwenhelp>\n";

} // namespace

// One fixture, and so one loaded plug-in, serves all the tests, which Qt Test runs in the order of
// their declaration. After parkedUntilSwitchedOn() the plug-in is off again, so the later tests
// query a parked handler. A test that rewrites the index file has to put kIndex back.
class tst_MorwenHelp : public QObject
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
    void languageAtTheCaret_data();
    void languageAtTheCaret();
    void reloadsAndCutIndex();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    GuidepostHandlerPtr Handler() const { return m_fixture.Handler(kClass); }
    // The "^" in the text marks the caret: "sa^ve" opens as "save" with the caret after the "a".
    // The text is taken by value because the mark is cut out of it. Returns null if the document
    // does not open or is not parsed.
    CTesselDoc *OpenAt(const QString &name, QString text)
    {
        // Found before the mark is removed; the mark's own position is then that of the character
        // after it, so the point stays right.
        const TE::CTextPoint at = PointOf(text, QStringLiteral("^"));
        text.remove(QLatin1Char('^'));
        CTesselDoc *document = Kit()->Open(name, text);
        if (!document || !Kit()->Parsed(document))
            return nullptr;
        Kit()->RunPendingPass(document);
        // FindSymbolAtCaret() is given no document, so the one under test has to be the active
        // one.
        Kit()->Activate(document);
        Kit()->View(document)->GetPositioning()->GetCaret()->SetDocSelection(at, at);
        return document;
    }

    CFrameworkHelpFixture m_fixture;
    // Opened by the first init(), shared by the tests after it and closed in cleanupTestCase().
    CTesselDoc *m_pPhp = nullptr;
};

void tst_MorwenHelp::initTestCase()
{
    QVERIFY2(m_fixture.Start({QStringLiteral("MorwenData"), kClasses, L"LoopB", QStringLiteral("libMorwen.so")}),
             qPrintable(m_fixture.Error()));
    // Written once the plug-in is already loaded, hence the explicit Reload() below.
    QVERIFY(m_fixture.WriteData(QStringLiteral("Morwen_help.xml"), kIndex));
    QVERIFY(Handler());
    Handler()->Reload(Kit()->App());
}

void tst_MorwenHelp::cleanupTestCase()
{
    // Closed before Stop(), since the kit that closes it belongs to the fixture.
    if (m_pPhp)
        Kit()->Close(m_pPhp);
    m_fixture.Stop();
}

// Runs before each test and each data row. The document is opened once but activated every time,
// because languageAtTheCaret() brings documents of its own to the front. Its caret stands in PHP
// code, as queries with the caret elsewhere find nothing.
void tst_MorwenHelp::init()
{
    m_fixture.RecordMessages();
    if (!m_pPhp)
        m_pPhp = OpenAt(QStringLiteral("query.php"), QStringLiteral("<?php\n$m->sa^ve();\n"));
    QVERIFY(m_pPhp);
    Kit()->Activate(m_pPhp);
}

// Both lists are checked at each step, true asking for the active handlers and false for the
// parked ones, so a handler left in both or in neither fails. The last switch restores the state
// the test began with.
void tst_MorwenHelp::parkedUntilSwitchedOn()
{
    const QString prefix = QStringLiteral("CMorwen");
    QCOMPARE(m_fixture.HandlerNames(true, prefix), QStringList());
    QCOMPARE(m_fixture.HandlerNames(false, prefix), QStringList{"CMorwenDynHelpHandler"});
    QVERIFY(m_fixture.SwitchPlugin(L"Morwen", true));
    QCOMPARE(m_fixture.HandlerNames(true, prefix), QStringList{"CMorwenDynHelpHandler"});
    QCOMPARE(m_fixture.HandlerNames(false, prefix), QStringList());
    QVERIFY(m_fixture.SwitchPlugin(L"Morwen", false));
    QCOMPARE(m_fixture.HandlerNames(true, prefix), QStringList());
    QCOMPARE(m_fixture.HandlerNames(false, prefix), QStringList{"CMorwenDynHelpHandler"});
    QCOMPARE(QString::fromStdWString(Handler()->GetTitleSuffix()), QStringLiteral(" : Morwen"));
}

// An entry reads "key=title|location". The key is the name in lower case, the list is in key
// order, and equal keys such as the two "save" stay separate. A topic's title is class, "::", name
// and description; outside any class the part before "::" is empty, as in "::orphan".
void tst_MorwenHelp::index()
{
    QCOMPARE(CFrameworkHelpFixture::Entries(*Handler()),
             (QStringList{"base=Base class|c/Base",
                          "loopa=LoopA class|c/LoopA",
                          "morwen\\support=Morwen\\Support namespace|n/Support",
                          "morwen\\support\\str=Morwen\\Support\\Str class|c/Str",
                          "orphan=::orphan before any scope|o",
                          "other=Other class|c/Other",
                          "save=Base::save saves|m/Base/save",
                          "save=Other::save saves another|m/Other/save",
                          "spin=LoopA::spin spins|m/LoopA/spin",
                          "str=Other::str a string helper|m/Other/str"}));
    QVERIFY(m_fixture.Messages().isEmpty());
}

void tst_MorwenHelp::topics_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("topics");
    const QString docs = QString::fromLatin1(kDocs);
    // Without a class both "save" entries match by key. Their titles have no leading "::", which
    // marks topics found through a class.
    QTest::newRow("no context: one pair per entry")
        << "save" << ""
        << "Base::save saves : Morwen=" + docs + "m/Base/save|Other::save saves another : Morwen=" + docs
               + "m/Other/save";
    // Other stands in the index but not in kClasses, so a class the parser has not seen still
    // finds its own topics.
    QTest::newRow("the class itself") << "save" << "Other"
                                      << "::Other::save saves another : Morwen=" + docs + "m/Other/save";
    QTest::newRow("a method only the parent has")
        << "save" << "Child" << "::Base::save saves : Morwen=" + docs + "m/Base/save";
    // LoopB has no topics, so the search goes on to its parent LoopA, whose parent is LoopB again.
    QTest::newRow("a looping chain, each class once")
        << "spin" << "LoopB" << "::LoopA::spin spins : Morwen=" + docs + "m/LoopA/spin";
    // No class here has the symbol, so the walk goes full circle and has to end by itself, with no
    // topics.
    QTest::newRow("a looping chain without the symbol") << "nothing" << "LoopA" << "";
    QTest::newRow("a namespaced symbol: its last part")
        << "Morwen\\Support\\save" << "Base" << "::Base::save saves : Morwen=" + docs + "m/Base/save";
    // Neither Child nor its parent Base has "str", so the index is asked by key: first for the
    // last part, giving Other::str, then for the whole symbol, giving the class.
    QTest::newRow("a namespaced symbol in a class without it: also the whole symbol")
        << "Morwen\\Support\\Str" << "Child"
        << "Other::str a string helper : Morwen=" + docs + "m/Other/str|Morwen\\Support\\Str class : Morwen=" + docs
               + "c/Str";
    QTest::newRow("a class name") << "base" << "" << "Base class : Morwen=" + docs + "c/Base";
    QTest::newRow("before any scope") << "orphan" << "" << "::orphan before any scope : Morwen=" + docs + "o";
    QTest::newRow("elements passed over") << "find" << "Base" << "";
}

void tst_MorwenHelp::topics()
{
    QFETCH(QString, symbol);
    QFETCH(QString, context);
    QFETCH(QString, topics);
    QCOMPARE(CFrameworkHelpFixture::Join(CFrameworkHelpFixture::Query(*Handler(), symbol, context)), topics);
    // The same query again starts afresh.
    QCOMPARE(CFrameworkHelpFixture::Join(CFrameworkHelpFixture::Query(*Handler(), symbol, context)), topics);
}

// The extension does not decide: both .php rows contain PHP code, but the second has its caret in
// the HTML.
void tst_MorwenHelp::languageAtTheCaret_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("php");
    QTest::newRow("PHP code") << "a.php" << "<p>x</p>\n<?php $m->sa^ve(); ?>\n" << true;
    QTest::newRow("the page's HTML") << "b.php" << "<p>sa^ve</p>\n<?php $m->save(); ?>\n" << false;
    QTest::newRow("a Blade directive") << "c.blade.php" << "<p>x</p>\n@i^f ($x)\n<p>y</p>\n@endif\n" << false;
    QTest::newRow("a Blade page's HTML") << "d.blade.php" << "<p>sa^ve</p>\n" << false;
}

void tst_MorwenHelp::languageAtTheCaret()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, php);
    CTesselDoc *document = OpenAt(name, text);
    QVERIFY(document);
    // Polled for up to 30 seconds, as the answer may settle some time after the document was
    // opened.
    QTRY_COMPARE_WITH_TIMEOUT(Handler()->FindSymbolAtCaret(), php, 30000);
    // The index has "save" topics, so an empty result comes from the language and not from a
    // missing entry.
    QCOMPARE(CFrameworkHelpFixture::Query(*Handler(), QStringLiteral("save"), {}).empty(), !php);
    Kit()->Close(document);
}

void tst_MorwenHelp::reloadsAndCutIndex()
{
    Handler()->Reload(Kit()->App());
    Handler()->Reload(Kit()->App());
    // Still ten: a reload replaces the entries instead of adding to them.
    QCOMPARE(int(Handler()->GetIndex().size()), 10);

    QByteArray cut(kIndex);
    // Cutting before Other and ending in an unfinished tag makes the XML malformed after five
    // entries: orphan, the namespace, Str, Base and Base::save.
    cut.truncate(cut.indexOf("<class name=\"Other\""));
    cut.append("<class name=");
    QVERIFY(m_fixture.WriteData(QStringLiteral("Morwen_help.xml"), cut));
    Handler()->Reload(Kit()->App());
    // The broken file gives one warning, and the entries read before the break are kept.
    QCOMPARE(m_fixture.Messages().size(), 1);
    QVERIFY2(m_fixture.Messages().front().startsWith(QStringLiteral("Warning: ")),
             qPrintable(m_fixture.Messages().front()));
    QCOMPARE(int(Handler()->GetIndex().size()), 5);
    QCOMPARE(CFrameworkHelpFixture::Join(CFrameworkHelpFixture::Query(*Handler(), QStringLiteral("save"), {})),
             QStringLiteral("Base::save saves : Morwen=") + QString::fromLatin1(kDocs) + QStringLiteral("m/Base/save"));

    // A missing file empties the index without a warning: the message count below is still the one
    // from the cut file.
    QVERIFY(QFile::remove(m_fixture.DataFile(QStringLiteral("Morwen_help.xml"))));
    Handler()->Reload(Kit()->App());
    QVERIFY(Handler()->GetIndex().empty());
    QCOMPARE(m_fixture.Messages().size(), 1);

    // Puts back the index initTestCase() wrote.
    QVERIFY(m_fixture.WriteData(QStringLiteral("Morwen_help.xml"), kIndex));
    Handler()->Reload(Kit()->App());
}

TESSEL_PLUGIN_KIT_MAIN(tst_MorwenHelp)
#include "tst_morwenhelp.moc"
