/*
 * Tests preference variables, pages and their manager without a GUI: how values are read from and
 * written to their stored text, how the default, current and edit values affect each other, and
 * which events that raises. Some tests use a bare CPreferenceVariable, others a session on a
 * settings file, where a second session on the same file plays the part of a restart. The getters
 * take their flags as (edit, default) and the setters as (default, edit only), so the same pair of
 * numbers means different things in the two. Almost every test depends on whether a variable
 * counts as loaded, since that decides if a default also becomes the current value.
 */
#include "Components/TEPreferences/PreferenceTab.h"
#include "Components/TEPreferences/PreferenceVariable.h"
#include "Components/TEPreferences/tests/PreferencesSession.h"
#include "Interface/IApplication.h"
#include "Interface/SDKImpl.h"

#include <QtTest>

#include <memory>

using namespace TE::SDK;

namespace {

std::wstring W(const QString &text)
{
    return text.toStdWString();
}

using SSession = SPrefSession<>;

// Records the variables' events in order.
struct SEventLog
{
    // Each slot adds one word, so comparing the whole list checks the kind, number and order of
    // the events. The slots capture this, so a log must stay where it was built.
    explicit SEventLog(IPreferenceVariable *variable)
    {
        value = variable->sigValueChanged.connect(
            [this](IPreferenceVariable *) { events << QStringLiteral("value"); });
        edit = variable->sigEditValueChanged.connect(
            [this](IPreferenceVariable *) { events << QStringLiteral("edit"); });
    }
    QStringList events;
    // Declared after the list and therefore destroyed before it: both connections are cut while
    // the list they write to still exists.
    boost::signals2::scoped_connection value;
    boost::signals2::scoped_connection edit;
};

// A custom control maker that only counts its release.
class CCountingCreator final : public IPFCustomControlCreator
{
public:
    // Keeps a reference to the caller's counter, which has to outlive the creator.
    explicit CCountingCreator(int &released)
        : m_released(released)
    {}
    // The object deletes itself, so it must be made with new and not be used after this call. The
    // count goes up first, because the member is gone after the delete.
    void Release() override
    {
        ++m_released;
        delete this;
    }
    // No control is needed: the test that uses this class looks only at the releases.
    QWidget *CreateControl() override { return nullptr; }

private:
    int &m_released;
};

} // namespace

class tst_preferences : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readStoredForm_data();
    void readStoredForm();
    void writeStoredForm_data();
    void writeStoredForm();
    void textBeginningWithAPrefixReadsBackAsThatType();
    void keepCurrentLeavesTheCurrentValue();
    void damagedStoredValuesReadAsTheDefault();
    void runtimeVariableIsNeverStored();
    void variableSurvivesARestart();
    void defaultFormVersusLoadedFlag_data();
    void defaultFormVersusLoadedFlag();
    void settersRaiseTheirEvents_data();
    void settersRaiseTheirEvents();
    void resetAndCopyEvents();
    void commitEdit_data();
    void commitEdit();
    void caseFlagAndIsModified_data();
    void caseFlagAndIsModified();
    void valueListCheck_data();
    void valueListCheck();
    void findVariableIgnoresCaseFindTabIsExact();
    void declaringTwice();
    void typedDeclarationsSetTheirView();
    void saveAllCommitsSignalsThenWrites();
    void modifiedAndResetEditValues();
    void pageData();
    void pagesAndCreatorsEndWithTheManager();

private:
    // Holds the settings file that the sessions of one test share. It is renewed before and
    // dropped after each test row, so nothing stored leaks into the next one.
    CSettingsFolder m_dir;
};

void tst_preferences::init()
{
    // When this check fails, Qt Test skips the test function, so no test runs on a folder that
    // could not be prepared.
    QVERIFY(m_dir.Renew());
}

void tst_preferences::cleanup()
{
    m_dir.Drop();
}

