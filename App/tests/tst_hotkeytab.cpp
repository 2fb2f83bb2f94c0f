// The page "IDE/HotKeys" over the real commands storage and hotkey manager.

#include "App/App/TERegistryManager.h"
#include "App/CommandStorage/CommandStorage.h"
#include "App/HotKeys/HotKeyManager.h"
#include "App/tests/TestApp.h"
#include "App/tests/TestFrame.h"
#include "Components/TEPreferences/HotKeyTab.h"
#include "Lib/MessageBox.h"

#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace TE::SDK;

namespace {

// A command whose category, name and default hotkeys are chosen by the test; its text goes to the
// base class. Most tests leave the name at its default, since the page shows the text and groups
// by category.
class CCmd : public CEmptyCmd
{
public:
    CCmd(const std::wstring &text, const std::wstring &category, const std::wstring &name = L"CCmd",
         HotKeys defaults = {})
        : CEmptyCmd(text)
        , m_sCategory(category)
        , m_sName(name)
        , m_defaults(std::move(defaults))
    {}
    std::wstring GetCategory() override { return m_sCategory; }
    // Matters in unspecificalEditKeyCannotBeTaken, where a particular name makes the page refuse
    // to take the command's hotkey.
    std::wstring GetName() override { return m_sName; }
    HotKeys GetDefaultHotKeys() override { return m_defaults; }

private:
    std::wstring m_sCategory;
    std::wstring m_sName;
    HotKeys m_defaults;
};

// Gives the code under test the real storage and, through it, the real hotkey manager. The pointer
// must be set before the manager is asked for, because it is used unchecked; the frame does not
// own the storage.
class CKeysFrame : public CTestFrame
{
public:
    CRegistryCommandsStorage *m_pStorage = nullptr;
    ICommandsStorage *GetCommandsStorage() override { return m_pStorage; }
    IHotKeyManager *GetHotKeyManager() override { return m_pStorage->GetHotKeyManager(); }
};

// The combination the tests type and assign. As numbers it is key 78 with modifiers 5, which is
// also how it turns up in the settings.
const SHotKey kCtrlShiftN{Qt::Key_N, SHotKey::Ctrl | SHotKey::Shift};

// One run: settings, the storage with the test's commands, the page in a widget.
struct SKeys
{
    // Declared first and so destroyed last: the settings file inside stays available until the
    // registry manager is gone.
    QTemporaryDir dir;
    CTERegistryManager store;
    CKeysFrame frame;
    std::unique_ptr<CRegistryCommandsStorage> storage;
    // Made before the constructor's body runs, so before the application has its registry and
    // frame. Its controls appear only when Build() is called, and one tab can build its page more
    // than once.
    CHotkeyTab tab{static_cast<CTestApp *>(qApp)};
    std::unique_ptr<QWidget> widget;
    QStringList messages;
    // The answer given to a question unless a test sets another. With "No", an unexpected question
    // takes no hotkey away, and it still shows up in the messages.
    int answer = QMessageBox::No;

