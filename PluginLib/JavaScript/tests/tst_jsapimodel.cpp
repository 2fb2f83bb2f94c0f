// The frameworks' programming interfaces on the kit's class model: the three reading
// grammars over small files, the three query strategies, the four plug-ins' items, the
// data each plug-in ships, and Kinetra loaded in the kit on the real editor: the data
// read once at start-up, a function item writing into a real view in one undo step.

#include "Components/ATSACItemsGetter.h"
#include "Components/BJSACItemsGetter.h"
#include "Components/EJSACItemsGetter.h"
#include "Components/KinetraComponent.h"
#include "Components/RJSACItemsGetter.h"

#include "App/Document/TesselDoc.h"
#include "App/tests/TestHelpers.h"
#include "App/tests/kit/PluginTestKit.h"
#include "Interface/IPlugin.h"
#include "Interface/IViewEdit.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using TE::Base::CTextPoint;
using TE::PluginLib::CApiModel;
using TE::PluginLib::EDataFileRead;
using TE::PluginLib::NameChain;
using TE::PluginLib::SACMember;

namespace {

// Any name other than the first three gives the Facetry model, so a misspelt row name does not
// fail here but is read with Facetry's grammar.
std::unique_ptr<CApiModel> MakeModel(const QString &row)
{
    if (row == QLatin1String("Kinetra"))
        return std::make_unique<TE::Kinetra::CRJSACItemsGetter>();
    if (row == QLatin1String("Glowen"))
        return std::make_unique<TE::Glowen::CEJSACItemsGetter>();
    if (row == QLatin1String("Spinal"))
        return std::make_unique<TE::Spinal::CBJSACItemsGetter>();
    return std::make_unique<TE::Facetry::CATSACItemsGetter>();
}

std::wstring W(const QString &text)
{
    return text.toStdWString();
}

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// A member in one word: "name()" for a function, then ":type", ">return", "=description",
// "~usage", "'value", the parameter texts in brackets and the call forms in braces.
QString MemberText(const SACMember &member)
{
    QString text = Q(member.name) + (member.isFunction ? "()" : "");
    // An empty field leaves no mark at all, so an expected text without a mark also states that
    // the field is empty. "f()>R" says that f has a return but no type, description, usage or
    // value.
    const auto add = [&text](char mark, const std::wstring &value) {
        if (!value.empty())
            text += QLatin1Char(mark) + Q(value);
    };
    add(':', member.type);
    add('>', member.returnType);
    add('=', member.description);
    add('~', member.usage);
    add('\'', member.value);
    QStringList params;
    for (const std::wstring &param : member.paramTexts)
        params << Q(param);
    if (!params.isEmpty())
        text += QLatin1Char('[') + params.join(QLatin1Char(',')) + QLatin1Char(']');
    // Each call form repeats its own name, and a parameter has its colon even without a type.
    // Facetry's m with the parameter x of type T gives "{m(x:T=xd)}", and a form without
    // parameters gives "{m()}".
    for (const auto &signature : member.signatures) {
        QStringList typed;
        for (const auto &param : signature.params)
            typed << Q(param.name + L":" + param.type
                       + (param.description.empty() ? L"" : L"=" + param.description));
        text += QStringLiteral("{%1(%2)}").arg(Q(signature.name), typed.join(QLatin1Char(',')));
    }
    return text;
}

// No members give an empty text, which is why a class without any shows as "A: " with the space
// left at its end.
QString Members(const std::vector<SACMember> &members)
{
    QStringList out;
    for (const SACMember &member : members)
        out << MemberText(member);
    return out.join(QLatin1Char(' '));
}

// Every level down adds a slash to the prefix, so a subclass S shows as "/S" and its child C as
// "//C". The text starts with a space because it is appended straight to the members; after a
// class without members this makes two spaces, as in "A:  /S: ".
QString ObjectText(const TE::PluginLib::SACSubclass &object, const QString &prefix)
{
    QString text = QStringLiteral(" %1%2").arg(prefix, Q(object.name));
    if (!object.value.empty())
        text += QLatin1Char('\'') + Q(object.value);
    if (!object.description.empty())
        text += QLatin1Char('=') + Q(object.description);
    text += QStringLiteral(": ") + Members(object.members);
    for (const auto &child : object.children)
        text += ObjectText(child, prefix + QLatin1Char('/'));
    return text;
}

// The model in one line: "fn: f() g | A(kind^parent=desc): m() n /S: x //C: ".
QString Dump(const CApiModel &model)
{
    // Globals and classes come out in the order of the model's containers, which is by name and
    // not by place in the file: in the Facetry row the member c stands before the function f,
    // which was read earlier.
    QStringList functions;
    for (const auto &entry : model.GetData().Globals())
        functions << MemberText(entry.second);
    QStringList parts{QStringLiteral("fn: ") + functions.join(QLatin1Char(' '))};
    for (const auto &entry : model.GetData().Classes()) {
        const auto &record = entry.second;
        QString head = Q(record.name);
        // Kind, parent and description share one pair of brackets, which is left out when all
        // three are empty. A Kinetra class with only a description gives "A(=a)", a full Facetry
        // one "A(class^Q=ad)".
        QString extra = Q(record.kind);
        if (!record.parent.empty())
            extra += QLatin1Char('^') + Q(record.parent);
        if (!record.description.empty())
            extra += QLatin1Char('=') + Q(record.description);
        if (!extra.isEmpty())
            head += QLatin1Char('(') + extra + QLatin1Char(')');
        QString text = head + QStringLiteral(": ") + Members(record.members);
        for (const auto &object : record.objects)
            text += ObjectText(object, QStringLiteral("/"));
        parts << text;
    }
    // Without functions the first part is "fn: ", so the line then begins "fn:  | A" with two
    // spaces.
    return parts.join(QStringLiteral(" | "));
}

// Items as "name", function items as "name()"; a group other than the row's or a type
// other than "Base" and "<group>Member" is marked.
QString Texts(const TE::SyntaxParser::ACItems &items, const std::wstring &group)
{
    // Because wrong types and groups are written into the text, comparing the names checks them
    // too: a function item of the wrong type would show as "f?Type" instead of "f()".
    QStringList out;
    for (const TE::SyntaxParser::ACItemPtr &item : items) {
        QString text = Q(item->GetText());
        const std::wstring type = item->GetType();
        if (type == group + L"Member")
            text += QStringLiteral("()");
        else if (type != L"Base")
            text += QStringLiteral("?") + Q(type);
        if (item->GetGroup() != group)
            text += QStringLiteral("!") + Q(item->GetGroup());
        out << text;
    }
    return out.join(QLatin1Char(' '));
}

// Has to match the choice in MakeModel, including the last case for every other name, or Texts
// would mark each item as foreign.
std::wstring GroupOf(const QString &row)
{
    if (row == QLatin1String("Kinetra"))
        return L"RJS";
    if (row == QLatin1String("Glowen"))
        return L"EJS";
    if (row == QLatin1String("Spinal"))
        return L"BJS";
    return L"ATS";
}

// An empty text still gives a chain with one empty name, not an empty chain. A query without a
// chain must therefore not come through here, which Ask sees to for "find".
NameChain Chain(const QString &text)
{
    NameChain chain;
    for (const QString &name : text.split(QLatin1Char(',')))
        chain.push_back(W(name));
    return chain;
}

// Runs one query written as words:
//   all                      GetAllItems
//   items ROOT CHAIN         GetMemberItems (chain nearest first, comma-separated)
//   parent CLASS             GetMemberItems of the parent chain
//   find NAME ROOT CHAIN     FindSymbols ("-" for an empty root, no chain for none)
//   ofclass NAME CLASS       FindSymbols of the parent chain ("-" for the top level)
//   type DOTTED              GetMemberType
QString Ask(const CApiModel &model, const QString &row, const QString &query)
{
    const QStringList words = query.split(QLatin1Char(' '));
    // A word that is missing reads as empty, just like "-", so "find React" asks with an empty
    // root.
    const auto word = [&words](int i) {
        const QString text = words.value(i);
        return text == QLatin1String("-") ? std::wstring() : W(text);
    };
    TE::SyntaxParser::ACItems items;
    const QString verb = words.value(0);
    if (verb == QLatin1String("all")) {
        model.GetAllItems(items);
    } else if (verb == QLatin1String("items")) {
        model.GetMemberItems(items, word(1), Chain(words.value(2)));
    } else if (verb == QLatin1String("parent")) {
        // The overload without a chain is the one that takes a class and climbs its parents.
        model.GetMemberItems(items, word(1));
    } else if (verb == QLatin1String("find")) {
        // With fewer than four words there is no chain and a null pointer is passed, which the
        // model tells apart from a chain: "find sync x" searches with a root only, "find get -
        // View,B" with a chain only.
        if (words.size() < 4)
            return Members(model.FindSymbols(word(1), word(2), nullptr));
        const NameChain chain = Chain(words.value(3));
        return Members(model.FindSymbols(word(1), word(2), &chain));
    } else if (verb == QLatin1String("ofclass")) {
        return Members(model.FindSymbols(word(1), word(2)));
    } else if (verb == QLatin1String("type")) {
        return Q(model.GetMemberType(word(1)));
    }
    // The listing verbs end here; the others have returned their own text. A verb that is not
    // known also ends here, with an empty list, so a typing mistake in a query looks like an empty
    // answer.
    return Texts(items, GroupOf(row));
}

} // namespace