void tst_preferences::readStoredForm_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("flags");
    // True when the stored text supplied a usable value. Damaged and empty texts give false, and a
    // later default then fills the current and edit values as well.
    QTest::addColumn<bool>("loaded");

    // The expected type follows the prefix even when the rest is damaged: "INT:abc" is still an
    // integer variable, only without a loaded value.
    const int T = IPreferenceVariable::TypeText;
    const int I = IPreferenceVariable::TypeInt;
    const int C = IPreferenceVariable::TypeColor;
    // Untouched parts keep the initial set: text "", 0, colours -1/-1, flags 2.
    QTest::newRow("INT:7") << "INT:7" << I << "" << 7 << -1 << -1 << 2 << true;
    QTest::newRow("INT:-12") << "INT:-12" << I << "" << -12 << -1 << -1 << 2 << true;
    // A damaged number is as good as nothing stored: the default (here the initial set).
    QTest::newRow("INT:abc is the default") << "INT:abc" << I << "" << 0 << -1 << -1 << 2 << false;
    QTest::newRow("INT: without digits is the default") << "INT:" << I << "" << 0 << -1 << -1 << 2
                                                        << false;
    // TR sets a flag and leaves that colour at 0: flag 1 for the first part, flag 2 for the
    // second. So this row expects 1, "COLOR:255:TR" expects 2 and "COLOR:TR" expects 3.
    QTest::newRow("COLOR:TR:16777215")
        << "COLOR:TR:16777215" << C << "" << 0 << 0 << 16777215 << 1 << true;
    QTest::newRow("COLOR:255:TR") << "COLOR:255:TR" << C << "" << 0 << 255 << 0 << 2 << true;
    // A single part stands for both colours, so 123 appears twice and no flag is set.
    QTest::newRow("COLOR:123, one part for both")
        << "COLOR:123" << C << "" << 0 << 123 << 123 << 0 << true;
    QTest::newRow("COLOR:TR, one part for both") << "COLOR:TR" << C << "" << 0 << 0 << 0 << 3
                                                 << true;
    QTest::newRow("COLOR:x:y unreadable is the default")
        << "COLOR:x:y" << C << "" << 0 << -1 << -1 << 2 << false;
    QTest::newRow("COLOR: empty is the default") << "COLOR:" << C << "" << 0 << -1 << -1 << 2 << false;
    // Split at the first colon, "2:3" is no number.
    QTest::newRow("COLOR:1:2:3 is the default")
        << "COLOR:1:2:3" << C << "" << 0 << -1 << -1 << 2 << false;
    // A colon alone does not make a typed value; only the known prefixes do, so this path stays
    // text.
    QTest::newRow("plain text") << "C:/php/php.exe" << T << "C:/php/php.exe" << 0 << -1 << -1
                                << 2 << true;
    // The prefix is matched with its exact case and at the very first character, as this row and
    // the next one show.
    QTest::newRow("lower-case prefix is text") << "int:5" << T << "int:5" << 0 << -1 << -1 << 2
                                               << true;
    QTest::newRow("leading space is text") << " INT:5" << T << " INT:5" << 0 << -1 << -1 << 2
                                           << true;
    QTest::newRow("never stored: empty text") << "" << T << "" << 0 << -1 << -1 << 2 << false;
}

void tst_preferences::readStoredForm()
{
    QFETCH(QString, stored);
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, number);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, flags);
    QFETCH(bool, loaded);

    CPreferenceVariable variable(L"te_var");
    SEventLog log(&variable);
    // The 0 lets the stored value reach the current value as well as the edit value; with 1 the
    // current value would be kept.
    variable.FromRegString(W(stored), 0);
    QCOMPARE(variable.GetType(), type);
    QCOMPARE(variable.IsLoaded(), loaded);
    // Both passes expect the same numbers: reading has to fill the current value (0) and the edit
    // value (1) alike.
    for (int fromEdit : {0, 1}) {
        QCOMPARE(Q(variable.GetString(fromEdit)), text);
        QCOMPARE(variable.GetInt(fromEdit), number);
        QCOMPARE(variable.GetColor(fromEdit), Color(first, second, flags));
    }
    QVERIFY2(log.events.isEmpty(), "reading a stored form raises no event");
}

void tst_preferences::writeStoredForm_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("written");

    QTest::newRow("INT:7") << "INT:7" << "INT:7";
    QTest::newRow("INT:-12") << "INT:-12" << "INT:-12";
    // The damaged text is not written back. The variable reads as its default, 0 for a new one,
    // and that is what gets written.
    QTest::newRow("INT:abc") << "INT:abc" << "INT:0";
    QTest::newRow("COLOR:TR:16777215") << "COLOR:TR:16777215" << "COLOR:TR:16777215";
    QTest::newRow("COLOR:255:TR") << "COLOR:255:TR" << "COLOR:255:TR";
    // Writing puts out both parts, so the short form does not survive a round trip, although its
    // meaning does.
    QTest::newRow("COLOR:123") << "COLOR:123" << "COLOR:123:123";
    QTest::newRow("COLOR:TR") << "COLOR:TR" << "COLOR:TR:TR";
    QTest::newRow("text") << "Courier New" << "Courier New";
    QTest::newRow("empty") << "" << "";
}

void tst_preferences::writeStoredForm()
{
    QFETCH(QString, stored);
    QFETCH(QString, written);

    CPreferenceVariable variable(L"te_var");
    variable.FromRegString(W(stored), 0);
    QCOMPARE(Q(variable.ToRegString()), written);

    // Written through the manager and the store, read back as the same form.
    {
        // The block ends this session before the next one opens the same file.
        SSession session(m_dir.File());
        // The variable belongs to the manager here, since WriteVariables() goes through the
        // manager's variables.
        session.manager->AddVariable(L"te_var")->FromRegString(W(stored), 0);
        session.manager->WriteVariables();
        QCOMPARE(Q(session.store.GetValue(L"Variables", L"te_var")), written);
    }
    SSession session(m_dir.File());
    // AddVariable() reads the stored text itself, so no call to FromRegString() is needed in the
    // second session.
    QCOMPARE(Q(session.manager->AddVariable(L"te_var")->ToRegString()), written);
}

void tst_preferences::textBeginningWithAPrefixReadsBackAsThatType()
{
    // The stored form has no marker for text: such a text comes back as a number.
    CPreferenceVariable variable(L"te_var");
    // The variable holds text at this point; only the trip through the stored form turns it into
    // an integer.
    variable.SetString(L"INT:5");
    const std::wstring stored = variable.ToRegString();
    QCOMPARE(Q(stored), QStringLiteral("INT:5"));
    CPreferenceVariable reread(L"te_var");
    reread.FromRegString(stored, 0);
    QCOMPARE(reread.GetType(), int(IPreferenceVariable::TypeInt));
    QCOMPARE(reread.GetInt(), 5);
}

