// Cometel's completion: the data file's reading rules on its own, then the plug-in in the
// kit on the real parser and editor, switched on, with a small data file of its own:
// what the handler offers at the caret in JavaScript, in strings and after declared
// variables, the quote scan, the object lookup, and the items writing into the view.

#include "Components/MJSACHandler.h"
#include "Components/MJSACItemsGetter.h"

#include "App/Document/TesselDoc.h"
#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginTestKit.h"
#include "Interface/IPlugin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using TE::Base::CTextPoint;
using TE::Cometel::CMJSACHandler;
using TE::Cometel::CMJSACItemsGetter;
using TE::PluginLib::ContextKind;

namespace {

// Globals: a function and a variable; classes with members, a member whose return leads
// to the class of its name, one that does not.
const char kData[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<mjsac>
    <globalf name="check" def="check(value, pattern)"/>
    <class name="Session"/>
        <method name="get" type="any"/>
        <param name="key" type="string"/>
        <member name="keys" type="Object"/>
        <method name="set" type="void"/>
    <globalv name="Npm"/>
    <class name="Mongo"/>
        <member name="Collection" type="Mongo.Collection"/>
        <desc return="Mongo.Collection"/>
        <member name="Plain" type="Plain"/>
    <class name="Collection"/>
        <method name="find" type="Cursor"/>
        <method name="insert" type="string"/>
    <class name="Meteor"/>
        <method name="call" type="any"/>
        <member name="users" type="Mongo.Collection"/>
        <desc return="Mongo.Collection"/>
    <class name="users"/>
        <method name="findOne" type="any"/>
    <class name="Plain"/>
        <method name="nope" type="void"/>
</mjsac>
)xml";

// Both halves are in character order, capitals first: the globals Npm and check(), then the
// classes from Collection to users. A global or class added to kData has to be added here too.
const QString kTop = QStringLiteral("Npm check() Collection Meteor Mongo Plain Session users");
// The param element of get describes that method and gives no item of its own.
const QString kSession = QStringLiteral("get() keys set()");
const QString kCollection = QStringLiteral("find() insert()");

// Items as "name", functions as "name()", checking group and types on the way.
QString Texts(const TE::SyntaxParser::ACItems &items)
{
    // Unexpected values are written into the text instead of being dropped: a foreign type shows
    // as "?type" and a foreign group as "!group", so a comparison with plain names fails on them
    // too.
    QStringList out;
    for (const TE::SyntaxParser::ACItemPtr &item : items) {
        const QString type = QString::fromStdWString(item->GetType());
        QString text = QString::fromStdWString(item->GetText());
        if (type == QLatin1String("MJSMember"))
            text += QStringLiteral("()");
        else if (type != QLatin1String("Base"))
            text += QStringLiteral("?") + type;
        if (item->GetGroup() != L"MJS")
            text += QStringLiteral("!group");
        out << text;
    }
    return out.join(QLatin1Char(' '));
}

// A member in one word: "name()" for a function, then ":type", ">return",
// "=description", "~usage" and the parameters in brackets where set.
QString MemberText(const TE::Cometel::SMJSMemberInfo &member)
{
    // Empty fields leave no mark, so get with the type any and one string parameter reads
    // "get():any[key:string]".
    QString text = QString::fromStdWString(member.name) + (member.isFunction ? "()" : "");
    const auto add = [&text](char mark, const std::wstring &value) {
        if (!value.empty())
            text += QLatin1Char(mark) + QString::fromStdWString(value);
    };
    add(':', member.type);
    add('>', member.returnType);
    add('=', member.description);
    add('~', member.usage);
    QStringList params;
    // The colon is written even without a type, so a bare parameter q reads "q:". The parameter's
    // description is not part of the text.
    for (const auto &param : member.params)
        params << QString::fromStdWString(param.name + L":" + param.type);
    if (!params.isEmpty())
        text += QLatin1Char('[') + params.join(QLatin1Char(',')) + QLatin1Char(']');
    return text;
}

// The holder's data in one line: "globals: a b() | A: f() v".
QString Dump(const CMJSACItemsGetter &items)
{
    // The globals part comes first even when it is empty. An empty holder thus gives "globals: ",
    // and with a class behind it two blanks stand before the bar.
    QStringList globals;
    for (const auto &global : items.GetData().Globals())
        globals << MemberText(global.second);
    QStringList parts{QStringLiteral("globals: ") + globals.join(QLatin1Char(' '))};
    for (const auto &entry : items.GetData().Classes()) {
        QStringList members;
        for (const auto &member : entry.second.members)
            members << MemberText(member);
        parts << QString::fromStdWString(entry.first) + QStringLiteral(": ")
                     + members.join(QLatin1Char(' '));
    }
    return parts.join(QStringLiteral(" | "));
}

} // namespace

