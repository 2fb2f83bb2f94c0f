// What the project's PHP code hands to the engine, in-process on the real parser and
// project manager: the scanner's call pattern as one table, the passes that bring a
// document's names into the store and take them out again, the PHP documents the
// plug-in equips, the project value "savvoassings" (escaped round trip checked by
// xmllint, the empty store, damaged values) and the project whose files are parsed when
// nothing was stored.

#include "SavvoAssigns.h"
#include "SavvoAssignsParser.h"
#include "SavvoProjectLoader.h"

#include "App/tests/kit/FrameworkPluginFixture.h"

#include "Interface/IParserComponent.h"
#include "Interface/IPortfolio.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/ISymbolStore.h"

#include <boost/make_shared.hpp>

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace TE::Savvo;

namespace {

// "a=x b=y" in map order.
QString Names(const SavvoNames &names)
{
    QStringList out;
    for (const auto &entry : names)
        out << QString::fromStdWString(entry.first + L"=" + entry.second);
    return out.join(QLatin1Char(' '));
}

QString Maps(const SSavvoMaps &maps)
{
    return QStringLiteral("assigned: %1; registered: %2").arg(Names(maps.assigned), Names(maps.registered));
}

} // namespace

class tst_SavvoAssigns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void storeOrderAndFirstValue();
    void scanner_data();
    void scanner();
    void passes();
    void twoDocumentsOneName();
    void equipping();
    void roundTrip();
    void emptyStore();
    void damagedValue_data();
    void damagedValue();
    void projectParsedWhenNothingStored();
    void projectOpenedWhileOff();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    TE::SDK::IPluginActivateHandler *Row() const { return m_fixture.Handler(0); }
    TE::SyntaxParser::IRegionKinds *Kinds() const { return Kit()->Parser()->GetPhpDescription(); }
    TE::Portfolio::IPortfolio *Project() const { return Kit()->Project(); }
    // A document of the work folder, open until the test ends.
    TE::SyntaxParser::GRDocumentPtr Open(const QString &name, const QString &text, CTesselDoc **opened = nullptr)
    {
        CTesselDoc *document = Kit()->Open(name, text);
        if (!document)
            return {};
        m_open << document;
        if (opened)
            *opened = document;
        return Kit()->Parsed(document);
    }
    // A scanner of the test's own on the document, filling the store on a whole pass.
    boost::shared_ptr<CSavvoAssignsParser> Scan(const TE::SyntaxParser::GRDocumentPtr &parsed, SSavvoAssigns &store)
    {
        auto scanner = boost::make_shared<CSavvoAssignsParser>(&store, Kinds());
        parsed->AddComponent(scanner);
        parsed->Parse(1);
        return scanner;
    }
    // Opens the project of the folder and waits until its files are parsed.
    bool OpenProject(const QString &folder)
    {
        bool ended = false;
        boost::signals2::scoped_connection end
            = Kit()->Parser()->GetPhpServices()->sigProjectEnd.connect([&ended] { ended = true; });
        return Kit()->OpenProject(folder) && QTest::qWaitFor([&ended] { return ended; }, 60000);
    }
    // xmllint over the file: false with its report when the file is not well-formed;
    // with an XPath, the nodes it selects in report.
    bool XmlLint(const QString &path, QString &report, const QString &xpath = QString()) const
    {
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        if (xmllint.isEmpty()) {
            report = QStringLiteral("no xmllint");
            return false;
        }
        QProcess lint;
        lint.start(xmllint, xpath.isEmpty() ? QStringList{QStringLiteral("--noout"), path}
                                            : QStringList{QStringLiteral("--xpath"), xpath, path});
        lint.waitForFinished(30000);
        report = QString::fromUtf8(xpath.isEmpty() ? lint.readAllStandardError() : lint.readAllStandardOutput());
        if (lint.exitCode() != 0)
            report += QString::fromUtf8(lint.readAllStandardError());
        return lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
    }

    // The project file's value as xmllint reads it: "element sname pname" per entry;
    // "<not well-formed>" when it is not XML.
    QString Stored(const QString &file) const
    {
        QString report;
        if (!XmlLint(file, report))
            return QStringLiteral("<not well-formed> ") + report;
        QStringList out;
        for (const QString &element : {QStringLiteral("func"), QStringLiteral("var")}) {
            for (int i = 1;; ++i) {
                const QString at = QStringLiteral("/project/savvoassings/%1[%2]/@").arg(element).arg(i);
                QString sname;
                QString pname;
                if (!XmlLint(file, sname, QStringLiteral("string(") + at + QStringLiteral("sname)"))
                    || !XmlLint(file, pname, QStringLiteral("string(") + at + QStringLiteral("pname)"))
                    || sname.trimmed().isEmpty())
                    break;
                out << element << sname.trimmed() << pname.trimmed();
            }
        }
        return out.join(QLatin1Char(' '));
    }

    CFrameworkPluginFixture m_fixture;
    QList<CTesselDoc *> m_open;
    int m_nDocuments = 0;
};