void tst_preferences::keepCurrentLeavesTheCurrentValue()
{
    CPreferenceVariable variable(L"te_var");
    variable.SetInt(3);
    // With 1 the text fills the edit value only: the edit value becomes 9 and the current value
    // stays 3.
    variable.FromRegString(L"INT:9", 1);
    QCOMPARE(variable.GetInt(), 3);
    QCOMPARE(variable.GetInt(1), 9);

    // An empty text on a typed variable keeps its type and takes the default.
    CPreferenceVariable typed(L"te_typed");
    // The default of 4 comes first, then a plain 8 replaces the current value. The empty text has
    // to drop the 8 again and bring back the 4.
    typed.SetInt(4, 1);
    typed.SetInt(8);
    typed.FromRegString(L"", 0);
    QCOMPARE(typed.GetType(), int(IPreferenceVariable::TypeInt));
    QCOMPARE(typed.GetInt(), 4);
    QVERIFY(!typed.IsLoaded());
}

void tst_preferences::runtimeVariableIsNeverStored()
{
    {
        SSession session(m_dir.File());
        IPreferenceVariable *variable = session.manager->AddIntVariable(L"te_runtime",
                                                                        nullptr,
                                                                        1,
                                                                        L"Runtime");
        // From here on the value lives only in memory: SaveAll() stores the marker "RUNTIME:" in
        // place of "INT:42".
        variable->SetRuntime(1);
        variable->SetInt(42);
        session.manager->SaveAll();
        QCOMPARE(Q(session.store.GetValue(L"Variables", L"te_runtime")),
                 QStringLiteral("RUNTIME:"));
    }
    SSession session(m_dir.File());
    auto *variable = static_cast<CPreferenceVariable *>(
        session.manager->AddIntVariable(L"te_runtime", nullptr, 1, L"Runtime"));
    // The marker found in the store does not count as a loaded value, so the declared default of 1
    // fills both the current and the edit value.
    QVERIFY(!variable->IsLoaded());
    QCOMPARE(variable->GetInt(), 1);
    QCOMPARE(variable->GetInt(1), 1);
}

void tst_preferences::variableSurvivesARestart()
{
    {
        SSession session(m_dir.File());
        IPreferenceTab *tab = session.manager->AddTab(L"Editor/General");
        // The declaration returns the variable, so the current value 8 can be set at once while 4
        // remains the default.
        session.manager->AddIntVariable(L"te_tabsize", tab, 4, L"Tab size")->SetInt(8);
        session.manager->AddStringVariable(L"te_font", tab, L"Monospace", L"Font")
            ->SetString(L"Fira Code");
        // The single colour given here becomes the default for both parts, with flag 2. The set
        // value differs in both colours and in the flags, so each of them has to survive.
        session.manager->AddColorComboVariable(L"te_caret", tab, 0xFF0000, L"Caret")
            ->SetColor(Color(0x00FF00, 0x0000FF, 0));
        // Never changed, yet written. The second session declares it with a default of 6, so
        // getting 5 there proves that the value came from the store.
        session.manager->AddIntVariable(L"te_untouched", tab, 5, L"Untouched");
        session.manager->WriteVariables();
    }
    SSession session(m_dir.File());
    QVERIFY(session.store.IsKeyExist(L"Variables"));
    IPreferenceTab *tab = session.manager->AddTab(L"Editor/General");
    IPreferenceVariable *tabSize = session.manager->AddIntVariable(L"te_tabsize", tab, 4, L"");
    QCOMPARE(tabSize->GetInt(), 8);
    // The default is not stored; it comes from the declaration in this session.
    QCOMPARE(tabSize->GetInt(0, 1), 4);
    IPreferenceVariable *font = session.manager->AddStringVariable(L"te_font",
                                                                   tab,
                                                                   L"Monospace",
                                                                   L"");
    QCOMPARE(Q(font->GetString()), QStringLiteral("Fira Code"));
    IPreferenceVariable *caret = session.manager->AddColorComboVariable(L"te_caret",
                                                                        tab,
                                                                        0xFF0000,
                                                                        L"");
    QCOMPARE(caret->GetColor(), Color(0x00FF00, 0x0000FF, 0));
    // The colour default is likewise built from this session's declaration, with the one colour in
    // both parts and flag 2.
    QCOMPARE(caret->GetColor(0, 1), Color(0xFF0000, 0xFF0000, 2));
    // Written as its default and read back as a loaded value equal to it.
    QCOMPARE(session.manager->AddIntVariable(L"te_untouched", tab, 6, L"")->GetInt(), 5);
}

void tst_preferences::defaultFormVersusLoadedFlag_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("edit");
    QTest::addColumn<QStringList>("events");

    // The three values move together, but only one value event is raised and no edit event.
    QTest::newRow("nothing stored: default reaches current and edit")
        << "" << 5 << 5 << QStringList{QStringLiteral("value")};
    // A loaded value is stronger than the default: current and edit stay 7 and nobody is notified.
    QTest::newRow("INT:7 stored: only the default changes") << "INT:7" << 7 << 7 << QStringList();
    QTest::newRow("unreadable stored number reads as the default")
        << "INT:x" << 5 << 5 << QStringList{QStringLiteral("value")};
}

