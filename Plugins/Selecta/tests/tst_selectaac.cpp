// Selecta completion in the plug-in test kit, on the real parser and editor buffer: the
// data holders over small fixture files, what the two handlers list at carets of
// JavaScript and HTML documents, and what the items write into the view.
//
// Expected lists are read from the shipped data files with Qt's own XML reader, so a
// row says which lists it wants in which order.

#include "App/tests/kit/FrameworkPluginFixture.h"

#include "Components/JQACItemsGetter.h"
#include "Components/JQApiDescriptionKeeper.h"
#include "Components/JQUIACItemsGetter.h"
#include "Components/SelectaComponent.h"

#include "Interface/IACManager.h"
#include "Interface/IPlugin.h"
#include "Interface/SDKImpl.h"

#include <QXmlStreamReader>
#include <QtTest>

using TE::Base::CTextPoint;
using TE::SyntaxParser::ACItemPtr;
using TE::SyntaxParser::ACItems;

namespace {

// The "name" attributes of the elements of that name in a shipped data file, in order;
// with a parent, only the elements whose "parent" attribute is it; inside, only those
// below the first element of that name or name attribute.
QStringList Names(const QString &file,
                  const QString &element,
                  const QString &parent = QString(),
                  const QString &inside = QString())
{
    QFile data(QStringLiteral(SELECTA_DATA "/") + file);
    // An unreadable file yields a marker entry instead of an empty list, so a row that expects
    // names from it fails visibly and cannot pass by matching an empty result.
    if (!data.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no %1>").arg(file)};
    QXmlStreamReader reader(&data);
    QStringList names;
    int depth = 0;
    // insideDepth holds the state of the search: 0 means no container was asked for, -1 that it is
    // still awaited, a positive number is the depth of the open container, and -2 means it has
    // closed.
    int insideDepth = inside.isEmpty() ? 0 : -1;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            const QXmlStreamAttributes attributes = reader.attributes();
            // The container is recognized before the element test below, which needs a greater
            // depth. With the container at depth 2, its children at depth 3 count but the
            // container itself does not, even if it has the wanted element name.
            if (insideDepth == -1
                && (attributes.value(QStringLiteral("name")) == inside || reader.name() == inside))
                insideDepth = depth;
            if (reader.name() == element && insideDepth >= 0 && depth > insideDepth
                && (parent.isEmpty() || attributes.value(QStringLiteral("parent")) == parent))
                names << attributes.value(QStringLiteral("name")).toString();
        } else if (reader.isEndElement()) {
            // Compared before the decrement, while depth still counts the element being closed.
            // Setting -2 ends collection and also keeps a later container of the same name from
            // being entered, as only -1 starts a match.
            if (depth == insideDepth)
                insideDepth = inside.isEmpty() ? 0 : -2;
            --depth;
        }
    }
    // The reader also reports its end on an XML error, so a malformed file gives the names read up
    // to the fault.
    return names;
}

QStringList Texts(const ACItems &items)
{
    QStringList texts;
    for (const ACItemPtr &item : items)
        texts << QString::fromStdWString(item->GetText());
    return texts;
}

// Turns a list into one string, so that a failing QCOMPARE shows names and not just the index of
// the first difference.
QString Join(const QStringList &names)
{
    return names.join(QLatin1Char(' '));
}

// A plug-in that is only a name and a switch: "Bootstrap Plugin" for Selecta's class
// selectors.
class CSwitchOnlyPlugin final : public TE::SDK::CStorageImpl<TE::SDK::IPlugin>,
                                public TE::SDK::IPluginActivateHandler
{
public:
    // Must equal the name that CJQComponent::IsBootstrapPluginActive() passes on, or switching
    // this object would have no effect on the class selectors.
    std::wstring GetPluginName() override { return L"Bootstrap Plugin"; }
    std::wstring GetClassName() override { return L"CSwitchOnlyPlugin"; }
    void AttachApplication(TE::SDK::IApplication *) override {}
    void InitComponent(TE::SDK::IApplication *) override {}
    QIcon GetIcon() override { return {}; }
    void PostInitComponent(TE::SDK::IApplication *) override {}
    void SaveState() override {}
    void LoadState() override {}
    // The plug-in is its own activate handler, so the switch reached through this list is the same
    // m_bOn that the tests set directly.
    std::vector<TE::SDK::IPluginActivateHandler *> GetActivateHandlers() override { return {this}; }

    std::wstring GetName() override { return L"Bootstrap"; }
    std::wstring GetDescription() override { return L"Bootstrap"; }
    bool IsActive() override { return m_bOn; }
    void Activate(bool on) override { m_bOn = on; }

private:
    // Off at the start: the plain "$('.^" row expects the style sheet's classes alone, and
    // bootstrapClassesFirst() turns the switch off again after its listing.
    bool m_bOn = false;
};

// Static, so the object whose address goes to the plug-in list in initTestCase() still exists when
// cleanupTestCase() stops the fixture.
CSwitchOnlyPlugin s_bootstrap;

