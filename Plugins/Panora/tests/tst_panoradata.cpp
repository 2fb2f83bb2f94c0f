// Panora's data holder over small data files: where the loader puts each element (the
// order of the elements carries the structure), elements out of order skipped, repeated
// names, missing and malformed files; and what its queries list from the loaded data.

#include "Components/VJSACItemsGetter.h"

#include "Interface/IACManager.h"
#include "Lib/Exceptions.h"
#include "PluginLib/tests/FolderTestApp.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using TE::Panora::CVJSACItemsGetter;
using TE::Panora::SVJSHtmlEntry;
using TE::Panora::SVJSMemberInfo;
using TE::SyntaxParser::ACItemPtr;
using TE::SyntaxParser::ACItems;

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// Reads the texts as the two data files.
void Read(CVJSACItemsGetter &holder, const QString &code, const QString &html)
{
    // An empty text is not parsed at all, so a row can fill one half of the holder and leave the
    // other as built. A single reader does both parses, the code text first.
    TE::XML::CXmlSaxParser reader;
    // The rows are bare lists of elements, and XML allows one root, so the text is wrapped before
    // parsing. The string passed is the XML itself, not a path.
    if (!code.isEmpty())
        reader.ParseFile(
            &holder,
            (QStringLiteral("<vjsac>") + code + QStringLiteral("</vjsac>")).toStdWString(),
            false);
    if (!html.isEmpty()) {
        // Html() hands out a const reference, but the reader needs a handler it can write to.
        // Feeding the holder's own HTML part directly also bypasses Load(), so no application is
        // involved here.
        auto &part = const_cast<TE::Panora::CVJSMHtmlACItemsGetter &>(holder.Html());
        reader.ParseFile(
            &part, (QStringLiteral("<d>") + html + QStringLiteral("</d>")).toStdWString(), false);
    }
}

// The model as text: each class "C[members|objects{members}]", members "name" with "*"
// for a function, "s" for static, "=desc", "~usage"; options "opt:type=details".
QString Members(const std::vector<SVJSMemberInfo> &members)
{
    QStringList out;
    // The order of the vector is part of the expected text: a member stored in another place fails
    // the comparison just like a wrong name.
    for (const SVJSMemberInfo &m : members) {
        QString text = Q(m.name);
        // The marks come in a fixed order and empty fields leave none. A static function f with
        // description d and usage u reads "f*s=d~u"; a plain property m reads "m".
        if (m.isFunction)
            text += QLatin1Char('*');
        if (m.isStatic)
            text += QLatin1Char('s');
        if (!m.description.empty())
            text += QLatin1Char('=') + Q(m.description);
        if (!m.usage.empty())
            text += QLatin1Char('~') + Q(m.usage);
        out << text;
    }
    return out.join(QLatin1Char(','));
}