    // The order counts: the application gets its registry and frame before the storage is
    // constructed with it, and the frame gets the storage once that exists.
    SKeys()
    {
        auto *app = static_cast<CTestApp *>(qApp);
        store.Init(app, L"Software\\Tessel\\TesselIDE\\",
                   new QSettings(dir.filePath(QStringLiteral("TesselIDE.conf")), QSettings::IniFormat));
        app->SetRegistry(&store);
        app->m_pMainFrame = &frame;
        storage = std::make_unique<CRegistryCommandsStorage>(app);
        frame.m_pStorage = storage.get();
        // Stands in for the user at message boxes, so no window blocks the test. Each one is kept
        // as "title|text", the form the tests compare. The function holds a pointer to this object
        // and reads the answer at the moment of the question.
        TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
            messages << title + QLatin1Char('|') + text;
            return answer;
        });
    }
    // The answerer goes first, as it points into this object. The page is removed while the
    // storage still exists, and the application's pointers are cleared before the members they
    // refer to are destroyed.
    ~SKeys()
    {
        TE::Base::SetMessageBoxAnswerer({});
        widget.reset();
        storage.reset();
        auto *app = static_cast<CTestApp *>(qApp);
        app->m_pMainFrame = nullptr;
        app->SetRegistry(nullptr);
    }
    // Returns the pointer it was given, so a test can create, register and remember a command in
    // one line.
    ICommand *Add(ICommand *command)
    {
        storage->AddCommand(command);
        return command;
    }
    // A second call replaces the old widget but keeps the same tab object, which is what happens
    // when the dialog is closed and opened again. The layout is put on the widget before the page
    // is created in it.
    void Build()
    {
        widget = std::make_unique<QWidget>();
        new QVBoxLayout(widget.get());
        std::vector<QWidget *> controls;
        tab.CreatePage(widget.get(), controls);
    }
    // This and the next two look in the current widget, so they need Build() first. The tree and
    // the field are found by object name, the capture field by its type alone.
    QTreeWidget *Tree() const { return widget->findChild<QTreeWidget *>(QStringLiteral("HotkeyTree")); }
    QKeySequenceEdit *Capture() const { return widget->findChild<QKeySequenceEdit *>(); }
    QString Current() const { return widget->findChild<QLineEdit *>(QStringLiteral("CurrentHotkey"))->text(); }
    // The text must match the button's label exactly; with no match nothing is clicked and nothing
    // is reported.
    void Click(const QString &text) const
    {
        for (QPushButton *button : widget->findChildren<QPushButton *>()) {
            if (button->text() == text)
                button->click();
        }
    }
    void Select(const QString &text) const
    {
        // Recursive because commands sit below their category rows. The tree shows texts without
        // "&", so a command made as "&Open" is found as "Open". Of several matches the first one
        // is selected.
        const QList<QTreeWidgetItem *> found = Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        Tree()->setCurrentItem(found.first());
    }
    HotKeys Keys(ICommand *command) const { return storage->GetHotKeyManager()->GetHotKeys(command); }
};

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// The tree as "text" lines indented by two spaces per level.
QStringList Outline(QTreeWidgetItem *item, int depth = 0)
{
    // The item passed in is not listed itself, only what is below it, so the invisible root gives
    // the whole tree.
    QStringList lines;
    for (int i = 0; i < item->childCount(); ++i) {
        // A row comes before its own children: "Recent one", two levels down, gets four spaces and
        // follows "Recent".
        lines << QString(depth * 2, QLatin1Char(' ')) + item->child(i)->text(0);
        lines << Outline(item->child(i), depth + 1);
    }
    return lines;
}

} // namespace

// Works the page as a user would: a test adds commands, gives hotkeys through the manager, builds
// the page, selects a row, types a combination and presses a button. It then compares the
// manager's hotkeys and the recorded messages. The exception is the conversions test, which needs
// no page.
class tst_hotkeytab : public QObject
{
    Q_OBJECT

private slots:
    void treeGroupsByCategory();
    void conversions();
    void heldHotKeyAsksBeforeMoving_data();
    void heldHotKeyAsksBeforeMoving();
    void unspecificalEditKeyCannotBeTaken();
    void emptyCaptureAndReopenedPageChangeNothing();
    void resetAndStorage();
};

void tst_hotkeytab::treeGroupsByCategory()
{
    SKeys keys;
    keys.Add(new CCmd(L"Recent one", L"File:Recent"));
    keys.Add(new CCmd(L"&Open", L"File"));
    keys.Add(new CCmd(L"Loose", L""));
    keys.Add(new CCmd(L"Hidden", L"-"));
    keys.Add(new CCmd(L"Undo", L"A:Edit"));
    keys.Add(new CCmd(L"Redo", L"B:Edit"));
    keys.Build();
    // Traces the grouping rules. "File:Recent" makes two levels, an empty category goes under
    // "Unsorted", and "-" keeps a command out of the tree. Rows are in alphabetical order, not in
    // the order they were added. An existing group is used again whatever its parent: "Redo" of
    // "B:Edit" joins the "Edit" below "A", which leaves "B" empty.
    QCOMPARE(Outline(keys.Tree()->invisibleRootItem()),
             (QStringList{"A", "  Edit", "    Redo", "    Undo", "B", "File", "  Open", "  Recent",
                          "    Recent one", "Unsorted", "  Loose"}));
    QVERIFY_EXCEPTION_THROWN(keys.tab.AddGroup(0, 0), TE::Base::CNotImplementedYetError);
    // A group row selects no command.
    keys.Select(QStringLiteral("File"));
    QVERIFY(!keys.tab.GetSelectedCommand());
    QCOMPARE(keys.Current(), QStringLiteral("[Not assigned]"));
}