// One kit with one running plug-in serves the tests that need an editor, while the data file tests
// build their own CMJSACItemsGetter and need just m_dir. Qt Test pairs a slot with the _data
// function of its name and runs it once per row, so column names and QFETCH names have to agree.
class tst_CometelCompletion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void loaders_data();
    void loaders();
    void shippedData();
    void descriptions_data();
    void descriptions();

    void code_data();
    void code();
    void quoteScan_data();
    void quoteScan();
    void objectItems();
    void otherLanguages();
    void items_data();
    void items();
    void badInput_data();
    void badInput();

private:
    // Opens the text (caret at "^") as a file of that name and runs the handler there:
    // FillItems' answer, then the items.
    bool Run(const QString &name,
             const QString &text,
             QString *items,
             CMJSACHandler **handler = nullptr);

    // Made in initTestCase and released in cleanupTestCase, before the test object itself goes.
    std::unique_ptr<CPluginTestKit> m_kit;
    // Holds the data files of the getter tests and is deleted with them when the test object goes.
    QTemporaryDir m_dir;
    // Counts on across the test functions, so that numbered names such as "3-a.js" or "data4.xml"
    // do not repeat within a run.
    int m_nFiles = 0;
};

void tst_CometelCompletion::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The plug-in parks its help handler with the help manager.
    CPluginTestKit::SOptions options;
    options.help = true;
    m_kit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_kit->IsValid());
    // TESSEL_BIN_DIR has to name the folder that holds Plugins. When it is unset the variable
    // reads as an empty string and the path becomes "/Plugins/libCometel.so".
    QVERIFY(m_kit->InstallPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                                 + QStringLiteral("/Plugins/libCometel.so")));
    // The plug-in reads the test's data instead of the shipped list.
    const QString data = QString::fromStdWString(m_kit->App()->GetAppPath())
                         + QStringLiteral("/Plugins/CometelData/mjsac.xml");
    // The file has to be in place before Start, so that the running plug-in cannot have read
    // another list first.
    QVERIFY(writeAll(data, kData));
    QVERIFY(m_kit->Start());
    TE::SDK::IPlugin *plugin = m_kit->App()->GetPlugin(L"Cometel Plugin");
    QVERIFY(plugin);
    // Checking for exactly one handler also makes the calls of front() below valid.
    QCOMPARE(int(plugin->GetActivateHandlers().size()), 1);
    plugin->GetActivateHandlers().front()->Activate(true);
    QVERIFY(plugin->GetActivateHandlers().front()->IsActive());
}

void tst_CometelCompletion::cleanupTestCase()
{
    m_kit.reset();
}

bool tst_CometelCompletion::Run(const QString &name,
                                const QString &text,
                                QString *items,
                                CMJSACHandler **handler)
{
    CTextPoint caret;
    // The counter goes in front of the name, so the extension, by which the tests choose the
    // language, stays at the end of the path.
    const QString path = m_kit->WorkDir() + QStringLiteral("/%1-%2").arg(++m_nFiles).arg(name);
    CTesselDoc *document = m_kit->OpenWithCaret(path, text, &caret);
    if (!document) {
        qWarning("cannot open %s", qPrintable(path));
        return false;
    }
    const TE::SyntaxParser::ACHandlerPtr found
        = m_kit->CompletionHandler(document, L"CMJSACHandler");
    // The cast gives null both for no handler and for a handler of another class, so one check
    // covers the two.
    auto *cometel = dynamic_cast<CMJSACHandler *>(found.get());
    if (!cometel) {
        qWarning("no handler");
        return false;
    }
    // FillItems has to run first, as GetItems offers what fits the context found there. After a
    // false answer the list stays empty and so does *items. The early returns above also give
    // false, but they leave *items as it was and print a warning.
    const bool answer = cometel->FillItems(caret.x, caret.y);
    TE::SyntaxParser::ACItems list;
    if (answer)
        cometel->GetItems(list, caret.x, caret.y);
    *items = Texts(list);
    if (handler)
        *handler = cometel;
    return answer;
}