// The style sheet whose selectors the selector lists offer.
const char kStyles[]
    = "#main { color: red; }\n.nav-bar, .item { margin: 0; }\n:hover { color: blue; }\n";

} // namespace

// All tests share one running fixture, started once by initTestCase(), with one style sheet left
// open. The loader tests build their own holders over temporary folders, while the context, HTML
// and item tests go through the loaded plug-in's handlers. A test that changes the application
// path or the Bootstrap switch has to put it back for the next one.
class tst_SelectaAC : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loaders_data();
    void loaders();
    void descriptionsOfBothFiles();
    void bootstrapTriedAgain();
    void contexts_data();
    void contexts();
    void bootstrapClassesFirst();
    void html_data();
    void html();
    void items_data();
    void items();
    void groupsAndTypes();
    void badCarets_data();
    void badCarets();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    // An unchecked cast: the running application object must be a CPluginKitApp.
    CPluginKitApp *KitApp() const { return static_cast<CPluginKitApp *>(qApp); }
    TE::Selecta::CJQComponent *Selecta() const
    {
        // Gives null when the plug-in found under this name is not a CJQComponent; initTestCase()
        // checks that before other tests rely on it.
        return dynamic_cast<TE::Selecta::CJQComponent *>(
            Kit()->Plugins()->GetPlugin(L"Selecta Plugin"));
    }
    // What the named handler of the document lists at the caret; "<declined>" when it
    // does not serve the place.
    QStringList Listed(CTesselDoc *document,
                       const std::wstring &handlerName,
                       const CTextPoint &caret,
                       ACItems *out = nullptr) const
    {
        const TE::SyntaxParser::ACHandlerPtr handler
            = Kit()->CompletionHandler(document, handlerName);
        if (!handler)
            return {QStringLiteral("<no handler>")};
        // FillItems() decides whether the handler serves the caret, and GetItems() is asked only
        // after it agrees. This keeps a refusal, "<declined>", apart from a served place with
        // nothing to offer, which gives an empty list. On a refusal, out stays as the caller left
        // it.
        if (!handler->FillItems(caret.x, caret.y))
            return {QStringLiteral("<declined>")};
        ACItems items;
        handler->GetItems(items, caret.x, caret.y);
        if (out)
            *out = items;
        return Texts(items);
    }
    // A folder standing for the application's, holding the files (relative path, text).
    QString AppFolder(const QList<QPair<QString, QByteArray>> &files);

    CFrameworkPluginFixture m_fixture;
    QTemporaryDir m_apps;
    // Numbers the folders made by AppFolder(), so each call gets a new one and no fixture file
    // leaks into another row.
    int m_nApps = 0;
    // Stays open during the tests, because the selector lists take their ids, classes and
    // pseudo-classes from it.
    CTesselDoc *m_pStyles = nullptr;
};

void tst_SelectaAC::initTestCase()
{
    QVERIFY(m_apps.isValid());
    QVERIFY2(m_fixture.Start(
                 {QStringLiteral("libSelecta.so"), L"Selecta Plugin", L"Selecta", {}, QString()}),
             qPrintable(m_fixture.Error()));
    QVERIFY(Selecta());
    QVERIFY(Selecta()->IsOn());
    // Added once the fixture is running, beside the real Selecta plug-in, so that Selecta can find
    // it by name.
    Kit()->Plugins()->AddPlugins({&s_bootstrap});
    // Supplies exactly four selectors, in this order: #main, .nav-bar, .item and :hover. Many
    // expected lists below spell them out, so changing kStyles means changing those rows too.
    m_pStyles = Kit()->Open(QStringLiteral("site.css"), QString::fromLatin1(kStyles));
    QVERIFY(m_pStyles);
}

void tst_SelectaAC::cleanupTestCase()
{
    m_fixture.Stop();
}

QString tst_SelectaAC::AppFolder(const QList<QPair<QString, QByteArray>> &files)
{
    // The trailing slash matters: the relative file names are appended to this string as they are.
    const QString folder = m_apps.filePath(QString::number(++m_nApps)) + QLatin1Char('/');
    // Both data folders are made even when no files are given, since opening a QFile for writing
    // does not create directories. bootstrapTriedAgain() relies on this when it adds its file
    // later.
    QDir().mkpath(folder + QStringLiteral("Plugins/SelectaData"));
    QDir().mkpath(folder + QStringLiteral("Data"));
    for (const auto &file : files) {
        QFile out(folder + file.first);
        // An empty string tells the caller that a file could not be written in full. Each QFile
        // closes at the end of its loop pass, so the data is on disk before a holder reads it.
        if (!out.open(QIODevice::WriteOnly) || out.write(file.second) != file.second.size())
            return QString();
    }
    return folder;
}

// ---- The holders over fixture files ----