// Most tests build small models of their own, but the last two share the kit's loaded Kinetra. Qt
// Test runs the slots in the order declared, and that order counts: loadedWhenSwitchedOn must find
// the plug-in still unread, and functionItemInView takes its item from the data which that test
// caused to be read.
class tst_JsApiModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void readers_data();
    void readers();
    void missingFile();
    void queries_data();
    void queries();
    void splitter_data();
    void splitter();
    void items_data();
    void items();
    void shippedData_data();
    void shippedData();
    void loadedWhenSwitchedOn();
    void functionItemInView_data();
    void functionItemInView();

private:
    std::unique_ptr<CApiModel> Load(const QString &row, const QByteArray &xml);

    // Owns the running application that the plug-in below lives in; it is made once for all tests.
    std::unique_ptr<CPluginTestKit> m_kit;
    // Borrowed from the application in m_kit and not to be used after that is released.
    TE::SDK::IPlugin *m_pKinetra = nullptr;
    QTemporaryDir m_dir;
    // Counts up across all tests and rows, so that no file name comes back: Load uses it for its
    // XML files and functionItemInView for its scripts.
    int m_nFiles = 0;
};

void tst_JsApiModel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CPluginTestKit::SOptions options;
    options.help = true;
    options.project = true;
    options.linter = true;
    m_kit = std::make_unique<CPluginTestKit>(options);
    QVERIFY(m_kit->IsValid());
    // The library has to be in place before Start, since the plug-in is looked up in the started
    // application right after it.
    QVERIFY(m_kit->InstallPlugin(qEnvironmentVariable("TESSEL_BIN_DIR")
                                 + QStringLiteral("/Plugins/libKinetra.so")));
    QVERIFY(m_kit->Start());
    // The lookup goes by the plug-in's own name, "Kinetra Plugin", and not by the file name of its
    // library.
    m_pKinetra = m_kit->App()->GetPlugin(L"Kinetra Plugin");
    QVERIFY(m_pKinetra);
}