void tst_CometelCompletion::loaders_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("read");

    // The classes come out in name order, A before B, although B stands first in the file. B's own
    // members keep the file's order, z before a.
    QTest::newRow("members of the current class, in file order")
        << QByteArray("<r><class name='B'/><method name='z'/><member name='a'/><class name='A'/>"
                      "<member name='m'/></r>")
        << "globals:  | A: m | B: z() a";
    // The marks on f read return R, description d, usage u and two parameters. The member g comes
    // after them and gets none.
    QTest::newRow("desc, param and usage go to the last member")
        << QByteArray("<r><class name='A'/><method name='f'/><desc value='d' return='R'/>"
                      "<param name='p' type='T' desc='x'/><param name='q'/><usage value='u'/>"
                      "<member name='g'/></r>")
        << "globals:  | A: f()>R=d~u[p:T,q:] g";
    // When A comes up again, g joins the entry that already holds f. B was opened in between and
    // stays empty.
    QTest::newRow("a repeated class keeps its first entry and goes on filling it")
        << QByteArray("<r><class name='A'/><method name='f'/><class name='B'/><class name='A'/>"
                      "<member name='g'/></r>")
        << "globals:  | A: f() g | B: ";
    // The second b is a function described as "two". It loses to the variable read first, so b
    // shows no brackets. A global does not end the current class either, so m still goes to A.
    QTest::newRow("globals anywhere, name order, the first of a name kept")
        << QByteArray("<r><globalv name='b' descr='one'/><class name='A'/><globalf name='B'/>"
                      "<globalf name='b' descr='two'/><member name='m'/></r>")
        << "globals: B() b=one | A: m";
    // Neither desc has a member to go to: the first follows the skipped "lost", the second follows
    // a class that has no members yet.
    QTest::newRow("a member before any class is skipped, the rest read")
        << QByteArray("<r><method name='lost'/><desc value='x'/><class name='A'/><desc value='y'/>"
                      "<member name='m'/></r>")
        << "globals:  | A: m";
    // Elements count by their name, not by their depth: the class is found inside x, and f is read
    // though it is nested in the class element.
    QTest::newRow("other elements and nesting do not count")
        << QByteArray("<r><x><class name='A'><method name='f'><other/></method></class></x></r>")
        << "globals:  | A: f()";
    // The tag of g is cut off by a "<" before it closes, so neither g nor the class B behind the
    // fault is read.
    QTest::newRow("malformed: what was read before the fault stays") << QByteArray(
        "<r><class name='A'/><method name='f'/><method name='g' <class name='B'/></r>")
                                                                     << "globals:  | A: f()";
    QTest::newRow("empty file") << QByteArray() << "globals: ";
}

void tst_CometelCompletion::loaders()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, read);
    const QString path = m_dir.filePath(QStringLiteral("data%1.xml").arg(++m_nFiles));
    QVERIFY(writeAll(path, xml));
    // A new holder for each row, so that entries of the row before cannot take part in the
    // comparison.
    CMJSACItemsGetter items;
    items.LoadFile(path);
    QCOMPARE(Dump(items), read);
}