void tst_SelectaAC::loaders_data()
{
    QTest::addColumn<QStringList>("files");    // "path=text"
    QTest::addColumn<QString>("query");        // which builder, and its arguments
    QTest::addColumn<QStringList>("expected"); // the item texts

    // These prefixes end in the "=" at which loaders() separates the path from the XML text.
    const QString jqac = QStringLiteral("Plugins/SelectaData/jqac.xml=");
    const QString attrs = QStringLiteral("Plugins/SelectaData/jqmattrs.xml=");
    const QString mac = QStringLiteral("Plugins/SelectaData/jqmac.xml=");
    const QString html = QStringLiteral("Data/html.xml=");
    QTest::newRow("no files: the framework item")
        << QStringList() << "framework" << QStringList{"Selecta"};
    QTest::newRow("no files: no methods") << QStringList() << "methods" << QStringList();
    // With no files to read, the four selectors still come from the open site.css.
    QTest::newRow("no files: the parser's selectors only")
        << QStringList() << "selectors" << QStringList{"#main", ".nav-bar", ".item", ":hover"};
    // Values are gathered by attribute name, not by element: x under a gives 1, x under b adds 2.
    QTest::newRow("one attr under two elements, one list")
        << QStringList{attrs
                       + "<r><element name='a'><attr name='x'><val name='1'/></attr></element>"
                         "<element name='b'><attr name='x'><val name='2'/></attr></element></r>"}
        << "values x" << QStringList{"1", "2"};
    // The global drops the 1 collected earlier and splits "g|h" into g and h. It also becomes the
    // current attribute, so the val after it adds i.
    QTest::newRow("a later global replaces it")
        << QStringList{attrs
                       + "<r><element name='a'><attr name='x'><val name='1'/></attr></element>"
                         "<global name='x' val='g|h'/><val name='i'/></r>"}
        << "values x" << QStringList{"g", "h", "i"};
    // The empty piece between the bars is kept, but the bar at the end adds no fourth piece. In
    // the query, the words after "element" are tag, role, rel and type, with "-" for an empty one.
    QTest::newRow("tagattr a||b| splits in three")
        << QStringList{attrs
                       + "<r><element name='e'><tagattr val='a||b|'/><attr "
                         "name='n'/></element></r>"}
        << "element span - - a" << QStringList{"n"};
    // One match among the pieces is enough: submit selects e and its n, while f, which asks for
    // reset, contributes no m.
    QTest::newRow("button|submit selects by type submit")
        << QStringList{attrs
                       + "<r><element name='e'><tagattr val='button|submit'/><attr "
                         "name='n'/></element>"
                         "<element name='f'><tagattr val='reset'/><attr name='m'/></element></r>"}
        << "element span - - submit" << QStringList{"n"};
    // Element e matches twice, by tag div and by role page, yet its n is listed once. Element f
    // comes in through rel back, and g, which has no selecting child, is left out.
    QTest::newRow("elements by tag, role and rel, each once")
        << QStringList{attrs
                       + "<r><element name='e'><tag name='div'/><datarole name='page'/><attr "
                         "name='n'/>"
                         "</element><element name='f'><datarel name='back'/><attr "
                         "name='m'/></element>"
                         "<element name='g'><attr name='o'/></element></r>"}
        << "element div page back -" << QStringList{"n", "m"};
    // An entry needs the "Deferred." prefix, which is cut off. What follows may itself hold a dot,
    // so "Deferred.a.b" gives "a.b", while the bare "Deferred" gives nothing.
    QTest::newRow("Deferred.done, not Callbacks.add nor Deferred")
        << QStringList{jqac
                       + "<r><deferredf name='Deferred.done'/><callbacksf name='Callbacks.add'/>"
                         "<deferredf name='Deferred'/><deferredf name='Deferred.a.b'/></r>"}
        << "deferred Deferred" << QStringList{"done", "a.b"};
    // Methods come before properties even though the property stands first in the file; o belongs
    // to the parent "path" and is left out.
    QTest::newRow("mobile methods, then properties, of one parent")
        << QStringList{mac
                       + "<r><mobprop name='p' parent='mobile'/><mobmet name='m' parent='mobile'/>"
                         "<mobmet name='o' parent='path'/></r>"}
        << "mobile mobile" << QStringList{"m", "p"};
    QTest::newRow("tags of html.xml")
        << QStringList{html + "<r><tag name='div'/><tag name='a'/></r>"} << "selectors"
        << QStringList{"#main", ".nav-bar", ".item", ":hover", "div", "a"};
    // The names before the fault stay usable: a and b were complete elements when the reader
    // reached the broken one.
    QTest::newRow("malformed jqac.xml keeps what came before")
        << QStringList{jqac + "<r><method name='a'/><method name='b'/><broken",
                       mac + "<r><mobmet name='m' parent='x'/></r>"}
        << "methods" << QStringList{"a", "b"};
    // This row and the next two show how far a fault in jqac.xml reaches: html.xml and jqmac.xml
    // are then skipped, but jqmattrs.xml is still read.
    QTest::newRow("malformed jqac.xml skips html.xml")
        << QStringList{jqac + "<r><oops></r>", html + "<r><tag name='div'/></r>"} << "selectors"
        << QStringList{"#main", ".nav-bar", ".item", ":hover"};
    QTest::newRow("malformed jqac.xml skips jqmac.xml")
        << QStringList{jqac + "<r><oops></r>", mac + "<r><mobmet name='m' parent='x'/></r>"}
        << "mobile x" << QStringList();
    QTest::newRow("malformed jqac.xml, jqmattrs.xml still read")
        << QStringList{jqac + "<r><oops></r>", attrs + "<r><global name='x' val='v'/></r>"}
        << "values x" << QStringList{"v"};
    // A val belongs to the attr or global before it. The stray one has none, so x ends up with v
    // alone.
    QTest::newRow("val before any attr is ignored")
        << QStringList{attrs + "<r><val name='stray'/><attr name='x'/><val name='v'/></r>"}
        << "values x" << QStringList{"v"};
}

