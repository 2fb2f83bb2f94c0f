// Menus, context menus and toolbars over a real commands storage, inside an application
// object that the code under test finds through the running QApplication.

#include "App/App/TERegistryManager.h"
#include "App/CommandStorage/CommandStorage.h"
#include "App/Menu/ContextMenu.h"
#include "App/Menu/Menu.h"
#include "App/Menu/MenuItem.h"
#include "App/Menu/TEAction.h"
#include "App/ToolBar/Toolbar.h"
#include "Components/StdComponent/WindowsCtrl.h"
#include "App/tests/TestApp.h"
#include "Interface/IMainFrame.h"
#include "Interface/SDKExceptions.h"
#include "Interface/SDKImpl.h"
#include "Polyglot/Polyglot.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include "App/tests/TestFrame.h"

#include <QtTest>

#include <functional>
#include <memory>

using TE::SDK::HotKeys;
using TE::SDK::ICommand;
using TE::SDK::ICommandUI;
using TE::SDK::MenuItemPtr;
using TE::SDK::MenuPath;
using TE::SDK::SHotKey;

namespace {

// What a command went through, kept outside the command because the storage deletes it.
struct SProbe
{
    // Counts the calls of Execute, so a test can tell one run from two.
    int executed = 0;
    // Set by the command's destructor. It is how the tests see that ownership was taken and the
    // object deleted.
    bool released = false;
    // Goes the other way: the test sets it, and the command reports it when its state is asked
    // for.
    bool enabled = true;
};

// A command whose life can be followed through an SProbe. The tests show what makes two commands
// the same for the storage: an equal name and an equal text. A different name makes a separate
// command, even with the same text.
class CProbeCmd final : public TE::SDK::CEmptyCmd
{
public:
    // With the default name, commands made here differ by their text alone. A test that needs two
    // commands with one text passes another name.
    CProbeCmd(SProbe *probe,
              const std::wstring &text,
              const std::wstring &name = L"CProbeCmd",
              HotKeys hotKeys = {},
              int owner = 0)
        : CEmptyCmd(text)
        , m_pProbe(probe)
        , m_sName(name)
        , m_hotKeys(std::move(hotKeys))
        , m_nOwner(owner)
    {}
    // Writes to the probe, so the probe has to outlive the command. The tests declare their probes
    // before the storage, which makes the storage, and the commands it holds, go first.
    ~CProbeCmd() override
    {
        if (m_pProbe)
            m_pProbe->released = true;
    }

