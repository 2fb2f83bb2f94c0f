// Commands storage and hotkey manager: ids and identity of commands, running them from
// their actions, state refresh, and hotkeys kept in a real settings file across restarts.

#include "App/App/TERegistryManager.h"
#include "App/CommandStorage/CommandStorage.h"
#include "App/HotKeys/HotKeyManager.h"
#include "App/Menu/TEAction.h"
#include "App/tests/TestApp.h"
#include "Interface/IResourceManager.h"
#include "Interface/SDKImpl.h"

#include <QKeyEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

using namespace TE::SDK;

namespace {

// Checks the command storage together with its hotkey manager, using counting test commands and
// real actions. A command goes through AddCommand(), which gives it an id; an action carrying that
// id is connected to the storage, and triggering it leads back to the command, whose counters show
// what ran. Hotkeys start from the command's defaults, can be overridden by a record in the
// settings, and are pushed to the connected actions. Each test gets a fresh settings directory,
// and restart() rebuilds registry, storage and actions over the same file, which invalidates
// earlier command and action pointers.
const wchar_t kOpenText[] = L"&Open File...";
// A hotkey record is named by category, a dot and the command text, ampersand included: "File"
// from GetCategory() and kOpenText give this one. Changing either in the test command moves the
// record, and the settings checks would then look in the wrong place.
const wchar_t kOpenRecord[] = L"CustomHK\\File.&Open File...";

const SHotKey kCtrlO{Qt::Key_O, SHotKey::Ctrl};
const SHotKey kCtrlShiftO{Qt::Key_O, SHotKey::Ctrl | SHotKey::Shift};
const SHotKey kCtrlP{Qt::Key_P, SHotKey::Ctrl};

// Counters live outside the command because Release() deletes it. The test can still read them
// through its shared pointer after the command is gone.
struct SLog
{
    int executed = 0;
    int released = 0;
};

// Command whose identity, default hotkeys and state are set by the test. Once registered it
// belongs to the storage, which ends its life through Release(), so registered instances must come
// from new. The instances on the stack serve for lookups or as strangers and are not registered.
class CTestCmd : public CEmptyCmd
{
public:
    CTestCmd(std::shared_ptr<SLog> log,
             const std::wstring &text,
             const std::wstring &name = L"CTestCmd",
             int owner = 0,
             HotKeys defaults = {},
             int extData = 7)
        : CEmptyCmd(text, L"open")
        , m_log(std::move(log))
        , m_sName(name)
        , m_nOwner(owner)
        , m_defaults(std::move(defaults))
        , m_nExtData(extData)
    {}

    void Release() override
    {
        // The count has to come first: after delete this, m_log is gone along with the command.
        ++m_log->released;
        delete this;
    }
    HotKeys GetDefaultHotKeys() override { return m_defaults; }
    void Execute(int) override { ++m_log->executed; }
    void Update(ICommandUI *ui) override
    {
        // The two fields are read at the moment of the call, so a test can change them and then
        // see exactly which storage calls ask the command again.
        ui->Enable(m_nEnable);
        ui->SetCheck(m_nCheck);
    }
    std::wstring GetName() override { return m_sName; }
    std::wstring GetCategory() override { return L"File"; }
    int GetOwnerID() override { return m_nOwner; }
    int GetExtData() override { return m_nExtData; }

    int m_nEnable = 1;
    int m_nCheck = 0;

private:
    std::shared_ptr<SLog> m_log;
    std::wstring m_sName;
    int m_nOwner;
    HotKeys m_defaults;
    int m_nExtData;
};

// Icons by key from a map the test fills; stands in for the visual-style icon sets.
class CMapResources : public IResourceManager
{
public:
    QIcon GetIcon(const std::wstring &key) override
    {
        const auto it = m_icons.find(key);
        // An unknown key gives a null icon instead of an entry in the map. The "nope" menu in
        // iconsFollowResourceChanges() depends on that.
        return it == m_icons.end() ? QIcon() : it->second;
    }
    void AddIcons(const std::map<std::wstring, QIcon> &icons) override
    {
        for (const auto &icon : icons)
            m_icons[icon.first] = icon.second;
    }
    // Adding an icon sends no signal. The test emits sigIconsChanged itself, so the reload can be
    // tied to the signal and not to the change in the map.
    void AddIcon(const std::wstring &key, const QIcon &icon) override { m_icons[key] = icon; }

private:
    std::map<std::wstring, QIcon> m_icons;
};

QIcon ColourIcon(const QColor &colour)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

QColor IconColour(const QIcon &icon)
{
    // Samples the middle of the scaled image. With icons from ColourIcon(), filled with one
    // colour, scaling cannot change the result.
    return icon.pixmap(QSize(16, 16)).toImage().pixelColor(8, 8);
}

CTestApp *App()
{
    // The cast is unchecked, so these tests need an application object that really is a CTestApp.
    return static_cast<CTestApp *>(qApp);
}

} // namespace

class tst_commands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // QtTest pairs a slot with its _data slot by name and runs it once per row. init() and
    // cleanup() surround every such run, so rows share no ids, hotkeys or settings.
    void addCommandIdentity_data();
    void addCommandIdentity();
    void invalidCommandRefused();
    void invalidApplicationRefused();
    void findCommandSkipsRemoved();
    void removedCommandIsNotRun();
    void temporaryCommands();
    void getCommandRange_data();
    void getCommandRange();
    void updateCommandUI();
    void commandJudgedWhenRun();
    void keyRefreshesItsCommand_data();
    void keyRefreshesItsCommand();
    void foreignSendersIgnored();
    void destroyedObjectsForgotten();
    void iconsFollowResourceChanges();

    void defaultHotKeyBecomesShortcut();
    void storedRecordAfterRestart_data();
    void storedRecordAfterRestart();
    void unassignSurvivesRestart();
    void resetRestoresDefaults_data();
    void resetRestoresDefaults();
    void resetWithoutDefaults();
    void sharedHotKey();
    void applyPushesToExistingActions();
    void noSettingsStore();
    void hotKeysOfUnknownCommand();

