// Context-help sources: defaults, storage under "Help\<key>", the language rules and the
// page "Context Help/Settings".

#include "Components/TEPreferences/Help/HelpSettings.h"
#include "Components/TEPreferences/Help/HelpTab.h"
#include "Components/TEPreferences/PreferencesDlg.h"
#include "Components/TEPreferences/tests/PreferencesSession.h"
#include "Lib/Choosers.h"

#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace TE::SDK;

namespace {

// The page built into a widget as the dialog builds it.
struct SHelpPage
{
    // The layout and the page's controls are reached through this widget and live no longer than
    // it does. Tests declare their session before the page, so the page is destroyed while the
    // manager still exists.
    QWidget widget;
    // Borrowed from the manager and not deleted here. It is the manager's own help tab, so what a
    // test does through it reaches the sources registered in that session.
    CHelpTab *tab;

    SHelpPage(CASManager *manager, const std::vector<IHelpSettings *> &sources)
        : tab(manager->GetHelpTab())
    {
        new QVBoxLayout(&widget);
        // The sources go in before CreatePage, so the list has its rows and a current row as soon
        // as the page is built.
        tab->SetHelpSettings(sources);
        std::vector<QWidget *> controls;
        tab->CreatePage(&widget, controls);
    }
    // Finds a control by object name. The result is null when the name is missing or the control
    // is not a T, and the callers use it unchecked, so renaming a control on the page crashes
    // these tests instead of failing them.
    template<typename T = QWidget> T *Get(const char *name) const
    {
        return widget.findChild<T *>(QLatin1String(name));
    }
    QListWidget *List() const { return Get<QListWidget>("HelpSources"); }
    QRadioButton *Choice(const char *name) const { return Get<QRadioButton>(name); }
    // The names of the controls that are shown, in a fixed order.
    QStringList Shown() const
    {
        QStringList shown;
        for (const char *name : {"WebChoice", "ChmChoice", "HelpPath", "HelpBrowse", "LocalMsdnChoice",
                                 "OnlineMsdnChoice", "LanguageLabel", "Language", "SecondWebChoice"}) {
            // isHidden() is used because the page itself is never shown: isVisible() would be
            // false for every control, while isHidden() is true only for those hidden explicitly.
            // Each name must exist on the page even when its source does not use it.
            if (!Get(name)->isHidden())
                shown << QLatin1String(name);
        }
        return shown;
    }
};

} // namespace

// Each test opens a session on the settings file of a folder renewed beforehand, adds help sources
// to the manager and checks them directly or through the page. Kinds are a bit mask and the
// selection is one of its bits: 1 is the CHM file, 2 local MSDN, 4 online MSDN, 8 the web site and
// 16 the second web site. So 13 offers CHM, online MSDN and web.
class tst_helpsettings : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_folder.Renew()); }
    // The answerer set in a test captures that test's locals by reference. Dropping it here, which
    // Qt Test does even after a failed check, keeps it from being called once they are gone.
    void cleanup() { TE::Base::SetChooserAnswerer({}); }

    void defaults_data();
    void defaults();
    void webSourceShowsItsNameAndTheSecondSite();
    void storedSecondSiteSurvivesApply();
    void cancelledBrowseEmptiesAndStoresThePath();
    void rowChangeWithoutApplyLosesTheChange();
    void restoreDefaultsKeepsLanguages();
    void languageRules();
    void valuesSurviveARestart();
    void findAndPageOrder();
    void dialogHandsThePageTheSourcesEachTime();

private:
    CSettingsFolder m_folder;
};

void tst_helpsettings::defaults_data()
{
    QTest::addColumn<int>("kinds");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("selected");
    // With no usable stored value the selection falls back to one of the offered kinds: 24 is 8 +
    // 16 and gives 8, while 6 is 2 + 4 and gives 4. Text that is not a number and zero count as
    // nothing stored.
    QTest::newRow("24, nothing stored") << 24 << QString() << 8;
    QTest::newRow("6, nothing stored") << 6 << QString() << 4;
    QTest::newRow("8, not a number") << 8 << QStringLiteral("web") << 8;
    QTest::newRow("6, zero") << 6 << QStringLiteral("0") << 4;
    QTest::newRow("24, stored 16") << 24 << QStringLiteral("16") << 16;
}