    HotKeys GetDefaultHotKeys() override { return m_hotKeys; }
    void Execute(int) override
    {
        if (m_pProbe)
            ++m_pProbe->executed;
    }
    // Without a probe the state is left untouched, so such a command keeps whatever the user
    // interface starts with.
    void Update(ICommandUI *ui) override
    {
        if (m_pProbe)
            ui->Enable(m_pProbe->enabled ? 1 : 0);
    }
    std::wstring GetName() override { return m_sName; }
    std::wstring GetCategory() override { return L"Test"; }
    int GetOwnerID() override { return m_nOwner; }
    int GetExtData() override { return 7; }

private:
    // Not owned, and null for commands whose fate a test does not follow.
    SProbe *m_pProbe;
    std::wstring m_sName;
    HotKeys m_hotKeys;
    int m_nOwner;
};

// The caller owns the result until an insertion takes it. Tests keep it in a variable for
// InsertCommand and AddCommand, because these may redirect the pointer to an equal command that is
// already registered.
ICommand *Cmd(const std::wstring &text, SProbe *probe = nullptr)
{
    return new CProbeCmd(probe, text);
}

// A command that serves only as the title of a sub-menu. Its text is the English one, which the
// menus translate for display and paths use as it stands.
ICommand *Title(const QString &text)
{
    return new TE::SDK::CEmptyCmd(text.toStdWString());
}

// The main window as toolbars see it: its screen-change event and its liveness.
using CFrameHost = CTestFrame;

// The cast is valid because the main macro at the end of the file runs the tests inside a
// CTestApp. With a plain QApplication it would be undefined behaviour.
CTestApp *App()
{
    return static_cast<CTestApp *>(qApp);
}

// Action texts in order; separators read "|".
QStringList Texts(const QWidget *widget)
{
    // Takes a QWidget, because menus, menu bars and toolbars alike keep their entries in the
    // widget's action list.
    QStringList texts;
    const QList<QAction *> actions = widget->actions();
    for (const QAction *action : actions)
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

QString Message(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Runs call and gives the message of the exception of type E it throws; a null string
// when it throws nothing.
template<typename E> QString ThrownBy(const std::function<void()> &call)
{
    // An exception of another type is not caught here. It leaves the function and fails the test,
    // so a caller also checks the type.
    try {
        call();
    } catch (const E &error) {
        return Message(error);
    }
    // Null and not merely empty: callers use isNull() to tell "nothing thrown" from an exception
    // with an empty message.
    return QString();
}

const QString kInvalidPath = QStringLiteral("Menu exception: Invalid Menu Path!!!");
// The message quotes the condition that failed, so the expected text changes with that condition.
// It allows -1 or an index below the number of items; with 3 items, 3 is refused.
const QString kBadPosition = QStringLiteral(
    "Internal exception: (nPos == -1) || ((0 <= nPos) && (nPos < (int) m_aSubItems.size()))");

// Selects the kind of host in the data-driven tests. The tables store it as int, which the test
// data can hold without a type registration.
enum Kind { MenuKind, ToolbarKind, ContextKind };

} // namespace

class tst_menus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void positions_data();
    void positions();
    void topLevelOrder_data();
    void topLevelOrder();
    void liteAndFullSets();
    void windowsMenuRebuiltKeepsItsItems();
    void liteModeTitleOnlyInFullSetIsCreatedOnce();
    void existingTopLevelTitleIsReused();
    void menuPath_data();
    void menuPath();
    void emptyPathIsTheBar();
    void sameCommandInTwoMenus();
    void shortcuts_data();
    void shortcuts();
    void removeItem();
    void subMenuMaxSize_data();
    void subMenuMaxSize();
    void contextDuplicateText();
    void contextTemporaryRemoveAllReleases();
    void contextStateAskedAtEachBuild();
    void contextTemporarySubMenuIsPermanent();
    void contextBuildStructure();
    void contextUnsupported();
    void contextManager();
    void toolbarNames();
    void toolbarSameCommandAsMenu();
    void toolbarGetSubMenu();
    void toolbarDestroyStopsCommands();
    void toolbarIconSize();
    void toolbarDynamicInit();

private:
    // Each test makes its own storage, so commands registered in one cannot be taken for
    // duplicates in another. It has to be created before the menus and toolbars that use it, so
    // that it is destroyed after them.
    std::unique_ptr<CRegistryCommandsStorage> MakeStorage()
    {
        return std::make_unique<CRegistryCommandsStorage>(App());
    }

    // Holds the language file and the settings files, and is removed with the test object.
    QTemporaryDir m_dir;
    // Replaced before each test function or table row, and reachable for the code under test
    // through the application object.
    std::unique_ptr<CTERegistryManager> m_pRegistry;
};

void tst_menus::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A translated interface: menu texts are shown translated, paths stay English.
    const QList<QPair<QString, QString>> lexemes = {
        {QStringLiteral("&File"), QStringLiteral("&Fichier")},
        {QStringLiteral("Recent Files"), QStringLiteral("Fichiers r\u00e9cents")},
        {QStringLiteral("Open"), QStringLiteral("Ouvrir")},
        {QStringLiteral("Run"), QStringLiteral("Ex\u00e9cuter")},
    };
    // The language file is built with a writer, which takes care of the escaping: "&File" has to
    // appear as "&amp;File" in an attribute.
    QByteArray content;
    QXmlStreamWriter writer(&content);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("LanguageSupport"));
    for (const auto &lexeme : lexemes) {
        writer.writeEmptyElement(QStringLiteral("Lexem"));
        writer.writeAttribute(QStringLiteral("english"), lexeme.first);
        writer.writeAttribute(QStringLiteral("current"), lexeme.second);
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    QFile file(m_dir.filePath(QStringLiteral("French.xml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing flushes the content to disk, which must happen before the loader opens the file by
    // its name.
    file.close();
    // The translation stays loaded for the whole run. Texts that are not in the list, such as
    // "&Tools" or "Close", are shown unchanged, which is why expected values mix both languages.
    QVERIFY(TE::Polyglot::CPolyglot::LoadLexemes(file.fileName().toStdWString()));
}

void tst_menus::init()
{
    // The counter gives each call a new file: settings1.ini, settings2.ini and so on. A hot key
    // that one table row stores is therefore not seen by the next.
    static int round = 0;
    const QString ini = m_dir.filePath(QStringLiteral("settings%1.ini").arg(++round));
    m_pRegistry = std::make_unique<CTERegistryManager>();
    m_pRegistry->Init(
        App(), L"Software\\Tessel\\TesselIDE\\", new QSettings(ini, QSettings::IniFormat));
    // Puts the application back to known values, since single tests change its scale, screen size
    // and main frame.
    App()->m_pRegistry = m_pRegistry.get();
    App()->m_fScale = 1.0f;
    App()->m_screenSize = QSize(1920, 1080);
    App()->m_pMainFrame = nullptr;
}

void tst_menus::cleanup()
{
    // Also runs after a test that stopped at a failed check. Such a test may have left a pointer
    // to a frame that was a local variable, so it is cleared here.
    App()->m_pMainFrame = nullptr;
    // The application lets go of the registry before the object is destroyed, so it is not left
    // with a dangling pointer.
    App()->m_pRegistry = nullptr;
    m_pRegistry.reset();
}

// ---------------------------------------------------------------------------------------
// Insertion positions

void tst_menus::positions_data()
{
    // The kind, whether a separator or a command is inserted, the number of items already there
    // and the position asked for.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("separator");
    QTest::addColumn<int>("existing");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expected"); // index of the new item; -1: refused

    // Menus and toolbars share one expected index and context menus have their own, because the
    // two treat positions beyond the end differently.
    struct SCase
    {
        const char *name;
        int existing;
        int position;
        int menuIndex;
        int contextIndex;
    };
    // The kinds agree on -1 and on positions of existing items. At or past the count, menus and
    // toolbars append while a context menu refuses. With 3 items, position 3 gives index 3 in a
    // menu and an exception in a context menu; in an empty context menu even 0 is refused.
    const SCase cases[] = {
        {"-1 appends", 3, -1, 3, 3},
        {"0 goes first", 3, 0, 0, 0},
        {"inside goes before that item", 3, 1, 1, 1},
        {"last index goes before the last", 3, 2, 2, 2},
        {"equal to count", 3, 3, 3, -1},
        {"beyond count", 3, 7, 3, -1},
        {"-1 into empty", 0, -1, 0, 0},
        {"0 into empty", 0, 0, 0, -1},
    };
    const std::pair<Kind, const char *> kinds[]
        = {{MenuKind, "menu"}, {ToolbarKind, "toolbar"}, {ContextKind, "context"}};
    // Three kinds, two item types and eight cases give 48 rows, with names such as "menu command:
    // -1 appends".
    for (const auto &kind : kinds) {
        for (bool separator : {false, true}) {
            for (const SCase &c : cases) {
                const int expected = kind.first == ContextKind ? c.contextIndex : c.menuIndex;
                QTest::addRow("%s %s: %s", kind.second, separator ? "separator" : "command", c.name)
                    << int(kind.first) << separator << c.existing << c.position << expected;
            }
        }
    }
}

void tst_menus::positions()
{
    QFETCH(int, kind);
    QFETCH(bool, separator);
    QFETCH(int, existing);
    QFETCH(int, position);
    QFETCH(int, expected);

    auto storage = MakeStorage();
    QMenu menu;
    CSimpleToolbar toolbar;
    CContextMenuManager manager(storage.get());
    // Used for menus and context menus. Toolbars have no such node here and are called directly,
    // which is why the helpers below ask for the kind.
    MenuItemPtr node;
    std::function<QStringList()> texts;
    // Each branch prepares one host and a way to read its entries, so the rest of the test is the
    // same for the three kinds.
    switch (kind) {
    case MenuKind:
        node.reset(new CMenuItem(&menu, storage.get()));
        texts = [&menu] { return Texts(&menu); };
        break;
    case ToolbarKind:
        QCOMPARE(toolbar.Init(nullptr, storage.get()), 1);
        texts = [&toolbar] { return Texts(&toolbar); };
        break;
    default: {
        TE::SDK::IContextMenu *context = manager.CreateContextMenu(0);
        node = context->GetMenuItem({});
        // A context menu has no widget until it is built, so each reading builds a new one and
        // deletes it. The pointer is captured by value because the variable ends with this block.
        texts = [context] {
            std::unique_ptr<QMenu> built(static_cast<CContextMenu *>(context)->BuildMenu());
            return Texts(built.get());
        };
    }
    }
    // Ownership passes to the host when the insertion succeeds. The exception is thrown on after
    // the release, so that ThrownBy can still read its message.
    auto insertCommand = [&](const QString &text, int pos) {
        ICommand *command = Cmd(text.toStdWString());
        try {
            if (kind == ToolbarKind)
                toolbar.AddCommand(command, pos);
            else
                node->InsertCommand(command, pos);
        } catch (...) {
            // Refused before registration: the command is still the caller's.
            command->Release();
            throw;
        }
    };
    QStringList before;
    // The existing items are appended with -1, which is valid for each kind, even when there is
    // nothing in it yet.
    for (int i = 0; i < existing; ++i) {
        insertCommand(QStringLiteral("C%1").arg(i), -1);
        before << QStringLiteral("C%1").arg(i);
    }
    // Checks the starting point first, so that a later difference can be put down to the new item.
    QCOMPARE(texts(), before);

    const QString newText = separator ? QStringLiteral("|") : QStringLiteral("New");
    auto insertNew = [&] {
        if (!separator)
            insertCommand(newText, position);
        else if (kind == ToolbarKind)
            toolbar.AddSeparator(position);
        else
            node->InsertSeparator(position);
    };
    if (expected < 0) {
        // A refusal must leave the items as they were, not only report an error.
        QCOMPARE(ThrownBy<TE::Base::CWorkError>(insertNew), kBadPosition);
        QCOMPARE(texts(), before);
        return;
    }
    insertNew();
    QStringList after = before;
    // The new item takes the expected index and pushes the rest back: position 1 among C0, C1, C2
    // gives C0, New, C1, C2.
    after.insert(expected, newText);
    QCOMPARE(texts(), after);
}

// ---------------------------------------------------------------------------------------
// The menu bar

void tst_menus::topLevelOrder_data()
{
    // The bar has a rule of its own: -1 puts a menu first, whereas inside a menu the same value
    // appends.
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("3 goes before the former fourth")
        << 3 << QStringList{"M0", "M1", "M2", "New", "M3"};
    QTest::newRow("-1 goes first") << -1 << QStringList{"New", "M0", "M1", "M2", "M3"};
    QTest::newRow("0 goes first") << 0 << QStringList{"New", "M0", "M1", "M2", "M3"};
    QTest::newRow("1 goes second") << 1 << QStringList{"M0", "New", "M1", "M2", "M3"};
    QTest::newRow("above all appends") << 10 << QStringList{"M0", "M1", "M2", "M3", "New"};
}

void tst_menus::topLevelOrder()
{
    QFETCH(int, position);
    QFETCH(QStringList, expected);

    auto storage = MakeStorage();
    QMenuBar bar;
    CTEMenu menu(storage.get(), &bar);
    // M0 to M3 get the positions 0 to 3, so the number in a title is also its place before the new
    // menu comes in.
    for (int i = 0; i < 4; ++i)
        menu.InsertSubMenu(Title(QStringLiteral("M%1").arg(i)), i);
    menu.InsertSubMenu(Title(QStringLiteral("New")), position);

    // Positions are renumbered to the indices, so a later 4 goes before the fifth.
    menu.InsertSubMenu(Title(QStringLiteral("Z")), 4);
    // Mirrors the insertion of Z in the expected list. In the first row M0, M1, M2, New, M3
    // becomes M0, M1, M2, New, Z, M3.
    expected.insert(4, QStringLiteral("Z"));

    // The menus were inserted in lite mode, which puts them into both sets. Full and lite must
    // therefore show the same order.
    menu.ShowMenuSet(false, true);
    QCOMPARE(Texts(&bar), expected);
    menu.ShowMenuSet(true, true);
    QCOMPARE(Texts(&bar), expected);
}

void tst_menus::windowsMenuRebuiltKeepsItsItems()
{
    // A main frame whose menu is a real one, in its lite state as the frame hands it out.
    struct CMenuFrame : CTestFrame
    {
        // Set by the test and not owned; the menu must live as long as the frame is in use.
        CTEMenu *m_pMenu = nullptr;
        // The control under test asks the frame for the menu. Lite mode has to be on at that
        // moment, so that what it inserts goes into both sets.
        TE::SDK::IMenu *EnterLiteMenuMode() override
        {
            m_pMenu->SetLiteMode(true);
            return m_pMenu;
        }
    };
    auto storage = MakeStorage();
    QMenuBar bar;
    CTEMenu menu(storage.get(), &bar);
    // Seven menus stand in the bar beforehand, so a Windows menu added behind them has the index
    // 7.
    for (const char *title : {"&File", "&Search", "&View", "&Debug", "&Project", "Plug&ins", "&Tools"})
        menu.InsertSubMenu(Title(QLatin1String(title)), -1);
    CMenuFrame frame;
    frame.m_pMenu = &menu;
    App()->m_pMainFrame = &frame;
    const auto windowsItems = [&menu] { return menu.GetMenuItem({L"&Windows"})->GetCount(); };
    {
        // The control finds the frame through the application object, so the frame is set before
        // this line. The menu has its items as soon as the control exists. The block ends the
        // control while the frame is still in place.
        CWindowsCtrl windows(App());
        QCOMPARE(windowsItems(), 3);
        // The frame raises its menu event again: the menu is rebuilt, not added to.
        frame.sigFillMenu(&menu);
        // Raised a second time: a handler that only added items would go beyond 3 here.
        frame.sigFillMenu(&menu);
        QCOMPARE(windowsItems(), 3);
        menu.ShowMenuSet(true, true);
        // The rebuilds must neither move the menu nor add a second one further forward.
        QCOMPARE(Texts(&bar).indexOf(QStringLiteral("&Windows")), 7);
    }
    App()->m_pMainFrame = nullptr;
}

void tst_menus::liteAndFullSets()
{
    auto storage = MakeStorage();
    QMenuBar bar;
    CTEMenu menu(storage.get(), &bar);
    // A new menu starts in lite mode with the lite set shown. The two are separate settings:
    // SetLiteMode decides where insertions go, ShowMenuSet which set the bar displays.
    QVERIFY(menu.IsLiteMode());
    QVERIFY(menu.IsLiteSetShown());

    MenuItemPtr file = menu.InsertSubMenu(Title(QStringLiteral("&File")), 0);
    // In lite mode an insertion returns a node over two menus, one for each set. The cast tells it
    // from the plain node that is returned with lite mode off.
    auto *both = dynamic_cast<CMFMenuItem *>(file.get());
    QVERIFY(both);
    QVERIFY(both->GetLiteMenu() != both->GetFullMenu());
    // Not in the bar until it is rebuilt.
    QVERIFY(bar.actions().isEmpty());

    menu.SetLiteMode(false);
    MenuItemPtr tools = menu.InsertSubMenu(Title(QStringLiteral("&Tools")), 1);
    QVERIFY(!dynamic_cast<CMFMenuItem *>(tools.get()));

    // Lite mode is off by now but the lite set is still the one on display, so the rebuilt bar has
    // no "&Tools".
    menu.Rebuild();
    QCOMPARE(Texts(&bar), QStringList{"&Fichier"});
    QCOMPARE(menu.GetCount(), 1);
    // The first argument chooses the set, false for the full one; the second forces a rebuild even
    // when that set is already shown.
    menu.ShowMenuSet(false, false);
    QCOMPARE(Texts(&bar), (QStringList{"&Fichier", "&Tools"}));
    QCOMPARE(menu.GetCount(), 2);

    // An unchanged choice leaves the bar alone unless forced.
    bar.clear();
    // The bar was emptied behind the menu's back. That it stays empty proves that nothing was
    // rebuilt.
    menu.ShowMenuSet(false, false);
    QVERIFY(bar.actions().isEmpty());
    menu.ShowMenuSet(false, true);
    QCOMPARE(Texts(&bar), (QStringList{"&Fichier", "&Tools"}));

    // A node over both copies: commands and separators go to both, actions to the full
    // copy only, and the count is the lite copy's.
    ICommand *open = Cmd(L"Open");
    // The last argument makes the entry the default one. On a node over both sets this marks the
    // entry in the lite copy only.
    QAction *action = file->InsertCommand(open, -1, 1);
    file->InsertSeparator(0);
    auto *extra = new QAction(QStringLiteral("Extra"), both->GetFullMenu());
    file->InsertAction(extra, -1);
    QCOMPARE(Texts(both->GetLiteMenu()), (QStringList{"|", "Ouvrir"}));
    QCOMPARE(Texts(both->GetFullMenu()), (QStringList{"|", "Ouvrir", "Extra"}));
    // Both copies hold the same action object, not two alike.
    QCOMPARE(both->GetLiteMenu()->actions().at(1), action);
    QCOMPARE(both->GetFullMenu()->actions().at(1), action);
    QCOMPARE(both->GetLiteMenu()->defaultAction(), action);
    QVERIFY(!both->GetFullMenu()->defaultAction());
    // The lite copy has a separator and one command, the full copy has "Extra" as well. The 2
    // shows which of them is counted.
    QCOMPARE(file->GetCount(), 2);

    // With lite mode off, the path gives the full copy only.
    MenuItemPtr found = menu.GetMenuItem({L"&File"});
    QVERIFY(!dynamic_cast<CMFMenuItem *>(found.get()));
    QCOMPARE(static_cast<CMenuItem *>(found.get())->GetMenu(), both->GetFullMenu());
    menu.SetLiteMode(true);
    // The same path now gives a new node over the two menus made earlier; neither menu was created
    // again.
    found = menu.GetMenuItem({L"&File"});
    auto *foundBoth = dynamic_cast<CMFMenuItem *>(found.get());
    QVERIFY(foundBoth);
    QCOMPARE(foundBoth->GetLiteMenu(), both->GetLiteMenu());
    QCOMPARE(foundBoth->GetFullMenu(), both->GetFullMenu());

    // Empties both copies, including "Extra", which was in the full one alone.
    file->RemoveAll();
    QCOMPARE(both->GetLiteMenu()->actions().size(), 0);
    QCOMPARE(both->GetFullMenu()->actions().size(), 0);
}

void tst_menus::liteModeTitleOnlyInFullSetIsCreatedOnce()
{
    auto storage = MakeStorage();
    QMenuBar bar;
    CTEMenu menu(storage.get(), &bar);
    menu.InsertSubMenu(Title(QStringLiteral("&File")), 0);
    menu.SetLiteMode(false);
    MenuItemPtr toolsFull = menu.InsertSubMenu(Title(QStringLiteral("&Tools")), 1);
    // Remembered so that the test can check later that the full menu was reused and not replaced.
    QMenu *fullTools = static_cast<CMenuItem *>(toolsFull.get())->GetMenu();
    ICommand *options = Cmd(L"Options");
    toolsFull->InsertCommand(options);

    menu.SetLiteMode(true);
    // In lite mode a path must resolve in both sets. "&Tools" is missing from the lite one, so the
    // path counts as invalid although the full menu exists.
    QCOMPARE(ThrownBy<TE::SDK::CMenuException>([&] { menu.GetMenuItem({L"&Tools"}); }),
             kInvalidPath);

    // Supplies the missing lite copy and joins it with the full menu that is already there.
    MenuItemPtr tools = menu.InsertSubMenu(Title(QStringLiteral("&Tools")), 1);
    auto *both = dynamic_cast<CMFMenuItem *>(tools.get());
    QVERIFY(both);
    QCOMPARE(both->GetFullMenu(), fullTools);

    // Shown in turn, each set must list "&Tools" once. A second full copy would appear here as a
    // repeated title.
    menu.ShowMenuSet(false, true);
    QCOMPARE(Texts(&bar), (QStringList{"&Fichier", "&Tools"}));
    menu.ShowMenuSet(true, true);
    QCOMPARE(Texts(&bar), (QStringList{"&Fichier", "&Tools"}));

    ICommand *build = Cmd(L"Build");
    tools->InsertCommand(build);
    // Commands inserted before the two were joined stay in the full copy alone; later ones go to
    // both.
    QCOMPARE(Texts(fullTools), (QStringList{"Options", "Build"}));
    QCOMPARE(Texts(both->GetLiteMenu()), QStringList{"Build"});
    // From now on the path resolves in both sets.
    QVERIFY(dynamic_cast<CMFMenuItem *>(menu.GetMenuItem({L"&Tools"}).get()));
}

void tst_menus::existingTopLevelTitleIsReused()
{
    SProbe title;
    auto storage = MakeStorage();
    QMenuBar bar;
    CTEMenu menu(storage.get(), &bar);
    MenuItemPtr first = menu.InsertSubMenu(Title(QStringLiteral("&File")), 0);
    // The title is already in the bar, so no second menu is made and the bar's existing menu is
    // returned.
    MenuItemPtr again = menu.InsertSubMenu(new CProbeCmd(&title, L"&File"), 5);
    // The title command was taken over but is not needed, so it must have been deleted and not
    // leaked.
    QVERIFY(title.released);
    QCOMPARE(static_cast<CMenuItem *>(again.get())->GetMenu(),
             static_cast<CMenuItem *>(first.get())->GetMenu());
    menu.ShowMenuSet(false, true);
    QCOMPARE(Texts(&bar), QStringList{"&Fichier"});
}

void tst_menus::menuPath_data()
{
    // A path is matched against the English texts as they were given, with the "&". Each element
    // but the last has to lead to a sub-menu, and so does the last one.
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("title"); // null: the path does not resolve

    QTest::newRow("top-level by English title") << QStringList{"&File"} << "&Fichier";
    QTest::newRow("sub-menu by English text")
        << QStringList{"&File", "Recent Files"} << QStringLiteral("Fichiers r\u00e9cents");
    QTest::newRow("deeper sub-menu")
        << QStringList{"&File", "Recent Files", "Projects"} << "Projects";
    // The bar shows this text, yet it is not a key: paths keep working when the language of the
    // interface changes.
    QTest::newRow("translated top-level title") << QStringList{"&Fichier"} << QString();
    QTest::newRow("title without its &") << QStringList{"File"} << QString();
    QTest::newRow("second element a plain command") << QStringList{"&File", "Open"} << QString();
    QTest::newRow("unknown sub-menu") << QStringList{"&File", "Missing"} << QString();
    QTest::newRow("unknown top-level") << QStringList{"&Edit"} << QString();
    // "Clear" is a command without a menu beneath it, so the path cannot go on to "More".
    QTest::newRow("past a command")
        << QStringList{"&File", "Recent Files", "Clear", "More"} << QString();
}

void tst_menus::menuPath()
{
    QFETCH(QStringList, path);
    QFETCH(QString, title);

    auto storage = MakeStorage();
    QMenuBar bar;
    CTEMenu menu(storage.get(), &bar);
    // With lite mode off the nodes are plain CMenuItem objects over one menu, whose title can be
    // read directly.
    menu.SetLiteMode(false);
    MenuItemPtr file = menu.InsertSubMenu(Title(QStringLiteral("&File")), 0);
    MenuItemPtr recent = file->InsertSubMenu(Title(QStringLiteral("Recent Files")));
    recent->InsertSubMenu(Title(QStringLiteral("Projects")));
    ICommand *clear = Cmd(L"Clear");
    recent->InsertCommand(clear);
    ICommand *open = Cmd(L"Open");
    // Inserted at 0, "Open" stands in front of the sub-menu, so the search for "Recent Files" has
    // to pass a command first.
    file->InsertCommand(open, 0);

    MenuPath vPath;
    for (const QString &element : path)
        vPath.push_back(element.toStdWString());
    // A null title marks the rows whose path must be refused; the message has to match as well.
    if (title.isNull()) {
        QCOMPARE(ThrownBy<TE::SDK::CMenuException>([&] { menu.GetMenuItem(vPath); }), kInvalidPath);
        return;
    }
    MenuItemPtr node = menu.GetMenuItem(vPath);
    auto *item = dynamic_cast<CMenuItem *>(node.get());
    QVERIFY(item);
    QCOMPARE(item->GetMenu()->title(), title);
}

void tst_menus::emptyPathIsTheBar()
{
    auto storage = MakeStorage();
    QMenuBar bar;
    CTEMenu menu(storage.get(), &bar);
    MenuItemPtr root = menu.GetMenuItem({});
    // Without a reference set, the node for the empty path points straight at the menu object.
    QCOMPARE(dynamic_cast<CTEMenu *>(root.get()), &menu);
    // Dropped before the reference is set, so the next lookup cannot pass because of this one.
    root.reset();

    // The menu is a local variable, so the shared pointer gets a deleter that does nothing. The
    // usual one would call delete on an object on the stack.
    const MenuItemPtr reference(static_cast<TE::SDK::IMenuItem *>(&menu),
                                [](TE::SDK::IMenuItem *) {});
    menu.SetRootReference(reference);
    root = menu.GetMenuItem({});
    QCOMPARE(root, reference);

    // The bar takes top-level menus only.
    using CNotImplemented = TE::Base::CNotImplementedYetError;
    // This command lives on the stack, so it must not end up in the storage, which deletes what it
    // holds. The bar has to refuse it before registration, and the empty list below confirms that.
    TE::SDK::CEmptyCmd open(L"Open");
    ICommand *command = &open;
    QVERIFY(!ThrownBy<CNotImplemented>([&] { root->InsertCommand(command); }).isNull());
    QVERIFY(!ThrownBy<CNotImplemented>([&] { root->InsertSeparator(); }).isNull());
    QVERIFY(!ThrownBy<CNotImplemented>([&] { root->InsertAction(nullptr, -1); }).isNull());
    QVERIFY(!ThrownBy<CNotImplemented>([&] { root->RemoveItem(L"Open"); }).isNull());
    QVERIFY(!ThrownBy<CNotImplemented>([&] { root->RemoveAll(); }).isNull());
    QVERIFY(storage->GetCommands().empty());

    // Through the root the bar gets its top-level menus.
    root->InsertSubMenu(Title(QStringLiteral("&File")), 0);
    QCOMPARE(root->GetCount(), 1);
}

void tst_menus::sameCommandInTwoMenus()
{
    SProbe first;
    SProbe second;
    auto storage = MakeStorage();
    QMenu menuA;
    QMenu menuB;
    QMenu menuC;
    CMenuItem a(&menuA, storage.get());
    CMenuItem b(&menuB, storage.get());
    CMenuItem c(&menuC, storage.get());

    ICommand *command = new CProbeCmd(&first, L"Open");
    // A copy of the pointer is passed, because the insertion may change its argument. The original
    // is kept for the comparison below.
    ICommand *same = command;
    QAction *inA = a.InsertCommand(same);
    QAction *inB = b.InsertCommand(same);
    // The same command object in a second menu gets an action of its own, but both actions carry
    // the same command id.
    QVERIFY(inA != inB);
    QCOMPARE(static_cast<CTEAction *>(inA)->GetCommandId(),
             static_cast<CTEAction *>(inB)->GetCommandId());

    ICommand *duplicate = new CProbeCmd(&second, L"Open");
    // This is another object with the same name and text. The new object is deleted, the pointer
    // is redirected to the registered command, and the first action is put into this menu as well.
    QAction *inC = c.InsertCommand(duplicate);
    QCOMPARE(inC, inA);
    QCOMPARE(duplicate, command);
    QVERIFY(second.released);
    QCOMPARE(menuC.actions(), QList<QAction *>{inA});
    // Three insertions leave a single registered command.
    QCOMPARE(storage->GetCommands().size(), size_t(1));

    // inC is the action of the first menu and inB a separate one. Both lead to the one command,
    // which therefore counts two runs.
    inC->trigger();
    inB->trigger();
    QCOMPARE(first.executed, 2);
}

void tst_menus::shortcuts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("unassigned");
    QTest::addColumn<QList<QKeySequence>>("expected");

    // The key the command proposes by itself, in the form in which an action reports it.
    const QList<QKeySequence> ctrlO{QKeySequence(Qt::CTRL | Qt::Key_O)};
    QTest::newRow("menu: default hotkey") << int(MenuKind) << false << ctrlO;
    QTest::newRow("menu: unassigned") << int(MenuKind) << true << QList<QKeySequence>();
    QTest::newRow("toolbar: default hotkey") << int(ToolbarKind) << false << ctrlO;
    QTest::newRow("toolbar: unassigned") << int(ToolbarKind) << true << QList<QKeySequence>();
}

void tst_menus::shortcuts()
{
    QFETCH(int, kind);
    QFETCH(bool, unassigned);
    QFETCH(QList<QKeySequence>, expected);

    // The stored choice has to be there before the command is inserted. The key is made of the
    // command's category and text, "Test.Open", and zero in the three values means that the user
    // took the hot key away.
    if (unassigned) {
        m_pRegistry->SetValue(L"CustomHK\\Test.Open", L"Mod", L"0");
        m_pRegistry->SetValue(L"CustomHK\\Test.Open", L"Key", L"0");
        m_pRegistry->SetValue(L"CustomHK\\Test.Open", L"Assigned", L"0");
    }
    auto storage = MakeStorage();
    QMenu menu;
    CMenuItem node(&menu, storage.get());
    CSimpleToolbar toolbar;
    toolbar.Init(nullptr, storage.get());
    ICommand *command
        = new CProbeCmd(nullptr, L"Open", L"CProbeCmd", HotKeys{SHotKey{Qt::Key_O, SHotKey::Ctrl}});
    QAction *action = kind == MenuKind ? node.InsertCommand(command) : toolbar.AddCommand(command);
    // The whole list is compared, so an additional shortcut fails as well as a missing one.
    QCOMPARE(action->shortcuts(), expected);
}

void tst_menus::removeItem()
{
    auto storage = MakeStorage();
    QMenuBar bar;
    CTEMenu menu(storage.get(), &bar);
    MenuItemPtr file = menu.InsertSubMenu(Title(QStringLiteral("&File")), 0);
    // The menu is in lite mode, as it is after construction, so the node is one over both copies.
    auto *both = static_cast<CMFMenuItem *>(file.get());
    ICommand *open = Cmd(L"Open");
    ICommand *close = Cmd(L"Close");
    file->InsertCommand(open);
    file->InsertCommand(close);

    // The displayed text counts, not the English one.
    QCOMPARE(ThrownBy<TE::SDK::CMenuException>([&] { file->RemoveItem(L"Open"); }),
             QStringLiteral("Menu exception: Invalid Menu Name!!!"));
    // The comparison is sensitive to case: "close" does not find "Close".
    QCOMPARE(ThrownBy<TE::SDK::CMenuException>([&] { file->RemoveItem(L"close"); }),
             QStringLiteral("Menu exception: Invalid Menu Name!!!"));
    // The two failed attempts must have removed nothing.
    QCOMPARE(Texts(both->GetFullMenu()), (QStringList{"Ouvrir", "Close"}));

    file->RemoveItem(QStringLiteral("Ouvrir").toStdWString());
    // A removal through the node over both copies has to reach each of them.
    QCOMPARE(Texts(both->GetFullMenu()), QStringList{"Close"});
    QCOMPARE(Texts(both->GetLiteMenu()), QStringList{"Close"});
}

void tst_menus::subMenuMaxSize_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("expected");

    // A sub-menu may take three quarters of the screen in either direction: 1920 x 1080 gives 1440
    // x 810. Fractions are dropped: 1366 x 0.75 = 1024.5 gives 1024, and 767 x 0.75 = 575.25 gives
    // 575.
    QTest::newRow("menu, full HD") << int(MenuKind) << QSize(1920, 1080) << QSize(1440, 810);
    QTest::newRow("menu, truncated") << int(MenuKind) << QSize(1366, 767) << QSize(1024, 575);
    QTest::newRow("toolbar drop-down, full HD")
        << int(ToolbarKind) << QSize(1920, 1080) << QSize(1440, 810);
    QTest::newRow("toolbar drop-down, truncated")
        << int(ToolbarKind) << QSize(1366, 767) << QSize(1024, 575);
}

void tst_menus::subMenuMaxSize()
{
    QFETCH(int, kind);
    QFETCH(QSize, screen);
    QFETCH(QSize, expected);

    // Set before the sub-menu is made, since the limit is read right after its creation.
    App()->m_screenSize = screen;
    auto storage = MakeStorage();
    QMenu menu;
    CMenuItem node(&menu, storage.get());
    CMainToolbar toolbar;
    toolbar.Init(nullptr, storage.get());
    MenuItemPtr sub = kind == MenuKind ? node.InsertSubMenu(Title(QStringLiteral("Sub")))
                                       : toolbar.AddPopupCommand(Cmd(L"Sub"));
    QCOMPARE(static_cast<CMenuItem *>(sub.get())->GetMenu()->maximumSize(), expected);
}

// ---------------------------------------------------------------------------------------
// Context menus

void tst_menus::contextDuplicateText()
{
    auto storage = MakeStorage();
    CContextMenuManager manager(storage.get());
    // The argument of CreateContextMenu chooses the kind: 0 gives an ordinary menu, and the other
    // values used in these tests give a temporary one.
    MenuItemPtr ordinary = manager.CreateContextMenu(0)->GetMenuItem({});
    MenuItemPtr temporary = manager.CreateContextMenu(1)->GetMenuItem({});

    const QString refused = QStringLiteral("Menu exception: Cant't Insert Menu Item!!!");
    ICommand *copy = Cmd(L"Copy");
    ordinary->InsertCommand(copy);
    // Another command (another class name) with the same text.
    ICommand *other = new CProbeCmd(nullptr, L"Copy", L"COtherCmd");
    QCOMPARE(ThrownBy<TE::SDK::CMenuException>([&] { ordinary->InsertCommand(other); }), refused);
    QCOMPARE(ordinary->GetCount(), 1);
    // The refused command stays registered.
    QCOMPARE(storage->GetCommands().size(), size_t(2));
    ordinary->InsertSubMenu(Title(QStringLiteral("More")));
    // A refused title stays with the caller.
    for (const wchar_t *text : {L"Copy", L"More"}) {
        SProbe probe;
        ICommand *title = new CProbeCmd(&probe, text);
        // A title is checked against commands and sub-menus alike: "Copy" is a command in this
        // menu and "More" a sub-menu.
        QCOMPARE(ThrownBy<TE::SDK::CMenuException>([&] { ordinary->InsertSubMenu(title); }),
                 refused);
        // The refused title was not deleted, so the test still owns it and must release it itself.
        // The probe ends with this round of the loop, so the release has to come before that.
        QVERIFY(!probe.released);
        title->Release();
    }
    QCOMPARE(ordinary->GetCount(), 2);

    ICommand *first = Cmd(L"Copy");
    ICommand *second = Cmd(L"Copy");
    // A temporary menu accepts two commands with the same name and text, and keeps both as
    // entries.
    temporary->InsertCommand(first);
    temporary->InsertCommand(second);
    QCOMPARE(temporary->GetCount(), 2);
}

void tst_menus::contextTemporaryRemoveAllReleases()
{
    SProbe a;
    SProbe b;
    SProbe c;
    auto storage = MakeStorage();
    CContextMenuManager manager(storage.get());
    auto *menu = static_cast<CContextMenu *>(manager.CreateContextMenu(1));
    MenuItemPtr root = menu->GetMenuItem({});
    ICommand *first = Cmd(L"First", &a);
    ICommand *second = Cmd(L"Second", &b);
    root->InsertCommand(first);
    root->InsertCommand(second);
    // Commands of a temporary menu do not appear in the list of permanent commands.
    QVERIFY(storage->GetCommands().empty());
    QVERIFY(!a.released);

    // Deletes the commands along with the entries, so the pointers first and second must not be
    // used after this.
    root->RemoveAll();
    QVERIFY(a.released);
    QVERIFY(b.released);
    QCOMPARE(root->GetCount(), 0);

    // The temporary range starts again: the storage's temporary list is empty.
    ICommand *third = Cmd(L"Third", &c);
    root->InsertCommand(third);
    std::unique_ptr<QMenu> built(menu->BuildMenu());
    QCOMPARE(built->actions().size(), 1);
    auto *action = qobject_cast<CTEAction *>(built->actions().at(0));
    QVERIFY(action);
    // The third command gets the first id of the temporary range again. With the earlier two still
    // listed its id would be higher.
    QCOMPARE(action->GetCommandId(), int(CCommandsStorage::kFirstTemporaryId));
    // The reused id must lead to the new command and not to one of those deleted.
    action->trigger();
    QCOMPARE(c.executed, 1);
}

void tst_menus::contextStateAskedAtEachBuild()
{
    SProbe probe;
    auto storage = MakeStorage();
    CContextMenuManager manager(storage.get());
    auto *menu = static_cast<CContextMenu *>(manager.CreateContextMenu(0));
    ICommand *command = Cmd(L"Paste", &probe);
    menu->GetMenuItem({})->InsertCommand(command);

    // Goes through both changes and one repetition, so a state kept from an earlier build would
    // show.
    for (bool enabled : {true, false, false, true}) {
        probe.enabled = enabled;
        // BuildMenu hands the menu over to the caller, so each round deletes its own.
        std::unique_ptr<QMenu> built(menu->BuildMenu());
        QCOMPARE(built->actions().size(), 1);
        QCOMPARE(built->actions().at(0)->isEnabled(), enabled);
    }
}

void tst_menus::contextTemporarySubMenuIsPermanent()
{
    SProbe probe;
    auto storage = MakeStorage();
    CContextMenuManager manager(storage.get());
    auto *menu = static_cast<CContextMenu *>(manager.CreateContextMenu(1));
    MenuItemPtr root = menu->GetMenuItem({});
    MenuItemPtr sub = root->InsertSubMenu(Title(QStringLiteral("Sub")));
    ICommand *command = Cmd(L"Inside", &probe);
    // The sub-menu registers its commands like an ordinary menu, although its parent is a
    // temporary one.
    sub->InsertCommand(command);
    QCOMPARE(storage->GetCommands(), std::vector<ICommand *>{command});
    // Ordinary items refuse a repeated text, also inside a temporary menu.
    ICommand *again = new CProbeCmd(nullptr, L"Inside", L"COtherCmd");
    QVERIFY(!ThrownBy<TE::SDK::CMenuException>([&] { sub->InsertCommand(again); }).isNull());

    std::unique_ptr<QMenu> built(menu->BuildMenu());
    QCOMPARE(built->actions().size(), 1);
    QMenu *subMenu = built->actions().at(0)->menu();
    QVERIFY(subMenu);
    auto *action = qobject_cast<CTEAction *>(subMenu->actions().at(0));
    QVERIFY(action);
    // Permanent ids lie below the temporary range, so the id alone tells the two kinds apart.
    QVERIFY(action->GetCommandId() < int(CCommandsStorage::kFirstTemporaryId));

    // The built menu goes first, so that no action is left when the temporary commands are
    // released. The command of the sub-menu must outlast that release.
    built.reset();
    storage->ReleaseTemporaryCommands();
    QVERIFY(!probe.released);
}

void tst_menus::contextBuildStructure()
{
    SProbe open;
    SProbe save;
    auto storage = MakeStorage();
    CContextMenuManager manager(storage.get());
    auto *menu = static_cast<CContextMenu *>(manager.CreateContextMenu(0));
    MenuItemPtr root = menu->GetMenuItem({});

    // A menu without entries still gives a valid, empty QMenu and not a null pointer.
    std::unique_ptr<QMenu> empty(menu->BuildMenu());
    QVERIFY(empty->actions().isEmpty());

    ICommand *openCmd = Cmd(L"Open", &open);
    ICommand *saveCmd = Cmd(L"Save", &save);
    // The last argument makes this the default entry, which is checked on the built menu further
    // down.
    root->InsertCommand(openCmd, -1, 1);
    root->InsertSeparator();
    MenuItemPtr recent = root->InsertSubMenu(Title(QStringLiteral("Recent Files")));
    recent->InsertCommand(saveCmd);
    root->InsertSubMenu(Title(QStringLiteral("Nothing Yet")));

    std::unique_ptr<QMenu> built(menu->BuildMenu());
    // The built menu shows translated texts, while the entries were given in English.
    QCOMPARE(Texts(built.get()),
             (QStringList{"Ouvrir", "|", QStringLiteral("Fichiers r\u00e9cents"), "Nothing Yet"}));
    const QList<QAction *> actions = built->actions();
    QCOMPARE(built->defaultAction(), actions.at(0));
    QVERIFY(actions.at(0)->shortcuts().isEmpty());
    QVERIFY(actions.at(2)->menu());
    QCOMPARE(Texts(actions.at(2)->menu()), QStringList{"Save"});
    // A sub-menu nobody filled is shown disabled, not as a command.
    QVERIFY(actions.at(3)->menu());
    QVERIFY(!qobject_cast<CTEAction *>(actions.at(3)));
    QVERIFY(!actions.at(3)->isEnabled());

    // Triggers one action at the top and one in the sub-menu, so the path from a built entry to
    // its command is covered at both levels.
    actions.at(0)->trigger();
    actions.at(2)->menu()->actions().at(0)->trigger();
    QCOMPARE(open.executed, 1);
    QCOMPARE(save.executed, 1);
}

void tst_menus::contextUnsupported()
{
    auto storage = MakeStorage();
    CContextMenuManager manager(storage.get());
    TE::SDK::IContextMenu *menu = manager.CreateContextMenu(0);
    // A context menu knows its root only. An empty path gives that root; a path with elements is
    // refused.
    QVERIFY(!ThrownBy<TE::Base::CNotImplementedYetError>([&] {
                 menu->GetMenuItem({L"&File"});
             }).isNull());
    QAction action(nullptr);
    // The action is a local variable, which is harmless as the insertion is refused.
    QVERIFY(!ThrownBy<TE::Base::CNotImplementedYetError>([&] {
                 menu->GetMenuItem({})->InsertAction(&action, -1);
             }).isNull());
    // RemoveItem is accepted and does nothing.
    ICommand *command = Cmd(L"Cut");
    menu->GetMenuItem({})->InsertCommand(command);
    menu->GetMenuItem({})->RemoveItem(L"Cut");
    QCOMPARE(menu->GetMenuItem({})->GetCount(), 1);
}

void tst_menus::contextManager()
{
    auto storage = MakeStorage();
    CContextMenuManager manager(storage.get());
    TE::SDK::IContextMenu *ordinary = manager.CreateContextMenu(0);
    // Another value than 0 or 1, to show that the argument is not limited to those two.
    TE::SDK::IContextMenu *temporary = manager.CreateContextMenu(7);
    QVERIFY(!dynamic_cast<CTemporaryContextMenu *>(ordinary));
    QVERIFY(dynamic_cast<CTemporaryContextMenu *>(temporary));
    QVERIFY(dynamic_cast<CTemporaryContextMenuItem *>(temporary->GetMenuItem({}).get()));

    // A node kept by a component outlives its menu.
    MenuItemPtr kept = ordinary->GetMenuItem({});
    manager.DestroyContextMenu(ordinary);
    // Destroying a null menu must be accepted without effect.
    manager.DestroyContextMenu(nullptr);
    QCOMPARE(kept->GetCount(), 0);
    // Destroying one menu leaves the other menus of the manager alive.
    QCOMPARE(temporary->m_nValid, int(TE::Base::IBase::Alive));
}

// ---------------------------------------------------------------------------------------
// Toolbars

void tst_menus::toolbarNames()
{
    auto storage = MakeStorage();
    CFrameHost frame;
    CMainToolbar main;
    // The number given to the constructor comes back as the owner data. A simple toolbar has no
    // name, while the main one has a fixed name and the dynamic one takes its name from Init.
    CSimpleToolbar simple(3);
    CMainFrameDynamicToolBar dynamic;
    QCOMPARE(QString::fromStdWString(main.GetName()), QStringLiteral("Main Toolbar"));
    QVERIFY(simple.GetName().empty());
    QCOMPARE(simple.GetOwnerData(), 3);
    QCOMPARE(dynamic.Init(&frame, storage.get(), L"Debug Toolbar"), 1);
    QCOMPARE(QString::fromStdWString(dynamic.GetName()), QStringLiteral("Debug Toolbar"));
    QVERIFY(!ThrownBy<TE::Base::CNotImplementedYetError>([&] { main.Reserved2(); }).isNull());

    // Show takes 1 or 0 and acts on the widget itself. No main window is needed for it.
    main.Show(1);
    QVERIFY(!main.isHidden());
    main.Show(0);
    QVERIFY(main.isHidden());
}

void tst_menus::toolbarSameCommandAsMenu()
{
    SProbe first;
    SProbe second;
    auto storage = MakeStorage();
    QMenu menu;
    CMenuItem node(&menu, storage.get());
    CMainToolbar toolbar;
    toolbar.Init(nullptr, storage.get());

    ICommand *command = new CProbeCmd(&first, L"Save");
    ICommand *same = command;
    QAction *inMenu = node.InsertCommand(same);
    // The same rule as in menus: the same command object in a second place gets an action of its
    // own, here owned by the toolbar.
    QAction *own = toolbar.AddCommand(same);
    QVERIFY(own != inMenu);
    QCOMPARE(static_cast<CTEAction *>(own)->GetCommandId(),
             static_cast<CTEAction *>(inMenu)->GetCommandId());
    QCOMPARE(own->parent(), &toolbar);

    ICommand *duplicate = new CProbeCmd(&second, L"Save");
    // An equal but separate object gets the first action registered for the command, which is the
    // one of the menu. Position 0 puts it in front of the toolbar's own.
    QAction *reused = toolbar.AddCommand(duplicate, 0);
    QCOMPARE(reused, inMenu);
    QVERIFY(second.released);
    QCOMPARE(toolbar.actions(), (QList<QAction *>{inMenu, own}));
}

void tst_menus::toolbarGetSubMenu()
{
    auto storage = MakeStorage();
    CMainToolbar toolbar;
    toolbar.Init(nullptr, storage.get());
    // A plain button with the same text comes first and is skipped.
    ICommand *plain = new CProbeCmd(nullptr, L"Run", L"CPlainRun");
    toolbar.AddCommand(plain);
    // The drop-down has the same text but another name, so it is registered as a command of its
    // own beside the plain button.
    MenuItemPtr dropDown = toolbar.AddPopupCommand(new CProbeCmd(nullptr, L"Run", L"CRunMenu"));
    ICommand *build = Cmd(L"Build");
    toolbar.AddCommand(build);

    QCOMPARE(
        Texts(&toolbar),
        (QStringList{QStringLiteral("Ex\u00e9cuter"), QStringLiteral("Ex\u00e9cuter"), "Build"}));
    // "Build" exists but has no menu. It gives a null pointer, just like a text that is not in the
    // toolbar.
    QVERIFY(!toolbar.GetSubMenu(L"Build"));
    QVERIFY(!toolbar.GetSubMenu(L"Missing"));

    // The search uses the English text although the button shows the translated one.
    MenuItemPtr found = toolbar.GetSubMenu(L"Run");
    QVERIFY(found);
    QMenu *menu = static_cast<CMenuItem *>(found.get())->GetMenu();
    // The menu at index 1 is the one returned when the button was added, so entries inserted
    // through either node land in the same drop-down.
    QCOMPARE(menu, toolbar.actions().at(1)->menu());
    QCOMPARE(menu, static_cast<CMenuItem *>(dropDown.get())->GetMenu());
    ICommand *script = Cmd(L"Script");
    found->InsertCommand(script);
    QCOMPARE(Texts(menu), QStringList{"Script"});
    // The drop-down button carries no shortcut and its own id.
    QVERIFY(toolbar.actions().at(1)->shortcuts().isEmpty());
    QVERIFY(static_cast<CTEAction *>(toolbar.actions().at(1))->GetCommandId()
            != static_cast<CTEAction *>(toolbar.actions().at(0))->GetCommandId());
}

void tst_menus::toolbarDestroyStopsCommands()
{
    SProbe shared;
    SProbe kept;
    SProbe duplicate;
    auto storage = MakeStorage();
    QMenu menu;
    CMenuItem node(&menu, storage.get());

    ICommand *sharedCmd = Cmd(L"Shared", &shared);
    QAction *sharedAction = node.InsertCommand(sharedCmd);
    ICommand *keptCmd = Cmd(L"Kept", &kept);
    QAction *keptAction = node.InsertCommand(keptCmd);
    {
        // The block sets the life of the toolbar. The checks after it concern what its destruction
        // leaves behind.
        CSimpleToolbar toolbar;
        toolbar.Init(nullptr, storage.get());
        ICommand *same = sharedCmd;
        // The toolbar is given the very object that the menu uses, so it counts among the
        // toolbar's own commands.
        toolbar.AddCommand(same);
        // A second object of "Kept": released at registration, it matches nothing later.
        ICommand *second = Cmd(L"Kept", &duplicate);
        toolbar.AddCommand(second);
        QVERIFY(duplicate.released);
        // While the toolbar exists the command runs, also from the menu's action.
        sharedAction->trigger();
        QCOMPARE(shared.executed, 1);
    }
    // The toolbar is gone, and with it the shared command is cut off: the menu's action no longer
    // runs it, so the count stays at 1. "Kept" still runs, since the object the toolbar was given
    // for it was not the registered one.
    sharedAction->trigger();
    keptAction->trigger();
    QCOMPARE(shared.executed, 1);
    QCOMPARE(kept.executed, 1);
}

void tst_menus::toolbarIconSize()
{
    CFrameHost frame;
    // The frame and the scale have to be set before the toolbar is made, because it takes its icon
    // size and its subscription from them at that time.
    App()->m_pMainFrame = &frame;
    App()->m_fScale = 1.5f;
    auto toolbar = std::make_unique<CSimpleToolbar>();
    // The basic icon size is 16, so a scale of 1.5 gives 24.
    QCOMPARE(toolbar->iconSize(), QSize(24, 24));

    App()->m_fScale = 1.0f;
    // The new scale alone changes nothing; the size is computed again when the frame reports a
    // change of screen.
    QCOMPARE(toolbar->iconSize(), QSize(24, 24));
    frame.sigScreenChanged();
    QCOMPARE(toolbar->iconSize(), QSize(16, 16));

    // The subscription ends with the toolbar.
    toolbar.reset();
    // No slot may be left: the signal raised next would otherwise call into the deleted toolbar.
    QCOMPARE(frame.sigScreenChanged.num_slots(), size_t(0));
    frame.sigScreenChanged();

    // Without a main frame there is nothing to follow.
    App()->m_pMainFrame = nullptr;
    App()->m_fScale = 2.0f;
    CMainToolbar lone;
    // The size still follows the scale at construction, 16 x 2 = 32, even though there is no frame
    // to subscribe to.
    QCOMPARE(lone.iconSize(), QSize(32, 32));
}

void tst_menus::toolbarDynamicInit()
{
    auto storage = MakeStorage();
    // A plain widget as parent: the dynamic toolbar needs a main frame and must refuse anything
    // else.
    QWidget notAFrame;
    CMainFrameDynamicToolBar toolbar;
    QVERIFY(!ThrownBy<TE::Base::CAccessViolation>([&] {
                 toolbar.Init(&notAFrame, storage.get(), L"Tools");
             }).isNull());
    CFrameHost frame;
    QVERIFY(!ThrownBy<TE::Base::CAccessViolation>([&] {
                 toolbar.Init(&frame, nullptr, L"Tools");
             }).isNull());
    // The failed attempts must not have stored anything, so the same toolbar can still be set up
    // properly on the next line.
    QVERIFY(!toolbar.GetStorage());
    QCOMPARE(toolbar.Init(&frame, storage.get(), L"Tools"), 1);
    QCOMPARE(toolbar.GetOwnerData(), 1);
    QCOMPARE(toolbar.GetOwner(), &frame);

    CSimpleToolbar simple;
    QVERIFY(!ThrownBy<TE::Base::CAccessViolation>([&] { simple.Init(&frame, nullptr); }).isNull());
}

// Supplies the main function with the application object that App() casts to. The tests build
// widgets, so the plain QTEST_GUILESS_MAIN would not do.
TESSEL_TEST_APP_MAIN(tst_menus)
#include "tst_menus.moc"
