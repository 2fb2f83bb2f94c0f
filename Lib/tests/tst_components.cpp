/*
 * Checks the component storage, the stock command CEmptyCmd and sweak_ptr. The storage tests each
 * build a CTestHost of their own, so no state passes between them, and they mostly compare raw
 * pointers to tell which of several equally named components came back. A single lookup that finds
 * nothing is expected to throw, while the plural one returns an empty list.
 */
#include "Interface/SDKImpl.h"
#include "Lib/sweak_ptr.h"

#include <QtTest>

#include <boost/make_shared.hpp>

using namespace TE::SDK;
using namespace TE::Base;

namespace {

class ITestHost : public IComponentsStorage1<ITestHost>
{
};

class CTestHost : public CStorageImpl<ITestHost>
{
};

// GetComponentName reads m_name at the time of the call, and the field is public so that a test
// can rename a component already stored.
class CNamed : public IComponent1<ITestHost>
{
public:
    explicit CNamed(const std::wstring &name)
        : m_name(name)
    {}
    void InitComponent(ITestHost *) override {}
    std::wstring GetComponentName() override { return m_name; }

    std::wstring m_name;
};

boost::shared_ptr<CNamed> make(const std::wstring &name)
{
    return boost::make_shared<CNamed>(name);
}

// The value -1 means that the command never touched the field. SetCheck and SetRadio write the
// same field, so the two cannot be told apart here.
struct RecordingUI : ICommandUI
{
    int enabled = -1;
    int checked = -1;
    void Enable(int e) override { enabled = e; }
    void SetCheck(int c) override { checked = c; }
    void SetRadio(int c) override { checked = c; }
};

} // namespace

class tst_Components : public QObject
{
    Q_OBJECT

private slots:
    void sameNameTwice();
    void namesCompareExactly_data();
    void namesCompareExactly();
    void emptyStorage();
    void removedComponentLivesWhileHeld();
    void nameAskedOnEveryLookup();
    void emptyCommandDefaults();
    void disabledCommand();
    void weakPointer();
};

void tst_Components::sameNameTwice()
{
    CTestHost host;
    auto first = make(L"IEditor");
    auto second = make(L"IEditor");
    host.AddComponent(make(L"Other"));
    host.AddComponent(first);
    host.AddComponent(second);

    // With equal names the component added first wins, and the list keeps the order of adding.
    QCOMPARE(host.GetComponent(L"IEditor").get(), first.get());
    const auto all = host.GetComponents(L"IEditor");
    QCOMPARE(int(all.size()), 2);
    QCOMPARE(all[0].get(), first.get());
    QCOMPARE(all[1].get(), second.get());

    host.RemoveComponent(L"IEditor");
    // Removal took out just the first match, so the second one moves up.
    QCOMPARE(host.GetComponent(L"IEditor").get(), second.get());
    QCOMPARE(int(host.GetComponents(L"IEditor").size()), 1);
    QCOMPARE(host.GetComponent(L"Other")->GetComponentName(), std::wstring(L"Other"));
}

// Each pair differs in one respect: letter case, kind of slash, a trailing blank, or a missing
// ending.
void tst_Components::namesCompareExactly_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("asked");
    QTest::newRow("case") << "x" << "X";
    QTest::newRow("separator") << "a/b" << "a\\b";
    QTest::newRow("trailing space") << "IEditor" << "IEditor ";
    QTest::newRow("prefix") << "IEditor" << "IEdit";
}

void tst_Components::namesCompareExactly()
{
    QFETCH(QString, stored);
    QFETCH(QString, asked);
    CTestHost host;
    host.AddComponent(make(stored.toStdWString()));
    try {
        host.GetComponent(asked.toStdWString());
        // Leaves the test function at once, so the check after the catch runs only when the lookup
        // threw.
        QFAIL("a different name matched");
    } catch (const CCriticalError &e) {
        QCOMPARE(e.GetQText(), "Critical error: Can't find component " + asked);
        QCOMPARE(e.GetSourceFile(), std::string("Interface/SDKImpl"));
    }
    QVERIFY(host.GetComponents(asked.toStdWString()).empty());
}

void tst_Components::emptyStorage()
{
    CTestHost host;
    QVERIFY_EXCEPTION_THROWN(host.GetComponent(L"IPMComponent"), CCriticalError);
    QVERIFY(host.GetComponents(L"IPMComponent").empty());
    host.RemoveComponent(L"IPMComponent"); // nothing to remove, nothing happens
}

void tst_Components::removedComponentLivesWhileHeld()
{
    CTestHost host;
    auto held = make(L"A");
    // Watches without owning, so it tells when the last strong reference is gone.
    boost::weak_ptr<CNamed> watch = held;
    host.AddComponent(held);
    host.RemoveComponent(L"A");
    // The storage has let go by now; held alone keeps the component alive.
    QVERIFY(!watch.expired());
    held.reset();
    QVERIFY(watch.expired());
}

void tst_Components::nameAskedOnEveryLookup()
{
    CTestHost host;
    auto c = make(L"Before");
    host.AddComponent(c);
    // Renamed behind the storage's back: a storage that noted names when adding would still find
    // "Before".
    c->m_name = L"After";
    QCOMPARE(host.GetComponent(L"After").get(), c.get());
    QVERIFY(host.GetComponents(L"Before").empty());
}

void tst_Components::emptyCommandDefaults()
{
    ICommand *cmd = new CEmptyCmd(L"&Open File...", L"open");
    RecordingUI ui;
    cmd->Update(&ui);
    QCOMPARE(ui.enabled, -1); // left as it was
    cmd->Execute(0);
    QCOMPARE(cmd->GetText(), std::wstring(L"&Open File..."));
    QCOMPARE(cmd->GetIcon(), std::wstring(L"open"));
    QCOMPARE(cmd->GetName(), std::wstring(L"CEmptyCmd"));
    QCOMPARE(cmd->GetCategory(), std::wstring(L"-"));
    QCOMPARE(cmd->GetOwnerID(), 0);
    QCOMPARE(cmd->GetExtData(), -1);
    QVERIFY(cmd->GetDefaultHotKeys().empty());
    QCOMPARE(cmd->IsRemoved(), 0);
    cmd->SetRemoved(1);
    QCOMPARE(cmd->IsRemoved(), 1);
    QCOMPARE(cmd->m_nValid, 10);
    // The command was made with new and is given up through Release, not delete.
    cmd->Release();
}

void tst_Components::disabledCommand()
{
    CEmptyCmd cmd(L"Nothing", L"", 1);
    for (int i = 0; i < 2; ++i) {
        RecordingUI ui;
        // Starts at 1, so the 0 below must come from Update; the second round shows that a
        // repeated call disables again.
        ui.enabled = 1;
        cmd.Update(&ui);
        QCOMPARE(ui.enabled, 0);
    }
}

void tst_Components::weakPointer()
{
    auto owner = boost::make_shared<int>(5);
    sweak_ptr<int> ref(owner);
    QCOMPARE(ref.get(), owner.get());
    // Neither the weak reference nor the lock taken inside get() is left in the count.
    QCOMPARE(owner.use_count(), 1L);
    owner.reset();
    try {
        ref.get();
        QFAIL("expired reference did not throw");
    } catch (const CCriticalError &e) {
        QCOMPARE(std::string(e.what()), std::string("Critical error: Bad sweak pointer"));
    }
}

// Needs no display, as no GUI application object is created.
QTEST_GUILESS_MAIN(tst_Components)
#include "tst_components.moc"