private:
    void startSession();
    void endSession();
    void restart();
    // Takes the command and the id separately, so that tests can build an action whose id does not
    // fit the command.
    CTEAction *bind(ICommand *command, int id);
    CTestCmd *newOpenCommand(HotKeys defaults = {kCtrlO});

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CTERegistryManager> m_registry;
    std::unique_ptr<CRegistryCommandsStorage> m_storage;
    // Parent of the actions made in the tests. Resetting it deletes them together, before the
    // storage they are connected to.
    std::unique_ptr<QObject> m_actionOwner;
    std::shared_ptr<SLog> m_log;
};

void tst_commands::init()
{
    // A new directory for every run means the settings file starts out empty, so a hotkey record
    // can come only from the test itself.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_log = std::make_shared<SLog>();
    startSession();
}

void tst_commands::cleanup()
{
    endSession();
    // A failed check leaves the test early, possibly before it has cleared its pointer to a local
    // resource manager. Clearing it here keeps that pointer from reaching the next test.
    App()->m_pResources = nullptr;
    m_dir.reset();
}

void tst_commands::startSession()
{
    m_registry = std::make_unique<CTERegistryManager>();
    m_registry->Init(
        App(),
        L"Software\\Tessel\\TesselIDE\\",
        new QSettings(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat));
    // The storage gets nothing but the application and has to find the settings through it, so the
    // registry is initialised and published before the storage is made.
    App()->m_pRegistry = m_registry.get();
    m_storage = std::make_unique<CRegistryCommandsStorage>(App());
    m_actionOwner = std::make_unique<QObject>();
}

void tst_commands::endSession()
{
    // Takes down in the reverse order of startSession(): actions while their storage still exists,
    // then the storage while the settings still exist. The application's pointer is cleared before
    // the registry it points to is deleted. Repeated calls do no harm, since resetting an empty
    // pointer does nothing.
    m_actionOwner.reset();
    m_storage.reset();
    App()->m_pRegistry = nullptr;
    m_registry.reset();
}

// A new storage over the same settings file, as at the next start of the program.
void tst_commands::restart()
{
    endSession();
    startSession();
}

// As menus do: shortcuts from the hotkey manager, then connected.
CTEAction *tst_commands::bind(ICommand *command, int id)
{
    auto *action = new CTEAction(QStringLiteral("action"), m_actionOwner.get());
    action->SetCommandId(id);
    // GetHotKeys() gives an empty list for a command outside the hotkey table, such as a temporary
    // one, and the action then has no shortcut.
    action->setShortcuts(
        CCommandsStorage::ToKeySequences(m_storage->GetHotKeyManager()->GetHotKeys(command)));
    m_storage->ConnectAction(action);
    return action;
}

CTestCmd *tst_commands::newOpenCommand(HotKeys defaults)
{
    // Builds an equal command after each restart, because the old one was released with its
    // storage. Its text and category lead to kOpenRecord, which is how a new object finds the
    // settings stored for the old one.
    return new CTestCmd(m_log, kOpenText, L"COpenDocCommand", 0, std::move(defaults));
}

void tst_commands::addCommandIdentity_data()
{
    // Number of unrelated commands registered first. Ids count up from 0, so this is also the id
    // expected for the first command under test.
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("sameObject");
    QTest::addColumn<bool>("firstRemoved");
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<int>("secondOwner");
    QTest::addColumn<bool>("expectSameId");

    // clang-format off
    QTest::newRow("same object, very first command") << 0 << true << false << "A" << "Go" << 1 << true;
    QTest::newRow("same object, later command") << 3 << true << false << "A" << "Go" << 1 << true;
    QTest::newRow("equal copy, very first command") << 0 << false << false << "A" << "Go" << 1 << true;
    QTest::newRow("equal copy, later command") << 2 << false << false << "A" << "Go" << 1 << true;
    // Identity is made of class name, text and owner. This row and the next two change one of them
    // at a time, and each change must lead to a new id.
    QTest::newRow("other owner") << 0 << false << false << "A" << "Go" << 2 << false;
    QTest::newRow("other class name") << 1 << false << false << "B" << "Go" << 1 << false;
    QTest::newRow("other text") << 0 << false << false << "A" << "Go!" << 1 << false;
    // A removed registration no longer counts as the same command.
    QTest::newRow("equal copy of a removed command") << 1 << false << true << "A" << "Go" << 1 << false;
    // clang-format on
}