void tst_CometelCompletion::shippedData()
{
    // The list the plug-in ships: Meteor's calls, the collections reached through
    // Mongo.Collection and Meteor.users, and nothing read twice.
    CMJSACItemsGetter items;
    // COMETEL_DATA has to be a string literal set by the build, since QStringLiteral takes nothing
    // else.
    items.LoadFile(QStringLiteral(COMETEL_DATA));
    const auto &classes = items.GetData().Classes();
    for (const wchar_t *name :
         {L"Meteor", L"Mongo", L"Session", L"Tracker", L"Collection", L"users"})
        QVERIFY2(classes.Find(name), qPrintable(QString::fromStdWString(name)));
    TE::SyntaxParser::ACItems list;
    items.GetMemberItems(list, L"Meteor", {L"Meteor"});
    QVERIFY(Texts(list).split(QLatin1Char(' ')).contains(QStringLiteral("call()")));
    // Cleared before each lookup, so that an item left from the one before cannot satisfy the next
    // check.
    list.clear();
    // The chain is given from the nearest name outwards, so this stands for Mongo.Collection. With
    // two names the chain decides and the object name "x" plays no part.
    items.GetMemberItems(list, L"x", {L"Collection", L"Mongo"});
    QVERIFY(Texts(list).split(QLatin1Char(' ')).contains(QStringLiteral("find()")));
    list.clear();
    items.GetMemberItems(list, L"x", {L"users", L"Meteor"});
    QVERIFY(Texts(list).split(QLatin1Char(' ')).contains(QStringLiteral("findOne()")));
    QVERIFY(items.GetData().Globals().Find(L"check"));
    // A missing file leaves the holder empty.
    CMJSACItemsGetter none;
    none.LoadFile(m_dir.filePath(QStringLiteral("absent.xml")));
    QCOMPARE(Dump(none), QStringLiteral("globals: "));
}

void tst_CometelCompletion::descriptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("found");

    QTest::newRow("a member") << "get"
                              << "Session"
                              << "get():any[key:string]";
    // The type comes from the member element and the return from the desc element after it, which
    // is why the same text shows behind both ":" and ">".
    QTest::newRow("a member with a return") << "users"
                                            << "Meteor"
                                            << "users:Mongo.Collection>Mongo.Collection";
    // The data does have a nope, but in the class Plain: an owner limits the search to its own
    // class.
    QTest::newRow("no such member") << "nope"
                                    << "Session"
                                    << "";
    QTest::newRow("no such class") << "get"
                                   << "Nope"
                                   << "";
    // An empty owner means the globals. The def attribute of a global ends up in its usage, hence
    // the "~" part.
    QTest::newRow("a global") << "check"
                              << ""
                              << "check()~check(value, pattern)";
    // Completion offers Session at the top level, but a description without an owner is sought
    // among the globals alone.
    QTest::newRow("a class is no global") << "Session"
                                          << ""
                                          << "";
}

void tst_CometelCompletion::descriptions()
{
    QFETCH(QString, name);
    QFETCH(QString, owner);
    QFETCH(QString, found);
    const QString path = m_dir.filePath(QStringLiteral("descriptions.xml"));
    QVERIFY(writeAll(path, kData));
    CMJSACItemsGetter items;
    items.LoadFile(path);
    QStringList got;
    // Several finds would be joined by a bar, so a description returned twice fails the row.
    for (const auto &member : items.FindDescriptions(name.toStdWString(), owner.toStdWString()))
        got << MemberText(member);
    QCOMPARE(got.join(QLatin1Char('|')), found);
}