void tst_preferences::defaultFormVersusLoadedFlag()
{
    QFETCH(QString, stored);
    QFETCH(int, current);
    QFETCH(int, edit);
    QFETCH(QStringList, events);

    CPreferenceVariable variable(L"te_var");
    // Reading has to come before SetInt(5, 1), since it decides whether the variable is loaded.
    // With "INT:7" the 5 changes only the default; with nothing or a damaged number it also
    // becomes the current and edit value.
    variable.FromRegString(W(stored), 0);
    SEventLog log(&variable);
    variable.SetInt(5, 1);
    QCOMPARE(variable.GetType(), int(IPreferenceVariable::TypeInt));
    QCOMPARE(variable.GetInt(), current);
    QCOMPARE(variable.GetInt(1), edit);
    QCOMPARE(variable.GetInt(0, 1), 5);
    QCOMPARE(log.events, events);
}

void tst_preferences::settersRaiseTheirEvents_data()
{
    QTest::addColumn<int>("isDefault");
    QTest::addColumn<int>("editOnly");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("currentAfter");
    QTest::addColumn<QString>("editAfter");
    QTest::addColumn<QString>("defaultAfter");

    // Starting from current and edit "old" and default "def", a plain set changes the first two
    // and leaves the default alone.
    QTest::newRow("plain") << 0 << 0 << QStringList{QStringLiteral("value")} << "new" << "new"
                           << "def";
    QTest::newRow("edit only") << 0 << 1 << QStringList{QStringLiteral("edit")} << "old" << "new"
                               << "def";
    // With both flags set, the default is not touched at all.
    QTest::newRow("edit only wins over default") << 1 << 1 << QStringList{QStringLiteral("edit")}
                                                 << "old" << "new" << "def";
    // Only the default changes, so there is nothing to notify. A variable that is not loaded would
    // take over the new default instead.
    QTest::newRow("default, loaded") << 1 << 0 << QStringList() << "old" << "old" << "new";
}

void tst_preferences::settersRaiseTheirEvents()
{
    QFETCH(int, isDefault);
    QFETCH(int, editOnly);
    QFETCH(QStringList, events);
    QFETCH(QString, currentAfter);
    QFETCH(QString, editAfter);
    QFETCH(QString, defaultAfter);

    CPreferenceVariable variable(L"te_var");
    // Reading "old" marks the variable as loaded, so that the default "def" on the next line does
    // not replace it. In the other order the setup would look the same but test less.
    variable.FromRegString(L"old", 0);
    variable.SetString(L"def", 1);
    SEventLog log(&variable);
    variable.SetString(L"new", isDefault, editOnly);
    QCOMPARE(log.events, events);
    QCOMPARE(Q(variable.GetString()), currentAfter);
    QCOMPARE(Q(variable.GetString(1)), editAfter);
    QCOMPARE(Q(variable.GetString(0, 1)), defaultAfter);

    // The plain form raises its event even when the value does not change.
    log.events.clear();
    variable.SetString(variable.GetString());
    QCOMPARE(log.events, QStringList{QStringLiteral("value")});
}

void tst_preferences::resetAndCopyEvents()
{
    CPreferenceVariable variable(L"te_var");
    // With nothing loaded this fills all three values with 1. The next line leaves the default at
    // 1 and sets current and edit to 9.
    variable.SetInt(1, 1);
    variable.SetInt(9);
    SEventLog log(&variable);

    // The "Saved" in the name is the edit value here: the call copies the current value into it.
    variable.CurrentToSaved();
    QVERIFY2(log.events.isEmpty(), "edit equals current: nothing happens");

    // Now the edit value is 3 and the current one 9, so the next copy has real work to do. It puts
    // the edit value back to 9, still without an event.
    variable.SetInt(3, 0, 1);
    log.events.clear();
    variable.CurrentToSaved();
    QVERIFY(log.events.isEmpty());
    QCOMPARE(variable.GetInt(1), 9);

    // Copies the default 1 into the edit value. Unlike the copy from the current value, this
    // raises an event; the current value stays 9.
    variable.DefaultToSaved();
    QCOMPARE(log.events, QStringList{QStringLiteral("edit")});
    QCOMPARE(variable.GetInt(1), 1);
    QCOMPARE(variable.GetInt(), 9);

    log.events.clear();
    // Sets the current value back from 9 to 1 and raises both events, value first, even though the
    // edit value was already 1.
    variable.ResetToDefault();
    QCOMPARE(log.events, (QStringList{QStringLiteral("value"), QStringLiteral("edit")}));
    QCOMPARE(variable.GetInt(), 1);

    log.events.clear();
    variable.SetInt(6);
    log.events.clear();
    // Works the other way round: the current 6 becomes the default, and no event is raised.
    variable.CurrentToDefault();
    QVERIFY(log.events.isEmpty());
    QCOMPARE(variable.GetInt(0, 1), 6);

    // The edit-only colour setter leaves the type alone.
    variable.SetColor(Color(1, 2, 0), 0, 1);
    QCOMPARE(variable.GetType(), int(IPreferenceVariable::TypeInt));
    QCOMPARE(variable.GetColor(1), Color(1, 2, 0));
}