void tst_commands::addCommandIdentity()
{
    QFETCH(int, before);
    QFETCH(bool, sameObject);
    QFETCH(bool, firstRemoved);
    QFETCH(QString, secondName);
    QFETCH(QString, secondText);
    QFETCH(int, secondOwner);
    QFETCH(bool, expectSameId);

    for (int i = 0; i < before; ++i) {
        // The text differs per command, "Other 0", "Other 1" and so on. Equal texts would make
        // these commands duplicates of one another and the ids would no longer count up.
        ICommand *other = new CTestCmd(m_log, L"Other " + std::to_wstring(i));
        m_storage->AddCommand(other);
    }
    ICommand *first = new CTestCmd(m_log, L"Go", L"A", 1, {}, 42);
    const SCommandReg firstReg = m_storage->AddCommand(first);
    QCOMPARE(firstReg.nID, before);
    QCOMPARE(firstReg.nExtData, 42);
    QCOMPARE(firstReg.sIcon, std::wstring(L"open"));
    // Removal marks the command but keeps its slot: further down it is still found under its id,
    // and the next command gets before + 1.
    if (firstRemoved)
        first->SetRemoved(1);

    ICommand *second
        = sameObject
              ? first
              : new CTestCmd(
                  m_log, secondText.toStdWString(), secondName.toStdWString(), secondOwner, {}, 43);
    // AddCommand() takes the pointer by reference and may redirect it to the command already
    // registered. This copy remembers what was passed in.
    ICommand *const passed = second;
    const SCommandReg secondReg = m_storage->AddCommand(second);

    if (expectSameId) {
        QCOMPARE(secondReg.nID, firstReg.nID);
        // A repeated registration reports -1 as extra data, not the 42 of the first one. Callers
        // can tell by it that nothing new was added.
        QCOMPARE(secondReg.nExtData, -1);
        QCOMPARE(secondReg.sIcon, std::wstring(L"open"));
        QCOMPARE(second, first);
        // The storage releases a redundant copy at once, but must not release the registered
        // object when that same object is passed again. For "equal copy, later command" this gives
        // id 2 for both, three commands in the storage and one release so far.
        QCOMPARE(m_log->released, sameObject ? 0 : 1);
        QCOMPARE(int(m_storage->GetCommands().size()), before + 1);
    } else {
        QCOMPARE(secondReg.nID, before + 1);
        QCOMPARE(secondReg.nExtData, 43);
        QCOMPARE(second, passed);
        QCOMPARE(m_log->released, 0);
        QCOMPARE(int(m_storage->GetCommands().size()), before + 2);
        QCOMPARE(m_storage->GetCommand(secondReg.nID), second);
    }
    QCOMPARE(m_storage->GetCommand(firstReg.nID), first);

    // Every command is released exactly once with the storage.
    const int registered = int(m_storage->GetCommands().size());
    const int releasedBefore = m_log->released;
    // Same order as in endSession(), actions before storage. cleanup() later finds both pointers
    // empty.
    m_actionOwner.reset();
    m_storage.reset();
    QCOMPARE(m_log->released, releasedBefore + registered);
}

void tst_commands::invalidCommandRefused()
{
    // A named variable is needed because the parameter is a reference to a pointer; a plain
    // nullptr would not bind to it.
    ICommand *none = nullptr;
    try {
        m_storage->AddCommand(none);
        QFAIL("a null command was registered");
    } catch (const TE::Base::CAccessViolation &error) {
        QCOMPARE(error.GetSourceFile(), std::string("App/CommandStorage"));
    }

    auto *dead = new CTestCmd(m_log, L"Dead");
    // A command marked dead is refused like a null one, by both the permanent and the temporary
    // registration.
    dead->m_nValid = TE::Base::IBase::Dead;
    ICommand *passed = dead;
    QVERIFY_EXCEPTION_THROWN(m_storage->AddCommand(passed), TE::Base::CAccessViolation);
    QVERIFY_EXCEPTION_THROWN(m_storage->AddTemporaryCommand(passed), TE::Base::CAccessViolation);
    QVERIFY(m_storage->GetCommands().empty());
    QVERIFY(m_storage->GetHotKeyManager()->GetTable().empty());
    // A refused command was not taken over, so the test still owns it. Had it been kept in the
    // list or the hotkey table, the storage would hold a dangling pointer from here on.
    delete dead;
}

void tst_commands::invalidApplicationRefused()
{
    QVERIFY_EXCEPTION_THROWN(CRegistryCommandsStorage{nullptr}, TE::Base::CAccessViolation);
    App()->m_nValid = TE::Base::IBase::Dead;
    try {
        CRegistryCommandsStorage storage(App());
        // The application object is shared by all tests, so its state is restored on both paths.
        // It has to happen before QFAIL, which returns from the function.
        App()->m_nValid = TE::Base::IBase::Alive;
        QFAIL("a storage was made for a dead application");
    } catch (const TE::Base::CAccessViolation &error) {
        App()->m_nValid = TE::Base::IBase::Alive;
        QCOMPARE(error.GetSourceFile(), std::string("App/CommandStorage"));
    }
}

void tst_commands::findCommandSkipsRemoved()
{
    ICommand *open = newOpenCommand();
    m_storage->AddCommand(open);
    // Equal in class name, text and owner, but without the default hotkey, which plays no part in
    // the lookup.
    CTestCmd probe(m_log, kOpenText, L"COpenDocCommand");
    QCOMPARE(m_storage->FindCommand(&probe), open);
    QCOMPARE(m_storage->FindCommandByText(kOpenText), open);
    // The text must match exactly, including case.
    QVERIFY(!m_storage->FindCommandByText(L"&open file..."));

    m_storage->MarkRemoved({open});
    QVERIFY(!m_storage->FindCommand(&probe));
    // Text lookups still see removed commands.
    QCOMPARE(m_storage->FindCommandByText(kOpenText), open);
}

void tst_commands::removedCommandIsNotRun()
{
    ICommand *open = newOpenCommand();
    const int id = m_storage->AddCommand(open).nID;
    // Two actions with one id: either of them runs the command, so one trigger on each gives two
    // executions.
    CTEAction *inMenu = bind(open, id);
    CTEAction *onToolBar = bind(open, id);
    QSignalSpy after(m_storage.get(), &CCommandsStorage::sigAfterOnCommand);

    inMenu->trigger();
    onToolBar->trigger();
    QCOMPARE(m_log->executed, 2);
    QCOMPARE(after.count(), 2);

    // The toolbar that held the command goes away: the menu's action stops running it.
    m_storage->MarkRemoved({open});
    inMenu->trigger();
    onToolBar->trigger();
    QCOMPARE(m_log->executed, 2);
    QCOMPARE(after.count(), 2);
}

