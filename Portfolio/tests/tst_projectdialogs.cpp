// The project dialogs worked as the user works them: typing into the fields, ticking
// boxes, clicking the template list and pressing OK or Cancel; what they hand back
// and what they store in the settings and the project variables.

#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"
#include "Components/TEPreferences/ASManager.h"
#include "Lib/Choosers.h"
#include "Lib/MessageBox.h"
#include "Outside/Dirview/Dirview.h"
#include "Portfolio/NewProjectDlg.h"
#include "Portfolio/Portfolio.h"
#include "App/tests/TestFrame.h"
#include "Portfolio/PortfolioComponent.h"
#include "Portfolio/ProjectBrowserCtrl.h"
#include "Portfolio/ProjectCommands.h"
#include "Portfolio/ProjectDialogs.h"
#include "Portfolio/ProjectPropertiesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <boost/make_shared.hpp>

using namespace TE::Portfolio;

namespace {

// Application object of the test run. It outlives the single tests, so what a test needs afresh is
// hung on it by init() and taken off again by cleanup().
class CDialogsTestApp : public CTestApp
{
public:
    CDialogsTestApp(int &argc, char **argv)
        : CTestApp(argc, argv)
    {}
    // Gives null outside the span between init() and cleanup(), because m_pManager is filled and
    // emptied there.
    TE::SDK::IASManager *GetASManager() override { return m_pManager.get(); }
    // Public so that the fixture can replace it for each test and reach calls such as AddTab() and
    // FindVariable() on the concrete class.
    std::unique_ptr<TE::SDK::CASManager> m_pManager;
};

// The cast is unchecked. It holds because main() creates the application as a CDialogsTestApp;
// with a plain QApplication every use of the result would be undefined.
CDialogsTestApp *App()
{
    return static_cast<CDialogsTestApp *>(qApp);
}

// A project type that wants a folder of its own.
class CWizardType : public IProjectType
{
public:
    // Reports success with 1 and creates nothing, so whatever appears on disk when such a type is
    // used has come from the project model.
    int CreateProject(const std::wstring &, const std::wstring &, const std::wstring &) override { return 1; }
    std::wstring GetProjectFolder() override { return {}; }
    QIcon GetIcon() override { return {}; }
    QPixmap GetImage() override { return {}; }
    std::wstring GetDescription() override { return L"A wizard"; }
    std::wstring GetName() override { return L"Wizard"; }
    virtual ~CWizardType() = default;
};

// Types over a line edit as the user does: all of its text selected and replaced.
void TypeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    // Backspace removes the selected text by itself. With an empty text keyClicks() sends no key
    // at all, so without this line the rows that test an empty field would keep the old content.
    // Real key events also raise textEdited, which setText() does not.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Finds a child widget by object name and type, at any depth. A missing name or a different widget
// class ends the whole run through qFatal(), so callers use the result without a null check.
// Renaming a widget in a dialog therefore breaks these tests at once.
template<typename T> T *Child(QWidget &dialog, const char *name)
{
    T *child = dialog.findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("no child %s", name);
    return child;
}

// Texts of the entries in display order, selected or not, so that a test can compare the whole
// list in one step.
QStringList Items(QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Keeps empty entries as empty strings; the connection box is expected to start with one.
QStringList Items(QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Looks a button up by its role, so the tests do not depend on its caption or on the platform's
// button order. The first button of that role wins. Without one the result is null, and the
// callers click it unchecked.
QPushButton *Button(QDialog &dialog, QDialogButtonBox::ButtonRole role)
{
    auto *box = dialog.findChild<QDialogButtonBox *>();
    for (QAbstractButton *button : box->buttons()) {
        if (box->buttonRole(button) == role)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}

} // namespace

// QtTest calls init() before and cleanup() after each test function, and for data-driven ones
// around each row. A test can therefore rely on a fresh registry, preference manager, explorer and
// project model, and must not expect anything from the test before it.
class TestProjectDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owned here while the application holds a plain pointer to it, which cleanup() clears before
    // the object is destroyed.
    std::unique_ptr<CTERegistryManager> m_registry;
    std::unique_ptr<CPortfolio> m_model;
    // Shared with the application, which gets it through AddComponent(). The tests keep this
    // pointer to add the connections that the properties dialog offers.
    boost::shared_ptr<CDirview> m_explorer;
    // Message boxes raised during the current test, in order, each as title, "|" and text, for
    // example "Warning|Empty Project Name". An empty list proves that nothing was reported.
    QStringList m_boxes;

    // Looks the variable up again at each call, so a check after OK reads what the model holds
    // then. The callers use the result without a null check.
    TE::SDK::IPreferenceVariable *Var(const wchar_t *name) { return m_model->FindProjectVariable(name); }

    // Adds a string variable to the preference manager and gives it a value, standing in for the
    // part of the program that normally declares it. Call it before the dialog is built, since the
    // address field is expected to show the value from the start.
    void Declare(const wchar_t *name, const QString &value)
    {
        TE::SDK::IPreferenceTab *tab = App()->m_pManager->AddTab(L"Debugger");
        App()->m_pManager->AddStringVariable(name, tab, std::wstring(), L"x")->SetString(value.toStdWString());
    }

    // Shows the dialog with show() and not exec(), so control returns to the test, which then
    // types and clicks itself. The caller owns the dialog, and one that is not kept in a variable
    // is destroyed at the end of the statement.
    std::unique_ptr<CNewProjectDlg> NewDialog(const QString &location = QString(), const QString &name = QString())
    {
        auto dialog = std::make_unique<CNewProjectDlg>(m_model.get(), nullptr, location, name);
        dialog->show();
        return dialog;
    }

private slots:
    void init()
    {
        // Numbers the settings files s1.ini, s2.ini and so on within m_dir. With one shared file a
        // LastProjectDir stored by one test would still be there for the tests that check it is
        // empty.
        static int round = 0;
        m_registry = std::make_unique<CTERegistryManager>();
        m_registry->Init(App(),
                         L"Software\\Tessel\\TesselIDE\\",
                         new QSettings(m_dir.filePath(QStringLiteral("s%1.ini").arg(++round)), QSettings::IniFormat));
        App()->m_pRegistry = m_registry.get();
        App()->m_pManager = std::make_unique<TE::SDK::CASManager>(App());
        m_explorer = boost::make_shared<CDirview>();
        App()->AddComponent(m_explorer);
        // The model comes last because Init() is handed the application, and by then the registry,
        // the manager and the explorer are set on it.
        m_model = std::make_unique<CPortfolio>();
        m_model->Init(App());
        m_boxes.clear();
        // Records each message box and answers it with Ok. Otherwise the box would wait for a user
        // and the test would hang. The lambda holds this, so cleanup() takes it out again.
        TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
            m_boxes << title + QLatin1Char('|') + text;
            return int(QMessageBox::Ok);
        });
        // The local server address of the project model, as the user's settings give it.
        QSettings(QStringLiteral("Tessel"), QStringLiteral("TesselIDE"))
            .setValue(QStringLiteral("Project/LocalServerAddress"), QStringLiteral("http://localhost/"));
    }

