// The kit's class model and name chains: the maps' order and repeated names, where the
// reading cursors put members, and the chains read from code and from type texts.

#include "PluginLib/JavaScript/ClassData.h"
#include "PluginLib/JavaScript/NameChain.h"

#include <QtTest>

using namespace TE::PluginLib;

namespace {

// Keeps the chain's own order, so the expected lists below read from the name nearest the caret
// outward to the root.
QStringList Q(const NameChain &chain)
{
    QStringList out;
    for (const std::wstring &name : chain)
        out << QString::fromStdWString(name);
    return out;
}

// Sets the name alone; a member whose value is not filled in afterwards shows up in Names() as
// "x=".
SJsMember Member(const std::wstring &name)
{
    SJsMember member;
    member.name = name;
    return member;
}

SJsObject Object(const std::wstring &name, const std::wstring &value = std::wstring())
{
    SJsObject object;
    object.name = name;
    object.value = value;
    return object;
}

// Joins name and value, so a single comparison checks which members are there, their order and
// their values.
QStringList Names(const std::vector<SJsMember> &members)
{
    QStringList out;
    for (const SJsMember &member : members)
        out << QString::fromStdWString(member.name + L"=" + member.value);
    return out;
}

} // namespace

// The test functions run in the order of their declaration, and each one with a "_data" partner
// runs once for every row that partner adds.
class tst_JsClassData : public QObject
{
    Q_OBJECT

private slots:
    void keepFirst();
    void keepAll();
    void cursors();
    void nothingToAttachTo();
    void collectNameChain_data();
    void collectNameChain();
    void memberAccess_data();
    void memberAccess();
    void splitNameChain_data();
    void splitNameChain();
    void splitTypeName_data();
    void splitTypeName();
    void longChain();
};

void tst_JsClassData::keepFirst()
{
    CClassData data(ERepeatedName::KeepFirst);
    SJsMember first = Member(L"b");
    first.value = L"1";
    data.AddGlobal(first);
    // The second "b" meets an entry of the same name. Under KeepFirst its value "2" is dropped,
    // and AddGlobal hands back the stored entry, not the one passed in.
    SJsMember second = Member(L"b");
    second.value = L"2";
    // The entry stored under the name is the current one: the first.
    QCOMPARE(QString::fromStdWString(data.AddGlobal(second)->value), QStringLiteral("1"));
    // Names differ by case, so "B" does not collide with the "b" already there and sorts ahead of
    // "a".
    data.AddGlobal(Member(L"B"));
    data.AddGlobal(Member(L"a"));
    // Supplementary characters sort as their surrogates do, before U+E000.
    data.AddGlobal(Member(L"\U0001F600"));
    // U+1F600 is the pair D83D DE00 in UTF-16, and D83D is less than E000. Compared by whole code
    // points, 1F600 would come after E000, so the order must not depend on the width of wchar_t.
    data.AddGlobal(Member(L"\uE000"));
    QStringList order;
    for (const auto &entry : data.Globals())
        order << QString::fromStdWString(entry.first + L"=" + entry.second.value);
    QCOMPARE(
        order,
        (QStringList{
            "B=", "a=", "b=1", QString::fromUtf8("\U0001F600="), QString::fromUtf8("\uE000=")}));
    // Six additions leave five entries, because the second "b" was not stored.
    QCOMPARE(data.Globals().size(), size_t(5));
}

void tst_JsClassData::keepAll()
{
    // Under KeepAll the second "A" becomes an entry of its own and also the class that takes
    // members from then on: "x" goes to the first, "y" to the second.
    CClassData data(ERepeatedName::KeepAll);
    data.AddClass(L"A", L"first");
    data.AddMember(Member(L"x"));
    data.AddClass(L"A", L"second");
    data.AddMember(Member(L"y"));
    QCOMPARE(data.Classes().size(), size_t(2));
    // A lookup finds the first read; an enumeration visits both in reading order.
    QCOMPARE(QString::fromStdWString(data.Classes().Find(L"A")->description),
             QStringLiteral("first"));
    QStringList seen;
    for (const auto &entry : data.Classes())
        seen << QString::fromStdWString(entry.second.description)
                    + Names(entry.second.members).join(QString());
    QCOMPARE(seen, (QStringList{"firstx=", "secondy="}));
    // The lookup needs the exact name: other case fails, and so does a longer name that starts
    // with a stored one.
    QVERIFY(!data.Classes().Find(L"a"));
    QVERIFY(!data.Classes().Find(L"AB"));
}