void tst_helpsettings::defaults()
{
    QFETCH(int, kinds);
    QFETCH(QString, stored);
    QFETCH(int, selected);
    SPrefSession<> session(m_folder.File());
    // A null string means that no key is written at all, which differs from storing an empty one.
    // The value is stored before the source is added, so it is in place whenever the source reads
    // it.
    if (!stored.isNull())
        session.store.SetValue(L"Help\\CSS", L"Sel", stored.toStdWString());
    IHelpSettings *css = session.manager->AddHelpSettings(L"CSS", kinds, L"CSS reference");
    QCOMPARE(css->GetSelected(), selected);
    QCOMPARE(css->GetKinds(), kinds);
    QCOMPARE(Q(css->GetPath()), QString());
}

void tst_helpsettings::webSourceShowsItsNameAndTheSecondSite()
{
    SPrefSession<> session(m_folder.File());
    IHelpSettings *css = session.manager->AddHelpSettings(L"CSS", 24, L"CSS reference");
    SHelpPage page(session.manager.get(), {css});
    QCOMPARE(page.List()->currentItem()->text(), QStringLiteral("CSS"));
    // 24 has only the bits 8 and 16, so the path field, the MSDN choices and the language controls
    // have to stay hidden.
    QCOMPARE(page.Shown(), (QStringList{QStringLiteral("WebChoice"), QStringLiteral("SecondWebChoice")}));
    QCOMPARE(page.Choice("WebChoice")->text(), QStringLiteral("CSS reference"));
    QVERIFY(page.Choice("WebChoice")->isChecked());
}

void tst_helpsettings::storedSecondSiteSurvivesApply()
{
    SPrefSession<> session(m_folder.File());
    session.store.SetValue(L"Help\\HTML", L"Sel", L"16");
    IHelpSettings *html = session.manager->AddHelpSettings(L"HTML", 24, L"HTML reference");
    SHelpPage page(session.manager.get(), {html});
    QVERIFY(page.Choice("SecondWebChoice")->isChecked());
    QVERIFY(!page.Choice("WebChoice")->isChecked());
    // Apply with nothing touched must write back the choice on the page. A page that did not show
    // the stored 16 would replace it with 8 here.
    page.tab->Apply();
    QCOMPARE(html->GetSelected(), 16);
}

void tst_helpsettings::cancelledBrowseEmptiesAndStoresThePath()
{
    SPrefSession<> session(m_folder.File());
    session.store.SetValue(L"Help\\PHP", L"Sel", L"1");
    session.store.SetValue(L"Help\\PHP", L"Path", L"/docs/php.chm");
    IHelpSettings *php = session.manager->AddHelpSettings(L"PHP", 9, L"PHP manual");
    SHelpPage page(session.manager.get(), {php});
    QVERIFY(page.Choice("ChmChoice")->isChecked());
    QCOMPARE(page.Get<QLineEdit>("HelpPath")->text(), QStringLiteral("/docs/php.chm"));
    QVERIFY(page.Get("HelpPath")->isEnabled());
    QString caption;
    // An empty answer stands for a cancelled chooser. The title is kept to check which caption the
    // page asked with.
    TE::Base::SetChooserAnswerer([&](TE::Base::ChooserKind, const QString &title, const QString &) {
        caption = title;
        return QString();
    });
    page.tab->Browse();
    QCOMPARE(caption, QStringLiteral("CHM"));
    QCOMPARE(page.Get<QLineEdit>("HelpPath")->text(), QString());
    // The source already has the empty path although Apply was not called: Browse stores its
    // result at once. The selection stays at 1, so the source is still set to CHM, now without a
    // file.
    QCOMPARE(Q(php->GetPath()), QString());
    QCOMPARE(php->GetSelected(), 1);
    // Another choice takes the path field and the browse button away.
    page.Choice("WebChoice")->setChecked(true);
    QVERIFY(!page.Get("HelpPath")->isEnabled());
    QVERIFY(!page.Get("HelpBrowse")->isEnabled());
}