void tst_CometelCompletion::code_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("items");

    // The typed letters do not narrow the list: "Sess" still gets every global and class, and the
    // rows with a word after the dot behave the same way.
    QTest::newRow("no dot: globals then classes") << "Sess^" << true << kTop;
    QTest::newRow("empty text") << "^" << true << kTop;
    QTest::newRow("class name and dot") << "Session.^" << true << kSession;
    QTest::newRow("a word after the dot") << "x = Session.ge^" << true << kSession;
    QTest::newRow("blank before the dot") << "Session .^" << true << kSession;
    // True with no items is a valid answer: the handler accepts the place, but finds no members
    // for the name.
    QTest::newRow("no such class") << "Nope.^" << true << "";
    QTest::newRow("X.Y with a return") << "Mongo.Collection.^" << true << kCollection;
    // users returns Mongo.Collection, yet the items come from the class named users, which has
    // findOne(), and not from Collection with its find() and insert().
    QTest::newRow("X.Y leads to the class named like Y") << "Meteor.users.^" << true << "findOne()";
    // A class Plain with a member exists, but without a return on the member Plain the step to
    // that class is not taken.
    QTest::newRow("X.Y without a return") << "Mongo.Plain.^" << true << "";
    QTest::newRow("X.Y, no such member") << "Mongo.Nope.^" << true << "";
    // Past two names no members are looked up and the top-level list is offered instead.
    QTest::newRow("three names: globals and classes") << "Mongo.Collection.find.^" << true << kTop;
    QTest::newRow("A.B.C.") << "A.B.C.^" << true << kTop;
    // The declared type of c is treated like the chain Mongo.Collection and leads to the members
    // of Collection.
    QTest::newRow("dotted type") << "var c = new Mongo.Collection('x');\nc.^" << true
                                 << kCollection;
    QTest::newRow("dotted type, a word typed")
        << "var c = new Mongo.Collection('x');\nc.fi^" << true << kCollection;
    QTest::newRow("plain type") << "var s = new Session();\ns.^" << true << kSession;
    QTest::newRow("a type of three names") << "var t = new A.B.C();\nt.^" << true << "";
    // The answer changes between three and four names in a type: three still give true with an
    // empty list, four give false.
    QTest::newRow("a type of four names") << "var d = new A.B.C.D();\nd.^" << false << "";
    // After v.x. the type of v says nothing about x.
    QTest::newRow("member of a typed variable")
        << "var c = new Mongo.Collection('x');\nc.find.^" << true << "";
    QTest::newRow("undeclared name") << "y.^" << true << "";
    QTest::newRow("in a function")
        << "function f() {\n  var c = new Mongo.Collection('x');\n  c.^\n}\n"
        << true << kCollection;
    QTest::newRow("open double-quoted string") << "x = \"ab^" << true << kTop;
    // Inside a string the text before the caret is not read as code, so "Session." gets the
    // top-level list and not its members.
    QTest::newRow("a class's name in a string") << "x = \"Session.^" << true << kTop;
    QTest::newRow("closed string") << "Meteor.call(\"^\");" << true << kTop;
    QTest::newRow("single-quoted string, closed") << "Meteor.call('Sess^');" << true << kTop;
    // The first string is closed before the caret, so the text behind it counts as code again and
    // the members are offered.
    QTest::newRow("after a closed string") << "x = \"a\" + Session.^" << true << kSession;
    QTest::newRow("typescript") << "let s: Session;\ns.^" << true << kSession;
}

void tst_CometelCompletion::code()
{
    QFETCH(QString, text);
    QFETCH(bool, answer);
    QFETCH(QString, items);
    // The row's tag picks the extension, so renaming the "typescript" row would run it as
    // JavaScript.
    const QString name = QTest::currentDataTag() == QByteArray("typescript")
                             ? QStringLiteral("a.ts")
                             : QStringLiteral("a.js");
    QString got;
    QCOMPARE(Run(name, text, &got), answer);
    QCOMPARE(got, items);
}

void tst_CometelCompletion::quoteScan_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("open");

    // The result is the index of the quote that is still open, here 4, or -1 when none is.
    QTest::newRow("open") << "x = \"ab" << 4;
    // The line reads "a\"b. The backslash at index 2 takes the quote at 3 out of the count, so the
    // one at 0 stays open.
    QTest::newRow("escaped quote") << "\"a\\\"b" << 0;
    QTest::newRow("closed") << "\"a\" + b" << -1;
    // The quotes at 0 and 2 form a pair, which leaves the one at 6 open.
    QTest::newRow("second opens") << "\"a\" + \"b" << 6;
    // No character follows the backslash, so skipping the escaped one must not lead past the end
    // of the line.
    QTest::newRow("backslash at the end") << "\"a\\" << 0;
    QTest::newRow("single quotes do not count") << "'ab" << -1;
    QTest::newRow("a double quote inside single ones counts") << "'a\"b" << 2;
    QTest::newRow("none") << "abc" << -1;
    QTest::newRow("empty") << "" << -1;
    // 996 blanks and 4 characters put the caret at column 1000, the last one scanned. The next row
    // has one blank more and gets -1 although its quote is open.
    QTest::newRow("column 1000") << QString(996, QLatin1Char(' ')) + "\"abc" << 996;
    QTest::newRow("column 1001") << QString(997, QLatin1Char(' ')) + "\"abc" << -1;
}