void tst_JsApiModel::cleanupTestCase()
{
    // Ends the application at a fixed point after the last test instead of leaving it to the
    // destruction of the test object.
    m_kit.reset();
}

// Gives null only when the file could not be written, which the callers check. The result of
// LoadFile is left unchecked on purpose of the broken XML row: there the part read before the
// error is what gets compared.
std::unique_ptr<CApiModel> tst_JsApiModel::Load(const QString &row, const QByteArray &xml)
{
    const QString path = m_dir.filePath(QStringLiteral("data%1.xml").arg(++m_nFiles));
    if (!writeAll(path, xml))
        return nullptr;
    std::unique_ptr<CApiModel> model = MakeModel(row);
    model->LoadFile(path);
    return model;
}

void tst_JsApiModel::readers_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("read");

    // f comes before S and stays with A; m and e come after S and go into it; n follows B and goes
    // to B. An event is listed like a variable, without brackets.
    QTest::newRow("Kinetra: members after a subclass go into it, a class ends that")
        << "Kinetra"
        << QByteArray("<r><class name='A' desc='a'/><method name='f' value='v' type='T'/>"
                      "<subclass name='S' value='sv' desc='sd'/><method name='m'/><event name='e'/>"
                      "<class name='B'/><member name='n'/></r>")
        << "fn:  | A(=a): f():T'v /S'sv=sd: m() e | B: n";
    // The subchild takes no members itself: m comes after C and still lands in S. D then stands
    // beside C, not below it.
    QTest::newRow("Kinetra: a subchild is a child of the subclass, members still go to it")
        << "Kinetra"
        << QByteArray("<r><class name='A'/><subclass name='S'/><subchild name='C' value='cv'/>"
                      "<method name='m'/><subchild name='D'/></r>")
        << "fn:  | A:  /S: m() //C'cv:  //D: ";
    // A function's value attribute is its usage, while a method's value stays a value. The desc
    // element after f does not replace the "fd" from its attribute, but after the method m the
    // desc and usage elements are taken.
    QTest::newRow("Kinetra: param and return go to the function, then to the method")
        << "Kinetra"
        << QByteArray("<r><function name='f' desc='fd' value='f(a)' descr='no' def='no'/>"
                      "<param value='a: T'/><return value='R'/><desc value='lost'/>"
                      "<class name='A'/><method name='m'/><param value='b'/><return value='Q'/>"
                      "<desc value='md'/><usage value='mu'/></r>")
        << "fn: f()>R=fd~f(a)[a: T] | A: m()>Q=md~mu[b]";
    // The function ends class A, so m has no place to go. It does not become the target for what
    // follows either: the parameter p is still added to f.
    QTest::newRow("Kinetra: a member after a function without a class is dropped")
        << "Kinetra"
        << QByteArray("<r><class name='A'/><function name='f'/><method name='m'/>"
                      "<param value='p'/></r>")
        << "fn: f()[p] | A: ";
    // The class gets one pair for itself and one for each subclass, and each subclass also gets
    // its own pair. The return is the full path, so S gives type "S" and return "A.S". A subchild
    // adds none.
    QTest::newRow("Glowen: create and extend for the class and each subclass")
        << "Glowen"
        << QByteArray("<r><class name='A'/><subclass name='S'/><subclass name='T'/>"
                      "<subchild name='C'/></r>")
        << "fn:  | A: create():A>A extend():A>A create():S>A.S extend():S>A.S create():T>A.T "
           "extend():T>A.T /S: create():S>A.S extend():S>A.S /T: create():T>A.T "
           "extend():T>A.T //C: ";
    // Kinetra reads the same element the other way round, from desc and value; f shows that those
    // give nothing here.
    QTest::newRow("Glowen: a function reads descr and def, not desc and value")
        << "Glowen"
        << QByteArray("<r><function name='f' desc='no' value='no'/><function name='g' "
                      "descr='gd' def='g()'/></r>")
        << "fn: f() g()=gd~g()";
    // The element's name does not decide: the member fn is a function through its type, while the
    // function prop is not, as "Function" has another case. The global g stands between O and m,
    // yet m still goes to O. The parameter p leaves no trace in the result.
    QTest::newRow("Spinal: the flag from type, Value with a capital, objects kept open")
        << "Spinal"
        << QByteArray("<r><class name='B'/><member name='fn' type='function'/>"
                      "<function name='prop' type='Function'/><object name='O' Value='ov' "
                      "value='no' desc='od'/><globalf name='g' descr='gd' def='g()'/>"
                      "<function name='m' type='function' value='mv'/><param value='p'/>"
                      "<desc value='md'/><usage value='mu'/><return value='R'/>"
                      "<globalv name='v'/></r>")
        << "fn: g()=gd~g() v | B: fn():function prop:Function /O'ov=od: "
           "m():function>R=md~mu'mv";
    // The member after B ends up neither in B nor in O. Only the next object, P, takes members
    // again, and it belongs to B.
    QTest::newRow("Spinal: a class does not close the objects")
        << "Spinal"
        << QByteArray("<r><class name='A'/><object name='O'/><class name='B'/>"
                      "<member name='lost'/><object name='P'/><member name='p'/></r>")
        << "fn:  | A:  /O:  | B:  /P: p";
    // What an element does depends on the last entry read. After the class, return and param are
    // dropped; after m, the second usage is dropped; after the top-level f, a later usage replaces
    // the first. A property takes a return but no param. The parent element always goes to the
    // last class: Q comes after f and c and still replaces A's parent P.
    QTest::newRow("Facetry: class, member and top-level modes")
        << "Facetry"
        << QByteArray(
               "<r><class name='A'/><desc value='ad'/><return value='dropped'/>"
               "<param name='dropped'/><parent value='P'/>"
               "<method name='m' return='R' usage='m(x)'/><param name='x' type='T' desc='xd'/>"
               "<desc value='md'/><usage value='lost'/>"
               "<property name='p' type='PT' desc='pd'/><return value='pr'/><param name='no'/>"
               "<function name='f' usage='f()'/><param name='y' type='U'/><desc value='fd'/>"
               "<return value='FR'/><usage value='f(y)'/><member name='c' type='CT' desc='cd'/>"
               "<parent value='Q'/><interface name='I'/><directive name='D'/></r>")
        << "fn: c:CT=cd f()>FR=fd~f(y){f(y:U)} | A(class^Q=ad): m()>R=md~m(x){m(x:T=xd)} "
           "p:PT>pr=pd | D(directive):  | I(interface): ";
    // The usage after the method is dropped as well. The method still gets one call form, made
    // from its name, so a call can be shown without any usage text.
    QTest::newRow("Facetry: a usage before any top-level entry is dropped")
        << "Facetry"
        << QByteArray("<r><usage value='u'/><class name='A'/><method name='m'/>"
                      "<usage value='u'/></r>")
        << "fn:  | A(class): m(){m()}";
    // The fault is inside the start tag of C, so C itself is not added, and everything read before
    // it stays in the model.
    QTest::newRow("XML broken after two classes: those two")
        << "Kinetra"
        << QByteArray("<r><class name='A'/><method name='a'/><class name='B'/><member name='b'/>"
                      "<class name='C' <member name='c'/></r>")
        << "fn:  | A: a() | B: b";
    // This holds for attributes too: the method element is known but its "Name" is not, so a
    // member with an empty name is added and shows as "()".
    QTest::newRow("names in another case are other elements")
        << "Kinetra"
        << QByteArray("<r><Class name='X'/><class name='A'/><METHOD name='m'/><method Name='n'/>"
                      "</r>")
        << "fn:  | A: ()";
    // Neither the kind nor the name merges entries: the class and the interface A stay apart with
    // their own members, and f is there twice.
    QTest::newRow("equal names: both, the first read first")
        << "Facetry"
        << QByteArray("<r><class name='A'/><method name='one'/><interface name='A'/>"
                      "<property name='two'/><function name='f' usage='1'/>"
                      "<function name='f' usage='2'/></r>")
        << "fn: f()~1{f()} f()~2{f()} | A(class): one(){one()} | A(interface): two";
    // The reader goes by the order of the elements, not by their depth: m belongs to A because it
    // comes after it, and would do so without being nested.
    QTest::newRow("nesting, text and other elements do not count")
        << "Kinetra"
        << QByteArray("<r><x><class name='A'>text<method name='m'><y/></method></class></x></r>")
        << "fn:  | A: m()";
}