void tst_preferences::commitEdit_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("editForm");
    QTest::addColumn<bool>("raises");
    QTest::addColumn<QString>("currentAfter");

    QTest::newRow("integer changed") << "INT:1" << "INT:2" << true << "INT:2";
    QTest::newRow("integer same") << "INT:1" << "INT:1" << false << "INT:1";
    // A change of case alone is still a change when it is committed, so it must not be lost.
    QTest::newRow("text changed by case only") << "abc" << "ABC" << true << "ABC";
    QTest::newRow("text same") << "abc" << "abc" << false << "abc";
    // The first part stays 1. The second goes from 2 to TR, which sets flag 2 and so makes the
    // colours differ.
    QTest::newRow("colour flags changed") << "COLOR:1:2" << "COLOR:1:TR" << true << "COLOR:1:TR";
    QTest::newRow("colour same") << "COLOR:1:TR" << "COLOR:1:TR" << false << "COLOR:1:TR";
}

void tst_preferences::commitEdit()
{
    QFETCH(QString, stored);
    QFETCH(QString, editForm);
    QFETCH(bool, raises);
    QFETCH(QString, currentAfter);

    CPreferenceVariable variable(L"te_var");
    variable.FromRegString(W(stored), 0);
    variable.FromRegString(W(editForm), 1); // the dialog's edit, current untouched
    SEventLog log(&variable);
    variable.CommitEdit();
    // One commit raises a single event at most, and none when the edit value already equals the
    // current one.
    QCOMPARE(log.events.size(), raises ? 1 : 0);
    QVERIFY(!variable.IsModified());
    // The expected text is parsed by a second variable, so one column serves all three types.
    // Comparing all three getters also shows that the parts not in use stayed as they were.
    CPreferenceVariable current(L"te_current");
    current.FromRegString(W(currentAfter), 0);
    QCOMPARE(variable.GetInt(), current.GetInt());
    QCOMPARE(Q(variable.GetString()), Q(current.GetString()));
    QCOMPARE(variable.GetColor(), current.GetColor());
}

void tst_preferences::caseFlagAndIsModified_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("caseFlag");
    QTest::addColumn<bool>("modified");

    // Flag 0 ignores case when comparing text, so this edit does not count as a change; flag 1 in
    // the next row makes it one.
    QTest::newRow("flag 0, case only") << "Hello" << "HELLO" << 0 << false;
    QTest::newRow("flag 1, case only") << "Hello" << "HELLO" << 1 << true;
    QTest::newRow("flag 0, other text") << "Hello" << "Help" << 0 << true;
    // The sharp s is one letter and "SS" is two. Case is ignored letter by letter, so the texts
    // still differ, while the Cyrillic pair below matches.
    QTest::newRow("flag 0, non-ascii case") << "Grüße" << "GRÜSSE" << 0 << true;
    QTest::newRow("flag 0, cyrillic case") << "Привет" << "ПРИВЕТ" << 0 << false;
    // Numbers have no case, so 1 and 2 differ whatever the flag says.
    QTest::newRow("flag 0 only affects text") << "INT:1" << "INT:2" << 0 << true;
    QTest::newRow("unchanged") << "INT:1" << "INT:1" << 1 << false;
}

void tst_preferences::caseFlagAndIsModified()
{
    QFETCH(QString, stored);
    QFETCH(QString, edit);
    QFETCH(int, caseFlag);
    QFETCH(bool, modified);

    SSession session(m_dir.File());
    // Taken from a manager, not built directly, so that IsAnyModified() can see it. The cast
    // reaches members that the interface pointer is not used for here.
    auto *variable = static_cast<CPreferenceVariable *>(session.manager->AddVariable(L"te_v"));
    variable->FromRegString(W(stored), 0);
    variable->SetCaseSensitive(caseFlag);
    // The 1 keeps the current value, so the stored text and the edit really stand side by side for
    // the comparison.
    variable->FromRegString(W(edit), 1);
    QCOMPARE(variable->IsModified(), modified);
    // Holds only because no other variable in the manager has an open edit.
    QCOMPARE(session.manager->IsAnyModified(), modified);
}

void tst_preferences::valueListCheck_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("caseFlag");
    QTest::addColumn<int>("noCheck");
    QTest::addColumn<QString>("result");

    QTest::newRow("in the list") << "Beta" << 1 << 0 << "Beta";
    // For the list check, flag 1 accepts a value in another case and flag 0 wants the exact case.
    // In IsModified() the flag acts the other way round, so do not carry one rule over to the
    // other. A match keeps the stored spelling "beta".
    QTest::newRow("other case, flag 1 matches") << "beta" << 1 << 0 << "beta";
    QTest::newRow("other case, flag 0 falls back") << "beta" << 0 << 0 << "";
    QTest::newRow("not in the list") << "Gamma" << 1 << 0 << "";
    // With the check switched off, a value outside the list is kept as it is.
    QTest::newRow("not in the list, no check") << "Gamma" << 1 << 1 << "Gamma";
    QTest::newRow("stored number is not checked") << "INT:3" << 1 << 0 << "";
}

