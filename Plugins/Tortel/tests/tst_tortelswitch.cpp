// The Tortel plug-in in-process through the plug-in test kit, on the real parser, help
// manager and project model: its two Plugins Manager rows, the edition switch as one
// table (stored value or action -> edition, library, help handler, documents, what is
// saved), the order of the switching steps, the edition a project's README.md names
// (one table), the sub-menu and its two commands, and the icon after a style change.

#include "App/tests/kit/FrameworkPluginFixture.h"

#include "Lib/MessageBox.h"
#include "Portfolio/NewProjectDlg.h"

#include <QDesktopServices>
#include <QDialog>
#include <QtTest>

namespace {

// Without a slash at the end, which counts twice: the README rows are built from it, one of them
// adding the slash to spoil the marker, and goToOpensTheSite() compares the opened address with it
// as text.
const char kSite[] = "https://tortel.org";

// Notes the addresses the desktop would open.
class CUrlRecorder : public QObject
{
    Q_OBJECT
public slots:
    // QDesktopServices calls the handler by its slot name with one QUrl, so this must stay a slot
    // and keep the name given to setUrlHandler().
    void open(const QUrl &url) { urls << url; }

public:
    QList<QUrl> urls;
};

} // namespace

// The plug-in is loaded once by the fixture and shared by all tests, with init() resetting it in
// between. Most tests switch an edition through Handler(), by a stored value or by opening a
// project, and then compare either State(), the whole outcome in one string, or the fixture's
// trace, which shows the order of the steps.
class tst_TortelSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void rows();
    void editions_data();
    void editions();
    void switchingStepsInOrder();
    void readme_data();
    void readme();
    void projectOverAnEditionThenClosed();
    void menu();
    void createProjectOffersTheTypeAlone();
    void goToOpensTheSite();
    void iconAfterStyleChange();
    void completionOfTheActiveEdition();
    void declaredNamesWithTheIcon();

private:
    CPluginTestKit *Kit() const { return m_fixture.Kit(); }
    TE::SDK::IPlugin *Plugin() const { return m_fixture.Plugin(); }
    // Editions 3 and 4 are rows 0 and 1, in the order of the row names given to Start(). A value
    // of 0, used in the tables for "none", must not be passed here.
    TE::SDK::IPluginActivateHandler *Handler(int edition) const { return m_fixture.Handler(edition - 3); }
    // "libraries on; rows ticked; active help handlers; documents equipped".
    QString State() const
    {
        // With edition 4 on this reads "Tortel 4; Tortel 4; CTortelDynHelpHandler4; 1", with
        // nothing on "; ; ; 0". Comparing one string shows a part that did not follow the others,
        // such as a library left on without its help. The last number can reach 1 because of the
        // document initTestCase() keeps open.
        return QStringLiteral("%1; %2; %3; %4")
            .arg(m_fixture.LibrariesOn(), m_fixture.RowsOn(), m_fixture.HelpHandlers(true, QStringLiteral("CTortel")),
                 QString::number(m_fixture.Equipped(L"CCakeDocManager")));
    }
    static QAction *Entry(const QMenu *menu, const QString &text) { return CFrameworkPluginFixture::Entry(menu, text); }

    CFrameworkPluginFixture m_fixture;
};

void tst_TortelSwitch::initTestCase()
{
    QVERIFY2(m_fixture.Start({QStringLiteral("libTortel.so"), L"Tortel Plugin", L"Tortel", {L"Tortel 3", L"Tortel 4"},
                              QStringLiteral("Tortel: ")}),
             qPrintable(m_fixture.Error()));
    // A PHP document open all along: the document manager equips it or not.
    QVERIFY(m_fixture.KeepOpen());
}

void tst_TortelSwitch::cleanupTestCase()
{
    m_fixture.Stop();
}

void tst_TortelSwitch::init()
{
    m_fixture.Reset();
}