void tst_JsApiModel::readers()
{
    QFETCH(QString, row);
    QFETCH(QByteArray, xml);
    QFETCH(QString, read);
    const std::unique_ptr<CApiModel> model = Load(row, xml);
    QVERIFY(model);
    QCOMPARE(Dump(*model), read);
}

// The answers are compared with empty text, so a model without data must neither fail nor make up
// entries.
void tst_JsApiModel::missingFile()
{
    // A file that is not there, and a data path below an application folder without it:
    // the model stays empty and answers every query with nothing.
    TE::Kinetra::CRJSACItemsGetter model;
    // The result tells a file that is absent from one that was read, which an empty model alone
    // could not.
    QCOMPARE(model.LoadFile(m_dir.filePath(QStringLiteral("absent.xml"))), EDataFileRead::Missing);
    QCOMPARE(Dump(model), QStringLiteral("fn: "));
    for (const char *query : {"all", "items A A", "find A", "find m A A", "type A.b"})
        QCOMPARE(Ask(model, QStringLiteral("Kinetra"), QLatin1String(query)), QString());
}

void tst_JsApiModel::queries_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("answer");

    // Shared by the Kinetra rows below and full of clashes: React is a function and a class, and
    // props is a member with the type Props as well as the name of two subclasses. The method make
    // has the type X but the return Props, so a row can tell which of the two was used.
    const QByteArray react(
        "<r><function name='useState' desc='hook' value='useState(s)'/><param value='s'/>"
        "<return value='Array'/><function name='React' desc='as function'/>"
        "<class name='React' desc='the library'/><member name='props' type='Props'/>"
        "<method name='make' type='X'/><return value='Props'/><member name='holder' type='Holder'/>"
        "<subclass name='props' desc='pd'/><member name='children'/><method name='count'/>"
        "<subclass name='props'/><member name='second'/>"
        "<class name='Props'/><member name='key'/><method name='ref'/><subclass name='Inner'/>"
        "<class name='Holder'/><member name='value' type='V'/></r>");
    QTest::newRow("all: functions, then classes") << "Kinetra" << react << "all"
                                                  << "React() useState() Holder Props React";
    // The first props is the member, the last two are the subclasses; equal names are not merged
    // in a list.
    QTest::newRow("chain of one: members, then subclasses")
        << "Kinetra" << react << "items React React"
        << "props make() holder props props";
    // The chain is nearest first, so this asks for what follows "React.props.". Only the first
    // subclass props is opened, since "second" from the other one is absent. Then the member's
    // type Props adds its own members and its subclass.
    QTest::newRow("props, React: the subclass's members, then the type's")
        << "Kinetra" << react << "items React props,React"
        << "children count() key ref() Inner";
    QTest::newRow("a method's return is followed") << "Kinetra" << react << "items React make,React"
                                                   << "key ref() Inner";
    // m is looked up inside S, not in A, and its type B is then opened as a class.
    QTest::newRow("chain of three: a subclass member's type")
        << "Kinetra"
        << QByteArray("<r><class name='A'/><subclass name='S'/><member name='m' type='B'/>"
                      "<class name='B'/><member name='b'/></r>")
        << "items A m,S,A"
        << "b";
    // Three names are the longest chain that gets an answer.
    QTest::newRow("four entries: nothing") << "Kinetra" << react << "items React a,b,c,React"
                                           << "";
    // The root is needed even though the chain already ends in React.
    QTest::newRow("an empty root: nothing") << "Kinetra" << react << "items - React"
                                            << "";
    QTest::newRow("a class of its own type is listed once")
        << "Kinetra"
        << QByteArray("<r><class name='A'/><member name='self' type='A'/><subclass name='S'/></r>")
        << "items A self,A"
        << "self S";
    // The type of x leads back to x itself. Without a stop, following it would never end; the
    // answer is empty because no other members turn up on the way.
    QTest::newRow("the A.x loop ends")
        << "Glowen" << QByteArray("<r><class name='A'/><member name='x' type='A.x'/></r>")
        << "items A x,A"
        << "";
    QTest::newRow("the A.x loop ends in find too")
        << "Kinetra"
        << QByteArray("<r><class name='A'/><subclass name='S'/><member name='x' type='A.S.x'/></r>")
        << "find q - x,S,A"
        << "";
    // Only the lookup by name settles on the first; the next row shows that the second class is
    // still in the model.
    QTest::newRow("equal class names: the first read answers")
        << "Kinetra"
        << QByteArray("<r><class name='A'/><member name='one'/><class name='A'/>"
                      "<member name='two'/></r>")
        << "items A A"
        << "one";
    QTest::newRow("equal class names: all lists both")
        << "Kinetra" << QByteArray("<r><class name='A'/><class name='A'/></r>") << "all"
        << "A A";
    // The function React, with the description "as function", is hidden by the class and not added
    // behind it.
    QTest::newRow("find without a chain: a class before a function")
        << "Kinetra" << react << "find React"
        << "React=the library";
    QTest::newRow("find without a chain: a function") << "Kinetra" << react << "find useState"
                                                      << "useState()>Array=hook~useState(s)[s]";
    // Of the subclasses only the first counts, so "second" is missing, while both members named m
    // are given in the order read.
    QTest::newRow("find with a root: the subclass, then every member of the name")
        << "Kinetra"
        << QByteArray("<r><class name='A'/><method name='m' type='T'/><member name='m'/>"
                      "<subclass name='m' desc='sd'/><subclass name='m' desc='second'/></r>")
        << "find m A A"
        << "m=sd m():T m";
    QTest::newRow("find through a method's return")
        << "Kinetra"
        << QByteArray("<r><class name='A'/><method name='m'/><return value='B'/>"
                      "<class name='B'/><member name='v' type='VT'/></r>")
        << "find v - m,A"
        << "v:VT";
    // B also has a v, but without a type. The answer "v:own" therefore proves that the subclass m
    // was searched and the type B was not; the member lists do follow such a type.
    QTest::newRow("find does not follow a property's type")
        << "Kinetra"
        << QByteArray("<r><class name='A'/><member name='m' type='B'/><subclass name='m'/>"
                      "<member name='v' type='own'/><class name='B'/><member name='v'/></r>")
        << "find v - m,A"
        << "v:own";
    // The type may itself be a path: "B.T" is resolved to the subclass T of B, where v is found.
    QTest::newRow("find, chain of three: the subclass member's type")
        << "Kinetra"
        << QByteArray("<r><class name='A'/><subclass name='S'/><member name='m' type='B.T'/>"
                      "<class name='B'/><subclass name='T'/><member name='v' type='VT'/></r>")
        << "find v - m,S,A"
        << "v:VT";
    // The declared type X loses to the return here, which is what lets a call be followed to its
    // result.
    QTest::newRow("type of a method: its return") << "Kinetra" << react << "type React.make"
                                                  << "Props";
    // The member decides, not the subclasses that have the same name.
    QTest::newRow("type of a member: its declared type") << "Kinetra" << react << "type React.props"
                                                         << "Props";
    QTest::newRow("type through a subclass") << "Kinetra" << react << "type React.props.children"
                                             << "";
    QTest::newRow("type of A alone: empty") << "Kinetra" << react << "type React"
                                            << "";
    QTest::newRow("type of A.B.c.d: empty") << "Kinetra" << react << "type A.B.c.d"
                                            << "";
    // With three parts the middle one names the subclass, and the last is looked up in it.
    QTest::newRow("type of a subclass member")
        << "Glowen"
        << QByteArray("<r><class name='A'/><subclass name='S'/><member name='c' type='C'/></r>")
        << "type A.S.c"
        << "C";
    // Z is read before B, but the classes are kept by name, so B is the first class. Both objects
    // have a method get, and only View's has the value "view", which tells them apart in the rows
    // below.
    const QByteArray spinal("<r><class name='Z'/><member name='z'/><class name='B'/>"
                            "<function name='sync' type='function'/><member name='VERSION'/>"
                            "<object name='Model' Value='mv' desc='md'/>"
                            "<function name='get' type='function'/><member name='id'/>"
                            "<object name='View'/><function name='get' type='function' "
                            "value='view'/></r>");
    // No class is called Whatever, and the answer is still B's members followed by its objects.
    // The first class means the first by name.
    QTest::newRow("Spinal ignores the root: the first class")
        << "Spinal" << spinal << "items Whatever Whatever"
        << "sync() VERSION Model View";
    // Only the nearest name selects the object. The outer name Backbone matches nothing in this
    // data and does not hinder the answer.
    QTest::newRow("Spinal: an object's members") << "Spinal" << spinal << "items - Model,Backbone"
                                                 << "get() id";
    QTest::newRow("Spinal: type texts are not followed, three entries nothing")
        << "Spinal" << spinal << "items B a,Model,B"
        << "";
    // The root x names no class either; being there is enough to search the first class.
    QTest::newRow("Spinal: find with a root, a member of the first class")
        << "Spinal" << spinal << "find sync x"
        << "sync():function";
    QTest::newRow("Spinal: find with a root, an object") << "Spinal" << spinal << "find Model x"
                                                         << "Model=md'mv";
    // Model has a get as well, so the value in the answer shows that the chain's nearest name
    // picked the object.
    QTest::newRow("Spinal: find without a root, in the objects of that name")
        << "Spinal" << spinal << "find get - View,B"
        << "get():function'view";
    // sync does have the type text "function" in the data, which this model does not hand out as a
    // member type.
    QTest::newRow("Spinal has no member types") << "Spinal" << spinal << "type B.sync"
                                                << "";
    // Three levels, B under A under Root. B comes before its parent in the file, so parents can be
    // found only when a query is asked. Root is an interface and also a top-level function.
    const QByteArray facetry("<r><class name='B'/><parent value='A'/><method name='m' "
                             "return='R'/><property name='own'/><class name='A'/><parent "
                             "value='Root'/><method name='m' return='AR'/><property name='a'/>"
                             "<interface name='Root'/><property name='r'/>"
                             "<function name='Root' usage='Root()'/><member name='k'/></r>");
    // A method that B defines again is listed twice, once from B and once from A: the list does
    // not drop what is overridden. For the single answer see the row for "ofclass m B".
    QTest::newRow("Facetry: own members, then the ancestors'") << "Facetry" << facetry << "parent B"
                                                               << "m() own m() a r";
    QTest::newRow("Facetry: the name-chain form lists the root class")
        << "Facetry" << facetry << "items A A"
        << "m() a r";
    QTest::newRow("Facetry: all, functions first") << "Facetry" << facetry << "all"
                                                   << "Root() k A B Root";
    // The search stops at the nearest class that has the name, so A's m with the return AR is not
    // added.
    QTest::newRow("Facetry: its own m beats the parent's") << "Facetry" << facetry << "ofclass m B"
                                                           << "m()>R{m()}";
    // r is found two steps up, in Root, after B and A have been searched without success.
    QTest::newRow("Facetry: a member of an ancestor") << "Facetry" << facetry << "ofclass r B"
                                                      << "r";
    // An empty class name means the top level. Functions and classes are both given here, whereas
    // Kinetra's search lets the class hide the function.
    QTest::newRow("Facetry: the top level, the function then the classes of the name")
        << "Facetry" << facetry << "ofclass Root -"
        << "Root()~Root(){Root()} Root:interface";
    // A and B are each other's parent and C is its own, the two ways in which a climb could go on
    // for ever.
    const QByteArray cycle("<r><class name='A'/><parent value='B'/><property name='a'/>"
                           "<class name='B'/><parent value='A'/><property name='b'/>"
                           "<class name='C'/><parent value='C'/></r>");
    QTest::newRow("Facetry: a parent cycle ends (list)") << "Facetry" << cycle << "parent A"
                                                         << "a b";
    // x exists nowhere, so no match ends the search early and only the check for classes already
    // visited can.
    QTest::newRow("Facetry: a parent cycle ends (find)") << "Facetry" << cycle << "ofclass x A"
                                                         << "";
    QTest::newRow("Facetry: its own parent") << "Facetry" << cycle << "parent C"
                                             << "";
    // The members collected up to that point are still given.
    QTest::newRow("Facetry: a parent not in the model ends the climb")
        << "Facetry"
        << QByteArray("<r><class name='A'/><parent value='Gone'/><property name='a'/></r>")
        << "parent A"
        << "a";
}