void tst_commands::temporaryCommands()
{
    ICommand *permanent = newOpenCommand();
    m_storage->AddCommand(permanent);

    // The permanent command must survive this call, which is what the unchanged release count
    // shows.
    m_storage->ReleaseTemporaryCommands(); // nothing to release
    QCOMPARE(m_log->released, 0);

    // Separate logs tell the two commands apart, since their names, texts and owners are equal.
    auto log1 = std::make_shared<SLog>();
    auto log2 = std::make_shared<SLog>();
    ICommand *t1 = new CTestCmd(log1, L"Temp");
    ICommand *t2 = new CTestCmd(log2, L"Temp");
    const SCommandReg r1 = m_storage->AddTemporaryCommand(t1);
    const SCommandReg r2 = m_storage->AddTemporaryCommand(t2);
    // No duplicate check for temporary commands.
    QCOMPARE(r1.nID, int(CCommandsStorage::kFirstTemporaryId));
    QCOMPARE(r2.nID, int(CCommandsStorage::kFirstTemporaryId) + 1);
    QCOMPARE(r2.nExtData, 7);
    // Temporary commands are kept apart from the permanent ones: GetCommand() does not return
    // them, and they get no entry in the hotkey table.
    QVERIFY(!m_storage->GetCommand(r1.nID));
    QVERIFY(m_storage->GetHotKeyManager()->GetTable().count(t1) == 0);

    CTEAction *action = bind(t2, r2.nID);
    QSignalSpy after(m_storage.get(), &CCommandsStorage::sigAfterOnCommand);
    action->trigger();
    QCOMPARE(log2->executed, 1);
    QCOMPARE(log1->executed, 0);
    QCOMPARE(after.count(), 1);

    m_storage->ReleaseTemporaryCommands();
    QCOMPARE(log1->released, 1);
    QCOMPARE(log2->released, 1);
    action->trigger(); // its command is gone: nothing runs
    QCOMPARE(after.count(), 1);

    ICommand *t3 = new CTestCmd(m_log, L"Temp 3");
    const SCommandReg r3 = m_storage->AddTemporaryCommand(t3);
    // Numbering starts again after a release, so temporary ids are reused. An action kept from
    // before could meet a new command under its old id; the one here holds the second id while the
    // new list has one entry, so nothing runs.
    QCOMPARE(r3.nID, int(CCommandsStorage::kFirstTemporaryId));
    action->trigger(); // a stale id past the new list
    QCOMPARE(m_log->executed, 0);
    bind(t3, r3.nID)->trigger();
    QCOMPARE(m_log->executed, 1);
    QCOMPARE(after.count(), 2);
    // This log is shared by the permanent command and t3. Zero releases means both are still held.
    QCOMPARE(m_log->released, 0);
}

void tst_commands::getCommandRange_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("expectedIndex");

    QTest::newRow("below the first id") << -1 << -1;
    QTest::newRow("first id") << 0 << 0;
    QTest::newRow("last id") << 2 << 2;
    QTest::newRow("one past the last") << 3 << -1;
    // A temporary command really is registered under this id in the test, so the null result shows
    // that GetCommand() covers the permanent list alone.
    QTest::newRow("first temporary id") << int(CCommandsStorage::kFirstTemporaryId) << -1;
}

void tst_commands::getCommandRange()
{
    QFETCH(int, id);
    QFETCH(int, expectedIndex);
    for (int i = 0; i < 3; ++i) {
        ICommand *command = new CTestCmd(m_log, L"Command " + std::to_wstring(i));
        m_storage->AddCommand(command);
    }
    ICommand *temporary = new CTestCmd(m_log, L"Temporary");
    m_storage->AddTemporaryCommand(temporary);

    ICommand *found = m_storage->GetCommand(id);
    if (expectedIndex < 0)
        QVERIFY(!found);
    else
        QCOMPARE(found, m_storage->GetCommands().at(size_t(expectedIndex)));
}

// An action's state may be older than the last key: the command decides when it runs.
void tst_commands::commandJudgedWhenRun()
{
    auto *open = newOpenCommand();
    ICommand *registered = open;
    const int id = m_storage->AddCommand(registered).nID;
    CTEAction *inMenu = bind(open, id);
    CTEAction *onToolBar = bind(open, id);
    m_storage->UpdateCommandUI();
    QVERIFY(inMenu->isEnabled());
    QSignalSpy after(m_storage.get(), &CCommandsStorage::sigAfterOnCommand);

    // It can no longer act: nothing runs, and its actions grey out.
    open->m_nEnable = 0;
    // The action was enabled by the last refresh, but the command is asked again before it runs
    // and refuses. Both actions are refreshed on the way, not just the one triggered.
    inMenu->trigger();
    QCOMPARE(m_log->executed, 0);
    QCOMPARE(after.count(), 0);
    QVERIFY(!inMenu->isEnabled());
    QVERIFY(!onToolBar->isEnabled());

    // It can again, though no refresh has enabled its actions yet.
    open->m_nEnable = 1;
    // This action is still greyed from the refused run above. Its old state does not count,
    // because the command's present answer does.
    onToolBar->trigger();
    QCOMPARE(m_log->executed, 1);
    QCOMPARE(after.count(), 1);

    // A command that says nothing about its state runs.
    ICommand *plain = new CEmptyCmd(L"Plain");
    auto *plainAction = bind(plain, m_storage->AddCommand(plain).nID);
    plainAction->trigger();
    // CEmptyCmd has no counter, so the signal is the evidence that it ran: one from the toolbar
    // action and one from this.
    QCOMPARE(after.count(), 2);
}