    void cleanup()
    {
        // The answerers are removed here and not at the end of a test, because a failed QCOMPARE
        // returns from the test early. The chooser answerer of cancelWritesNothing() refers to a
        // local list that is gone by now.
        TE::Base::SetMessageBoxAnswerer({});
        TE::Base::SetChooserAnswerer({});
        // May find nothing to remove, as missingExplorerIsReported() has already taken the
        // explorer out.
        App()->RemoveComponent(L"IExplorer");
        // Taken down in the reverse order of init(): the model goes while the manager and the
        // registry still exist.
        m_model.reset();
        m_explorer.reset();
        App()->m_pManager.reset();
        // Cleared before the registry is destroyed, so the application does not keep a pointer to
        // a dead object.
        App()->m_pRegistry = nullptr;
        m_registry.reset();
    }

    // --- new project: folder and label ---

    void projectFolder_data()
    {
        // The "folder" column is checked twice, against GetProjectFolder() and against the end of
        // the label under the fields. Each non-empty result ends with a separator.
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ownFolder");
        QTest::addColumn<QString>("folder");
        QTest::newRow("own folder") << "/www" << "site" << true << "/www/site/";
        QTest::newRow("no own folder") << "/www" << "site" << false << "/www/";
        // A separator that is already there is not doubled: "/www/" and "/www" lead to the same
        // folder.
        QTest::newRow("location with separator") << "/www/" << "site" << true << "/www/site/";
        // The expected text uses "/", so this row describes a platform whose native separator is
        // the forward slash.
        QTest::newRow("backslashes become native") << "C:\\www" << "site" << true << "C:/www/site/";
        // An empty location gets no separator of its own. The result is the relative "site/" and
        // not "/site/", which would point to the root of the disk.
        QTest::newRow("empty location, own folder") << "" << "site" << true << "site/";
        QTest::newRow("empty location, no own folder") << "" << "site" << false << "";
        // The ticked box has no effect without a name; the result is "/www/" and not "/www//".
        QTest::newRow("empty name adds no folder") << "/www" << "" << true << "/www/";
    }

    void projectFolder()
    {
        QFETCH(QString, location);
        QFETCH(QString, name);
        QFETCH(bool, ownFolder);
        QFETCH(QString, folder);
        auto dialog = NewDialog();
        TypeInto(Child<QLineEdit>(*dialog, "ProjectLocation"), location);
        TypeInto(Child<QLineEdit>(*dialog, "ProjectName"), name);
        auto *box = Child<QCheckBox>(*dialog, "NewFolderCheck");
        // A click toggles the box, so it is clicked only when its state differs from the wanted
        // one. The point lies near the left edge, on the tick mark, because the middle of a wide
        // check box can fall outside the area that reacts to clicks.
        if (box->isChecked() != ownFolder)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        QCOMPARE(QString::fromStdWString(dialog->GetProjectFolder()), folder);
        // Only the end of the label is compared: two spaces, then the folder. The caption before
        // them may change freely.
        QVERIFY(Child<QLabel>(*dialog, "ProjectPath")->text().endsWith(QStringLiteral("  ") + folder));
    }