void tst_preferences::valueListCheck()
{
    QFETCH(QString, stored);
    QFETCH(int, caseFlag);
    QFETCH(int, noCheck);
    QFETCH(QString, result);

    {
        // Written with QSettings directly, so the value is in the file before any session exists.
        // Leaving the block destroys the object, which writes out its changes.
        QSettings raw(m_dir.File(), QSettings::IniFormat);
        raw.setValue(QStringLiteral("Variables/te_choice"), stored);
    }
    SSession session(m_dir.File());
    IPreferenceVariable *variable = session.manager->AddVariable(L"te_choice");
    // The flag has to be set before the list is declared, because the check runs inside
    // AddListVariable().
    variable->SetCaseSensitive(caseFlag);
    SEventLog log(variable);
    session.manager->AddListVariable(L"te_choice",
                                     nullptr,
                                     {L"Alpha", L"Beta"},
                                     L"Choice",
                                     noCheck);
    QCOMPARE(Q(variable->GetString()), result);
    QCOMPARE(Q(variable->GetString(1)), result);
    QVERIFY2(log.events.isEmpty(), "a loaded variable declared again and checked: no event");
}

void tst_preferences::findVariableIgnoresCaseFindTabIsExact()
{
    SSession session(m_dir.File());
    // The group and the name are joined by a colon, so this variable is found as
    // "Editor:Background".
    IPreferenceVariable *variable = session.manager->AddColorVariable(L"Background",
                                                                      L"Editor",
                                                                      Color(1, 2, 0),
                                                                      7);
    QCOMPARE(Q(variable->GetName()), QStringLiteral("Editor:Background"));
    QCOMPARE(variable->GetUserData(), 7);
    QCOMPARE(session.manager->FindVariable(L"EDITOR:BACKGROUND"), variable);
    // Adding under another case returns the existing variable and makes no second one.
    QCOMPARE(session.manager->AddVariable(L"editor:background"), variable);
    // The whole name has to match; one missing letter finds nothing.
    QVERIFY(!session.manager->FindVariable(L"Editor:Backgroun"));

    IPreferenceTab *tab = session.manager->AddTab(L"IDE/General");
    QCOMPARE(Q(tab->GetName()), QStringLiteral("IDE/General"));
    QCOMPARE(session.manager->FindTab(L"IDE/General"), tab);
    QVERIFY(!session.manager->FindTab(L"ide/general"));
    QCOMPARE(session.manager->AddTab(L"IDE/General"), tab);
    // Page names are case-sensitive, so this really is a second page, unlike the variable above.
    IPreferenceTab *other = session.manager->AddTab(L"ide/general");
    QVERIFY(other != tab);
    // The colour page, the help page and the hotkeys page, made with the manager, come first.
    const std::vector<IPreferenceTab *> tabs = session.manager->GetTabs();
    QCOMPARE(std::vector<IPreferenceTab *>(tabs.begin() + 3, tabs.end()),
             (std::vector<IPreferenceTab *>{tab, other}));

    // Created variables are the caller's and unknown to the manager.
    IPreferenceVariable *loose = session.manager->CreateVariable(L"te_loose");
    QVERIFY(!session.manager->FindVariable(L"te_loose"));
    // The manager does not know this variable and will not end it, so the test has to.
    loose->Release();
}

void tst_preferences::declaringTwice()
{
    SSession session(m_dir.File());
    IPreferenceVariable *first = session.manager->AddColorVariable(L"Background",
                                                                   L"Editor",
                                                                   Color(1, 2, 0),
                                                                   3);
    // The second declaration of a colour variable changes nothing: default (1, 2, 0) and user data
    // 3 from the first one remain.
    IPreferenceVariable *second = session.manager->AddColorVariable(L"Background",
                                                                    L"Editor",
                                                                    Color(5, 6, 1),
                                                                    1);
    QCOMPARE(second, first);
    QCOMPARE(first->GetColor(0, 1), Color(1, 2, 0));
    QCOMPARE(first->GetUserData(), 3);

    auto *tab = static_cast<CPreferenceTab *>(session.manager->AddTab(L"IDE/General"));
    IPreferenceVariable *box = session.manager->AddCheckBoxVariable(L"te_wrap", tab, 0, L"Wrap");
    QCOMPARE(session.manager->AddCheckBoxVariable(L"te_wrap", tab, 1, L"Wrap lines"), box);
    // The page lists each declaration, so the one variable stands there twice.
    QCOMPARE(tab->GetVariables().size(), size_t(2));
    QCOMPARE(tab->GetVariables()[0].pVariable, box);
    QCOMPARE(tab->GetVariables()[1].pVariable, box);
    // Typed declarations repeat their steps: the newer default and caption hold.
    QCOMPARE(box->GetInt(0, 1), 1);
    // Nothing was stored, so the newer default also becomes the current value.
    QCOMPARE(box->GetInt(), 1);
    QCOMPARE(Q(box->GetViewInfo()->GetCaption()), QStringLiteral("Wrap lines"));

    session.manager->WriteVariables();
    // The two names are "Editor:Background" and "te_wrap": declaring a variable twice does not
    // store it twice.
    QCOMPARE(session.store.GetValueNames(L"Variables").size(), size_t(2));
}