void tst_TortelSwitch::rows()
{
    QCOMPARE(QString::fromStdWString(Plugin()->GetClassName()), QStringLiteral("CCakeComponent"));
    QVERIFY(!Plugin()->GetIcon().isNull());
    // Rows() returns the texts and reports through this flag on the icons of the rows.
    bool icons = true;
    QCOMPARE(m_fixture.Rows(&icons), (QStringList{"Tortel 3: Wizard for installing; Autocomplete for Tortel 3 Core Helpers, "
                                                  "Components, Behaviors and Dynamic Help",
                                                  "Tortel 4: Wizard for installing; Autocomplete for Tortel 4 Core Helpers, "
                                                  "Components, Behaviors and Dynamic Help"}));
    QVERIFY(icons);
    // Nothing on at the first start; both help handlers parked.
    QCOMPARE(State(), QStringLiteral("; ; ; 0"));
    // With false the fixture lists the parked handlers. Both have to be there, so "nothing active"
    // above does not mean that they were never registered.
    QCOMPARE(m_fixture.HelpHandlers(false, QStringLiteral("CTortel")),
             QStringLiteral("CTortelDynHelpHandler3 CTortelDynHelpHandler4"));
}

void tst_TortelSwitch::editions_data()
{
    QTest::addColumn<int>("before");      // the edition on first, 0 for none
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("state");   // as State() gives it
    QTest::addColumn<QString>("saved");   // what SaveState writes then

    const QString three = QStringLiteral("Tortel 3; Tortel 3; CTortelDynHelpHandler3; 1");
    const QString four = QStringLiteral("Tortel 4; Tortel 4; CTortelDynHelpHandler4; 1");
    const QString none = QStringLiteral("; ; ; 0");
    QTest::newRow("stored Tortel3") << 0 << "load Tortel3" << three << "Tortel3";
    QTest::newRow("stored Tortel4 over 3") << 3 << "load Tortel4" << four << "Tortel4";
    // The stored value must match exactly. A lower-case first letter, or the row name with its
    // blank in the next row, selects nothing and is saved as empty.
    QTest::newRow("stored tortel3") << 0 << "load tortel3" << none << "";
    QTest::newRow("stored row name") << 0 << "load Tortel 3" << none << "";
    // Loading an empty value is an action, not a no-op: edition 4 was on and goes off.
    QTest::newRow("stored empty") << 4 << "load " << none << "";
    QTest::newRow("4 while 3 is on") << 3 << "4 on" << four << "Tortel4";
    QTest::newRow("3 while 4 is on") << 4 << "3 on" << three << "Tortel3";
    QTest::newRow("the active one again") << 3 << "3 on" << three << "Tortel3";
    QTest::newRow("4 off") << 4 << "4 off" << none << "";
    // Switching off a row that is not on must leave the other edition alone. The Plugins Manager
    // may send such calls for rows that were never ticked.
    QTest::newRow("3 off while 4 is on") << 4 << "3 off" << four << "Tortel4";
    QTest::newRow("4 off while 3 is on") << 3 << "4 off" << three << "Tortel3";
    QTest::newRow("project closed") << 4 << "close" << none << "";
}

void tst_TortelSwitch::editions()
{
    QFETCH(int, before);
    QFETCH(QString, action);
    QFETCH(QString, state);
    QFETCH(QString, saved);
    if (before)
        Handler(before)->Activate(true);
    if (action.startsWith(QLatin1String("load "))) {
        // Drops the 5 characters of "load ", so "load Tortel 3" stores "Tortel 3" and "load "
        // stores an empty string.
        m_fixture.SetStored(action.mid(5));
        Plugin()->LoadState();
    } else if (action == QLatin1String("close")) {
        // The project folder is empty and names no edition, so opening it leaves 4 on and the
        // closing is what switches it off.
        QVERIFY(Kit()->OpenProject(m_fixture.Folder({})));
        Kit()->CloseProject();
    } else {
        // "4 on" is read as the edition in its first character and the switch in its ending;
        // anything but " on" means off.
        Handler(action.left(1).toInt())->Activate(action.endsWith(QLatin1String(" on")));
    }
    QCOMPARE(State(), state);
    // A marker that no edition uses. If saving wrote nothing, "unchanged" would come back instead
    // of the expected value, also in the rows that expect an empty one.
    m_fixture.SetStored(QStringLiteral("unchanged"));
    QCOMPARE(m_fixture.SavedState(), saved);
}