    // Covers both sides of the limit: 61 characters are shortened, 60 are left alone.
    void longFolderIsShortened()
    {
        auto dialog = NewDialog();
        // 61 characters with the final "/".
        const QString location = QStringLiteral("/") + QString(58, QLatin1Char('a')) + QStringLiteral("z");
        TypeInto(Child<QLineEdit>(*dialog, "ProjectLocation"), location);
        // 1 slash, 58 times "a" and the "z" make 60 characters, and the separator added by the
        // dialog makes 61. The folder handed back keeps its full length; only the label is cut.
        QCOMPARE(dialog->GetProjectFolder().size(), size_t(61));
        const QString label = Child<QLabel>(*dialog, "ProjectPath")->text();
        // Cuts off the caption: the folder starts after the first pair of spaces in the label.
        const QString shown = label.mid(label.indexOf(QStringLiteral("  ")) + 2);
        // The first 3 characters, three dots and the last 7, which is 3 + 3 + 7 = 13.
        QCOMPARE(shown, QStringLiteral("/aa...aaaaaz/"));
        QCOMPARE(shown.size(), 13);
        // Exactly 60 characters come back unchanged, so the limit itself still counts as short
        // enough.
        QCOMPARE(CNewProjectDlg::ShortenedFolder(std::wstring(60, L'x')), QString(60, QLatin1Char('x')));
    }

    // --- new project: addresses ---

    void derivedAddress_data()
    {
        QTest::addColumn<QString>("defaultAddress");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("address");
        QTest::newRow("below the reference") << "http://localhost/" << "/www/" << "/www/site/" << "http://localhost/site/";
        QTest::newRow("reference without separator") << "http://localhost/" << "/www" << "/www/site/" << "http://localhost/site/";
        QTest::newRow("default without final slash") << "http://h" << "/www/" << "/www/a/b/" << "http://h/a/b/";
        // An empty result means that no address could be derived. The folder has to lie below the
        // reference; the reference itself is not enough.
        QTest::newRow("equal to the reference") << "http://h/" << "/www/" << "/www/" << "";
        QTest::newRow("outside") << "http://h/" << "/www/" << "/srv/site/" << "";
        // "/www2" is not inside "/www".
        QTest::newRow("sibling with a longer name") << "http://h/" << "/www" << "/www2/site/" << "";
        // The comparison is exact, so "/WWW/" is not taken as the parent of "/www/site/".
        QTest::newRow("letter case counts") << "http://h/" << "/WWW/" << "/www/site/" << "";
    }

    void derivedAddress()
    {
        QFETCH(QString, defaultAddress);
        QFETCH(QString, reference);
        QFETCH(QString, folder);
        QFETCH(QString, address);
        // Called on the class without a dialog, so these rows test the rule alone;
        // addressFollowsTheFolderTyped() shows it at work in the fields.
        QCOMPARE(QString::fromStdWString(CNewProjectDlg::DerivedAddress(defaultAddress.toStdWString(),
                                                                        reference.toStdWString(),
                                                                        folder.toStdWString())),
                 address);
    }