void tst_JsClassData::cursors()
{
    CClassData data;
    data.AddClass(L"Vue");
    data.AddMember(Member(L"own"));
    data.AddObject(Object(L"config", L"c"));
    data.AddMember(Member(L"silent"));
    // LastMember() gives access to the stored member itself, so a value learned later can still be
    // filled in; it shows up below as "silent=s".
    data.LastMember()->value = L"s";
    data.AddChildObject(Object(L"nested"));
    // A child object leaves the members with the object.
    data.AddMember(Member(L"after"));
    // This pointer is read again after the class "Other" has been added, so adding a class must
    // not move the ones already stored.
    const SJsClass *vue = data.Classes().Find(L"Vue");
    QVERIFY(vue);
    QCOMPARE(Names(vue->members), QStringList{"own="});
    QCOMPARE(vue->objects.size(), size_t(1));
    QCOMPARE(Names(vue->objects[0].members), (QStringList{"silent=s", "after="}));
    // The child is reachable in two ways: among the children of "config", and by its name in the
    // map of all objects checked next.
    QCOMPARE(vue->objects[0].children.size(), size_t(1));
    QVERIFY(data.Objects().Find(L"nested"));
    // A class that closes the objects takes members again.
    data.AddClass(L"Other", std::wstring(), true);
    data.AddMember(Member(L"m"));
    QCOMPARE(Names(data.Classes().Find(L"Other")->members), QStringList{"m="});
    // After a top-level function nothing takes members.
    data.CloseClass();
    QVERIFY(!data.AddMember(Member(L"lost")));
    QVERIFY(!data.LastMember());
    QVERIFY(CClassData::FindMember(vue->objects[0].members, L"after"));
    QVERIFY(!CClassData::FindObject(vue->objects, L"nested"));
}

// Additions with nothing open to hold them are refused with a null result, and cursors that point
// at nothing are null as well.
void tst_JsClassData::nothingToAttachTo()
{
    CClassData data;
    QVERIFY(!data.AddMember(Member(L"m")));
    QVERIFY(!data.LastMember());
    QVERIFY(!data.AddObject(Object(L"o")));
    QVERIFY(!data.AddChildObject(Object(L"c")));
    // The refused objects must not stay behind in the map of all objects either, where a lookup by
    // name would find them without an owner.
    QVERIFY(data.Objects().empty());
    data.AddClass(L"A");
    // An open class is not enough for these two: LastMember() needs a member added before, and a
    // child object needs an open object to go under.
    QVERIFY(!data.LastMember());
    QVERIFY(!data.AddChildObject(Object(L"c")));
    QVERIFY(data.AddMember(Member(L"m")));
    QVERIFY(!data.CurrentOption());
    QVERIFY(data.Classes().First());
}

void tst_JsClassData::collectNameChain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("chain");
    // The text ends with the "." the chain is collected left of.
    QTest::newRow("one name") << "Vue." << QStringList{"Vue"};
    // The chain is read from right to left, so the name nearest the last dot comes first and the
    // root comes last.
    QTest::newRow("three names") << "a.b.c." << QStringList{"c", "b", "a"};
    // Blanks before a dot are skipped, those after it are not: left of "b" stands a blank where a
    // dot would have to be, so the chain ends and "a" is not reached.
    QTest::newRow("blanks before a dot") << "a \t. b\t." << QStringList{"b"};
    QTest::newRow("blank before the last dot") << "x = Vue ." << QStringList{"Vue"};
    QTest::newRow("a call ends it") << "f().a." << QStringList{"a"};
    QTest::newRow("no name") << "(x)." << QStringList{};
    // After "b" comes a dot with no name left of it. The empty name ends the chain and is not put
    // in it.
    QTest::newRow("empty name between dots") << "a..b." << QStringList{"b"};
    QTest::newRow("a line end ends it") << "a\n.b." << QStringList{"b"};
    QTest::newRow("letters of other scripts")
        << QString::fromUtf8("été.ß.")
        << QStringList{QString::fromUtf8("ß"), QString::fromUtf8("été")};
    QTest::newRow("start of the text") << "." << QStringList{};
}

void tst_JsClassData::collectNameChain()
{
    QFETCH(QString, text);
    QFETCH(QStringList, chain);
    const std::wstring wide = text.toStdWString();
    // The index passed is that of the final dot, the last character in each row.
    QCOMPARE(Q(CollectNameChain(wide, int(wide.size()) - 1)), chain);
}