void tst_commands::keyRefreshesItsCommand_data()
{
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // True if the key press should make the storage ask the command for its state.
    QTest::addColumn<bool>("refreshed");

    // clang-format off
    QTest::newRow("its key") << QKeySequence(Qt::CTRL | Qt::Key_S) << int(Qt::Key_S) << int(Qt::ControlModifier) << true;
    QTest::newRow("another key") << QKeySequence(Qt::CTRL | Qt::Key_S) << int(Qt::Key_D) << int(Qt::ControlModifier) << false;
    QTest::newRow("other modifiers") << QKeySequence(Qt::CTRL | Qt::Key_S) << int(Qt::Key_S)
                                     << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("a plain key") << QKeySequence(Qt::Key_Delete) << int(Qt::Key_Delete) << int(Qt::NoModifier) << true;
    // The keypad modifier has to be ignored in the comparison, or Delete on the keypad would not
    // match a shortcut stored as plain Delete.
    QTest::newRow("on the keypad") << QKeySequence(Qt::Key_Delete) << int(Qt::Key_Delete) << int(Qt::KeypadModifier) << true;
    // The keyboard reports Shift+Tab as Backtab.
    QTest::newRow("shift+tab as backtab") << QKeySequence(Qt::SHIFT | Qt::Key_Tab) << int(Qt::Key_Backtab)
                                          << int(Qt::ShiftModifier) << true;
    // clang-format on
}

// Before the shortcut map looks for an enabled action, the commands bound to the key
// refresh every action of theirs, and no other command is asked.
void tst_commands::keyRefreshesItsCommand()
{
    QFETCH(QKeySequence, shortcut);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, refreshed);

    auto *save = new CTestCmd(m_log, L"Save");
    ICommand *registered = save;
    const int id = m_storage->AddCommand(registered).nID;
    CTEAction *withKey = bind(save, id);
    // The shortcut is set on the action alone and the hotkey table knows nothing of it, so the
    // match must be made against the actions' own shortcuts.
    withKey->setShortcut(shortcut);
    // Has no shortcut, but belongs to the same command and so must be refreshed along with the
    // action that has one.
    CTEAction *onToolBar = bind(save, id);
    auto *other = new CTestCmd(m_log, L"Other");
    registered = other;
    CTEAction *otherAction = bind(other, m_storage->AddCommand(registered).nID);

    // Disabled only after binding, so the actions still show the old enabled state. An action that
    // turns grey below proves that its command was asked.
    save->m_nEnable = 0;
    other->m_nEnable = 0;
    const QKeyEvent event(QEvent::ShortcutOverride, key, Qt::KeyboardModifiers(modifiers));
    m_storage->UpdateCommandsForKey(&event);
    QCOMPARE(!withKey->isEnabled(), refreshed);
    QCOMPARE(!onToolBar->isEnabled(), refreshed);
    QVERIFY(otherAction->isEnabled());
}

void tst_commands::updateCommandUI()
{
    auto *open = newOpenCommand();
    ICommand *registered = open;
    const int id = m_storage->AddCommand(registered).nID;
    CTEAction *action = bind(open, id);
    auto *temp = new CTestCmd(m_log, L"Temp");
    ICommand *tempRegistered = temp;
    CTEAction *tempAction = bind(temp, m_storage->AddTemporaryCommand(tempRegistered).nID);
    // Set to disabled so that the last check can tell: if UpdateCommandUI() reached temporary
    // commands, tempAction would be grey.
    temp->m_nEnable = 0;

    open->m_nEnable = 0;
    open->m_nCheck = 1;
    m_storage->UpdateCommandUI();
    QVERIFY(!action->isEnabled());
    // The action was not made checkable here; a check state of 1 from the command makes it so.
    QVERIFY(action->isCheckable());
    QVERIFY(action->isChecked());

    open->m_nEnable = 1;
    open->m_nCheck = 0;
    m_storage->UpdateCommandUI();
    QVERIFY(action->isEnabled());
    QVERIFY(!action->isChecked());

    // Removed commands are still asked.
    open->SetRemoved(1);
    open->m_nEnable = 0;
    m_storage->UpdateCommandUI();
    QVERIFY(!action->isEnabled());

    // Actions of temporary commands are not refreshed here.
    QVERIFY(tempAction->isEnabled());
}

void tst_commands::foreignSendersIgnored()
{
    ICommand *open = newOpenCommand();
    const int id = m_storage->AddCommand(open).nID;
    QSignalSpy after(m_storage.get(), &CCommandsStorage::sigAfterOnCommand);

    auto *plain = new QAction(QStringLiteral("plain"), m_actionOwner.get());
    m_storage->ConnectAction(plain);
    plain->trigger();
    // A plain QAction carries no id; it must not be mistaken for one.
    QCOMPARE(m_storage->FindActionById(id), nullptr);

    // One id below the valid range and one under which nothing was registered. Both triggers must
    // pass without a run and without the signal.
    CTEAction *unbound = bind(open, -1);
    unbound->trigger();
    CTEAction *stray = bind(open, 5000);
    stray->trigger();

    QCOMPARE(m_log->executed, 0);
    QCOMPARE(after.count(), 0);
}