// Classes are written before options, in the order the containers give them, which the rows expect
// to be by name. A class with nothing in it still shows as "V[|]", so an empty class differs from
// no class.
QString Model(const CVJSACItemsGetter &holder)
{
    QStringList out;
    for (const auto &entry : holder.Data().Classes()) {
        // Built anew for each class, so one class's objects cannot show up under the next.
        QStringList objects;
        for (const auto &object : entry.second.objects)
            objects << Q(object.name) + QLatin1Char('(') + Q(object.value) + QStringLiteral("){")
                           + Members(object.members) + QLatin1Char('}');
        out << Q(entry.first) + QLatin1Char('[') + Members(entry.second.members) + QLatin1Char('|')
                   + objects.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // An option without type or details keeps its separators: "opt a:=".
    for (const auto &entry : holder.Data().Options())
        out << QStringLiteral("opt ") + Q(entry.first) + QLatin1Char(':') + Q(entry.second.type)
                   + QLatin1Char('=') + Q(entry.second.description);
    return out.join(QLatin1Char(' '));
}

// The HTML entries as "kind:name(children)=desc".
QString Entries(const CVJSACItemsGetter &holder)
{
    QStringList out;
    // The kind is printed as a number. By the rows below, 0 is a plain directive, 1 a directive of
    // type attributes, 2 a tag and 3 an event.
    for (const SVJSHtmlEntry &entry : holder.Html().Entries()) {
        QStringList children;
        for (const auto &child : entry.children)
            children << Q(child.name) + QLatin1Char('=') + Q(child.value);
        // The kind goes in first, then the three texts together in one call. Replaced in one pass,
        // a percent sign with a digit inside a name or child cannot be taken for a later place
        // marker.
        out << QStringLiteral("%1:%2(%3)=%4")
                   .arg(entry.kind)
                   .arg(Q(entry.name), children.join(QLatin1Char(',')), Q(entry.description));
    }
    return out.join(QLatin1Char(' '));
}

// Items of type "VJSMember" get "()" here, which is how the expected lists tell functions from
// properties: "nextTick()" but "version". Order and repeats are kept as listed.
QStringList Texts(const ACItems &items)
{
    QStringList out;
    for (const ACItemPtr &item : items)
        out << Q(item->GetText())
                   + (item->GetType() == L"VJSMember" ? QStringLiteral("()") : QString());
    return out;
}

QStringList Strings(const std::vector<std::wstring> &list)
{
    QStringList out;
    for (const std::wstring &text : list)
        out << Q(text);
    return out;
}

// A class with static and instance members, two objects, options; a directive with its
// events, bindable attributes, tags with props (one named in upper case).
const char kCode[]
    = "<class name='Vue'/><function name='nextTick' static='1'/><member name='version' static='1'/>"
      "<function name='$watch'/><member name='$el'/>"
      "<object name='config'/><member name='silent'/><function name='errorHandler'/>"
      "<object name='util'/><function name='warn'/>"
      "<option name='data'/><option name='el'/><option name='Zed'/>";
// The place of the elements matters. The two events stand right after v-on and so become its
// children; moved behind ref, they would belong to ref. The props likewise belong to the tag
// before them.
const char kHtml[]
    = "<directive name='v-if'/><directive name='v-on'/><event name='click'/><event name='input'/>"
      "<directive name='key' type='attributes'/><directive name='ref' type='attributes'/>"
      "<tag name='keep-alive'/><prop name='include'/><prop name='max'/>"
      "<tag name='transition'/><prop name='name'/><tag name='MyTag'/><prop name='size'/>";

} // namespace

// Each slot builds its own holder and reads its data again, so no test depends on what another one
// loaded. What files() shares between its rows is a folder on disk, which it clears first.
class tst_PanoraData : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot with the _data ending first and then runs the slot of the plain name
    // once per row, so the column names must match the QFETCH names.
    void loaders_data();
    void loaders();
    void customNames();
    void files_data();
    void files();
    void topLevel();
    void members_data();
    void members();
    void html_data();
    void html();
    void descriptions_data();
    void descriptions();
    void htmlDescriptions();
};