void tst_JsClassData::memberAccess_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("afterDot");
    QTest::addColumn<QStringList>("chain");
    QTest::addColumn<QString>("object");
    QTest::newRow("Vue.ne") << "x = Vue.ne" << true << QStringList{"Vue"} << "Vue";
    QTest::newRow("Vue .ne") << "Vue .ne" << true << QStringList{"Vue"} << "Vue";
    // The object name is the root of the chain, its last entry, not the name next to the dot.
    QTest::newRow("Vue.config.") << "Vue.config." << true << QStringList{"config", "Vue"} << "Vue";
    QTest::newRow("no dot") << "var ne" << false << QStringList{} << "";
    QTest::newRow("the word begins the text") << "ne" << false << QStringList{} << "";
    // There is a dot, but the parenthesis before it gives no name. The chain stays empty and the
    // object name falls back to the word being typed.
    QTest::newRow("nothing before the dot: the word") << "(a).ne" << true << QStringList{} << "ne";
    QTest::newRow("empty text") << "" << false << QStringList{} << "";
}

void tst_JsClassData::memberAccess()
{
    QFETCH(QString, text);
    QFETCH(bool, afterDot);
    QFETCH(QStringList, chain);
    QFETCH(QString, object);
    const SMemberAccess access = DetectMemberAccess(text.toStdWString());
    QCOMPARE(access.afterDot, afterDot);
    QCOMPARE(Q(access.chain), chain);
    QCOMPARE(QString::fromStdWString(access.objectName), object);
}

// Unlike CollectNameChain, which starts from a dot, this split starts on the last character of the
// last name.
void tst_JsClassData::splitNameChain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("keepEmptyRoot");
    QTest::addColumn<QStringList>("chain");
    // The index is the text's last character.
    QTest::newRow("a.foo") << "a.foo" << true << QStringList{"foo", "a"};
    QTest::newRow("a blank before the dot is part of the name")
        << "a .b" << true << QStringList{"b", "a "};
    QTest::newRow("after an operator") << "x = a.b.c" << true << QStringList{"c", "b", "a"};
    // With nothing left of the first dot, keepEmptyRoot decides whether the chain ends with an
    // empty name or leaves it out.
    QTest::newRow("a dot at the start: kept empty") << ".b" << true << QStringList{"b", ""};
    QTest::newRow("a dot at the start: left out") << ".b" << false << QStringList{"b"};
}

void tst_JsClassData::splitNameChain()
{
    QFETCH(QString, text);
    QFETCH(bool, keepEmptyRoot);
    QFETCH(QStringList, chain);
    SSplitRules rules;
    rules.keepEmptyRoot = keepEmptyRoot;
    const std::wstring wide = text.toStdWString();
    QCOMPARE(Q(SplitNameChain(wide, int(wide.size()) - 1, rules)), chain);
}

void tst_JsClassData::splitTypeName_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("chain");
    QTest::newRow("A.B") << "A.B" << QStringList{"B", "A"};
    // An empty name in the middle is kept as a piece of its own, while the empty one after a final
    // dot, as in "A.", is left out.
    QTest::newRow("A..B") << "A..B" << QStringList{"B", "", "A"};
    QTest::newRow("A.") << "A." << QStringList{"A"};
    QTest::newRow("A") << "A" << QStringList{"A"};
    QTest::newRow("empty") << "" << QStringList{};
}

void tst_JsClassData::splitTypeName()
{
    QFETCH(QString, type);
    QFETCH(QStringList, chain);
    QCOMPARE(Q(SplitTypeName(type.toStdWString())), chain);
}

void tst_JsClassData::longChain()
{
    // Builds "n0.n1." up to "n999.", a thousand names each followed by a dot. The "x" added below
    // is the word being typed and is not part of the chain.
    std::wstring text;
    for (int i = 0; i < 1000; ++i)
        text += L"n" + std::to_wstring(i) + L".";
    const SMemberAccess access = DetectMemberAccess(text + L"x");
    QCOMPARE(access.chain.size(), size_t(1000));
    QCOMPARE(QString::fromStdWString(access.objectName), QStringLiteral("n0"));
    QCOMPARE(SplitNameChain(text, int(text.size()) - 1).size(), size_t(1000));
    // The text ends with a dot, so the empty piece after it is dropped as for "A." and the count
    // stays at 1000.
    QCOMPARE(SplitTypeName(text).size(), size_t(1000));
}

// The tests work on plain strings and containers, so they run without an application object.
QTEST_APPLESS_MAIN(tst_JsClassData)

#include "tst_jsclassdata.moc"