void tst_hotkeytab::conversions()
{
    const SHotKey hotKey = CHotkeyTab::ToHotKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    // Plain numbers are compared because they are what is stored in the user's settings: changing
    // a flag's value would give saved hotkeys another meaning.
    QCOMPARE(hotKey.nKey, 78);
    QCOMPARE(hotKey.nModifiers, 5);
    QCOMPARE(CHotkeyTab::ToKeySequence(hotKey), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    // Ctrl with Shift gives 5 and Meta with Alt gives 10. The two share no bit, so the pairs
    // cannot be confused.
    QCOMPARE(CHotkeyTab::ToHotKey(QKeySequence(Qt::META | Qt::ALT | Qt::Key_F5)).nModifiers, 10);
    // Key 0 stands for "nothing typed".
    QCOMPARE(CHotkeyTab::ToHotKey(QKeySequence()).nKey, 0);
}

void tst_hotkeytab::heldHotKeyAsksBeforeMoving_data()
{
    // The column is an int because the message box answerer returns one.
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(QMessageBox::Yes);
    QTest::newRow("no") << int(QMessageBox::No);
}

void tst_hotkeytab::heldHotKeyAsksBeforeMoving()
{
    QFETCH(int, answer);
    SKeys keys;
    ICommand *open = keys.Add(new CCmd(L"&Open", L"File"));
    ICommand *fresh = keys.Add(new CCmd(L"New file", L"File"));
    // Set through the manager before the page is built, so the combination is already held when
    // the page asks for it.
    keys.storage->GetHotKeyManager()->SetHotKey(open, kCtrlShiftN);
    keys.Build();
    keys.Select(QStringLiteral("New file"));
    QTest::keyClick(keys.Capture(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    // Must be set before the click, because the question is asked and answered inside it.
    keys.answer = answer;
    keys.Click(QStringLiteral("Assign"));
    QCOMPARE(keys.messages,
             QStringList{QStringLiteral("Confirm assignment|The hot key is already assigned to: 'File->Open', reassign?")});
    // With "Yes" the hotkey moves, so the old command loses it and the field shows it for the new
    // one. With "No" both commands stay as they were.
    if (answer == QMessageBox::Yes) {
        QVERIFY(keys.Keys(open).empty());
        QCOMPARE(keys.Keys(fresh), HotKeys{kCtrlShiftN});
        QCOMPARE(keys.Current(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N).toString(QKeySequence::NativeText));
    } else {
        QCOMPARE(keys.Keys(open), HotKeys{kCtrlShiftN});
        QVERIFY(keys.Keys(fresh).empty());
    }
    // The command that holds the hotkey already: nothing asked, nothing changed.
    keys.messages.clear();
    // Who holds the hotkey now depends on the answer: "New file" after "Yes", "Open" after "No".
    keys.Select(answer == QMessageBox::Yes ? QStringLiteral("New file") : QStringLiteral("Open"));
    keys.Click(QStringLiteral("Assign"));
    QVERIFY(keys.messages.isEmpty());
}

void tst_hotkeytab::unspecificalEditKeyCannotBeTaken()
{
    SKeys keys;
    // Only the name, the third argument, sets this command apart from the others in these tests.
    ICommand *edit = keys.Add(new CCmd(L"Typing", L"Edit", L"CUnSpecifycalMenuEditCmd"));
    ICommand *fresh = keys.Add(new CCmd(L"New file", L"File"));
    keys.storage->GetHotKeyManager()->SetHotKey(edit, kCtrlShiftN);
    keys.Build();
    keys.Select(QStringLiteral("New file"));
    QTest::keyClick(keys.Capture(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    // With "Yes" prepared, a hotkey that stays where it was cannot be put down to the user's
    // answer.
    keys.answer = QMessageBox::Yes;
    keys.Click(QStringLiteral("Assign"));
    // The error is the only message, so the page refuses without asking about a reassignment
    // first.
    QCOMPARE(keys.messages, QStringList{QStringLiteral("Assignment error|Typed hot key can not be used")});
    QCOMPARE(keys.Keys(edit), HotKeys{kCtrlShiftN});
    QVERIFY(keys.Keys(fresh).empty());
}

void tst_hotkeytab::emptyCaptureAndReopenedPageChangeNothing()
{
    SKeys keys;
    ICommand *open = keys.Add(new CCmd(L"Open", L"File"));
    keys.storage->GetHotKeyManager()->SetHotKey(open, kCtrlShiftN);
    keys.Build();
    // Nothing is typed into the capture field here: an empty capture must not wipe the hotkey the
    // command has.
    keys.Select(QStringLiteral("Open"));
    keys.Click(QStringLiteral("Assign"));
    QCOMPARE(keys.Keys(open), HotKeys{kCtrlShiftN});
    // The dialog closed and opened again: the page shows no selection, so nothing goes.
    keys.Build();
    keys.Click(QStringLiteral("Unassign"));
    keys.Click(QStringLiteral("Assign"));
    QCOMPARE(keys.Keys(open), HotKeys{kCtrlShiftN});
    // The same button does remove the hotkey once a row is selected, which shows that the earlier
    // click was ignored for want of a selection.
    keys.Select(QStringLiteral("Open"));
    keys.Click(QStringLiteral("Unassign"));
    QVERIFY(keys.Keys(open).empty());
    QCOMPARE(keys.Current(), QStringLiteral("[Not assigned]"));
}

void tst_hotkeytab::resetAndStorage()
{
    SKeys keys;
    const SHotKey ctrlO{Qt::Key_O, SHotKey::Ctrl};
    ICommand *open = keys.Add(new CCmd(L"Open", L"File", L"COpen", HotKeys{ctrlO}));
    ICommand *other = keys.Add(new CCmd(L"Other", L"File"));
    // Sets up the conflict for the reset: Ctrl+O is the default of "Open" but is held by "Other".
    keys.storage->GetHotKeyManager()->Unassign(open);
    keys.storage->GetHotKeyManager()->SetHotKey(other, ctrlO);
    keys.Build();
    keys.Select(QStringLiteral("Open"));
    QTest::keyClick(keys.Capture(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    keys.Click(QStringLiteral("Assign"));
    // Ctrl+Shift+N was free, so this assignment asks nothing. The messages are not cleared
    // afterwards, and the comparison after the reset would show a question asked here.
    QCOMPARE(keys.Keys(open), HotKeys{kCtrlShiftN});
    // The user's own hotkey is recorded under "CustomHK\<category>.<text>".
    QCOMPARE(Q(keys.store.GetValue(L"CustomHK\\File.Open", L"Key")), QString::number(Qt::Key_N));
    QCOMPARE(Q(keys.store.GetValue(L"CustomHK\\File.Open", L"Mod")), QStringLiteral("5"));
    // Reset takes the default back from the command that holds it, after asking.
    keys.answer = QMessageBox::Yes;
    keys.Click(QStringLiteral("Reset"));
    QCOMPARE(keys.messages,
             QStringList{QStringLiteral("Confirm assignment|The hot key is already assigned to: 'File->Other', reassign?")});
    // The default replaces the user's own hotkey and is not added beside it.
    QCOMPARE(keys.Keys(open), HotKeys{ctrlO});
    QVERIFY(keys.Keys(other).empty());
    // The reset also empties the capture field, so the combination typed before is no longer there
    // to be assigned.
    QVERIFY(keys.Capture()->keySequence().isEmpty());
}

// The fixture casts qApp to CTestApp without a check, so the main function has to create an
// application of that type.
TESSEL_TEST_APP_MAIN(tst_hotkeytab)
#include "tst_hotkeytab.moc"