void tst_PanoraData::loaders_data()
{
    // The first two columns are the input, the last two the expected text from Model() and
    // Entries().
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("entries");

    // f and m come while no object is open and land on V. Object o then takes a, and from p on the
    // target is p, so b goes there and not to o.
    QTest::newRow("members before the first object go to the class, after it to its last object")
        << "<class name='V'/><function name='f' static='1'/><member name='m'/><object name='o' "
           "value='x'/>"
           "<member name='a'/><object name='p'/><function name='b'/>"
        << ""
        << "V[f*s,m|o(x){a},p(){b*}]"
        << "";
    // d and u reach f, the last member of the class. Once o is open, the last member is o's a, so
    // e goes there and f keeps its own description.
    QTest::newRow("desc and usage to the last member of the target")
        << "<class name='V'/><function name='f'/><desc value='d'/><usage value='u'/><object "
           "name='o'/>"
           "<member name='a'/><desc value='e'/>"
        << ""
        << "V[f*=d~u|o(){a=e}]"
        << "";
    // The second V does not clear the first: a stays and c is added behind it. A comes first in
    // the text although it was read second, as classes are listed by name.
    QTest::newRow("a repeated class keeps the first and becomes current again")
        << "<class name='V'/><member name='a'/><class name='A'/><member name='b'/><class "
           "name='V'/><member name='c'/>"
        << ""
        << "A[b|] V[a,c|]"
        << "";
    // Both objects stay in the list, but the second shows value 1 although its element says 2.
    QTest::newRow("a class's copy of a repeated object carries the first's value")
        << "<class name='V'/><object name='o' value='1'/><object name='o' value='2'/>"
        << ""
        << "V[|o(1){},o(1){}]"
        << "";
    // The second element for o changes nothing: the type stays t, not u, and the details d
    // survive.
    QTest::newRow("a repeated option keeps the first; details go to the current one")
        << "<class name='V'/><option name='o' type='t'/><details value='d'/><option name='o' "
           "type='u'/>"
        << ""
        << "V[|] opt o:t=d"
        << "";
    // The names compare by character code: B is 66, a is 97 and b is 98, which gives B, a, b
    // whatever the order in the file.
    QTest::newRow("options in name order, upper case first")
        << "<option name='b'/><option name='B'/><option name='a'/>"
        << ""
        << "opt B:= opt a:= opt b:="
        << "";
    // The three early elements have no class to go to. They are dropped without ending the parse,
    // which is why y still arrives in V.
    QTest::newRow("a member before any class is skipped, the rest read")
        << "<member name='x'/><desc value='d'/><object name='o'/><class name='V'/><member "
           "name='y'/>"
        << ""
        << "V[y|]"
        << "";
    // The early description is not kept for later: y comes out without "=d".
    QTest::newRow("a desc before any member is skipped")
        << "<class name='V'/><desc value='d'/><member name='y'/>"
        << ""
        << "V[y|]"
        << "";
    // Object o belongs to V, yet it also switches where members go: they are now looked for in the
    // current class's last object. W has no object, so y finds no place, and neither does its
    // description.
    QTest::newRow("after an object, a class without objects takes no members")
        << "<class name='V'/><object name='o'/><class name='W'/><member name='y'/><desc value='d'/>"
        << ""
        << "V[|o(){}] W[|]"
        << "";
    // The type alone decides the kind: v-if has none and becomes 0, key becomes 1.
    QTest::newRow("directive of type attributes is kind 1")
        << ""
        << "<directive name='v-if'/><directive name='key' type='attributes'/>"
        << ""
        << "0:v-if()= 1:key()=";
    // The event joins key, the latest directive, and not v-on, although v-on came first. Its text
    // "onclick event" is made from the name click, and the same text describes the separate entry
    // of kind 3.
    QTest::newRow("an event is a kind-3 entry and a child of the current directive")
        << ""
        << "<directive name='v-on'/><directive name='key' type='attributes'/><event name='click'/>"
        << ""
        << "0:v-on()= 1:key(click=onclick event)= 3:click()=onclick event";
    // Without a directive the event leaves neither a child nor an entry of kind 3. The tag after
    // it is read as usual, with p as its child and d as its description.
    QTest::newRow("an event before any directive is skipped, the rest read")
        << ""
        << "<event name='click'/><tag name='t'/><prop name='p' value='v'/><desc value='d'/>"
        << ""
        << "2:t(p=v)=d";
    // Nothing is held back for the next entry: v-if ends up with no child and no description.
    QTest::newRow("a prop, desc or usage before any entry is skipped")
        << ""
        << "<prop name='p'/><desc value='d'/><directive name='v-if'/>"
        << ""
        << "0:v-if()=";
}

void tst_PanoraData::loaders()
{
    QFETCH(QString, code);
    QFETCH(QString, html);
    QFETCH(QString, model);
    QFETCH(QString, entries);
    CVJSACItemsGetter holder;
    Read(holder, code, html);
    // Both halves are compared in every row, so one that reads code alone also proves that nothing
    // reached the HTML entries.
    QCOMPARE(Model(holder), model);
    QCOMPARE(Entries(holder), entries);
}