void tst_SavvoAssigns::initTestCase()
{
    QVERIFY2(m_fixture.Start({QStringLiteral("libSavvo.so"), L"Savvo Plugin", L"Savov", {}, QString()}),
             qPrintable(m_fixture.Error()));
}

void tst_SavvoAssigns::cleanupTestCase()
{
    m_fixture.Stop();
}

void tst_SavvoAssigns::cleanup()
{
    for (CTesselDoc *document : m_open)
        Kit()->Close(document);
    m_open.clear();
    m_fixture.Reset();
}

void tst_SavvoAssigns::storeOrderAndFirstValue()
{
    SSavvoAssigns store;
    // UTF-16 order: a character above U+FFFF (a surrogate pair) before U+FFFD.
    store.AddAssigned(L"\uFFFD", L"1");
    store.AddAssigned(L"\U0001F600", L"2");
    store.AddAssigned(L"b", L"3");
    store.AddAssigned(L"B", L"4");
    store.AddAssigned(L"b", L"5");
    QCOMPARE(Names(store.GetAssigned()), QString::fromStdWString(L"B=4 b=3 \U0001F600=2 \uFFFD=1"));
    store.MergeAssigned({{L"b", L"6"}, {L"c", L"7"}});
    store.RemoveAssigned({{L"B", L"other value"}});
    QCOMPARE(Names(store.GetAssigned()), QString::fromStdWString(L"b=3 c=7 \U0001F600=2 \uFFFD=1"));
    store.AddRegistered(L"f", L"g");
    store.MergeRegistered({{L"f", L"h"}, {L"e", L"i"}});
    store.RemoveRegistered({{L"e", L""}});
    QCOMPARE(Names(store.GetRegistered()), QStringLiteral("f=g"));
    // Copies: the store goes on without them.
    const SSavvoMaps before = store.GetMaps();
    store.Clear();
    QVERIFY(store.GetAssigned().empty() && store.GetRegistered().empty());
    QCOMPARE(before.assigned.size(), size_t(4));
}