void tst_helpsettings::rowChangeWithoutApplyLosesTheChange()
{
    SPrefSession<> session(m_folder.File());
    IHelpSettings *js = session.manager->AddHelpSettings(L"Java Script", 6, L"");
    IHelpSettings *sql = session.manager->AddHelpSettings(L"MySQL", 8, L"MySQL manual");
    SHelpPage page(session.manager.get(), {js, sql});
    QVERIFY(page.Choice("OnlineMsdnChoice")->isChecked());
    QCOMPARE(page.Shown(), (QStringList{QStringLiteral("LocalMsdnChoice"), QStringLiteral("OnlineMsdnChoice")}));
    // This changes only the button on the page. Moving to the other row and back reloads the
    // buttons from the source, which still holds 4.
    page.Choice("LocalMsdnChoice")->setChecked(true);
    page.List()->setCurrentRow(1);
    QCOMPARE(page.Shown(), QStringList{QStringLiteral("WebChoice")});
    page.List()->setCurrentRow(0);
    QVERIFY(page.Choice("OnlineMsdnChoice")->isChecked());
    QCOMPARE(js->GetSelected(), 4);
    // Applied, the change holds.
    page.Choice("LocalMsdnChoice")->setChecked(true);
    page.tab->Apply();
    QCOMPARE(js->GetSelected(), 2);
}

void tst_helpsettings::restoreDefaultsKeepsLanguages()
{
    SPrefSession<> session(m_folder.File());
    session.store.SetValue(L"Help\\PHP", L"Sel", L"1");
    session.store.SetValue(L"Help\\PHP", L"Path", L"/docs/php.chm");
    auto *php = static_cast<CHelpSettings *>(session.manager->AddHelpSettings(L"PHP", 13, L"PHP manual"));
    // Languages are given by code after the source is added, and they have to be set before
    // SetLanguage, which throws without them. Only then does the page show the language box.
    php->SetLanguages({L"en", L"de", L"fr"});
    php->SetLanguage(L"de");
    SHelpPage page(session.manager.get(), {php});
    QVERIFY(page.Shown().contains(QStringLiteral("Language")));
    QCOMPARE(page.Get<QComboBox>("Language")->currentText(), QStringLiteral("de"));
    page.tab->RestoreDefaults();
    // The defaults reach the source without Apply: 13 goes back to 8 and the path is emptied. The
    // language is not part of the reset.
    QCOMPARE(php->GetSelected(), 8);
    QCOMPARE(Q(php->GetPath()), QString());
    QCOMPARE(Q(php->GetLanguage()), QStringLiteral("de"));
    QVERIFY(page.Choice("WebChoice")->isChecked());
}

void tst_helpsettings::languageRules()
{
    SPrefSession<> session(m_folder.File());
    auto *css = static_cast<CHelpSettings *>(session.manager->AddHelpSettings(L"CSS", 24, L"CSS reference"));
    // Runs a call and returns the text of the critical error without its prefix, or a null string
    // when nothing was thrown. What remains is the condition that failed, so the expected texts
    // change if the members in those conditions are renamed.
    const auto message = [](const std::function<void()> &call) {
        try {
            call();
        } catch (const TE::Base::CCriticalError &error) {
            return QString::fromStdWString(error.GetDescription()).remove(QStringLiteral("Critical error: "));
        }
        return QString();
    };
    QCOMPARE(message([&] { css->SetLanguage(L"en"); }), QStringLiteral("m_bHasLangOptions"));
    QCOMPARE(message([&] { css->GetLanguage(); }), QStringLiteral("m_bHasLangOptions"));
    QCOMPARE(message([&] { css->GetLanguages(); }), QStringLiteral("m_bHasLangOptions"));
    // The order matters: the empty list is refused, yet afterwards the source reports language
    // options. The three calls above must therefore come first, while the options are still off.
    QCOMPARE(message([&] { css->SetLanguages({}); }), QStringLiteral("vLanguages.size()"));
    QVERIFY(css->HasLangOptions());

    auto *html = static_cast<CHelpSettings *>(session.manager->AddHelpSettings(L"HTML", 24, L"HTML"));
    html->SetLanguages({L"en", L"ru", L"de"});
    QCOMPARE(Q(html->GetLanguage()), QStringLiteral("en"));
    // The first list made its first entry, "en", the language. A later list does not replace a
    // language already set, even when that language is not in it.
    html->SetLanguages({L"fr", L"it"});
    QCOMPARE(Q(html->GetLanguage()), QStringLiteral("en"));
}