void tst_commands::destroyedObjectsForgotten()
{
    ICommand *open = newOpenCommand();
    const int id = m_storage->AddCommand(open).nID;
    CTEAction *first = bind(open, id);
    CTEAction *second = bind(open, id);
    // With several actions under one id, the one connected first is returned. Once it is deleted,
    // the next takes its place.
    QCOMPARE(m_storage->FindActionById(id), first);
    delete first;
    QCOMPARE(m_storage->FindActionById(id), second);
    delete second;
    QCOMPARE(m_storage->FindActionById(id), nullptr);

    CTEPopupMenu *menu = m_storage->CreateIconedPopupMenu(QStringLiteral("Sub"), nullptr, L"open");
    delete menu;
    // Nothing left behind to touch.
    m_storage->UpdateCommandUI();
    m_storage->GetHotKeyManager()->Apply();
    m_storage->ReloadIcons();
}

void tst_commands::iconsFollowResourceChanges()
{
    CMapResources resources;
    resources.AddIcon(L"open", ColourIcon(Qt::red));
    // The resource manager has to be in place before the icon reload is connected, because the
    // connection is made through the application.
    App()->m_pResources = &resources;
    m_storage->ConnectIconReload(App());

    ICommand *open = newOpenCommand();
    const SCommandReg reg = m_storage->AddCommand(open);
    // The icon key comes from the registration result, so the action keeps a key to look up again
    // and not just a finished picture.
    auto *action = new CTEAction(QStringLiteral("Open"), reg.sIcon, m_actionOwner.get());
    action->SetCommandId(reg.nID);
    m_storage->ConnectAction(action);
    QWidget parent;
    CTEPopupMenu *menu = m_storage->CreateIconedPopupMenu(QStringLiteral("Sub"), &parent, L"open");
    QCOMPARE(menu->title(), QStringLiteral("Sub"));
    QCOMPARE(menu->parentWidget(), &parent);
    QCOMPARE(IconColour(action->icon()), QColor(Qt::red));
    QCOMPARE(IconColour(menu->icon()), QColor(Qt::red));

    // Replaces the picture under the same key. The action and the menu change only when the signal
    // makes the storage reload them.
    resources.AddIcon(L"open", ColourIcon(Qt::blue));
    emit resources.sigIconsChanged();
    QCOMPARE(IconColour(action->icon()), QColor(Qt::blue));
    QCOMPARE(IconColour(menu->icon()), QColor(Qt::blue));

    CTEPopupMenu *unknown
        = m_storage->CreateIconedPopupMenu(QStringLiteral("Bare"), &parent, L"nope");
    QVERIFY(unknown->icon().isNull());

    // The storage may outlive the resource manager's subscription and vice versa.
    m_storage.reset();
    emit resources.sigIconsChanged();
    App()->m_pResources = nullptr;
}

void tst_commands::defaultHotKeyBecomesShortcut()
{
    ICommand *open = newOpenCommand();
    const int id = m_storage->AddCommand(open).nID;
    CHotKeyManager *hotKeys = m_storage->GetHotKeyManager();
    QCOMPARE(hotKeys->GetHotKeys(open), HotKeys{kCtrlO});
    CTEAction *action = bind(open, id);
    QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    // Lookup also works from the key to the command, and the default counts as assigned without a
    // stored record.
    QCOMPARE(hotKeys->FindCommand(kCtrlO), open);
    QVERIFY(m_storage->IsHotKeyAssigned(kCtrlO));
    QVERIFY(!m_storage->IsHotKeyAssigned(kCtrlP));
    // Registration alone writes nothing.
    QVERIFY(m_registry->GetValueNames(kOpenRecord).empty());
}

void tst_commands::storedRecordAfterRestart_data()
{
    // Null and empty differ in these columns: a null string leaves the value out of the settings,
    // while "" stores an empty one.
    QTest::addColumn<QString>("mod"); // null: no value stored
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("assigned");
    QTest::addColumn<int>("shortcut"); // 0: none
    QTest::addColumn<int>("hotKeyCount");

    const int ctrlO = Qt::CTRL | Qt::Key_O;
    const int ctrlP = Qt::CTRL | Qt::Key_P;
    // clang-format off
    QTest::newRow("no record") << QString() << QString() << QString() << ctrlO << 1;
    // Values are stored as decimal text. "4" is Ctrl and "80" is the code of the letter P; "5" in
    // a later row adds Shift.
    QTest::newRow("Ctrl+P assigned") << "4" << "80" << "1" << ctrlP << 1;
    QTest::newRow("Ctrl+P, Assigned missing") << "4" << "80" << QString() << ctrlP << 1;
    QTest::newRow("Ctrl+Shift+P") << "5" << "80" << "1" << int(ctrlP | Qt::SHIFT) << 1;
    QTest::newRow("Alt+Meta+F1") << "10" << QString::number(Qt::Key_F1) << "1"
                                 << int(Qt::ALT | Qt::META | Qt::Key_F1) << 1;
    QTest::newRow("unassigned record") << "0" << "0" << "0" << 0 << 0;
    // "0" in Assigned wins over a valid key, and the default Ctrl+O does not come back either.
    QTest::newRow("stored key but unassigned") << "4" << "80" << "0" << 0 << 0;
    // "Mod" marks a customised record; without it the defaults hold.
    QTest::newRow("empty Mod") << "" << "80" << "1" << ctrlO << 1;
    // A damaged record is ignored: the defaults come back.
    QTest::newRow("broken Mod and Key") << "x" << "" << QString() << ctrlO << 1;
    QTest::newRow("broken Key") << "4" << "P" << "1" << ctrlO << 1;
    // An unreadable key makes the whole record void, including its Assigned value. The command
    // gets its default and does not stay without a hotkey.
    QTest::newRow("broken Key, unassigned") << "4" << "P" << "0" << ctrlO << 1;
    // Only "0" means unassigned; other text, like an absent value, counts as assigned.
    QTest::newRow("Assigned other than 0") << "4" << "80" << "yes" << ctrlP << 1;
    // clang-format on
}