    void normalisedAddress_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("address");
        QTest::newRow("a scheme is kept, spaces go") << " https://h/ " << "https://h/";
        QTest::newRow("empty") << "" << "http://";
        QTest::newRow("no scheme") << "localhost/x/" << "http://localhost/x/";
        QTest::newRow("capital scheme kept") << "HTTP://h/" << "HTTP://h/";
        // The tab survives the trimming, so the text no longer begins with a scheme and gets one
        // in front of the tab.
        QTest::newRow("only spaces trimmed") << "\thttp://h/" << "http://\thttp://h/";
    }

    void normalisedAddress()
    {
        QFETCH(QString, value);
        QFETCH(QString, address);
        QCOMPARE(QString::fromStdWString(CNewProjectDlg::NormalisedAddress(value.toStdWString())), address);
    }

    void addressFollowsTheFolderTyped()
    {
        Declare(L"stepper_url", QStringLiteral(" localhost:8080 "));
        // The stored folder serves twice here: as the location first shown, and as the reference
        // below which addresses are derived.
        m_registry->SetValue(L"Project", L"LastProjectDir", L"/www/");
        m_model->AddProjectType(boost::shared_ptr<IProjectType>(new CWizardType));
        auto dialog = NewDialog();
        auto *url = Child<QLineEdit>(*dialog, "ProjectUrl");
        QCOMPARE(url->text(), QStringLiteral("http://localhost:8080"));
        QCOMPARE(Child<QLineEdit>(*dialog, "ProjectLocation")->text(), QStringLiteral("/www/"));
        // Ticks the box, which is off at the start. Without it the name would not enter the
        // folder, and the folder would stay equal to the reference, for which no address is
        // derived.
        QTest::mouseClick(Child<QCheckBox>(*dialog, "NewFolderCheck"), Qt::LeftButton, {}, QPoint(4, 4));
        TypeInto(Child<QLineEdit>(*dialog, "ProjectName"), QStringLiteral("site"));
        // The folder is now "/www/site/". Its part below "/www/" is "site/", appended to the
        // server address with a slash between them.
        QCOMPARE(url->text(), QStringLiteral("http://localhost:8080/site/"));
        // Outside the reference folder the address stays as it was.
        TypeInto(Child<QLineEdit>(*dialog, "ProjectLocation"), QStringLiteral("/srv"));
        // The folder is now "/srv/site/". The folders passed while typing, such as "site/" and
        // "/site/", do not lie below "/www/" either, so no step on the way changes the address.
        QCOMPARE(url->text(), QStringLiteral("http://localhost:8080/site/"));
    }

    void addressWithoutDebuggerServer()
    {
        // Neither the debugger's server nor a stored folder: the model's local server.
        auto dialog = NewDialog(QStringLiteral("/www/"));
        QCOMPARE(Child<QLineEdit>(*dialog, "ProjectUrl")->text(), QStringLiteral("http://localhost/"));
    }

    // --- new project: checks on OK ---

    void refusedInput_data()
    {
        // Each row breaks one rule and leaves the other fields valid, so the message names the
        // rule that was hit. An empty "focus" means that the focus is not checked.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("clearTemplate");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("empty name") << "" << "http://h/" << false << "Empty Project Name" << "ProjectName";
        QTest::newRow("number sign") << "a#b" << "http://h/" << false << "Project Name contains invalid symbol"
                                     << "ProjectName";
        QTest::newRow("slash") << "a/b" << "http://h/" << false << "Project Name contains invalid symbol" << "ProjectName";
        QTest::newRow("percent") << "50%" << "http://h/" << false << "Project Name contains invalid symbol"
                                 << "ProjectName";
        QTest::newRow("less-than in url") << "site" << "http://h/<" << false << "Project Url contains invalid symbol"
                                          << "ProjectUrl";
        QTest::newRow("apostrophe in url") << "site" << "http://h/'" << false
                                           << "Project Url contains invalid symbol" << "ProjectUrl";
        QTest::newRow("no template") << "site" << "http://h/" << true << "Project template is not selected" << "";
    }

    void refusedInput()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(bool, clearTemplate);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        auto dialog = NewDialog(QStringLiteral("/www"));
        TypeInto(Child<QLineEdit>(*dialog, "ProjectName"), name);
        TypeInto(Child<QLineEdit>(*dialog, "ProjectUrl"), url);
        // A template is selected when the dialog opens, so the missing choice has to be forced.
        if (clearTemplate)
            Child<QListWidget>(*dialog, "TemplateList")->clearSelection();
        QWidget *elsewhere = Child<QLineEdit>(*dialog, "ProjectLocation");
        // Moves the focus to a field that is never at fault here. If the faulty field has it
        // afterwards, the dialog must have put it there.
        elsewhere->setFocus();
        Button(*dialog, QDialogButtonBox::AcceptRole)->click();
        // Comparing the whole list also proves that one refusal raises one message and not
        // several.
        QCOMPARE(m_boxes, QStringList{QStringLiteral("Warning|") + message});
        QVERIFY(dialog->isVisible());
        // Rejected is also the value of a dialog that has not finished. Together with the
        // visibility check it shows that OK neither accepted nor closed the dialog.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        if (!focus.isEmpty()) {
            auto *field = Child<QLineEdit>(*dialog, focus.toLatin1().constData());
            QCOMPARE(dialog->focusWidget(), static_cast<QWidget *>(field));
            // The faulty text is expected to be fully selected, ready to be typed over; an empty
            // name has nothing to select.
            if (!name.isEmpty())
                QCOMPARE(field->selectedText(), field->text());
        }
        // The location must be stored only after the checks have passed.
        QVERIFY(m_registry->GetValue(L"Project", L"LastProjectDir").empty());
    }

    void acceptedInputIsHandedBack()
    {
        m_model->AddProjectType(boost::shared_ptr<IProjectType>(new CWizardType));
        auto dialog = NewDialog(QStringLiteral("/www"));
        // Spaces and dots are allowed in a name.
        TypeInto(Child<QLineEdit>(*dialog, "ProjectName"), QStringLiteral("my site.v2"));
        TypeInto(Child<QLineEdit>(*dialog, "ProjectUrl"), QStringLiteral("http://h/x/"));
        Button(*dialog, QDialogButtonBox::AcceptRole)->click();
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->GetProjectName(), std::wstring(L"my site.v2"));
        // The name of the type itself, not the list's text, which is "Create New Project".
        QCOMPARE(dialog->GetTemplateName(), std::wstring(L"New Project"));
        // The box is off for this template, so the name does not become part of the folder.
        QCOMPARE(dialog->GetProjectFolder(), std::wstring(L"/www/"));
        QCOMPARE(dialog->GetProjectUrl(), std::wstring(L"http://h/x/"));
        // Stored as typed, without the final separator that GetProjectFolder() adds.
        QCOMPARE(m_registry->GetValue(L"Project", L"LastProjectDir"), std::wstring(L"/www"));
    }

    void offeredTypeCreatesItsProject()
    {
        // A plug-in's own type, offered but not registered with the project model.
        struct SOfferedType : CWizardType
        {
            // Records name and folder and does no work of its own, so the test can tell what the
            // model passes to the type and what the model does itself.
            int CreateProject(const std::wstring &name, const std::wstring &folder, const std::wstring &) override
            {
                calls << QString::fromStdWString(name + L"|" + folder);
                return 1;
            }
            std::wstring GetName() override { return L"Offered"; }
            QStringList calls;
        };
        auto offered = boost::make_shared<SOfferedType>();
        const QString location = m_dir.filePath(QStringLiteral("www"));
        // NewProject() runs its own dialog and does not return until it is done, so the typing has
        // to happen in this callback.
        TE::Base::SetDialogAnswerer([&location](QDialog &dialog) {
            TypeInto(Child<QLineEdit>(dialog, "ProjectLocation"), location);
            TypeInto(Child<QLineEdit>(dialog, "ProjectName"), QStringLiteral("site"));
            // Picks the first template; the recorded call below shows that this is the offered
            // type.
            dialog.findChild<QListWidget *>()->setCurrentRow(0);
            Button(dialog, QDialogButtonBox::AcceptRole)->click();
        });
        m_model->NewProject({offered});
        // The callback refers to the local location, so it must not outlive this test.
        TE::Base::SetDialogAnswerer({});
        QCOMPARE(m_boxes, QStringList());
        // The test never clicks the folder box, yet "site/" is part of the folder: choosing the
        // type has ticked it.
        QCOMPARE(offered->calls, QStringList{QStringLiteral("site|") + location + QStringLiteral("/site/")});
        // The type wrote nothing, so the folder and the project file come from the model.
        QVERIFY(QFileInfo::exists(location + QStringLiteral("/site/site.tepprj")));
        // Once the dialog is done only the registered types are offered.
        for (const auto &type : m_model->GetProjectTypes())
            QVERIFY(type->GetName() != L"Offered");
    }

    void cancelStoresNoLocation()
    {
        auto dialog = NewDialog(QStringLiteral("/www"));
        TypeInto(Child<QLineEdit>(*dialog, "ProjectName"), QStringLiteral("site"));
        Button(*dialog, QDialogButtonBox::RejectRole)->click();
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // The counterpart of acceptedInputIsHandedBack(): the same location is stored on OK and
        // not on Cancel.
        QVERIFY(m_registry->GetValue(L"Project", L"LastProjectDir").empty());
    }

    void templateChoiceTicksTheBox()
    {
        m_model->AddProjectType(boost::shared_ptr<IProjectType>(new CWizardType));
        auto dialog = NewDialog(QStringLiteral("/www"));
        auto *list = Child<QListWidget>(*dialog, "TemplateList");
        auto *box = Child<QCheckBox>(*dialog, "NewFolderCheck");
        // "New Project" stands first whatever the order of the types.
        QCOMPARE(Items(list), (QStringList{QStringLiteral("Create New Project"), QStringLiteral("Create Wizard")}));
        QVERIFY(!box->isChecked());
        // Item views receive mouse events on their viewport, and visualItemRect() is in viewport
        // coordinates; a click sent to the list itself would miss the item.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QVERIFY(box->isChecked());
        QCOMPARE(Child<QLabel>(*dialog, "TemplateDescription")->text(), QStringLiteral("A wizard"));
        // Empty space keeps the selection and the box.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
        QVERIFY(box->isChecked());
        QCOMPARE(list->selectedItems().value(0), list->item(1));
        // The keyboard moves the selection back to "New Project", so the box has to follow any
        // change of selection and not only clicks.
        QTest::keyClick(list, Qt::Key_Up);
        QVERIFY(!box->isChecked());
    }

    void storedSize()
    {
        // Nothing stored, or 0 x 0: 300 high times the scale (the width is at least the
        // layout's).
        App()->m_fScale = 1.5f;
        // 300 x 1.5 = 450. The dialog is a temporary and is gone at the end of the statement,
        // before the next one opens.
        QCOMPARE(NewDialog()->height(), 450);
        m_registry->SaveDialogSize(L"NewProject", QSize(0, 0));
        QCOMPARE(NewDialog()->height(), 450);
        // The application outlives this test, so the scale is put back to 1.
        App()->m_fScale = 1.0f;
        // The size has to be saved while this temporary goes away, as the dialog of the next line
        // is a new one and can know it only from the settings.
        NewDialog()->resize(900, 610);
        QCOMPARE(NewDialog()->size(), QSize(900, 610));
    }

    // --- project properties ---

    void librariesSplit_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("items");
        // Pieces that end with ";" are trimmed, and the final ";" does not add an empty item.
        QTest::newRow("three with a final ;") << "a; b ;c;" << QStringList{"a", "b", "c"};
        QTest::newRow("last piece keeps its spaces") << " x ; y " << QStringList{"x", " y "};
        // The empty piece between the two separators is dropped, so the number of items can be
        // smaller than the number of ";".
        QTest::newRow("empty pieces") << "a;;b;" << QStringList{"a", "b"};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void librariesSplit()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, items);
        QCOMPARE(CProjectPropertiesDialog::SplitLibraries(value), items);
    }

    void propertiesReadAndWriteTheVariables()
    {
        // The connections and variables are set before the dialog is built, because it fills its
        // fields from them.
        m_explorer->AddConnection(L"srv1", L"/", nullptr);
        m_explorer->AddConnection(L"srv2", L"/", nullptr);
        Var(L"PM_LIBS")->SetString(L"a; b ;c;");
        Var(L"PM_URL")->SetString(L"http://h/site/");
        Var(L"PM_FTP_CONNECTION")->SetString(L"srv2");
        Var(L"PM_LANGUAGE")->SetString(L"php7");
        Var(L"PM_FTP_UPLOAD_ON_SAVE")->SetInt(1);
        CProjectPropertiesDialog dialog(nullptr, m_model.get());
        dialog.show();
        auto *libs = Child<QListWidget>(dialog, "Libraries");
        QCOMPARE(Items(libs), (QStringList{"a", "b", "c"}));
        auto *connection = Child<QComboBox>(dialog, "Connection");
        // The empty first entry lets the user choose no connection.
        QCOMPARE(Items(connection), (QStringList{"", "srv1", "srv2"}));
        QCOMPARE(connection->currentText(), QStringLiteral("srv2"));
        QCOMPARE(Child<QComboBox>(dialog, "Language")->currentText(), QStringLiteral("php7"));
        QVERIFY(Child<QCheckBox>(dialog, "UploadOnSave")->isChecked());
        QCOMPARE(Child<QLineEdit>(dialog, "ProjectUrl")->text(), QStringLiteral("http://h/site/"));
        QVERIFY(Child<QLineEdit>(dialog, "ProjectPath")->isReadOnly());
        TypeInto(Child<QLineEdit>(dialog, "ProjectHomeUrl"), QStringLiteral("http://h/"));
        QTest::mouseClick(Child<QCheckBox>(dialog, "UploadOnSave"), Qt::LeftButton, {}, QPoint(4, 4));
        Button(dialog, QDialogButtonBox::AcceptRole)->click();
        // The list is written back tidied: "a; b ;c;" was read, "a;b;c;" is stored, with a ";"
        // after each library including the last.
        QCOMPARE(Var(L"PM_LIBS")->GetString(), std::wstring(L"a;b;c;"));
        QCOMPARE(Var(L"PM_HOME_URL")->GetString(), std::wstring(L"http://h/"));
        QCOMPARE(Var(L"PM_FTP_UPLOAD_ON_SAVE")->GetInt(), 0);
        // Values the user did not touch have to survive OK unchanged.
        QCOMPARE(Var(L"PM_FTP_CONNECTION")->GetString(), std::wstring(L"srv2"));
        QCOMPARE(Var(L"PM_LANGUAGE")->GetString(), std::wstring(L"php7"));
    }

    void unknownValuesAreClearedOnOk()
    {
        m_explorer->AddConnection(L"srv1", L"/", nullptr);
        Var(L"PM_FTP_CONNECTION")->SetString(L"gone");
        Var(L"PM_LANGUAGE")->SetString(L"php9");
        CProjectPropertiesDialog dialog(nullptr, m_model.get());
        dialog.show();
        // "gone" is not among the offered connections, so the box falls back to its empty first
        // entry instead of showing a name that cannot be used.
        QCOMPARE(Child<QComboBox>(dialog, "Connection")->currentIndex(), 0);
        QCOMPARE(Child<QComboBox>(dialog, "Language")->currentIndex(), 0);
        Button(dialog, QDialogButtonBox::AcceptRole)->click();
        // OK writes what the boxes show, so the unknown values are replaced by empty strings and
        // the old ones are lost.
        QCOMPARE(Var(L"PM_FTP_CONNECTION")->GetString(), std::wstring());
        QCOMPARE(Var(L"PM_LANGUAGE")->GetString(), std::wstring());
    }

    void cancelWritesNothing()
    {
        Var(L"PM_LIBS")->SetString(L"/libs/one/;/libs/two/;");
        Var(L"PM_URL")->SetString(L"http://h/");
        QStringList asked;
        // Answers the folder chooser with a fixed path and notes its caption and start folder. It
        // refers to the local list, and cleanup() removes it.
        TE::Base::SetChooserAnswerer([&asked](TE::Base::ChooserKind, const QString &caption, const QString &start) {
            asked << caption + QLatin1Char('|') + start;
            return QStringLiteral("/libs/three");
        });
        CProjectPropertiesDialog dialog(nullptr, m_model.get());
        dialog.show();
        auto *libs = Child<QListWidget>(dialog, "Libraries");
        Child<QPushButton>(dialog, "AddLibrary")->click();
        // The chooser opens in "/libs", the folder that holds the libraries already listed.
        QCOMPARE(asked, QStringList{QStringLiteral("Library dir|/libs")});
        // The chosen folder is appended as it was returned, without a separator added.
        QCOMPARE(Items(libs), (QStringList{"/libs/one/", "/libs/two/", "/libs/three"}));
        libs->setCurrentRow(0);
        QTest::keyClick(libs, Qt::Key_Delete);
        QCOMPARE(Items(libs), (QStringList{"/libs/two/", "/libs/three"}));
        TypeInto(Child<QLineEdit>(dialog, "ProjectUrl"), QStringLiteral("http://other/"));
        Button(dialog, QDialogButtonBox::RejectRole)->click();
        // The list and the address were both changed in the dialog, so the old values show that
        // edits stay in the widgets until OK.
        QCOMPARE(Var(L"PM_LIBS")->GetString(), std::wstring(L"/libs/one/;/libs/two/;"));
        QCOMPARE(Var(L"PM_URL")->GetString(), std::wstring(L"http://h/"));
    }

    void missingExplorerIsReported()
    {
        App()->RemoveComponent(L"IExplorer");
        // The constructor itself throws, so code that opens this dialog directly has to be ready
        // for the exception.
        QVERIFY_EXCEPTION_THROWN(CProjectPropertiesDialog(nullptr, m_model.get()), TE::Base::CCriticalError);
        // Through the command: a message, not an exception out of the event loop.
        CModifyProjectCmd command(m_model.get(), std::wstring());
        command.Execute(0);
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes.first().contains(QStringLiteral("Can't find component IExplorer")), qPrintable(m_boxes.first()));
    }

    // --- the project browser ---

    void browserFollowsTheModel()
    {
        QTemporaryDir dir;
        const QString site = dir.path() + QStringLiteral("/site");
        for (const char *name : {"a.php", "b.php", "lib/c.php"}) {
            QDir().mkpath(QFileInfo(site + QLatin1Char('/') + QLatin1String(name)).path());
            QFile file(site + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        m_model->GetExtensionsManager().OnMainFrameCreated(nullptr);
        App()->m_pManager->FindVariable(L"project_extensions")->SetString(L"*.php;");
        // Built before any project exists, so the tree below can only come from the browser
        // reacting to changes in the model.
        CProjectBrowserCtrl browser(m_model.get());
        browser.Init(App());
        browser.resize(300, 400);
        browser.show();
        m_model->CreateProject(L"site", site.toStdWString(), L"New Project", L"http://h/");
        const auto texts = [](QTreeWidgetItem *item) {
            QStringList out;
            for (int i = 0; i < item->childCount(); ++i)
                out << item->child(i)->text(0);
            return out;
        };
        QCOMPARE(browser.topLevelItemCount(), 1);
        QTreeWidgetItem *root = browser.topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("site"));
        // Folders stand before files: by name alone "lib" would come after "a.php" and "b.php".
        QCOMPARE(texts(root), (QStringList{"lib", "a.php", "b.php"}));

        // Nothing under the point: no menu, 0.
        QVERIFY(!browser.OnContextMenu(browser.viewport()->mapToGlobal(QPoint(5, 390))));
        // Child 0 is the folder "lib", so child 1 is "a.php".
        const QRect aRect = browser.visualItemRect(root->child(1));
        QVERIFY(browser.OnContextMenu(browser.viewport()->mapToGlobal(aRect.center())));
        // Opening the menu makes the item under the pointer the current one; RemoveSelectedItems()
        // below relies on that, as nothing else selects "a.php".
        QCOMPARE(QString::fromStdWString(browser.GetCurrentNode()->path), site + QStringLiteral("/a.php"));

        // Ignore, confirmed: the item leaves the tree, the file stays.
        TE::Base::SetDialogAnswerer([](QDialog &dialog) { Button(dialog, QDialogButtonBox::AcceptRole)->click(); });
        browser.RemoveSelectedItems();
        QCOMPARE(texts(root), (QStringList{"lib", "b.php"}));
        QVERIFY(QFileInfo::exists(site + QStringLiteral("/a.php")));
        // With the box ticked the file goes from the disk too.
        browser.setCurrentItem(root->child(1));
        TE::Base::SetDialogAnswerer([](QDialog &dialog) {
            Child<QCheckBox>(dialog, "RemovePhysically")->click();
            Button(dialog, QDialogButtonBox::AcceptRole)->click();
        });
        browser.RemoveSelectedItems();
        TE::Base::SetDialogAnswerer({});
        QCOMPARE(texts(root), QStringList{"lib"});
        QVERIFY(!QFileInfo::exists(site + QStringLiteral("/b.php")));

        // A folder made through the model appears; Collapse All leaves the root open.
        root->child(0)->setExpanded(true);
        // The first node of the tree is the project itself, so the new folder appears beside "lib"
        // and the root has two children.
        m_model->CreateNewFolder(m_model->GetProjectTree()->begin());
        QCOMPARE(texts(root).size(), 2);
        browser.CollapseAll();
        QVERIFY(root->isExpanded());
        QVERIFY(!root->child(0)->isExpanded() && !root->child(1)->isExpanded());

        // From here on root must not be used, since its item has left the tree.
        m_model->CloseProject(0);
        QCOMPARE(browser.topLevelItemCount(), 0);
    }

    // --- the component ---

    void componentRaisesReadyOnce()
    {
        CPortfolioComponent component;
        QCOMPARE(component.GetComponentName(), std::wstring(L"IPMComponent"));
        QVERIFY(component.GetProjectBrowserCtrl());
        int ready = 0;
        IPortfolio *seen = nullptr;
        // Connected before the main frame is announced; a later connection would miss the signal.
        component.sigPortfolioReady.connect([&](IPortfolio *model) {
            ++ready;
            seen = model;
        });
        CTestFrame frame;
        component.OnMainFrameCreated(&frame);
        QCOMPARE(ready, 1);
        QCOMPARE(seen, component.GetPortfolio());
        // A main frame that is no longer alive: nothing is built and nothing raised.
        frame.m_nValid = TE::Base::IBase::Dead;
        // A dead frame is refused with an exception, and the unchanged count below shows that the
        // signal was not raised a second time.
        QVERIFY_EXCEPTION_THROWN(component.OnMainFrameCreated(&frame), TE::Base::CException);
        frame.m_nValid = TE::Base::IBase::Alive;
        QCOMPARE(ready, 1);
    }

    // A path is taken when the first "tepprj" in it is also its end. The "taken" column is both
    // the return value and the number of messages expected.
    void projectFileRequests_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("taken");
        QTest::newRow("project file") << "/w/x.tepprj" << 1;
        // The text starts at index 4 and is 6 long, which reaches the length of 10.
        QTest::newRow("no dot needed") << "/w/xtepprj" << 1;
        // The search is exact about letter case, so a project file in capitals is left to others.
        QTest::newRow("capitals") << "/w/x.TEPPRJ" << 0;
        QTest::newRow("in the middle only") << "/w/tepprj.txt" << 0;
        // The first occurrence decides: a folder of that name comes first.
        QTest::newRow("folder name and end") << "/w/tepprj/x.tepprj" << 0;
        QTest::newRow("no such text") << "/w/index.php" << 0;
    }

    void projectFileRequests()
    {
        QFETCH(QString, path);
        QFETCH(int, taken);
        CPortfolioComponent component;
        QCOMPARE(component.OnPreOpenFile(path.toStdWString()), taken);
        // Taken over, the missing file is reported by the project model.
        QCOMPARE(m_boxes.size(), taken);
    }

    // --- ignore and open-project dialogs ---

    void ignoreDialogResult_data()
    {
        // 0 means nothing is to be removed, 1 means remove from the project, 2 means delete from
        // the disk as well.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("closed") << "close" << 0;
        QTest::newRow("cancel") << "cancel" << 0;
        QTest::newRow("ok") << "ok" << 1;
        QTest::newRow("ok, ticked") << "ticked" << 2;
    }

    void ignoreDialogResult()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        CRemoveFromPrjDlg dialog(nullptr);
        dialog.show();
        if (how == QLatin1String("close"))
            dialog.close();
        else if (how == QLatin1String("cancel"))
            Button(dialog, QDialogButtonBox::RejectRole)->click();
        else {
            if (how == QLatin1String("ticked"))
                Child<QCheckBox>(dialog, "RemovePhysically")->click();
            // Both remaining cases end with OK; the tick made before it is what turns 1 into 2.
            Button(dialog, QDialogButtonBox::AcceptRole)->click();
        }
        QCOMPARE(dialog.GetResult(), result);
    }

    void openProjectDialogAcceptsAFolder()
    {
        QTemporaryDir dir;
        CPMOpenProjectDlg dialog(nullptr, QStringLiteral("Open project"), dir.path(), QStringLiteral("TE Project (*.tepprj)"));
        dialog.setFileMode(QFileDialog::AnyFile);
        // The Open button has to be usable although nothing has been selected yet, so that the
        // folder being shown can be chosen itself.
        dialog.EnableOpenButton();
        dialog.show();
        auto *box = dialog.findChild<QDialogButtonBox *>();
        QPushButton *open = box->button(QDialogButtonBox::Open);
        // Stops the test here if the dialog has no Open button, before the pointer is used.
        QVERIFY(open);
        QVERIFY(open->isEnabled());
        QVERIFY(dialog.findChildren<QLabel *>().size() > 0);
        bool hint = false;
        for (QLabel *label : dialog.findChildren<QLabel *>())
            hint = hint || label->text().startsWith(QStringLiteral("You can select any folder"));
        QVERIFY(hint);
        open->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // With no entry selected, the folder the dialog stands in is what comes back.
        QCOMPARE(dialog.selectedFiles(), QStringList{dir.path()});
    }
};

// Written out because the application has to be a CDialogsTestApp, which App() casts to. It is
// declared before the test object and so outlives it.
int main(int argc, char **argv)
{
    CDialogsTestApp app(argc, argv);
    TestProjectDialogs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_projectdialogs.moc"