void tst_SelectaAC::loaders()
{
    QFETCH(QStringList, files);
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    QList<QPair<QString, QByteArray>> written;
    // Splits at the first "=" only; section 1 runs to the end of the string, so the equals signs
    // inside the XML survive.
    for (const QString &file : files)
        written.append(
            {file.section(QLatin1Char('='), 0, 0), file.section(QLatin1Char('='), 1).toUtf8()});
    const QString folder = AppFolder(written);
    QVERIFY(!folder.isEmpty());
    // The path is changed just for the load and restored before the comparisons, because a failing
    // QCOMPARE returns from the function at once and would leave later tests on the fixture
    // folder.
    const QString kept = KitApp()->m_sAppPath;
    KitApp()->m_sAppPath = folder;
    TE::Selecta::CJQACItemsGetter getter;
    getter.Load(Kit()->App(), Selecta());
    KitApp()->m_sAppPath = kept;

    ACItems items;
    const QStringList words = query.split(QLatin1Char(' '));
    // words.value(i) gives an empty string past the end, so a missing argument and "-" both reach
    // the getter as an empty string.
    const auto arg = [&words](int i) {
        return words.value(i) == QLatin1String("-") ? std::wstring()
                                                    : words.value(i).toStdWString();
    };
    if (words[0] == QLatin1String("framework"))
        getter.AddFrameworkItem(items);
    else if (words[0] == QLatin1String("methods"))
        getter.AddMethodItems(items);
    else if (words[0] == QLatin1String("selectors"))
        getter.AddSelectorItems(items);
    else if (words[0] == QLatin1String("values"))
        getter.AddAttributeValueItems(items, arg(1));
    else if (words[0] == QLatin1String("element"))
        getter.AddElementItems(items, arg(1), arg(2), arg(3), arg(4));
    else if (words[0] == QLatin1String("deferred"))
        getter.AddDeferredItems(items, arg(1));
    else if (words[0] == QLatin1String("mobile"))
        getter.AddMobileItems(items, arg(1));
    QCOMPARE(Texts(items), expected);
    // Texts show only the chosen attribute, so the split itself is checked here. The check is tied
    // to the row by its exact query; rewording that query would silently drop it.
    if (query == QLatin1String("element span - - a")) {
        // "a||b|": a, an empty piece, b.
        QCOMPARE(getter.GetHtmlPart().Entries().front().tagAttributes,
                 (std::vector<std::wstring>{L"a", L"", L"b"}));
    }
}

void tst_SelectaAC::descriptionsOfBothFiles()
{
    // The core function is written "Position" and the UI one "position", so both have to meet
    // under one key. The param, the second effect and the option placed outside their usual
    // parents or repeated test what the loaders ignore.
    const QString folder = AppFolder(
        {{QStringLiteral("Plugins/SelectaData/jqapidescr.xml"),
          "<r><function name='Position' type='function' descr='core'><version jqver='1.2' "
          "name='.position()'/>"
          "</function><param name='stray'/></r>"},
         {QStringLiteral("Plugins/SelectaData/jquiac.xml"),
          "<r><uifunction name='position' descr='ui'><signature name='.position( options )'>"
          "<param name='options' type='Object' descr='o'/></signature></uifunction>"
          "<effect name='bounce'><param name='times'/></effect><effect name='bounce'><param "
          "name='x'/></effect>"
          "<option name='orphan'/></r>"}});
    const QString kept = KitApp()->m_sAppPath;
    KitApp()->m_sAppPath = folder;
    TE::Selecta::CJQApiDescriptionKeeper keeper;
    // The keeper loads before the UI holder, which appends to it. The checks below depend on that
    // order: found[0] is the core entry, found[1] the UI one.
    keeper.Load(Kit()->App());
    TE::Selecta::CJQUIACItemsGetter ui;
    ui.Load(Kit()->App(), &keeper, Selecta());
    KitApp()->m_sAppPath = kept;

    const std::vector<TE::Selecta::CJQApiEntry> found = keeper.FindByName(L"position");
    QCOMPARE(found.size(), size_t(2));
    QCOMPARE(QString::fromStdWString(found[0].description), QStringLiteral("core"));
    QCOMPARE(found[0].signatures.size(), size_t(1));
    QCOMPARE(QString::fromStdWString(found[0].signatures[0].version), QStringLiteral("1.2"));
    QCOMPARE(QString::fromStdWString(found[1].description), QStringLiteral("Selecta UI<br>ui"));
    QCOMPARE(found[1].signatures.at(0).params.size(), size_t(1));
    // Entries are filed under the lower-case name but the argument is compared as given, so
    // callers have to pass lower case.
    QVERIFY(keeper.FindByName(L"Position").empty());
    // Only the first effect of a name counts; an unknown one gives nothing.
    ACItems items;
    ui.AddEffectParamItems(items, L"bounce");
    QCOMPARE(Texts(items), QStringList{"times"});
    items.clear();
    ui.AddEffectParamItems(items, L"nothing");
    QVERIFY(items.empty());
    // The option "orphan" stands outside a widget and must not create one.
    QVERIFY(ui.GetWidgets().empty());

    // A malformed jquiac.xml hands nothing to the keeper.
    const QString broken = AppFolder({{QStringLiteral("Plugins/SelectaData/jquiac.xml"),
                                       "<r><uifunction name='position' descr='ui'/><broken"}});
    KitApp()->m_sAppPath = broken;
    TE::Selecta::CJQApiDescriptionKeeper empty;
    TE::Selecta::CJQUIACItemsGetter half;
    // The two results of a broken file differ: the function item "position" remains in the
    // holder's own list, but the keeper receives no description at all.
    half.Load(Kit()->App(), &empty, Selecta());
    KitApp()->m_sAppPath = kept;
    QCOMPARE(empty.Size(), size_t(0));
    items.clear();
    half.AddUIFunctionItems(items);
    QCOMPARE(Texts(items), QStringList{"position"});
}