void tst_JsApiModel::queries()
{
    QFETCH(QString, row);
    QFETCH(QByteArray, xml);
    QFETCH(QString, query);
    QFETCH(QString, answer);
    const std::unique_ptr<CApiModel> model = Load(row, xml);
    QVERIFY(model);
    QCOMPARE(Ask(*model, row, query), answer);
    // An empty model answers the same query with nothing.
    const std::unique_ptr<CApiModel> empty = MakeModel(row);
    // This shows as well that each answer above came from the loaded file and not from something
    // the model knows by itself.
    QCOMPARE(Ask(*empty, row, query), QString());
}

// The pieces come nearest first, the same order as a name chain, so a split type can be looked up
// like one. An empty piece between two dots is kept, while a dot at the end adds none.
void tst_JsApiModel::splitter_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("chain");

    QTest::newRow("A.B") << "A.B"
                         << "B|A";
    QTest::newRow("A..B") << "A..B"
                          << "B||A";
    QTest::newRow("a final dot gives no piece") << "A."
                                                << "A";
    QTest::newRow("Ember.Component") << "Ember.Component"
                                     << "Component|Ember";
}

void tst_JsApiModel::splitter()
{
    QFETCH(QString, type);
    QFETCH(QString, chain);
    QStringList parts;
    for (const std::wstring &part : TE::PluginLib::SplitTypeName(W(type)))
        parts << Q(part);
    QCOMPARE(parts.join(QLatin1Char('|')), chain);
}