void tst_SavvoAssigns::scanner_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("found");

    QTest::newRow("assign") << "$savvo->assign('title', $pageTitle);" << "assigned: title=pageTitle; registered: ";
    QTest::newRow("assign_by_ref") << "$savvo->assign_by_ref(\"user\", $u);" << "assigned: user=u; registered: ";
    QTest::newRow("register_object is assigned") << "$savvo->register_object('cart', $cart);"
                                                 << "assigned: cart=cart; registered: ";
    QTest::newRow("register_function") << "$savvo->register_function('today', 'print_today');"
                                       << "assigned: ; registered: today=print_today";
    QTest::newRow("register_block") << "$savvo->register_block('box', \"box_block\");"
                                    << "assigned: ; registered: box=box_block";
    QTest::newRow("blanks and line ends") << "$savvo\n  ->  assign ( ' title ' ,\n\t$t ) ;"
                                          << "assigned: title=t; registered: ";
    QTest::newRow("another object") << "$view->assign('a', $b);" << "assigned: ; registered: ";
    QTest::newRow("method name in another case") << "$savvo->Assign('a', $b);" << "assigned: ; registered: ";
    QTest::newRow("a number as value") << "$savvo->assign('a', 5);" << "assigned: ; registered: ";
    QTest::newRow("a variable as name") << "$savvo->assign($name, $b);" << "assigned: ; registered: ";
    QTest::newRow("an empty name") << "$savvo->assign('', $b);" << "assigned: ; registered: ";
    QTest::newRow("a variable for a function") << "$savvo->register_function('f', $fn);"
                                               << "assigned: ; registered: ";
    QTest::newRow("a string for a variable") << "$savvo->assign('a', 'text');" << "assigned: ; registered: ";
    QTest::newRow("a comment in the call") << "$savvo->assign(/* x */ 'a', $b);" << "assigned: ; registered: ";
    QTest::newRow("in comments and strings") << "// $savvo->assign('a', $b);\n$s = \"$savvo->assign('c', $d)\";"
                                             << "assigned: ; registered: ";
    QTest::newRow("the first value wins")
        << "$savvo->assign('a', $first);\n$savvo->assign('a', $second);\n$savvo->assign('b', $x);"
        << "assigned: a=first b=x; registered: ";
    QTest::newRow("a broken call, then a good one") << "$savvo->assign('a' $b);\n$savvo->assign('c', $d);"
                                                     << "assigned: c=d; registered: ";
    QTest::newRow("inside a function and after HTML")
        << "?><p>x</p><?php function show($savvo) { $savvo->assign('x', $y); }"
        << "assigned: x=y; registered: ";
}

void tst_SavvoAssigns::scanner()
{
    QFETCH(QString, code);
    QFETCH(QString, found);
    const auto parsed = Open(QStringLiteral("scan%1.php").arg(++m_nDocuments), QStringLiteral("<?php\n") + code + "\n");
    QVERIFY(parsed);
    SSavvoAssigns store;
    const auto scanner = Scan(parsed, store);
    QCOMPARE(Maps(store.GetMaps()), found);
    QCOMPARE(Maps({scanner->GetAssigned(), scanner->GetRegistered()}), found);
    QCOMPARE(scanner->GetName(), std::wstring(L"CSavvoAssignsParser"));
    QCOMPARE(scanner->GetComponentName(), std::wstring(L"CSavvoAssignsParser"));
}

// Typing passes leave the document's names as they are; its next whole pass takes out
// what it gave and brings in what it gives now.
void tst_SavvoAssigns::passes()
{
    CTesselDoc *document = nullptr;
    const QString text = QStringLiteral("<?php\n$savvo->assign('a', $x);\n$savvo->assign('b', $y);\n");
    const auto parsed = Open(QStringLiteral("passes.php"), text, &document);
    QVERIFY(parsed);
    SSavvoAssigns store;
    store.AddAssigned(L"other", L"kept");
    Scan(parsed, store);
    QCOMPARE(Names(store.GetAssigned()), QStringLiteral("a=x b=y other=kept"));
    // The second assignment deleted.
    Kit()->Replace(document, TE::Base::CTextPoint(0, 2), TE::Base::CTextPoint(0, 3), QString());
    Kit()->RunPendingPass(document);
    QCOMPARE(Names(store.GetAssigned()), QStringLiteral("a=x b=y other=kept"));
    parsed->Parse(1);
    QCOMPARE(Names(store.GetAssigned()), QStringLiteral("a=x other=kept"));
    // Closed, the document leaves its names in the store.
    Kit()->Close(document);
    m_open.removeAll(document);
    QCOMPARE(Names(store.GetAssigned()), QStringLiteral("a=x other=kept"));
}