void tst_PanoraData::customNames()
{
    CVJSACItemsGetter holder;
    Read(holder, QString(), QString::fromLatin1(kHtml));
    // Tags keep the file's order and their spelling, so MyTag is handed out with its capitals.
    QCOMPARE(Strings(holder.Html().CustomTags()),
             (QStringList{"keep-alive", "transition", "MyTag"}));
    // Each event is listed twice, with "@" and without, at its place after the directives. key and
    // ref, the directives of type attributes, are left out, and the props of the tags follow in
    // file order.
    QCOMPARE(Strings(holder.Html().CustomAttributes()),
             (QStringList{"v-if",
                          "v-on",
                          "@click",
                          "click",
                          "@input",
                          "input",
                          "include",
                          "max",
                          "name",
                          "size"}));
}

void tst_PanoraData::files_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("entries");
    // Whether Load() is expected to end in a critical error. The model and entries are compared in
    // both cases.
    QTest::addColumn<bool>("throws");

    // Without "ICAComponent" in the application, handing the names over fails loudly,
    // unless malformed XML ended the HTML step before.
    QTest::newRow("missing files") << ""
                                   << ""
                                   << ""
                                   << "" << true;
    // The element for b is broken off by the next "<", so neither b nor W is read, while V and a
    // stay. The break ends the code step alone: loading goes on to the handing over, which then
    // throws.
    QTest::newRow("malformed code file keeps what came before")
        << "<vjsac><class name='V'/><member name='a'/><member name='b' <class name='W'/></vjsac>"
        << ""
        << "V[a|]"
        << "" << true;
    // The tag t is reported when its start is read, before the wrong end tag stops the parse, so
    // it is among the entries. The names are then never handed over, hence no exception.
    QTest::newRow("malformed HTML file keeps what came before, names not handed over")
        << ""
        << "<d><directive name='v-if'/><tag name='t'></d>"
        << ""
        << "0:v-if()= 2:t()=" << false;
}

void tst_PanoraData::files()
{
    QFETCH(QString, code);
    QFETCH(QString, html);
    QFETCH(QString, model);
    QFETCH(QString, entries);
    QFETCH(bool, throws);
    const QString folder = App()->Folder() + QStringLiteral("/Plugins/PanoraData");
    // The folder lasts from row to row, so files of an earlier row would otherwise be read where
    // this one wants a file to be absent.
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    // An empty text writes no file and still counts as success: an empty column stands for a
    // missing file, not for an empty one. The file closes when the lambda returns, before Load()
    // reads it.
    const auto write = [&folder](const QString &name, const QString &text) {
        if (text.isEmpty())
            return true;
        QFile file(folder + QLatin1Char('/') + name);
        // The written size is compared with the UTF-8 bytes, not the characters, so a partly
        // written file fails here and not later as a puzzling model.
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
    };
    QVERIFY(write(QStringLiteral("vjsac.xml"), code));
    QVERIFY(write(QStringLiteral("vjsdirective.xml"), html));
    // Declared outside the try block because the holder is examined after an exception too: what
    // was loaded before it must still be there.
    CVJSACItemsGetter holder;
    bool thrown = false;
    try {
        holder.Load(App(), nullptr);
    } catch (const TE::Base::CCriticalError &error) {
        thrown = true;
        // The message has to name the component, so that some other critical error cannot pass for
        // the expected one.
        QVERIFY2(Q(error.GetText()).contains(QStringLiteral("ICAComponent")),
                 qPrintable(Q(error.GetText())));
    }
    QCOMPARE(thrown, throws);
    QCOMPARE(Model(holder), model);
    QCOMPARE(Entries(holder), entries);
}

void tst_PanoraData::topLevel()
{
    CVJSACItemsGetter holder;
    // Alpha is put at the very end of the data, behind Vue and the options, to show that the list
    // does not follow the file.
    Read(holder, QString::fromLatin1(kCode) + QStringLiteral("<class name='Alpha'/>"), QString());
    ACItems items;
    holder.GetTopLevelItems(items);
    // Options come first, then classes, each group by character code: Zed stands before data
    // because capitals sort lower. Vue's members and objects are not offered at this level.
    QCOMPARE(Texts(items), (QStringList{"Zed", "data", "el", "Alpha", "Vue"}));
    for (const ACItemPtr &item : items) {
        QCOMPARE(Q(item->GetGroup()), QStringLiteral("VJS"));
        QCOMPARE(Q(item->GetType()), QStringLiteral("Base"));
    }
}