void tst_helpsettings::valuesSurviveARestart()
{
    {
        // The inner scope ends the first session before the file is read and a second session is
        // opened on it.
        SPrefSession<> session(m_folder.File());
        IHelpSettings *php = session.manager->AddHelpSettings(L"PHP", 13, L"PHP manual");
        php->SetSelected(1);
        php->SetPath(L"/docs/php.chm");
        php->SetLanguages({L"en", L"de"});
        php->SetLanguage(L"de");
        session.manager->WriteVariables();
    }
    // Read through a separate QSettings, so the check covers the file and not the manager's
    // memory. The group "Help\PHP" is reached as "Help/PHP".
    QSettings stored(m_folder.File(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Help/PHP/Sel")).toString(), QStringLiteral("1"));
    SPrefSession<> session(m_folder.File());
    auto *php = static_cast<CHelpSettings *>(session.manager->AddHelpSettings(L"PHP", 13, L"PHP manual"));
    QCOMPARE(php->GetSelected(), 1);
    QCOMPARE(Q(php->GetPath()), QStringLiteral("/docs/php.chm"));
    // The stored "de" wins over the first entry "en", which a source without a stored language
    // would take.
    php->SetLanguages({L"en", L"de"});
    QCOMPARE(Q(php->GetLanguage()), QStringLiteral("de"));
}

void tst_helpsettings::findAndPageOrder()
{
    SPrefSession<> session(m_folder.File());
    IHelpSettings *css = session.manager->AddHelpSettings(L"CSS", 24, L"CSS reference");
    QCOMPARE(session.manager->FindHelpSettings(L"CSS"), css);
    // Names are matched with their case, and an unknown name gives null.
    QVERIFY(!session.manager->FindHelpSettings(L"css"));
    session.manager->AddTab(L"IDE/General");
    QStringList names;
    for (IPreferenceTab *tab : session.manager->GetTabs())
        names << Q(tab->GetName());
    // The first three pages exist without being added here; a page added later comes after them.
    QCOMPARE(names, (QStringList{QStringLiteral("Editor/Colors"), QStringLiteral("Context Help/Settings"),
                                 QStringLiteral("IDE/HotKeys"), QStringLiteral("IDE/General")}));
    QVERIFY_EXCEPTION_THROWN(session.manager->GetHelpTab()->AddText(0, L"x"), TE::Base::CNotImplementedYetError);
}

void tst_helpsettings::dialogHandsThePageTheSourcesEachTime()
{
    SPrefSession<> session(m_folder.File());
    session.manager->AddHelpSettings(L"CSS", 24, L"CSS reference");
    session.manager->CreatePreferencesDlg();
    session.manager->FillPreferencesDlg();
    CTEPreferencesDlg *dialog = session.manager->GetDialog();
    int rows = -1;
    const auto look = [&] {
        // The timer is queued before ShowDialog, so its code runs in the event loop of the open
        // dialog, counts the rows and closes it. Without the reject the call would not return. A
        // missing list leaves -1, which cannot be taken for an empty one.
        QTimer::singleShot(0, dialog, [&] {
            auto *list = dialog->findChild<QListWidget *>(QStringLiteral("HelpSources"));
            rows = list ? list->count() : -1;
            dialog->reject();
        });
        session.manager->ShowDialog(L"Context Help/Settings");
    };
    look();
    QCOMPARE(rows, 1);
    // The dialog is not created or filled again, so the second row can appear only if showing it
    // hands the page the current sources.
    session.manager->AddHelpSettings(L"HTML", 24, L"HTML reference");
    look();
    QCOMPARE(rows, 2);
}

QTEST_MAIN(tst_helpsettings)
#include "tst_helpsettings.moc"