void tst_JsApiModel::items_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("type");

    QTest::newRow("Kinetra") << "Kinetra"
                             << "RJSMember";
    QTest::newRow("Glowen") << "Glowen"
                            << "EJSMember";
    QTest::newRow("Spinal") << "Spinal"
                            << "BJSMember";
    QTest::newRow("Facetry") << "Facetry"
                             << "ATSMember";
}

// Kinetra and Glowen get only a function, as their rows have no word for a top-level variable
// here. Where there are two items, "f" sorts before "v", so the front is the function and the back
// the variable.
void tst_JsApiModel::items()
{
    QFETCH(QString, row);
    QFETCH(QString, type);
    // A function and a variable at the top level in each grammar's words.
    QByteArray xml;
    if (row == QLatin1String("Spinal"))
        xml = "<r><globalf name='f'/><globalv name='v'/></r>";
    else if (row == QLatin1String("Facetry"))
        xml = "<r><function name='f'/><member name='v'/></r>";
    else
        xml = "<r><function name='f'/></r>";
    const std::unique_ptr<CApiModel> model = Load(row, xml);
    QVERIFY(model);
    TE::SyntaxParser::ACItems items;
    model->GetAllItems(items);
    QVERIFY(!items.empty());
    const std::wstring group = GroupOf(row);
    QCOMPARE(Q(items.front()->GetGroup()), Q(group));
    QCOMPARE(Q(items.front()->GetType()), type);
    QCOMPARE(Q(items.front()->GetText()), QStringLiteral("f"));
    // With one item front and back are the same, and the function would wrongly be held to the
    // type "Base".
    if (items.size() > 1) {
        QCOMPARE(Q(items.back()->GetGroup()), Q(group));
        QCOMPARE(Q(items.back()->GetType()), QStringLiteral("Base"));
    }
}