void tst_PanoraData::members_data()
{
    // The chain is written from the caret outwards, the nearest name first: "Vue.config." is
    // config, then Vue.
    QTest::addColumn<QStringList>("chain");
    QTest::addColumn<bool>("isStatic");
    QTest::addColumn<QStringList>("items");
    // Static members come first and the objects after them. $watch and $el are left out because
    // they lack the static mark.
    QTest::newRow("Vue.") << QStringList{"Vue"} << true
                          << QStringList{"nextTick()", "version", "config", "util"};
    // No class in the data is named app, yet Vue's instance members are listed: with isStatic
    // false the name does not have to be known.
    QTest::newRow("instance") << QStringList{"app"} << false << QStringList{"$watch()", "$el"};
    // silent and errorHandler carry no static mark and are listed all the same, so the filter for
    // a class's own members does not apply inside an object.
    QTest::newRow("Vue.config.") << QStringList{"config", "Vue"} << true
                                 << QStringList{"silent", "errorHandler()"};
    QTest::newRow("Vue.util.") << QStringList{"util", "Vue"} << true << QStringList{"warn()"};
    QTest::newRow("an object's members only after a static chain")
        << QStringList{"config", "app"} << false << QStringList{};
    QTest::newRow("Vue.nope.") << QStringList{"nope", "Vue"} << true << QStringList{};
    // The last two names alone would lead to config's members, but a third name in front turns the
    // answer into nothing.
    QTest::newRow("three names") << QStringList{"x", "config", "Vue"} << true << QStringList{};
    QTest::newRow("no chain") << QStringList{} << true << QStringList{};
}

void tst_PanoraData::members()
{
    QFETCH(QStringList, chain);
    QFETCH(bool, isStatic);
    QFETCH(QStringList, items);
    CVJSACItemsGetter holder;
    Read(holder, QString::fromLatin1(kCode), QString());
    std::vector<std::wstring> names;
    for (const QString &name : chain)
        names.push_back(name.toStdWString());
    ACItems listed;
    holder.GetMemberItems(listed, names, isStatic);
    QCOMPARE(Texts(listed), items);
}

void tst_PanoraData::html_data()
{
    QTest::addColumn<QString>("tag");
    // The mode tells what was typed before the caret: "tag" after "<", "event" after "@", "attr"
    // after ":", and empty for a plain place in a start tag.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("after <") << ""
                             << "tag"
                             << "" << QStringList{"keep-alive", "transition", "MyTag"};
    // keep-alive brings its own props and not those of transition. key and ref are missing because
    // they are of type attributes.
    QTest::newRow("in a start tag: props, then directives")
        << "keep-alive"
        << ""
        << "" << QStringList{"include", "max", "v-if", "v-on"};
    QTest::newRow("after @: props, then events") << "transition"
                                                 << "event"
                                                 << "" << QStringList{"name", "click", "input"};
    // div is not among the data's tags, so no props are added; the bindable attributes do not
    // depend on the tag.
    QTest::newRow("after :") << "div"
                             << "attr"
                             << "" << QStringList{"key", "ref"};
    // The attribute's own events, stored as its children, come before key and ref.
    QTest::newRow("after v-on:: its events, then bindables")
        << "div"
        << "attr"
        << "v-on" << QStringList{"click", "input", "key", "ref"};
    // The data says MyTag and the query mytag, and the two do not match, so size is absent. The
    // directives are offered as for a tag without data.
    QTest::newRow("an upper-case data tag's props are never offered")
        << "mytag"
        << ""
        << "" << QStringList{"v-if", "v-on"};
    // With no mode and no tag even the directives are held back, whereas the "tag" mode above
    // works with an empty tag name.
    QTest::newRow("no tag name") << ""
                                 << ""
                                 << "" << QStringList{};
}