// A name two documents give keeps the value of the one whose pass ended first, until the
// other passes again.
void tst_SavvoAssigns::twoDocumentsOneName()
{
    const auto first = Open(QStringLiteral("first.php"), QStringLiteral("<?php $savvo->assign('a', $one);\n"));
    const auto second = Open(QStringLiteral("second.php"), QStringLiteral("<?php $savvo->assign('a', $two);\n"));
    QVERIFY(first && second);
    SSavvoAssigns store;
    Scan(first, store);
    Scan(second, store);
    QCOMPARE(Names(store.GetAssigned()), QStringLiteral("a=one"));
    second->Parse(1);
    QCOMPARE(Names(store.GetAssigned()), QStringLiteral("a=two"));
}

// While the plug-in is on, every document with PHP gets one scanner (a new one is both
// offered and attached, and switching on offers it again); the others and the documents
// opened while it is off get none.
void tst_SavvoAssigns::equipping()
{
    const auto before = Open(QStringLiteral("before.php"), QStringLiteral("<?php $savvo->assign('a', $b);\n"));
    QVERIFY(before);
    QCOMPARE(before->GetComponents(L"CSavvoAssignsParser").size(), size_t(0));
    Row()->Activate(true);
    QCOMPARE(before->GetComponents(L"CSavvoAssignsParser").size(), size_t(1));
    const auto php = Open(QStringLiteral("on.php"), QStringLiteral("<?php $savvo->assign('a', $b);\n"));
    // Templates are HTML pages, which may hold PHP; a style sheet holds none.
    const auto page = Open(QStringLiteral("on.tpl"), QStringLiteral("<p>{$a}</p>\n"));
    const auto style = Open(QStringLiteral("on.css"), QStringLiteral("p { color: red; }\n"));
    QVERIFY(php && page && style);
    QCOMPARE(php->GetComponents(L"CSavvoAssignsParser").size(), size_t(1));
    QCOMPARE(page->GetComponents(L"CSavvoAssignsParser").size(), size_t(1));
    QCOMPARE(style->GetComponents(L"CSavvoAssignsParser").size(), size_t(0));
    Row()->Activate(false);
    Row()->Activate(true);
    QCOMPARE(php->GetComponents(L"CSavvoAssignsParser").size(), size_t(1));
    Row()->Activate(false);
    const auto off = Open(QStringLiteral("off.php"), QStringLiteral("<?php $savvo->assign('a', $b);\n"));
    QVERIFY(off);
    QCOMPARE(off->GetComponents(L"CSavvoAssignsParser").size(), size_t(0));
}

// Names and values holding the characters XML reserves are written escaped, the project
// file stays well-formed, and reading gives them back.
void tst_SavvoAssigns::roundTrip()
{
    Row()->Activate(true);
    QVERIFY(OpenProject(m_fixture.Folder({QStringLiteral("index.php=<?php\n")})));
    SSavvoAssigns store;
    {
        CSavvoProjectLoader loader(&store, Kit()->App(), [] { return true; });
        loader.LoadData();
        store.AddAssigned(L"q\"uote", L"a<b");
        store.AddAssigned(L"amp&'apos", L"x>y");
        store.AddAssigned(L"\U0001F600 face", L"v");
        store.AddRegistered(L"f&\"<'", L"g");
        loader.SaveData();
    }
    QCOMPARE(QString::fromStdWString(CSavvoProjectLoader::Format(store.GetMaps())),
             QString::fromStdWString(L"<savvoassings>\n"
                                     L"<func sname=\"f&amp;&quot;&lt;&#39;\" pname=\"g\"/>\n"
                                     L"<var sname=\"amp&amp;&#39;apos\" pname=\"x&gt;y\"/>\n"
                                     L"<var sname=\"q&quot;uote\" pname=\"a&lt;b\"/>\n"
                                     L"<var sname=\"\U0001F600 face\" pname=\"v\"/>\n"
                                     L"</savvoassings>"));
    // What the project file holds, as xmllint reads it.
    const QString file = QString::fromStdWString(Project()->GetProjectFilePath());
    QString names;
    QVERIFY2(XmlLint(file, names, QStringLiteral("/project/savvoassings/*/@sname")), qPrintable(names));
    QCOMPARE(names.simplified(), QString::fromStdWString(L"sname=\"f&amp;&quot;&lt;'\" sname=\"amp&amp;'apos\" "
                                                         L"sname=\"q&quot;uote\" sname=\"\U0001F600 face\""));
    SSavvoAssigns read;
    CSavvoProjectLoader loader(&read, Kit()->App(), [] { return true; });
    loader.LoadData();
    QCOMPARE(Maps(read.GetMaps()), Maps(store.GetMaps()));
    QCOMPARE(loader.IsDataMissing(std::wstring()), 0);
}