void tst_TortelSwitch::switchingStepsInOrder()
{
    Handler(3)->Activate(true);
    // NewTrace() gives the steps since the previous call, so each comparison covers just the
    // Activate() before it. Coming on, the documents are last: by then the library and the help
    // they rely on are in place.
    QCOMPARE(m_fixture.NewTrace(), (QStringList{"library Tortel 3 on", "help CTortelDynHelpHandler3 active", "documents on"}));
    // The edition on goes off whole, the documents first, before the next comes on.
    Handler(4)->Activate(true);
    QCOMPARE(m_fixture.NewTrace(), (QStringList{"documents off", "library Tortel 3 off", "help CTortelDynHelpHandler3 parked",
                                      "library Tortel 4 on", "help CTortelDynHelpHandler4 active", "documents on"}));
    // The active edition again: off, then on.
    Handler(4)->Activate(true);
    QCOMPARE(m_fixture.NewTrace(), (QStringList{"documents off", "library Tortel 4 off", "help CTortelDynHelpHandler4 parked",
                                      "library Tortel 4 on", "help CTortelDynHelpHandler4 active", "documents on"}));
    // Another row's switching off touches nothing.
    Handler(3)->Activate(false);
    QCOMPARE(m_fixture.NewTrace(), QStringList());
    Handler(4)->Activate(false);
    QCOMPARE(m_fixture.NewTrace(), (QStringList{"documents off", "library Tortel 4 off", "help CTortelDynHelpHandler4 parked"}));
}

void tst_TortelSwitch::readme_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QByteArray>("readme"); // "none": no README.md; "folder": a folder of that name
    QTest::addColumn<QString>("edition");

    const QByteArray site(kSite);
    // The marker is "(", the address, ")", one blank and the edition. Where a row expects no
    // match, the edition in "before" has to survive, which is why several of them start with 3
    // while the text speaks of 4.
    QTest::newRow("4.x") << 0 << "# App\n[Tortel](" + site + ") 4.x\n" << "Tortel4";
    QTest::newRow("3.x") << 0 << "[![Tortel](logo.png)](" + site + ") 3.x" << "Tortel3";
    QTest::newRow("3.x over 4") << 4 << "[x](" + site + ") 3.x" << "Tortel3";
    // Edition 4 wins although the marker of 3 comes first in the text, so the choice does not
    // depend on position.
    QTest::newRow("both markers") << 0 << "[x](" + site + ") 3.x and [y](" + site + ") 4.x" << "Tortel4";
    QTest::newRow("CRLF lines") << 0 << "Built on\r\n[x](" + site + ") 4.x\r\n" << "Tortel4";
    QTest::newRow("http") << 3 << QByteArray("[x](http://tortel.org) 4.x") << "Tortel3";
    QTest::newRow("trailing slash") << 3 << "[x](" + site + "/) 4.x" << "Tortel3";
    QTest::newRow("no scheme") << 3 << QByteArray("[x](tortel.org) 4.x") << "Tortel3";
    QTest::newRow("host alone") << 0 << QByteArray("tortel.org) 4.x") << "";
    // Two blanks instead of one break the marker, so 4 stays on although the text speaks of 3.
    QTest::newRow("blank before the edition") << 4 << "[x](" + site + ")  3.x" << "Tortel4";
    QTest::newRow("case counts") << 0 << "[x](" + site + ") 4.X" << "";
    QTest::newRow("5.x") << 4 << "[x](" + site + ") 5.x" << "Tortel4";
    QTest::newRow("no README") << 4 << QByteArray("none") << "Tortel4";
    QTest::newRow("README is a folder") << 3 << QByteArray("folder") << "Tortel3";
    QTest::newRow("binary") << 3 << QByteArray("\xff\xfe\0\0\x01[x](", 8) + site + QByteArray("\0) 4.x", 6)
                            << "Tortel3";
    // The lengths are given because the bytes contain zeros, at which a plain literal would end.
    // The marker between them is whole and must be found, so the search may not stop at a zero
    // byte.
    QTest::newRow("binary around the marker")
        << 0 << QByteArray("\xff\xfe\0\x01", 4) + "(" + site + ") 4.x" + QByteArray("\0\x80", 2) << "Tortel4";
    // 4 << 20 is 4194304 bytes of filler before the marker, so a reader that looked just at the
    // beginning of the file would miss it.
    QTest::newRow("marker after 4 MiB") << 0 << QByteArray(4 << 20, 'a') + "(" + site + ") 3.x" << "Tortel3";
}