void tst_SelectaAC::bootstrapTriedAgain()
{
    const QString folder = AppFolder({});
    const QString kept = KitApp()->m_sAppPath;
    KitApp()->m_sAppPath = folder;
    TE::Selecta::CJQACItemsGetter getter;
    getter.Load(Kit()->App(), Selecta());
    // A failed attempt must not be remembered as final; the same getter is asked again below,
    // after the file has appeared.
    QCOMPARE(getter.LoadBootstrapClasses(), size_t(0));
    QVERIFY(getter.GetList(TE::Selecta::CJQACItemsGetter::Classes).empty());
    // The file comes later: the next request reads it; a malformed one keeps what it
    // gave before its fault.
    QFile file(folder + QStringLiteral("Plugins/SelectaData/bootstrapac.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<r><class name='btn'/><class name='nav'/><broken");
    file.close();
    // The call that meets the fault answers 0 although it has kept btn and nav; the next call
    // answers 2. The list compared at the end holds each name once, so the repeated request has
    // not doubled it.
    QCOMPARE(getter.LoadBootstrapClasses(), size_t(0));
    QCOMPARE(getter.LoadBootstrapClasses(), size_t(2));
    KitApp()->m_sAppPath = kept;
    QCOMPARE(getter.GetList(TE::Selecta::CJQACItemsGetter::Classes),
             (std::vector<std::wstring>{L"btn", L"nav"}));
}

// ---- Contexts on real views ----

void tst_SelectaAC::contexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text"); // "^" is the caret
    QTest::addColumn<QStringList>("expected");

    const QString ac = QStringLiteral("jqac.xml");
    const QString ui = QStringLiteral("jquiac.xml");
    // The order is part of the expectation: static functions, static values, then the methods and
    // properties that jqmac.xml files under the parent "Selecta".
    const QStringList statics = Names(ac, "staticf") + Names(ac, "staticv")
                                + Names("jqmac.xml", "mobmet", "Selecta")
                                + Names("jqmac.xml", "mobprop", "Selecta");
    const QStringList members
        = Names(ac, "method") + Names(ac, "member") + Names(ui, "uifunction") + Names(ui, "widget");
    // A widget's list runs options, methods, events, each taken from below the "dialog" entry
    // only.
    const QStringList dialog = Names(ui, "option", QString(), "dialog")
                               + Names(ui, "method", QString(), "dialog")
                               + Names(ui, "event", QString(), "dialog");
    const QStringList easings = Names(ui, "param", QString(), "easings");
    // The unfiltered selector list: the four from site.css, then the HTML tags. The tag file lies
    // outside the plug-in's data folder, hence the relative path.
    const QStringList all
        = QStringList{"#main", ".nav-bar", ".item", ":hover"} + Names("../../Data/html.xml", "tag");
    const QStringList deferred = [&ac] {
        QStringList names;
        for (const QString &name : Names(ac, "deferredf") + Names(ac, "callbacksf")) {
            // Both element kinds are searched, but a name counts only with the "Deferred." prefix.
            // That prefix is 9 characters long, so mid(9) turns "Deferred.done" into "done".
            if (name.startsWith(QLatin1String("Deferred.")))
                names << name.mid(9);
        }
        return names;
    }();

    QTest::newRow("$.") << "a.js"
                        << "$.^" << statics;
    QTest::newRow("Selecta.") << "a.js"
                              << "x = Selecta.^" << statics;
    QTest::newRow("$.mobile.") << "a.js"
                               << "$.mobile.^"
                               << Names("jqmac.xml", "mobmet", "mobile")
                                      + Names("jqmac.xml", "mobprop", "mobile");
    QTest::newRow("$('#x').") << "a.js"
                              << "$('#x').^" << members;
    QTest::newRow("Selecta(this).find('a').") << "a.js"
                                              << "Selecta(this).find('a').^" << members;
    QTest::newRow("in TypeScript") << "a.ts"
                                   << "let a = $('#x').^" << members;
    // The chain has to start from $ or Selecta; a call on another function is declined, not
    // answered with an empty list.
    QTest::newRow("foo().") << "a.js"
                            << "foo().^" << QStringList{"<declined>"};
    QTest::newRow("a deferred variable")
        << "a.js"
        << "function f() {\n  var foo = $.Deferred();\n  foo.^\n}\n"
        << deferred;
    QTest::newRow("a deferred variable at the top") << "a.js"
                                                    << "var foo = $.Deferred();\nfoo.^" << deferred;
    // Contrast with foo() above: a plain variable is served, but with no items, since its value is
    // not a deferred object.
    QTest::newRow("a variable of no Selecta value") << "a.js"
                                                    << "var foo = bar();\nfoo.^" << QStringList();
    // With 1001 blanks in front, the "$" lands on zero-based column 1001 and the caret behind "#"
    // on 1005, just beyond the limit.
    const QString far(1001, QLatin1Char(' '));
    // Past column 1000 only the document's string areas tell a string.
    QTest::newRow("past column 1000, a closed string")
        << "a.js" << far + "$('#^')" << QStringList{"main"};
    QTest::newRow("past column 1000, an open string")
        << "a.js" << far + "$('#^" << QStringList{"main"};
    QTest::newRow("x = Sel") << "a.js"
                             << "x = Sel^" << QStringList{"Selecta"};
    // The same word that gives the framework item after "=" is declined as the start of a call's
    // argument, while the place right behind "dialog({" offers the item again.
    QTest::newRow("(Sel") << "a.js"
                          << "f(Sel^" << QStringList{"<declined>"};
    QTest::newRow("right after dialog({") << "a.js"
                                          << "$(e).dialog({^" << QStringList{"Selecta"};
    // A leading "#", ":" or "." narrows the list to that kind of selector, and the items come
    // without the sign because it is already typed.
    QTest::newRow("$('#") << "a.js"
                          << "$('#^" << QStringList{"main"};
    QTest::newRow("$(':") << "a.js"
                          << "$(':^"
                          << QStringList{"hover"} + Names(ac, "filterv") + Names(ac, "filterf");
    QTest::newRow("$('.") << "a.js"
                          << "$('.^" << QStringList{"nav-bar", "item"};
    QTest::newRow("Selecta(ctx, '") << "a.js"
                                    << "Selecta(ctx, '^" << all;
    // Once a name has been started and a dash typed, the list is no longer narrowed: every
    // selector and tag is offered with its sign.
    QTest::newRow("$('.nav-") << "a.js"
                              << "$('.nav-^" << all;
    // The call's opening stands on the line above the caret, and the place is declined.
    QTest::newRow("a call over two lines") << "a.js"
                                           << "$(\n  '#^" << QStringList{"<declined>"};
    // The apostrophe inside the double quotes must not count as opening a string, or the quoting
    // at the caret would be read the wrong way round.
    QTest::newRow("it's in a double-quoted string")
        << "a.js"
        << "x = \"it's\", y = $('#^" << QStringList{"main"};
    QTest::newRow("dialog({ a: '") << "a.js"
                                   << "$(e).dialog({ a: '^" << dialog;
    QTest::newRow("dialog('") << "a.js"
                              << "$(e).dialog('^" << dialog;
    // The first argument "option" narrows the second to the widget's options; methods and events
    // drop out.
    QTest::newRow("dialog('option', '")
        << "a.js"
        << "$(e).dialog('option', '^" << Names(ui, "option", QString(), "dialog");
    // An effect name as first argument gives that effect's own parameters followed by the easings.
    // In the next row, show() lists the easings first and then the effect names.
    QTest::newRow("effect('bounce', '")
        << "a.js"
        << "$(e).effect('bounce', '^" << Names(ui, "param", QString(), "bounce") + easings;
    QTest::newRow("show('") << "a.js"
                            << "$(e).show('^" << easings + Names(ui, "effect");
    QTest::newRow("animate(") << "a.js"
                              << "$(e).animate(^"
                              << Names(ui, "param", QString(), "coloranimation");
    // The method name alone is not enough: animate( is served on $(e) but declined on foo.
    QTest::newRow("not a Selecta call") << "a.js"
                                        << "foo.animate(^" << QStringList{"<declined>"};
    QTest::newRow("in HTML text") << "a.html"
                                  << "<p>$.^</p>" << QStringList{"<declined>"};
    // In an HTML file the caret's surroundings decide: the same "$." is declined in paragraph text
    // and served inside a script block.
    QTest::newRow("script in HTML") << "a.html"
                                    << "<script>\n$.^\n</script>\n"
                                    << statics;
}