void tst_commands::storedRecordAfterRestart()
{
    QFETCH(QString, mod);
    QFETCH(QString, key);
    QFETCH(QString, assigned);
    QFETCH(int, shortcut);
    QFETCH(int, hotKeyCount);

    if (!mod.isNull())
        m_registry->SetValue(kOpenRecord, L"Mod", mod.toStdWString());
    if (!key.isNull())
        m_registry->SetValue(kOpenRecord, L"Key", key.toStdWString());
    if (!assigned.isNull())
        m_registry->SetValue(kOpenRecord, L"Assigned", assigned.toStdWString());
    // The values were written through the old registry object. The new session has to read them
    // back when the command is registered.
    restart();

    ICommand *open = newOpenCommand();
    const int id = m_storage->AddCommand(open).nID;
    CTEAction *action = bind(open, id);
    QCOMPARE(int(m_storage->GetHotKeyManager()->GetHotKeys(open).size()), hotKeyCount);
    const QKeySequence expected = shortcut ? QKeySequence(shortcut) : QKeySequence();
    QCOMPARE(action->shortcut(), expected);

    // bind() has already set the shortcut from GetHotKeys(). Applying the table must give the same
    // result and must not add a second shortcut.
    m_storage->GetHotKeyManager()->Apply();
    QCOMPARE(action->shortcut(), expected);
    QCOMPARE(action->shortcuts().size(), shortcut ? 1 : 0);
}

void tst_commands::unassignSurvivesRestart()
{
    ICommand *open = newOpenCommand();
    int id = m_storage->AddCommand(open).nID;
    CTEAction *action = bind(open, id);
    m_storage->GetHotKeyManager()->Unassign(open);
    QVERIFY(action->shortcuts().isEmpty());
    QVERIFY(!m_storage->IsHotKeyAssigned(kCtrlO));
    // Unassigning writes a record of zeros instead of deleting it. With no record the default
    // Ctrl+O would return at the next start.
    QCOMPARE(m_registry->GetValue(kOpenRecord, L"Mod"), std::wstring(L"0"));
    QCOMPARE(m_registry->GetValue(kOpenRecord, L"Key"), std::wstring(L"0"));
    QCOMPARE(m_registry->GetValue(kOpenRecord, L"Assigned"), std::wstring(L"0"));

    restart();
    // The old command and action ended with the previous session, so both variables are filled
    // again before use.
    open = newOpenCommand();
    id = m_storage->AddCommand(open).nID;
    action = bind(open, id);
    QVERIFY(m_storage->GetHotKeyManager()->GetHotKeys(open).empty());
    QVERIFY(action->shortcuts().isEmpty());
    QVERIFY(!m_storage->IsHotKeyAssigned(kCtrlO));
    // The stored (0, 0) hotkey of an unassigned command is no conflict either.
    QVERIFY(!m_storage->IsHotKeyAssigned(SHotKey()));
}

void tst_commands::resetRestoresDefaults_data()
{
    QTest::addColumn<bool>("all");
    QTest::newRow("ResetToDefault") << false;
    QTest::newRow("ResetAll") << true;
}

void tst_commands::resetRestoresDefaults()
{
    QFETCH(bool, all);
    const HotKeys twoDefaults{kCtrlO, kCtrlShiftO};
    const QList<QKeySequence> twoSequences{QKeySequence(Qt::CTRL | Qt::Key_O),
                                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)};

    ICommand *open = newOpenCommand(twoDefaults);
    m_storage->AddCommand(open);
    // One hotkey replaces the whole list of two defaults, in the table as well as in the settings.
    m_storage->GetHotKeyManager()->SetHotKey(open, kCtrlP);
    QCOMPARE(m_registry->GetValue(kOpenRecord, L"Key"), std::to_wstring(Qt::Key_P));
    QCOMPARE(m_registry->GetValue(kOpenRecord, L"Mod"), std::wstring(L"4"));
    QCOMPARE(m_registry->GetValue(kOpenRecord, L"Assigned"), std::wstring(L"1"));

    restart();
    open = newOpenCommand(twoDefaults);
    int id = m_storage->AddCommand(open).nID;
    CTEAction *action = bind(open, id);
    QCOMPARE(m_storage->GetHotKeyManager()->GetHotKeys(open), HotKeys{kCtrlP});
    QCOMPARE(action->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_P)});

    if (all)
        m_storage->GetHotKeyManager()->ResetAll();
    else
        m_storage->GetHotKeyManager()->ResetToDefault(open);
    QCOMPARE(m_storage->GetHotKeyManager()->GetHotKeys(open), twoDefaults);
    QCOMPARE(action->shortcuts(), twoSequences);
    // A reset deletes the stored values and does not write the defaults in their place. After the
    // next restart the hotkeys come from the command again.
    QVERIFY(m_registry->GetValueNames(kOpenRecord).empty());

    restart();
    open = newOpenCommand(twoDefaults);
    id = m_storage->AddCommand(open).nID;
    action = bind(open, id);
    QCOMPARE(m_storage->GetHotKeyManager()->GetHotKeys(open), twoDefaults);
    QCOMPARE(action->shortcuts(), twoSequences);
}