// Each row asks for a single well-known name from the file that lies beside the plug-ins. The
// brackets belong to the expected word: "useState()" must be a function item, while "NgIf" and
// "current" must not.
void tst_JsApiModel::shippedData_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("holds");

    QTest::newRow("Kinetra: hooks at the top level") << "Kinetra"
                                                     << "KinetraData/rjsac.xml"
                                                     << "all"
                                                     << "useState()";
    QTest::newRow("Kinetra: React's members") << "Kinetra"
                                              << "KinetraData/rjsac.xml"
                                              << "items React React"
                                              << "createElement()";
    QTest::newRow("Kinetra: React.Component's") << "Kinetra"
                                                << "KinetraData/rjsac.xml"
                                                << "items React Component,React"
                                                << "setState()";
    QTest::newRow("Kinetra: createRef's type followed") << "Kinetra"
                                                        << "KinetraData/rjsac.xml"
                                                        << "items React createRef,React"
                                                        << "current";
    QTest::newRow("Glowen: Ember's members") << "Glowen"
                                             << "GlowenData/ejsac.xml"
                                             << "items Ember Ember"
                                             << "computed()";
    QTest::newRow("Glowen: Ember.Component's create") << "Glowen"
                                                      << "GlowenData/ejsac.xml"
                                                      << "items Ember Component,Ember"
                                                      << "extend()";
    QTest::newRow("Spinal: Backbone.Model's") << "Spinal"
                                              << "SpinalData/bjsac.xml"
                                              << "items Backbone Model,Backbone"
                                              << "fetch()";
    QTest::newRow("Facetry: a directive at the top level") << "Facetry"
                                                           << "FacetryData/atsapidescr.xml"
                                                           << "all"
                                                           << "NgIf";
    QTest::newRow("Facetry: Router's members") << "Facetry"
                                               << "FacetryData/atsapidescr.xml"
                                               << "parent Router"
                                               << "navigate()";
}