void tst_SelectaAC::contexts()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    CTextPoint caret;
    CTesselDoc *document
        = Kit()->OpenWithCaret(Kit()->WorkDir() + QLatin1Char('/') + file, text, &caret);
    QVERIFY(document);
    const QStringList listed = Listed(document, L"CJQACHandler", caret);
    // Closed before the comparison, since a failing QCOMPARE returns immediately and would leave
    // the document open for the next row.
    Kit()->Close(document);
    QCOMPARE(Join(listed), Join(expected));
}

void tst_SelectaAC::bootstrapClassesFirst()
{
    CTextPoint caret;
    CTesselDoc *document
        = Kit()->OpenWithCaret(Kit()->WorkDir() + QStringLiteral("/b.js"), "$('.^", &caret);
    QVERIFY(document);
    // The switch is turned back off before the first comparison, so a failure cannot leave it on
    // for later tests.
    s_bootstrap.Activate(true);
    ACItems items;
    const QStringList listed = Listed(document, L"CJQACHandler", caret, &items);
    s_bootstrap.Activate(false);
    const QStringList off = Listed(document, L"CJQACHandler", caret);
    Kit()->Close(document);
    QCOMPARE(Join(listed),
             Join(Names("bootstrapac.xml", "class") + QStringList{"nav-bar", "item"}));
    // The classes have already been read by now, yet they disappear once the switch is off: the
    // state is asked at each listing.
    QCOMPARE(Join(off), QStringLiteral("nav-bar item"));
    // items still holds the first listing, as the second call passed no out list. front() is
    // reached only after the comparison above has shown the list to be filled.
    QCOMPARE(QString::fromStdWString(items.front()->GetType()), QStringLiteral("JQPath"));
}