void tst_commands::resetWithoutDefaults()
{
    ICommand *close = new CTestCmd(m_log, L"&Close");
    const int id = m_storage->AddCommand(close).nID;
    CTEAction *action = bind(close, id);
    CHotKeyManager *hotKeys = m_storage->GetHotKeyManager();
    hotKeys->SetHotKey(close, kCtrlP);
    QCOMPARE(action->shortcuts().size(), 1);

    hotKeys->ResetToDefault(close);
    QVERIFY(hotKeys->GetHotKeys(close).empty());
    QVERIFY(action->shortcuts().isEmpty());
    QVERIFY(!hotKeys->FindCommand(kCtrlP));
    // The entry stays in the table, marked as unassigned. at() would throw if the reset had
    // dropped it.
    QVERIFY(!hotKeys->GetTable().at(close).bAssigned);

    restart();
    close = new CTestCmd(m_log, L"&Close");
    m_storage->AddCommand(close);
    QVERIFY(m_storage->GetHotKeyManager()->GetHotKeys(close).empty());
}

void tst_commands::sharedHotKey()
{
    ICommand *open = newOpenCommand({});
    ICommand *print = new CTestCmd(m_log, L"&Print...");
    CTEAction *openAction = bind(open, m_storage->AddCommand(open).nID);
    CTEAction *printAction = bind(print, m_storage->AddCommand(print).nID);
    CHotKeyManager *hotKeys = m_storage->GetHotKeyManager();

    hotKeys->SetHotKey(open, kCtrlP);
    // The second assignment does not take the key away from the first command; both actions keep
    // Ctrl+P.
    hotKeys->SetHotKey(print, kCtrlP);
    QCOMPARE(openAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QCOMPARE(printAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));

    // Table order is the order of the command objects.
    ICommand *first = std::less<ICommand *>()(open, print) ? open : print;
    ICommand *second = first == open ? print : open;
    QCOMPARE(hotKeys->FindCommand(kCtrlP), first);

    hotKeys->Unassign(first);
    QCOMPARE(hotKeys->FindCommand(kCtrlP), second);
    // The key stays assigned as long as one of the two commands still holds it.
    QVERIFY(m_storage->IsHotKeyAssigned(kCtrlP));
    hotKeys->Unassign(second);
    QVERIFY(!hotKeys->FindCommand(kCtrlP));
    QVERIFY(!m_storage->IsHotKeyAssigned(kCtrlP));
    // Other modifiers are another hotkey.
    hotKeys->SetHotKey(open, kCtrlP);
    QVERIFY(!m_storage->IsHotKeyAssigned(SHotKey{Qt::Key_P, SHotKey::Alt}));
}

void tst_commands::applyPushesToExistingActions()
{
    ICommand *open = newOpenCommand();
    const int id = m_storage->AddCommand(open).nID;
    // Built without bind(), because the action must start with no shortcut. Connecting it does not
    // set one either, as the check before Apply() shows.
    auto *action = new CTEAction(QStringLiteral("Open"), m_actionOwner.get());
    action->SetCommandId(id);
    m_storage->ConnectAction(action);
    ICommand *temp = new CTestCmd(m_log, L"Temp");
    const int tempId = m_storage->AddTemporaryCommand(temp).nID;
    auto *tempAction = new CTEAction(QStringLiteral("Temp"), m_actionOwner.get());
    tempAction->SetCommandId(tempId);
    tempAction->setShortcut(QKeySequence(Qt::Key_F5));
    m_storage->ConnectAction(tempAction);
    QVERIFY(action->shortcuts().isEmpty());

    m_storage->GetHotKeyManager()->Apply();
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    // Commands outside the table keep what their actions have.
    QCOMPARE(tempAction->shortcut(), QKeySequence(Qt::Key_F5));

    // A change through SetHotKey() reaches the existing actions directly, with no further Apply().
    m_storage->GetHotKeyManager()->SetHotKey(open, kCtrlShiftO);
    QCOMPARE(action->shortcuts(),
             QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)});
}

void tst_commands::noSettingsStore()
{
    // Leaves the application with no registry. The storage made next has no place to store
    // hotkeys, and changes must still reach the actions from memory.
    endSession();
    m_storage = std::make_unique<CRegistryCommandsStorage>(App());
    m_actionOwner = std::make_unique<QObject>();

    ICommand *open = newOpenCommand();
    const int id = m_storage->AddCommand(open).nID;
    CTEAction *action = bind(open, id);
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    m_storage->GetHotKeyManager()->SetHotKey(open, kCtrlP);
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    // The default comes from the command itself, so a reset works without settings.
    m_storage->GetHotKeyManager()->ResetAll();
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    m_storage->GetHotKeyManager()->Unassign(open);
    QVERIFY(action->shortcuts().isEmpty());
}

void tst_commands::hotKeysOfUnknownCommand()
{
    CHotKeyManager *hotKeys = m_storage->GetHotKeyManager();
    QVERIFY(hotKeys->GetHotKeys(nullptr).empty());
    // Shares text and category with the open command, so a hotkey written for it by mistake would
    // land in kOpenRecord, which is checked at the end.
    CTestCmd stranger(m_log, kOpenText, L"COpenDocCommand", 0, {kCtrlO});
    QVERIFY(hotKeys->GetHotKeys(&stranger).empty());
    QVERIFY(!hotKeys->FindCommand(kCtrlO));
    // Changes to commands that were never registered neither store nor apply anything.
    hotKeys->SetHotKey(&stranger, kCtrlP);
    hotKeys->Unassign(&stranger);
    hotKeys->ResetToDefault(&stranger);
    // The table is keyed by command object, and none was registered in this test, so an entry
    // could come only from the three calls above.
    QVERIFY(hotKeys->GetTable().empty());
    QVERIFY(m_registry->GetValueNames(kOpenRecord).empty());
}

TESSEL_TEST_APP_MAIN(tst_commands)
#include "tst_commands.moc"