void tst_preferences::typedDeclarationsSetTheirView()
{
    SSession session(m_dir.File());
    auto *tab = static_cast<CPreferenceTab *>(session.manager->AddTab(L"IDE/Paths"));
    // AddGroup() returns the group's index, which the file variable below uses to place itself in
    // that group.
    const int group = tab->AddGroup(1, -1);

    auto *file = static_cast<CPreferenceVariable *>(
        session.manager->AddFileVariable(L"te_php", tab, L"/usr/bin/php", L"PHP", L".exe",
                                         L"Bin (*.exe)", 2, group, 0));
    QCOMPARE(file->ViewInfo().GetControlKind(), int(IVarViewInfo::Edit));
    QVERIFY(file->ViewInfo().IsFileBrowse());
    QVERIFY(!file->ViewInfo().IsFolderBrowse());
    QCOMPARE(Q(file->GetViewInfo()->GetBrowseText1()), QStringLiteral(".exe"));
    QCOMPARE(Q(file->GetViewInfo()->GetBrowseText2()), QStringLiteral("Bin (*.exe)"));
    QCOMPARE(Q(file->GetString()), QStringLiteral("/usr/bin/php"));
    // The last entry belongs to the file variable. The reference points into the page's list, so
    // it is used before more variables join the page.
    const CPreferenceTab::SVariableEntry &entry = tab->GetVariables().back();
    QCOMPARE(entry.nStretch, 2);
    QCOMPARE(entry.nGroup, group);
    QCOMPARE(entry.nPosition, 0);

    // Setting the kind again clears the browse flags.
    file->GetViewInfo()->SetControlKind(IVarViewInfo::Edit);
    QVERIFY(!file->ViewInfo().IsFileBrowse());

    // The final 1 asks for a folder to browse; without it a string variable would have no reason
    // to carry the folder flag.
    auto *folder = static_cast<CPreferenceVariable *>(
        session.manager->AddStringVariable(L"te_dir", tab, L"/tmp", L"Folder", 1));
    QVERIFY(folder->ViewInfo().IsFolderBrowse());
    auto *number = static_cast<CPreferenceVariable *>(
        session.manager->AddIntVariable(L"te_n", tab, 3, L"Number"));
    QCOMPARE(number->ViewInfo().GetControlKind(), int(IVarViewInfo::Edit));
    QCOMPARE(number->GetType(), int(IPreferenceVariable::TypeInt));
    auto *box = static_cast<CPreferenceVariable *>(
        session.manager->AddCheckBoxVariable(L"te_b", tab, 1, L"Box"));
    QVERIFY(box->PropInfo().IsCheckBox());
    auto *combo = static_cast<CPreferenceVariable *>(
        session.manager->AddColorComboVariable(L"te_c", tab, 0x123456, L"Colour"));
    QCOMPARE(combo->ViewInfo().GetControlKind(), int(IVarViewInfo::ColorCombo));
    // One given colour fills both parts, and flag 2 marks the second as TR.
    QCOMPARE(combo->GetColor(), Color(0x123456, 0x123456, 2));
    // 0x123456 is 1193046 in decimal. The second part is written as TR although the variable holds
    // the colour there too, because the flag decides.
    QCOMPARE(Q(combo->ToRegString()), QStringLiteral("COLOR:1193046:TR"));
}

void tst_preferences::saveAllCommitsSignalsThenWrites()
{
    SSession session(m_dir.File());
    IPreferenceVariable *size = session.manager->AddIntVariable(L"te_size", nullptr, 10, L"");
    IPreferenceVariable *name = session.manager->AddStringVariable(L"te_name", nullptr, L"a", L"");
    // Puts "INT:10" into the store first, so that the slot below can tell the old stored value
    // from the new one.
    session.manager->WriteVariables();
    // Both changes go to the edit values only, as if typed into the dialog and not yet accepted.
    size->SetInt(12, 0, 1);
    name->SetString(L"b", 0, 1);

    QStringList order;
    SEventLog sizeLog(size);
    int currentSeen = 0;
    QString storedSeen;
    // Records what a listener finds at the moment of the signal: the current value is already 12,
    // but the store still holds 10. A listener that needs the new value must therefore ask the
    // variable and not the store.
    boost::signals2::scoped_connection saved = session.manager->sigSaved.connect([&] {
        order << QStringLiteral("saved");
        currentSeen = size->GetInt();
        storedSeen = Q(session.store.GetValue(L"Variables", L"te_size"));
    });
    // Three steps in a fixed order: commit the edits, raise sigSaved, write the store.
    session.manager->SaveAll();
    QCOMPARE(sizeLog.events, QStringList{QStringLiteral("value")});
    QCOMPARE(order, QStringList{QStringLiteral("saved")});
    QCOMPARE(currentSeen, 12);
    QCOMPARE(storedSeen, QStringLiteral("INT:10"));
    QCOMPARE(Q(session.store.GetValue(L"Variables", L"te_size")), QStringLiteral("INT:12"));
    QCOMPARE(Q(session.store.GetValue(L"Variables", L"te_name")), QStringLiteral("b"));
    QCOMPARE(Q(name->GetString()), QStringLiteral("b"));
}