// ---- HTML ----

void tst_SelectaAC::html_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    const QString m = QStringLiteral("jqmattrs.xml");
    // Div, Page and Form button are entry names in jqmattrs.xml, not tags; the rows reach them
    // through the tag, the data-role or the type of the element at the caret.
    const QStringList div = Names(m, "attr", QString(), "Div");
    const QStringList page = Names(m, "attr", QString(), "Page");
    const QStringList rel = {"back", "dialog", "external", "popup"};
    // Two entries match here, one by the tag div and one by data-role page, and their attributes
    // follow each other in file order.
    QTest::newRow("after a blank") << "<div data-role='page' ^" << div + page;
    QTest::newRow("before the tag's end") << "<div data-role='page' ^>\n</div>" << div + page;
    // The attributes behind the caret count too, and the unquoted value must end at ">" for "page"
    // to match.
    QTest::newRow("unquoted value at the tag's end") << "<div ^data-role=page>" << div + page;
    QTest::newRow("right after data-rel=") << "<a data-rel=^" << rel;
    // The typed "di" does not filter: all four values are listed, just as right after the equals
    // sign.
    QTest::newRow("in its value") << "<a href='#' data-rel=\"di^\"" << rel;
    QTest::newRow("in the tag name") << "<di^v>" << QStringList{"<declined>"};
    QTest::newRow("type selects") << "<input type=\"submit\" ^"
                                  << Names(m, "attr", QString(), "Form button");
    // Inside a tag the handler serves the caret even when no entry fits, so the result is an empty
    // list, unlike the refusal in text or in a tag name.
    QTest::newRow("a tag of no entry") << "<span ^" << QStringList();
    QTest::newRow("in text") << "<p>a ^b</p>" << QStringList{"<declined>"};
}

void tst_SelectaAC::html()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    CTextPoint caret;
    CTesselDoc *document
        = Kit()->OpenWithCaret(Kit()->WorkDir() + QStringLiteral("/m.html"), text, &caret);
    QVERIFY(document);
    const QStringList listed = Listed(document, L"CJQMHtmlACHandler", caret);
    Kit()->Close(document);
    QCOMPARE(Join(listed), Join(expected));
}

// ---- Items ----

void tst_SelectaAC::items_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("after");
    // The opening quote is already there, so only the word is replaced and no closing quote is
    // added.
    QTest::newRow("string item after a quote") << "$(e).dialog(\"op^"
                                               << "open"
                                               << "$(e).dialog(\"open";
    // Without a quote the item brings both: "op" is replaced by the quoted "open".
    QTest::newRow("string item after (") << "$(e).dialog(op^"
                                         << "open"
                                         << "$(e).dialog(\"open\"";
    QTest::newRow("function item adds ()") << "$('#x').ad^"
                                           << "addClass"
                                           << "$('#x').addClass()";
    // The whole word around the caret is replaced, not just the "a" before it, and no second pair
    // of parentheses is added because one follows.
    QTest::newRow("function item in a word before (") << "$('#x').a^dd(1)"
                                                      << "add"
                                                      << "$('#x').add(1)";
    QTest::newRow("plain item") << "x = Sel^"
                                << "Selecta"
                                << "x = Selecta";
    // For a path item the dash belongs to the word, so "nav-bar" is replaced on both sides of the
    // caret, while the dot before it stays.
    QTest::newRow("path item over a dashed word") << "$('.nav-b^ar')"
                                                  << "#main"
                                                  << "$('.#main')";
}