void tst_SavvoAssigns::emptyStore()
{
    QVERIFY(OpenProject(m_fixture.Folder({QStringLiteral("index.php=<?php\n")})));
    SSavvoAssigns store;
    CSavvoProjectLoader loader(&store, Kit()->App(), [] { return true; });
    loader.LoadData();
    QCOMPARE(loader.IsDataMissing(std::wstring()), 1);
    QCOMPARE(QString::fromStdWString(CSavvoProjectLoader::Format(SSavvoMaps())),
             QStringLiteral("<savvoassings>\n</savvoassings>"));
    loader.SaveData();
    // The project manager keeps the element in its own form.
    QCOMPARE(QString::fromStdWString(Project()->GetValue(CSavvoProjectLoader::Key())), QStringLiteral("<savvoassings/>"));
    loader.LoadData();
    QCOMPARE(loader.IsDataMissing(std::wstring()), 0);
    QVERIFY(store.GetAssigned().empty() && store.GetRegistered().empty());
}

void tst_SavvoAssigns::damagedValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("read");
    QTest::addColumn<int>("missing");

    QTest::newRow("nothing stored") << "" << "assigned: ; registered: " << 1;
    QTest::newRow("well-formed") << "<savvoassings>\n<func sname=\"f\" pname=\"g\"/>\n<var sname=\"a\" pname=\"b\"/>\n"
                                    "</savvoassings>"
                                 << "assigned: a=b; registered: f=g" << 0;
    QTest::newRow("broken after two entries")
        << "<savvoassings>\n<var sname=\"a\" pname=\"x\"/>\n<func sname=\"f\" pname=\"g\"/>\n<var sname=\"b\" pname="
        << "assigned: a=x; registered: f=g" << 1;
    QTest::newRow("other elements, missing attributes, nesting")
        << "<savvoassings><other sname=\"o\" pname=\"p\"/><var pname=\"only\"/><x><var sname=\"deep\" pname=\"d\"/>"
           "</x><var sname=\"a\" pname=\"b\" extra=\"1\"/></savvoassings>"
        << "assigned: =only a=b deep=d; registered: " << 0;
    QTest::newRow("not XML") << "savvoassings" << "assigned: ; registered: " << 1;
}

// The stored text read as it is: what comes before a damaged part stays, and the parser
// is asked for a parse of the project's files when nothing, or not all, could be read.
void tst_SavvoAssigns::damagedValue()
{
    QFETCH(QString, value);
    SSavvoAssigns store;
    store.AddAssigned(L"stale", L"s");
    CSavvoProjectLoader loader(&store, Kit()->App(), [] { return true; });
    // No project open: nothing stored.
    loader.LoadData();
    QCOMPARE(loader.IsDataMissing(std::wstring()), 1);
    store.AddAssigned(L"stale", L"s");
    loader.Restore(value.toStdWString());
    QTEST(Maps(store.GetMaps()), "read");
    QTEST(loader.IsDataMissing(std::wstring()), "missing");
}