void tst_JsApiModel::shippedData()
{
    QFETCH(QString, row);
    QFETCH(QString, file);
    QFETCH(QString, query);
    QFETCH(QString, holds);
    const QString path
        = qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/") + file;
    const std::unique_ptr<CApiModel> model = MakeModel(row);
    QCOMPARE(model->LoadFile(path), EDataFileRead::Read);
    // The answer is split into words first, so a longer name that merely contains the expected one
    // does not pass. On a failure only the first 300 characters are printed, as the lists are
    // long.
    QVERIFY2(Ask(*model, row, query).split(QLatin1Char(' ')).contains(holds),
             qPrintable(Ask(*model, row, query).left(300)));
}

void tst_JsApiModel::loadedWhenSwitchedOn()
{
    // Off, the plug-in has not read its data; switched on, it reads it once, from its
    // data folder.
    auto *component = static_cast<TE::Kinetra::CRJSComponent *>(m_pKinetra);
    auto &manager
        = static_cast<TE::Kinetra::CRJSDocumentManager &>(component->GetDocumentManager());
    // A reference taken before the switch, so the checks before and after it look at the same
    // model object.
    const CApiModel &loaded = manager.GetItemsGetter();
    QVERIFY(!component->IsOn());
    QCOMPARE(loaded.GetData().Classes().size(), size_t(0));
    component->SwitchState();
    QVERIFY(component->IsOn());
    // A second model reads the same file directly and gives the counts to compare with, so the
    // test needs no fixed numbers that change with the data.
    TE::Kinetra::CRJSACItemsGetter fresh;
    QCOMPARE(fresh.LoadFile(qEnvironmentVariable("TESSEL_BIN_DIR")
                            + QStringLiteral("/Plugins/KinetraData/rjsac.xml")),
             EDataFileRead::Read);
    // Without this, two empty models would agree with each other and the comparison would prove
    // nothing.
    QVERIFY(fresh.GetData().Classes().size() > 3);
    // Equal names are kept and not merged, so data added to the model a second time would show as
    // a larger count than in the fresh one.
    QCOMPARE(loaded.GetData().Classes().size(), fresh.GetData().Classes().size());
    QCOMPARE(loaded.GetData().Globals().size(), fresh.GetData().Globals().size());
    QCOMPARE(loaded.GetComponent(), m_pKinetra);
    QCOMPARE(loaded.GetApp(), m_kit->App());
    // Puts the plug-in back in the state it was found in. The next test still takes its item from
    // the data read here.
    component->SwitchState();
}

void tst_JsApiModel::functionItemInView_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("caret");

    // "^" marks the caret and is not part of the text. The 15 characters before the word, the 8 of
    // "useState" and the 2 brackets give 25, so the caret ends behind the brackets.
    QTest::newRow("the word replaced, brackets added") << "const [a, b] = useSt^"
                                                       << "const [a, b] = useState()" << 25;
    // The bracket is already there, so none is added and the caret stops in front of it, at 8.
    QTest::newRow("before a bracket, the name only") << "useSt^(x);"
                                                     << "useState(x);" << 8;
    // The part after the caret is replaced too, or "Stat" would be left behind the new name. The
    // caret comes to 6 + 8 + 2 = 16.
    QTest::newRow("in the middle of a word") << "React.use^Stat + 1"
                                             << "React.useState() + 1" << 16;
}

void tst_JsApiModel::functionItemInView()
{
    QFETCH(QString, text);
    QFETCH(QString, after);
    QFETCH(int, caret);
    // The item the plug-in's own data gives for useState, chosen in a real view.
    auto *component = static_cast<TE::Kinetra::CRJSComponent *>(m_pKinetra);
    auto &manager
        = static_cast<TE::Kinetra::CRJSDocumentManager &>(component->GetDocumentManager());
    TE::SyntaxParser::ACItems items;
    // Works on the data that loadedWhenSwitchedOn had the plug-in read; with an empty model there
    // would be no item and the check after the loop would fail.
    manager.GetItemsGetter().GetAllItems(items);
    TE::SyntaxParser::ACItemPtr useState;
    for (const auto &item : items) {
        if (item->GetText() == L"useState")
            useState = item;
    }
    QVERIFY(useState);
    QCOMPARE(Q(useState->GetType()), QStringLiteral("RJSMember"));

    CTextPoint at;
    const QString path = m_kit->WorkDir() + QStringLiteral("/%1-item.js").arg(++m_nFiles);
    CTesselDoc *document = m_kit->OpenWithCaret(path, text, &at);
    QVERIFY(document);
    // Complete is given no view, so the document has to be the active one before the item is
    // chosen.
    m_kit->Activate(document);
    TE::Editor::IViewEdit *edit = m_kit->View(document);
    QVERIFY(edit);
    // Both ends are the same point, which sets the caret there without selecting any text.
    edit->GetPositioning()->GetCaret()->SetDocSelection(at, at);
    useState->Complete();
    QCOMPARE(m_kit->Text(document), after);
    QCOMPARE(edit->GetPositioning()->GetCaret()->GetDocCaret().x, caret);
    // One undo has to bring back the whole text: replacing the word and adding the brackets count
    // as a single step for the user.
    m_kit->Undo(document);
    QCOMPARE(m_kit->Text(document), QString(text).remove(QLatin1Char('^')));
    // The kit lives on for the next row, so each row closes the document it opened.
    m_kit->Close(document);
}

TESSEL_PLUGIN_KIT_MAIN(tst_JsApiModel)

#include "tst_jsapimodel.moc"