void tst_SelectaAC::items()
{
    QFETCH(QString, text);
    QFETCH(QString, item);
    QFETCH(QString, after);
    CTextPoint caret;
    const QString path = Kit()->WorkDir() + QStringLiteral("/i.js");
    CTesselDoc *document = Kit()->OpenWithCaret(path, text, &caret);
    QVERIFY(document);
    // The text as the document really holds it, without the caret mark; undoing the choice must
    // lead back to exactly this.
    QString original = text;
    original.remove(QLatin1Char('^'));
    QString chosen;
    CTextPoint landed;
    // One undo step takes the whole completion back.
    const QString undone = Kit()->ChooseThenUndo(document, caret, item, &chosen, &landed);
    Kit()->Close(document);
    QCOMPARE(chosen, after);
    QCOMPARE(undone, original);
}

void tst_SelectaAC::groupsAndTypes()
{
    CTextPoint caret;
    CTesselDoc *document
        = Kit()->OpenWithCaret(Kit()->WorkDir() + QStringLiteral("/g.js"), "$('#x').^", &caret);
    QVERIFY(document);
    ACItems items;
    // Only the items themselves matter here, so the returned texts are dropped.
    Listed(document, L"CJQACHandler", caret, &items);
    QStringList seen;
    for (const ACItemPtr &entry : items) {
        const QString text = QString::fromStdWString(entry->GetText());
        if (text == QLatin1String("addClass") || text == QLatin1String("length")
            || text == QLatin1String("dialog"))
            seen << text + QLatin1Char(':') + QString::fromStdWString(entry->GetGroup())
                        + QLatin1Char(':') + QString::fromStdWString(entry->GetType())
                        + QLatin1Char(':') + QString::fromStdWString(entry->GetDescriptionRef())
                        + (entry->GetIcon().isNull() ? QStringLiteral(":no icon") : QString());
    }
    Kit()->Close(document);
    // The whole list is compared, so a second entry named "dialog", which could come from both the
    // UI functions and the widgets, would fail as well.
    QCOMPARE(seen,
             (QStringList{"addClass:JQ:JQMember:addclass",
                          "length:JQ:Base:length",
                          "dialog:JQ:JQMember:dialog"}));
}

// ---- Bad carets ----

void tst_SelectaAC::badCarets_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("served");
    // Fifty thousand characters stand before the call on the same line, and the caret, placed at
    // the line's length, is right behind the "#".
    const QString longLine = QString(50000, QLatin1Char('a')) + QStringLiteral(".$('#");
    // Served means not declined; whether items are listed is left open. Column 0 of a line with
    // text is accepted, while the same position in an empty text is not.
    QTest::newRow("text start") << "c.js"
                                << "$.x" << 0 << 0 << true;
    QTest::newRow("past the line's end") << "c.js"
                                         << "$." << 40 << 0 << false;
    QTest::newRow("past the last line") << "c.js"
                                        << "$." << 0 << 5 << false;
    QTest::newRow("negative") << "c.js"
                              << "$." << -3 << -1 << false;
    QTest::newRow("empty text") << "c.js"
                                << "" << 0 << 0 << false;
    QTest::newRow("a 50,000-character line") << "c.js" << longLine << longLine.size() << 0 << true;
    const QString longTag
        = QStringLiteral("<div title='") + QString(50000, QLatin1Char('b')) + QStringLiteral("' ");
    // The caret is still inside the unclosed tag, so the handler has to find the tag's start
    // 50,000 characters back.
    QTest::newRow("a 50,000-character tag") << "c.html" << longTag << longTag.size() << 0 << true;
    // Unlike the script row at the text start, this caret is in front of the "<" and therefore not
    // in a tag.
    QTest::newRow("html text start") << "c.html"
                                     << "<div " << 0 << 0 << false;
    QTest::newRow("html past the line's end") << "c.html"
                                              << "<div " << 30 << 0 << false;
    QTest::newRow("html past the last line") << "c.html"
                                             << "<div " << 0 << 3 << false;
}

void tst_SelectaAC::badCarets()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(int, line);
    QFETCH(bool, served);
    // Opened without a caret mark, because positions such as column 40 of a two-character line or
    // line -1 cannot be marked in the text.
    CTesselDoc *document = Kit()->Open(file, text);
    QVERIFY(document);
    Kit()->RunPendingPass(document);
    // The file's ending selects the handler: ".js" rows go to the script handler, the others to
    // the HTML one.
    const std::wstring name
        = file.endsWith(QLatin1String(".js")) ? L"CJQACHandler" : L"CJQMHtmlACHandler";
    const QStringList listed = Listed(document, name, CTextPoint(column, line));
    Kit()->Close(document);
    QCOMPARE(listed != QStringList{QStringLiteral("<declined>")}, served);
}

// The Q_OBJECT class is defined in this .cpp, so the generated moc code has to be included after
// it.
TESSEL_PLUGIN_KIT_MAIN(tst_SelectaAC)
#include "tst_selectaac.moc"