void tst_CometelCompletion::quoteScan()
{
    QFETCH(QString, line);
    QFETCH(int, open);
    QCOMPARE(CMJSACHandler::FindOpenQuote(line.toStdWString(), line.size()), open);
}

void tst_CometelCompletion::objectItems()
{
    CMJSACHandler *handler = nullptr;
    QString got;
    // The undeclared x has no items, but it leaves a chain of one name in the context. With such a
    // chain the name passed to GetObjectItems picks the class.
    QVERIFY(Run(QStringLiteral("o.js"), QStringLiteral("x.^"), &got, &handler));
    QCOMPARE(handler->GetContext().chain.size(), size_t(1));
    TE::SyntaxParser::ACItems list;
    handler->GetObjectItems(list, L"Session", 0, 0);
    QCOMPARE(Texts(list), kSession);
    // After a two-name chain the chain decides, whatever the name.
    QVERIFY(Run(QStringLiteral("o.js"), QStringLiteral("Mongo.Collection.^"), &got, &handler));
    list.clear();
    handler->GetObjectItems(list, L"Session", 0, 0);
    QCOMPARE(Texts(list), kCollection);
    // After no chain: nothing.
    QVERIFY(Run(QStringLiteral("o.js"), QStringLiteral("Sess^"), &got, &handler));
    list.clear();
    handler->GetObjectItems(list, L"Session", 0, 0);
    QCOMPARE(Texts(list), QString());
    QVERIFY(handler->IsTriggerChar(L"."));
    QVERIFY(!handler->IsTriggerChar(L"("));
    QCOMPARE(handler->Reserved4(), 1);
    // The call a string stands in: Meteor's own, a call on Meteor or "$", or another.
    const struct
    {
        // In each row the caret stands inside an open double-quoted string that is an argument of
        // the call.
        const char *text;
        // The chain may be longer than two names, as Meteor.x.call shows, but an earlier argument
        // that is itself a call, such as f(), turns the kind into None.
        ContextKind kind;
    } calls[] = {
        {"Meteor(x, \"a^\")", ContextKind::SelectorString},
        {"Meteor.call(\"a^\")", ContextKind::CallArgument},
        {"Meteor.x.call(a, \"a^\")", ContextKind::CallArgument},
        {"Foo.call(\"a^\")", ContextKind::None},
        {"$(x, \"a^\")", ContextKind::None},
        {"call(\"a^\")", ContextKind::None},
        {"Meteor.call(f(), \"a^\")", ContextKind::None},
    };
    // The kind of call changes the context and not the offer: the items are the top-level list for
    // every row.
    for (const auto &call : calls) {
        QVERIFY(Run(QStringLiteral("o.js"), QLatin1String(call.text), &got, &handler));
        QCOMPARE(int(handler->GetContext().kind), int(call.kind));
        QCOMPARE(got, kTop);
    }
    QVERIFY(handler->GetContext().objectName.empty());
}

void tst_CometelCompletion::otherLanguages()
{
    QString got;
    // In the markup itself the handler declines, while the same words inside a script element
    // below count as JavaScript and get Session's members.
    QVERIFY(!Run(QStringLiteral("p.html"), QStringLiteral("<p>Session.^</p>\n"), &got));
    QVERIFY(
        Run(QStringLiteral("p.html"), QStringLiteral("<script>\nSession.^\n</script>\n"), &got));
    QCOMPARE(got, kSession);
    QVERIFY(!Run(QStringLiteral("p.css"), QStringLiteral("a { Session.^ }\n"), &got));
}

void tst_CometelCompletion::items_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("choose");
    QTest::addColumn<QString>("after");

    QTest::newRow("function") << "Session.ge^"
                              << "get"
                              << "Session.get()";
    // A bracket already follows the caret, so the item adds none and the argument 1 stays in
    // place.
    QTest::newRow("function before (") << "Session.ge^(1)"
                                       << "get"
                                       << "Session.get(1)";
    QTest::newRow("variable") << "Session.k^"
                              << "keys"
                              << "Session.keys";
    // The caret stands inside "ke-y". The whole word is replaced, including the part behind the
    // caret and across the hyphen, up to the blank.
    QTest::newRow("the whole hyphenated word") << "Session.k^e-y + 1"
                                               << "keys"
                                               << "Session.keys + 1";
    QTest::newRow("a global function") << "ch^"
                                       << "check"
                                       << "check()";
    QTest::newRow("a class") << "x = Mo^;"
                             << "Mongo"
                             << "x = Mongo;";
}