void tst_TortelSwitch::readme()
{
    QFETCH(int, before);
    QFETCH(QByteArray, readme);
    QFETCH(QString, edition);
    if (before)
        Handler(before)->Activate(true);
    const QString folder = m_fixture.Folder({});
    // A folder called README.md exists but cannot be read as a file. It has to count as no README
    // and must not disturb the opening.
    if (readme == "folder")
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/README.md")));
    else if (readme != "none")
        QVERIFY(writeAll(folder + QStringLiteral("/README.md"), readme));
    QVERIFY(Kit()->OpenProject(folder));
    const QString active = Handler(4)->IsActive() ? QStringLiteral("Tortel4")
                         : Handler(3)->IsActive() ? QStringLiteral("Tortel3")
                                                  : QString();
    QCOMPARE(active, edition);
}

void tst_TortelSwitch::projectOverAnEditionThenClosed()
{
    // Edition 3 is on before the project brings 4. Closing does not return to 3 but switches
    // everything off, and the empty value then replaces the stored "Tortel4".
    Handler(3)->Activate(true);
    QVERIFY(Kit()->OpenProject(m_fixture.Folder({QStringLiteral("README.md=[Tortel](%1) 4.x\n").arg(kSite)})));
    QCOMPARE(State(), QStringLiteral("Tortel 4; Tortel 4; CTortelDynHelpHandler4; 1"));
    Kit()->CloseProject();
    QCOMPARE(State(), QStringLiteral("; ; ; 0"));
    m_fixture.SetStored(QStringLiteral("Tortel4"));
    QCOMPARE(m_fixture.SavedState(), QString());
}

void tst_TortelSwitch::menu()
{
    // The rounds follow each other without a reset, so 4 comes on over 3. The sub-menu must be the
    // same and fully enabled in each, as the commands do not depend on an edition.
    for (int edition : {0, 3, 4}) {
        if (edition)
            Handler(edition)->Activate(true);
        QMenu *plugins = m_fixture.FillMenus();
        QVERIFY(plugins);
        QAction *tortel = Entry(plugins, QStringLiteral("Tortel"));
        QVERIFY(tortel && tortel->menu());
        QStringList texts;
        for (const QAction *action : tortel->menu()->actions()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        }
        QCOMPARE(texts, (QStringList{"Create Project", "Create MVC", "Go to tortel.org", "-"}));
    }
}

void tst_TortelSwitch::createProjectOffersTheTypeAlone()
{
    QMenu *tortel = Entry(m_fixture.FillMenus(), QStringLiteral("Tortel"))->menu();
    QStringList offered;
    bool asked = false;
    // The command opens a modal dialog, so the look inside has to happen in this callback, before
    // trigger() returns. Rejecting the dialog ends it without creating a project. The lambda holds
    // references to locals and is removed right after the command.
    TE::Base::SetDialogAnswerer([&](QDialog &dialog) {
        asked = true;
        for (TE::Portfolio::CPrjTemplateListCtrl *list : dialog.findChildren<TE::Portfolio::CPrjTemplateListCtrl *>()) {
            for (int i = 0; i < list->count(); ++i) {
                // The cast skips list entries of another kind, which carry no project type.
                if (auto *item = dynamic_cast<TE::Portfolio::QPrjTemplateListItem *>(list->item(i)))
                    offered << QString::fromStdWString(item->GetProjectType()->GetName());
            }
        }
        dialog.reject();
    });
    Entry(tortel, QStringLiteral("Create Project"))->trigger();
    TE::Base::SetDialogAnswerer({});
    // Without this a command that opened no dialog would be told apart from an empty list only by
    // guessing.
    QVERIFY(asked);
    QCOMPARE(offered, QStringList{QStringLiteral("Empty Tortel Site")});
    QVERIFY(!Kit()->Project()->IsProjectOpen());
}