// Nothing stored: the project's PHP files are parsed and the plug-in's store filled, and
// the project file keeps it; opened again, the value is read and no parse is asked for,
// so the names are there even though the file on disk says otherwise now.
void tst_SavvoAssigns::projectParsedWhenNothingStored()
{
    Row()->Activate(true);
    const QString folder = m_fixture.Folder(
        {QStringLiteral("index.php=<?php\nrequire 'lib/Cart.php';\n$cart = new Cart();\n"
                        "$savvo->assign('title', $pageTitle);\n$savvo->assign('cart', $cart);\n"),
         QStringLiteral("lib/Cart.php=<?php\nclass Cart { public $total; function pay() {} }\n"
                        "$savvo->register_function('today', 'print_today');\n")});
    QVERIFY(OpenProject(folder));
    TE::SyntaxParser::ISymbolStore *structure = Kit()->Parser()->GetSymbolStore();
    QCOMPARE(structure->sigQueryFullParse(std::wstring()), 1);
    // The project's symbol table: the variable the code hands over, its class, the
    // class's members.
    TE::SyntaxParser::ISymbolTable *table = structure->GetSymbolTable(0);
    TE::SyntaxParser::IRegionKinds *kinds = Kinds();
    QStringList types;
    for (const auto &entry : table->FindSymbols(L"cart", kinds->GetPhpSymbolKind(TE::SyntaxParser::IRegionKinds::SymbolVariable)))
        types << QString::fromStdWString(entry->GetInfo().GetS1());
    QCOMPARE(types, QStringList{QStringLiteral("Cart")});
    QStringList members;
    for (const auto &entry : table->GetClassMembers(L"Cart"))
        members << QString::fromStdWString(entry->GetOwnName());
    QCOMPARE(members, (QStringList{QStringLiteral("total"), QStringLiteral("pay")}));
    const QString file = QString::fromStdWString(Project()->GetProjectFilePath());
    Kit()->CloseProject();
    const QString expected = QStringLiteral("func today print_today var cart cart var title pageTitle");
    QCOMPARE(Stored(file), expected);

    QVERIFY(writeAll(folder + QStringLiteral("/index.php"), "<?php\n$savvo->assign('other', $o);\n"));
    QVERIFY(OpenProject(folder));
    QCOMPARE(structure->sigQueryFullParse(std::wstring()), 0);
    Kit()->CloseProject();
    QCOMPARE(Stored(file), expected);
}

// A project opened while the plug-in is off keeps its value as it was, and one without a
// value gets none: its files were not scanned.
void tst_SavvoAssigns::projectOpenedWhileOff()
{
    const QString folder = m_fixture.Folder({QStringLiteral("index.php=<?php\n$savvo->assign('title', $t);\n")});
    QVERIFY(OpenProject(folder));
    TE::SyntaxParser::ISymbolStore *structure = Kit()->Parser()->GetSymbolStore();
    QCOMPARE(structure->sigQueryFullParse(std::wstring()), 0);
    const QString file = QString::fromStdWString(Project()->GetProjectFilePath());
    Row()->Activate(true);
    Kit()->CloseProject();
    QCOMPARE(Stored(file), QString());

    // Opened while on: parsed and kept.
    QVERIFY(Row()->IsActive());
    QVERIFY(OpenProject(folder));
    Kit()->CloseProject();
    QCOMPARE(Stored(file), QStringLiteral("var title t"));
    Row()->Activate(false);
    QVERIFY(writeAll(folder + QStringLiteral("/index.php"), "<?php\n"));
    QVERIFY(OpenProject(folder));
    Row()->Activate(true);
    Kit()->CloseProject();
    QCOMPARE(Stored(file), QStringLiteral("var title t"));
}

TESSEL_PLUGIN_KIT_MAIN(tst_SavvoAssigns)
#include "tst_savvoassigns.moc"