void tst_CometelCompletion::items()
{
    QFETCH(QString, text);
    QFETCH(QString, choose);
    QFETCH(QString, after);
    CTextPoint caret;
    const QString path = m_kit->WorkDir() + QStringLiteral("/%1-i.js").arg(++m_nFiles);
    CTesselDoc *document = m_kit->OpenWithCaret(path, text, &caret);
    QVERIFY(document);
    QString chosen;
    CTextPoint at;
    // One call gives three results: the text after the choice in chosen, the caret in at, and the
    // text after the undo as the return value.
    const QString undone = m_kit->ChooseThenUndo(document, caret, choose, &chosen, &at);
    QCOMPARE(chosen, after);
    // The caret after the written name (and its brackets).
    const int end = after.indexOf(choose) + choose.size()
                    + (after.mid(after.indexOf(choose) + choose.size()).startsWith("()") ? 2 : 0);
    // In "Session.get()" the name starts at 8, is 3 long and the brackets add 2, so the caret is
    // at 13. In "Session.get(1)" no "()" follows the name and the caret stays at 11, before the
    // bracket.
    QCOMPARE(at.x, end);
    // One undo step gives the text back.
    QCOMPARE(undone, QString(text).remove(QLatin1Char('^')));
    // Nothing of the document is needed after the row, so it is closed here. Run leaves its
    // documents open, since its callers may go on using the handler.
    m_kit->Close(document);
}

void tst_CometelCompletion::badInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("items");

    QString chain;
    for (int i = 0; i < 1000; ++i)
        chain += QStringLiteral("Session.");
    // Follows the same rule as a chain of three names, at a length that would show a limit on the
    // chain's size.
    QTest::newRow("a chain of 1,000 names") << chain + "^" << kTop;
    QTest::newRow("caret at the end after a dot") << "Session.^" << kSession;
    // No name before the dot: the object is the word after it, here none.
    QTest::newRow("a dot at the start") << ".^" << kTop;
    QTest::newRow("a word after a bare dot") << " .Session^"
                                             << "";
    QTest::newRow("only a quote") << "\"^" << kTop;
    // The 50,000 letters count as one undeclared name, so the answer is true with no items.
    QTest::newRow("a long line") << QString(50000, QLatin1Char('a')) + ".^"
                                 << "";
    QTest::newRow("eleven lines up")
        << "var c = new Mongo.Collection();\n" + QString(11, QLatin1Char('\n')) + "c.^"
        << kCollection;
}

void tst_CometelCompletion::badInput()
{
    QFETCH(QString, text);
    QFETCH(QString, items);
    QString got;
    // Every row expects a true answer, also those whose list is empty.
    QVERIFY(Run(QStringLiteral("b.js"), text, &got));
    QCOMPARE(got, items);
    // The edges of the text and past them: no crash, an answer.
    CMJSACHandler *handler = nullptr;
    QVERIFY(Run(QStringLiteral("b.js"), QStringLiteral("^"), &got, &handler));
    // A fault of the analysis (the text's iterator past its end) still answers true, and
    // the globals follow.
    for (const CTextPoint &at : {CTextPoint(50, 0), CTextPoint(0, 40), CTextPoint(-1, -1)}) {
        // The three places lie past the end of the line, past the last line and before the start
        // of the text. The items are asked for at the same place as the analysis.
        QVERIFY(handler->FillItems(at.x, at.y));
        TE::SyntaxParser::ACItems list;
        handler->GetItems(list, at.x, at.y);
        QCOMPARE(Texts(list), kTop);
    }
}

// The kit's macro stands where a test's main would. The moc file is included below because the
// Q_OBJECT class is defined in a .cpp and not in a header.
TESSEL_PLUGIN_KIT_MAIN(tst_CometelCompletion)
#include "tst_cometelcompletion.moc"