void tst_PanoraData::html()
{
    QFETCH(QString, tag);
    QFETCH(QString, mode);
    QFETCH(QString, attribute);
    QFETCH(QStringList, items);
    CVJSACItemsGetter holder;
    Read(holder, QString(), QString::fromLatin1(kHtml));
    ACItems listed;
    holder.GetHtmlItems(listed, tag.toStdWString(), mode.toStdWString(), attribute.toStdWString());
    QCOMPARE(Texts(listed), items);
}

void tst_PanoraData::descriptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QStringList>("chain");
    // Kept apart from the chain because no chain (a null pointer) is not the same as an empty one.
    QTest::addColumn<bool>("withChain");
    QTest::addColumn<QString>("found");
    QTest::newRow("a member of the class") << "nextTick"
                                           << "Vue" << QStringList{} << false << "nextTick*s=n";
    // The object's description comes from its own desc attribute, not from a separate element.
    QTest::newRow("an object") << "config"
                               << "Vue" << QStringList{} << false << "config=the config";
    // el is no member of Vue, so the answer comes from the options even though an object name was
    // given.
    QTest::newRow("an option after an object name") << "el"
                                                    << "Vue" << QStringList{} << false << "el=e";
    // This chain has one more name in front than those of GetMemberItems: x matches nothing in the
    // data, and config and Vue behind it lead to silent.
    QTest::newRow("a member of an object by the chain")
        << "silent"
        << "" << QStringList{"x", "config", "Vue"} << true << "silent=s";
    QTest::newRow("a chain of one name") << "silent"
                                         << "" << QStringList{"Vue"} << true << "";
    QTest::newRow("an option with no object") << "el"
                                              << "" << QStringList{} << false << "el=e";
}

void tst_PanoraData::descriptions()
{
    QFETCH(QString, name);
    QFETCH(QString, objectName);
    QFETCH(QStringList, chain);
    QFETCH(bool, withChain);
    QFETCH(QString, found);
    CVJSACItemsGetter holder;
    Read(holder,
         QStringLiteral(
             "<class name='Vue'/><function name='nextTick' static='1'/><desc value='n'/>"
             "<object name='config' desc='the config'/><member name='silent'/><desc value='s'/>"
             "<option name='el'/><details value='e'/>"),
         QString());
    std::vector<std::wstring> names;
    for (const QString &link : chain)
        names.push_back(link.toStdWString());
    // The chain pointer is null unless the row asks for it. Members() renders the result, so no
    // match is the empty text.
    QCOMPARE(Members(holder.FindDescriptions(
                 name.toStdWString(), objectName.toStdWString(), withChain ? &names : nullptr)),
             found);
}

void tst_PanoraData::htmlDescriptions()
{
    CVJSACItemsGetter holder;
    Read(holder,
         QString(),
         QStringLiteral(
             "<tag name='a'/><prop name='name' value='prop of a'/><directive name='name' "
             "expects='string'/>"
             "<desc value='The name. '/><tag name='b'/><prop name='name' value='prop of b'/>"
             "<tag name='c'/><prop name='only' value='c only'/><tag name='d'/><prop name='only' "
             "value='d only'/>"));
    // The directive's text is its description followed by what it expects; the space between them
    // is the one that ends the description in the data. The later prop of b is not returned here.
    QCOMPARE(Members(holder.FindHtmlDescriptions(L"name")),
             QStringLiteral("name=prop of a,name=The name. Expects: string"));
    // With no directive of that name, the props of both tags are returned, in file order.
    QCOMPARE(Members(holder.FindHtmlDescriptions(L"only")),
             QStringLiteral("only=c only,only=d only"));
    QVERIFY(holder.FindHtmlDescriptions(L"none").empty());
}

int main(int argc, char **argv)
{
    // files() asks App() for a folder, so this application is made before the tests run, in place
    // of Qt Test's stock main.
    CFolderApp app(argc, argv);
    tst_PanoraData test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_panoradata.moc"