void tst_preferences::modifiedAndResetEditValues()
{
    SSession session(m_dir.File());
    IPreferenceVariable *a = session.manager->AddIntVariable(L"te_a", nullptr, 1, L"");
    session.manager->AddIntVariable(L"te_b", nullptr, 2, L"");
    QVERIFY(!session.manager->IsAnyModified());
    a->SetInt(5, 0, 1);
    QVERIFY(session.manager->IsAnyModified());
    // Drops the open edit: the edit value returns from 5 to the current value 1, so nothing is
    // modified any more.
    session.manager->ResetEditValues();
    QVERIFY(!session.manager->IsAnyModified());
    QCOMPARE(a->GetInt(1), 1);
}

void tst_preferences::pageData()
{
    SSession session(m_dir.File());
    auto *tab = static_cast<CPreferenceTab *>(session.manager->AddTab(L"IDE/General"));
    // Groups are numbered from 0 in the order they are added, and the second argument names the
    // parent, -1 for none.
    QCOMPARE(tab->AddGroup(0, -1), 0);
    QCOMPARE(tab->AddGroup(1, 0), 1);
    QCOMPARE(tab->GetGroups()[1].nParent, 0);
    // A member may name a group that is only added later.
    IPreferenceVariable *early = session.manager->AddVariable(L"te_early");
    // Group 2 does not exist yet. The number is kept as given and becomes valid when the third
    // AddGroup() returns 2.
    tab->AddVariable(early, -1, 2, -1);
    QCOMPARE(tab->AddGroup(0, -1), 2);
    QCOMPARE(tab->GetVariables().back().nGroup, 2);
    QCOMPARE(tab->GetVariables().back().nStretch, -1);

    tab->AddText(0, L"first");
    tab->AddText(40, L"second");
    // Adding the text that starts at 40 gives the one before it an end of 30. The last text has no
    // follower and keeps -1.
    QCOMPARE(tab->GetTexts()[0].nEnd, 30);
    QCOMPARE(tab->GetTexts()[1].nEnd, -1);

    IPreferenceVariable *v = session.manager->AddIntVariable(L"te_v", tab, 3, L"V");
    // Gives each of the three values its own number: default 3, current 9 and, after the next
    // line, edit 4.
    v->SetInt(9);
    v->SetInt(4, 0, 1);
    // Restoring defaults shows them in the edit value; the current value stays.
    tab->RestoreDefaults();
    QCOMPARE(v->GetInt(1), 3);
    QCOMPARE(v->GetInt(), 9);

    QVERIFY(!tab->IsOpened());
    // Filling marks the page as opened even though no dialog was created in this session.
    session.manager->FillPreferencesDlg();
    QVERIFY(tab->IsOpened());

    std::vector<QWidget *> controls;
    // Without a parent widget the page makes no controls. This matters here because the test runs
    // without a GUI application, where no widget may be built.
    tab->CreatePage(nullptr, controls);
    QVERIFY(controls.empty());
    tab->DestroyPage();
}

void tst_preferences::damagedStoredValuesReadAsTheDefault()
{
    {
        SSession session(m_dir.File());
        // One stray letter spoils the whole number: the result is the default 10, not 12.
        session.store.SetValue(L"Variables", L"count", L"INT:12x");
        // The second part would be readable, but one bad part makes the whole colour fall back to
        // its default.
        session.store.SetValue(L"Variables", L"Editor:Text", L"COLOR:red:TR");
        session.store.SetValue(L"Variables", L"fine", L"INT:7");
    }
    SSession session(m_dir.File());
    IPreferenceVariable *count = session.manager->AddIntVariable(L"count", nullptr, 10, L"Count");
    // The intact neighbour shows that the damage stays with its own entry.
    IPreferenceVariable *fine = session.manager->AddIntVariable(L"fine", nullptr, 10, L"Fine");
    IPreferenceVariable *text = session.manager->AddColorVariable(L"Text", L"Editor", Color(0x123456, 0, 2), 3);
    QCOMPARE(count->GetInt(), 10);
    QCOMPARE(count->GetInt(1, 0), 10);
    QCOMPARE(fine->GetInt(), 7);
    QCOMPARE(text->GetColor(), Color(0x123456, 0, 2));
    // Writing replaces the damaged text with the value in force, so the next start reads a clean
    // "INT:10".
    session.manager->WriteVariables();
    QCOMPARE(Q(session.store.GetValue(L"Variables", L"count")), QStringLiteral("INT:10"));
}

void tst_preferences::pagesAndCreatorsEndWithTheManager()
{
    // Lives outside the session's block, because the creators still write to it while the session
    // ends.
    int released = 0;
    {
        SSession session(m_dir.File());
        IPreferenceTab *tab = session.manager->AddTab(L"IDE/Custom");
        // The page takes over the creator, so the test does not release it.
        tab->AddCustomControl(new CCountingCreator(released), 0, -1, -1);
        tab->AddCustomControl(new CCountingCreator(released), 1, -1, 0);
        QCOMPARE(released, 0);
    }
    // Each creator is released exactly once; a second release would touch an object that has
    // already deleted itself.
    QCOMPARE(released, 2);
}

// This main() creates a QCoreApplication, so the tests here must not construct widgets. The moc
// include below it is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_preferences)
#include "tst_preferences.moc"