void tst_TortelSwitch::goToOpensTheSite()
{
    CUrlRecorder recorder;
    // Takes over https for the time of the command, so no browser starts. It is released before
    // the recorder goes out of scope, and before the checks, which may leave the function early.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    QAction *goTo = Entry(Entry(m_fixture.FillMenus(), QStringLiteral("Tortel"))->menu(), QStringLiteral("Go to tortel.org"));
    QVERIFY(goTo);
    goTo->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(recorder.urls, (QList<QUrl>{QUrl(QString::fromLatin1(kSite))}));
    QCOMPARE(recorder.urls.value(0).toString(), QString::fromLatin1(kSite));
}

void tst_TortelSwitch::iconAfterStyleChange()
{
    // A user's style that brings its own "cake" icon: a plain red square.
    QVERIFY(CFrameworkPluginFixture::Centre(Plugin()->GetIcon()) != QColor(Qt::red));
    QVERIFY(m_fixture.ApplyRedStyle(QStringLiteral("cake.ico")));
    QCOMPARE(CFrameworkPluginFixture::Centre(Plugin()->GetIcon()), QColor(Qt::red));
    QCOMPARE(CFrameworkPluginFixture::Centre(Handler(4)->GetIcon()), QColor(Qt::red));
    m_fixture.ClearStyle();
}

void tst_TortelSwitch::completionOfTheActiveEdition()
{
    // Edition 3 has Model, edition 4 Table; both have FlashComponent.
    const QString text = QStringLiteral("<?php\n$a = Mode\n$b = Tabl\n$c = FlashComp\n");
    // Pairs of what is typed and the name looked for. Mode and Tabl tell the editions apart;
    // FlashComp shows that a name both have is offered once, from the library that is on.
    const QList<std::pair<QString, QString>> words{{"Mode", "Model"}, {"Tabl", "Table"}, {"FlashComp", "FlashComponent"}};
    Handler(3)->Activate(true);
    QCOMPARE(m_fixture.Offered(text, words), (QStringList{"Model", "FlashComponent"}));
    Handler(4)->Activate(true);
    QCOMPARE(m_fixture.Offered(text, words), (QStringList{"Table", "FlashComponent"}));
    m_fixture.AllOff();
    QCOMPARE(m_fixture.Offered(text, words), QStringList());
}

void tst_TortelSwitch::declaredNamesWithTheIcon()
{
    const QString text = QStringLiteral("<?php\nclass PostsController {\n"
                                        "    var $components = array('Session');\n"
                                        "    function index() {\n        $this->\n    }\n}\n");
    // Starts from all off, so the second call does not inherit edition 4 from the first. The
    // document is opened after the switch and closed at the end, which lets both rounds use the
    // same file name.
    const auto names = [&](bool on) {
        m_fixture.AllOff();
        if (on)
            Handler(4)->Activate(true);
        CTesselDoc *document = Kit()->Open(QStringLiteral("PostsController.php"), text);
        QStringList found;
        for (const auto &item : Kit()->Completion(document, PointAfter(text, QStringLiteral("$this->")), L">")) {
            // Keeps the plug-in's own entries and leaves out others the completion may give after
            // "$this->", such as the method index of the class.
            if (item->GetGroup() != L"Cake")
                continue;
            found << QString::fromStdWString(item->GetText());
            // Equal cache keys mean the very same icon, not one that looks alike. The null check
            // is needed because two empty icons would compare equal as well. A mismatch adds a
            // text to the list and so fails the comparison below.
            if (item->GetIcon().cacheKey() != Plugin()->GetIcon().cacheKey() || item->GetIcon().isNull())
                found << QStringLiteral("(another icon)");
        }
        Kit()->Close(document);
        return found;
    };
    QCOMPARE(names(true), QStringList{QStringLiteral("Session")});
    QCOMPARE(names(false), QStringList());
}

TESSEL_PLUGIN_KIT_MAIN(tst_TortelSwitch)
#include "tst_tortelswitch.moc"
