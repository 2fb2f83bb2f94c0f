// The project browser over a real project model and real files: the order of its items,
// folders built on first expansion, reloads, type-ahead, renaming in place, the actions
// the project commands run, and its context menus.

#include "App/App/TERegistryManager.h"
#include "App/CommandStorage/CommandStorage.h"
#include "App/Menu/ContextMenu.h"
#include "App/tests/TestApp.h"
#include "Components/TEPreferences/ASManager.h"
#include "Lib/MessageBox.h"
#include "Portfolio/Portfolio.h"
#include "Portfolio/ProjectBrowserCtrl.h"
#include "Portfolio/SearchTreeWidget.h"

#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace TE::Portfolio;

namespace {

// Stands in as the application for the tests and hands out a preferences manager that can be
// replaced between them. The manager is null until init() makes one and null again after
// cleanup(), so GetASManager() is of use only between those two.
class CBrowserTestApp : public CTestApp
{
public:
    CBrowserTestApp(int &argc, char **argv)
        : CTestApp(argc, argv)
    {}
    TE::SDK::IASManager *GetASManager() override { return m_pManager.get(); }
    std::unique_ptr<TE::SDK::CASManager> m_pManager;
};

// The cast is unchecked. It holds because main() constructs a CBrowserTestApp before any test
// runs, which makes qApp that object.
CBrowserTestApp *App()
{
    return static_cast<CBrowserTestApp *>(qApp);
}

// Lists direct children only, in display order. A folder that was not yet expanded has no child
// items, so its list is empty even when the folder holds files.
QStringList Texts(QTreeWidgetItem *item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

// Compares the whole text, case included, and returns null when no direct child has it. Most
// callers use the result unchecked, so the name must belong to an item that is already built.
QTreeWidgetItem *Child(QTreeWidgetItem *item, const QString &text)
{
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == text)
            return item->child(i);
    }
    return nullptr;
}

// Makes missing parent folders first, so "A/in/w.php" also creates A and A/in. An existing file is
// overwritten. The 6 is the byte count of the text written: five characters and the newline.
bool Touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("<?php\n") == 6;
}

// The dialog's OK, with "Remove the item physically from the drive" ticked or not.
void AnswerRemove(bool physically, int *asked)
{
    // The answerer keeps the pointer to the caller's counter, so that counter must live until
    // another answerer is set or cleanup() drops this one. It counts how often a dialog was shown,
    // which lets a test prove that one question covered several items or that none was asked.
    TE::Base::SetDialogAnswerer([physically, asked](QDialog &dialog) {
        ++*asked;
        // A click toggles the box, so it ends up ticked only because the dialog opens with it
        // unticked.
        if (physically)
            dialog.findChild<QCheckBox *>(QStringLiteral("RemovePhysically"))->click();
        auto *box = dialog.findChild<QDialogButtonBox *>();
        box->button(QDialogButtonBox::Ok)->click();
    });
}

// Types a new name over the item's in-place editor and presses Return.
void RenameInPlace(QTreeWidget &tree, QTreeWidgetItem *item, const QString &name)
{
    tree.editItem(item, 0);
    QCoreApplication::processEvents();
    auto *editor = tree.viewport()->findChild<QLineEdit *>();
    // A failed QVERIFY here returns from this helper alone; the calling test runs on to its next
    // check.
    QVERIFY(editor);
    // With the old name fully selected, insert() replaces it and del() removes it. Without the
    // selection the new name would be mixed into the old one.
    editor->selectAll();
    if (name.isEmpty())
        editor->del();
    else
        editor->insert(name);
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's standard item delegate commits and closes its editor through a queued call after
    // Return, so the rename has not happened until events are processed.
    QCoreApplication::processEvents();
}

// Flattens a menu into comparable strings: "-" for a separator, a trailing ">" for an entry with a
// submenu, as in "New File>". Mnemonic marks stay in the text, as in "&Modify".
QStringList MenuTexts(QMenu *menu)
{
    QStringList out;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            out << QStringLiteral("-");
        else if (action->menu())
            out << action->text() + QLatin1Char('>');
        else
            out << action->text();
    }
    return out;
}

} // namespace

// Qt Test calls init() and cleanup() around every test slot and every data row, so each run has
// its own registry, model, browser and site folder. Only the temporary directory is shared by all
// of them.
class TestProjectBrowser : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CTERegistryManager> m_registry;
    std::unique_ptr<CPortfolio> m_model;
    std::unique_ptr<CProjectBrowserCtrl> m_browser;
    // Message boxes shown during the current test, each as "title|text", in the order they came.
    QStringList m_boxes;
    // Site folder of the current run. init() merely composes the path; the folder comes into being
    // when Open() writes the first file.
    QString m_site;

    // The project's item, or null while no project is open.
    QTreeWidgetItem *Root() { return m_browser->topLevelItem(0); }

    // A project over site/ with the given files; the browser shown.
    void Open(const QStringList &files)
    {
        // The files are written before the project is created, so that they are there for its
        // first tree.
        for (const QString &name : files)
            QVERIFY(Touch(m_site + QLatin1Char('/') + name));
        m_model->CreateProject(L"site", m_site.toStdWString(), L"New Project", L"http://h/");
        QVERIFY(m_model->IsProjectOpen());
        QVERIFY(Root());
    }

    // The item's rectangle is in viewport coordinates, so the click goes to the viewport and not
    // to the widget around it. The item must be inside the visible area, under expanded parents.
    void ClickAt(QTreeWidgetItem *item)
    {
        QTest::mouseClick(m_browser->viewport(), Qt::LeftButton, {}, m_browser->visualItemRect(item).center());
    }

private slots:
    void init()
    {
        // Counts the runs across the whole program, so the third run uses s3.ini and site3.
        // Settings or files left by an earlier test can't reach a later one.
        static int round = 0;
        m_registry = std::make_unique<CTERegistryManager>();
        m_registry->Init(App(),
                         L"Software\\Tessel\\TesselIDE\\",
                         new QSettings(m_dir.filePath(QStringLiteral("s%1.ini").arg(++round)), QSettings::IniFormat));
        // The application holds a plain pointer while the fixture owns the registry. Registry and
        // manager are both in place before the model and the browser are initialised with the
        // application.
        App()->m_pRegistry = m_registry.get();
        App()->m_pManager = std::make_unique<TE::SDK::CASManager>(App());
        m_model = std::make_unique<CPortfolio>();
        m_model->Init(App());
        m_model->GetExtensionsManager().OnMainFrameCreated(nullptr);
        // The result of FindVariable is used at once, so this has to come after the initialisation
        // above, when the variable is known to the manager. The projects made by Open() contain
        // .php files to match this mask.
        App()->m_pManager->FindVariable(L"project_extensions")->SetString(L"*.php;");
        m_browser = std::make_unique<CProjectBrowserCtrl>(m_model.get());
        m_browser->Init(App());
        m_browser->resize(300, 500);
        m_browser->show();
        m_site = m_dir.path() + QStringLiteral("/site%1").arg(round);
        m_boxes.clear();
        // Each box is recorded and answered with OK, so no modal box can stop the run waiting for
        // a user.
        TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
            m_boxes << title + QLatin1Char('|') + text;
            return int(QMessageBox::Ok);
        });
    }

    void cleanup()
    {
        // The answerers go first: one captures this fixture and the other may hold a pointer to a
        // local counter of the test that has just ended.
        TE::Base::SetMessageBoxAnswerer({});
        TE::Base::SetDialogAnswerer({});
        // Teardown reverses init(). The browser was built on a plain pointer to the model and must
        // go before it, and the application's registry pointer is cleared before the registry is
        // destroyed.
        m_browser.reset();
        m_model.reset();
        App()->m_pManager.reset();
        App()->m_pRegistry = nullptr;
        m_registry.reset();
    }

    // --- the tree ---

    void foldersFirstAndBuiltOnFirstExpansion()
    {
        Open({"b/x.php", "A/y.php", "A/in/w.php", "z.php", "B.php"});
        QCOMPARE(m_browser->topLevelItemCount(), 1);
        QCOMPARE(Root()->text(0), QStringLiteral("site"));
        QVERIFY(Root()->isExpanded());
        // Both folders come before both files, although the files were listed in another order and
        // b was made before A.
        QCOMPARE(Texts(Root()), (QStringList{"A", "b", "B.php", "z.php"}));
        // Before any click nothing is selected for plug-ins.
        const SProjectNode none = m_browser->GetSelectedItem();
        // The empty path is what tells "nothing selected" apart from a real item.
        QVERIFY(none.path.empty());
        QCOMPARE(none.kind, 0);

        QTreeWidgetItem *a = Child(Root(), QStringLiteral("A"));
        QCOMPARE(a->childCount(), 0);
        // Qt draws no expand arrow for an item without children unless the policy asks for one.
        // Without it the user could not open a folder whose children are not built yet.
        QCOMPARE(a->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        a->setExpanded(true);
        QCOMPARE(Texts(a), (QStringList{"in", "y.php"}));
        QTreeWidgetItem *first = a->child(0);
        a->setExpanded(false);
        a->setExpanded(true);
        QCOMPARE(a->childCount(), 2);
        // The same pointer after collapsing and expanding shows that the children were kept and
        // not built a second time.
        QCOMPARE(a->child(0), first);
        // Nothing deeper was built.
        QCOMPARE(first->childCount(), 0);

        ClickAt(Child(Root(), QStringLiteral("B.php")));
        const SProjectNode clicked = m_browser->GetSelectedItem();
        QCOMPARE(QString::fromStdWString(clicked.path), m_site + QStringLiteral("/B.php"));
        QCOMPARE(clicked.kind, int(SProjectNode::File));
        QCOMPARE(m_browser->GetSelectedItems().size(), size_t(1));
    }

    // The projectFile flag decides whether the extension is dropped. Only the part after the last
    // dot goes, so "my.site.tepprj" becomes "my.site".
    void itemTexts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("projectFile");
        QTest::addColumn<QString>("text");
        QTest::newRow("project file") << "/w/site.tepprj" << true << "site";
        QTest::newRow("project file, two dots") << "/w/my.site.tepprj" << true << "my.site";
        // A name whose only dot is its first character keeps its whole name.
        QTest::newRow("project file, leading dot") << "/w/.tepprj" << true << ".tepprj";
        QTest::newRow("file keeps its extension") << "/w/a/index.php" << false << "index.php";
        // On Linux a backslash is part of a name, not a separator.
        QTest::newRow("backslash in a name") << "/w/a\\b.php" << false << "a\\b.php";
        QTest::newRow("newline in a name") << "/w/a\nb.php" << false << "a\nb.php";
    }

    void itemTexts()
    {
        QFETCH(QString, path);
        QFETCH(bool, projectFile);
        QFETCH(QString, text);
        // ItemText is static and works on a bare node, so no project is opened here. Kind 2 is the
        // value that contextMenuEntries() expects for the project item.
        const SProjectNode node(path.toStdWString(), QIcon(), projectFile ? 2 : 0);
        QCOMPARE(CProjectBrowserCtrl::ItemText(node, projectFile), text);
    }

    void reloadOpensTheFoldersThatWereOpenAndVisible()
    {
        Open({"A/in/w.php", "A/y.php", "b/deep/v.php", "c/u.php"});
        QTreeWidgetItem *a = Child(Root(), QStringLiteral("A"));
        a->setExpanded(true);
        // The order matters: the item for "in" exists only once A has been expanded.
        Child(a, QStringLiteral("in"))->setExpanded(true);
        QTreeWidgetItem *b = Child(Root(), QStringLiteral("b"));
        b->setExpanded(true);
        Child(b, QStringLiteral("deep"))->setExpanded(true);
        // deep stays open under a collapsed parent: it is not visible.
        b->setExpanded(false);
        m_model->ReloadProject();
        // The reload builds the tree anew, so the items are looked up again and no pointer from
        // before it is used.
        a = Child(Root(), QStringLiteral("A"));
        QVERIFY(a->isExpanded());
        QVERIFY(Child(a, QStringLiteral("in"))->isExpanded());
        QCOMPARE(Texts(Child(a, QStringLiteral("in"))), QStringList{"w.php"});
        b = Child(Root(), QStringLiteral("b"));
        QVERIFY(!b->isExpanded());
        QVERIFY(!Child(Root(), QStringLiteral("c"))->isExpanded());
        // Opening b by hand builds its children now, which makes it possible to see that deep did
        // not come back open.
        b->setExpanded(true);
        QVERIFY(!Child(b, QStringLiteral("deep"))->isExpanded());
    }

    // The project item goes along with its children, so Root() gives null afterwards.
    void closingTheProjectEmptiesTheTree()
    {
        Open({"a.php"});
        m_model->CloseProject(0);
        QCOMPARE(m_browser->topLevelItemCount(), 0);
    }

    // --- renaming in place ---

    void renameInPlace()
    {
        Open({"A/y.php", "B.php", "z.php"});
        // An empty name puts the old one back.
        RenameInPlace(*m_browser, Child(Root(), QStringLiteral("B.php")), QString());
        QCOMPARE(Texts(Root()), (QStringList{"A", "B.php", "z.php"}));
        QVERIFY(QFileInfo::exists(m_site + QStringLiteral("/B.php")));
        QVERIFY(m_boxes.isEmpty());
        // A refused rename warns and puts the old name back.
        RenameInPlace(*m_browser, Child(Root(), QStringLiteral("z.php")), QStringLiteral("A"));
        // The name "A" is already taken by the folder, so the rename is refused. Comparing the
        // whole list also confirms that there was exactly one warning.
        QCOMPARE(m_boxes, QStringList{QStringLiteral("Warning|Cannot rename file/folder.")});
        QCOMPARE(Texts(Root()), (QStringList{"A", "B.php", "z.php"}));
        // A done rename replaces the item, sorted into its place.
        RenameInPlace(*m_browser, Child(Root(), QStringLiteral("z.php")), QStringLiteral("a.php"));
        // a.php lands before B.php, so case is ignored in sorting; by character code the capital B
        // would come first.
        QCOMPARE(Texts(Root()), (QStringList{"A", "a.php", "B.php"}));
        QVERIFY(QFileInfo::exists(m_site + QStringLiteral("/a.php")));
        QVERIFY(!QFileInfo::exists(m_site + QStringLiteral("/z.php")));
        QCOMPARE(m_boxes.size(), 1);
    }

    void newFolderAndNewFileEnterEditing()
    {
        Open({"a.php"});
        // The context menu request chooses the item that the following command works on, here the
        // project, so it must come before AddNewFolder(). Its result tells whether there was an
        // item under the point.
        QVERIFY(m_browser->OnContextMenu(m_browser->viewport()->mapToGlobal(
            m_browser->visualItemRect(Root()).center())));
        m_browser->AddNewFolder();
        QVERIFY(QFileInfo(m_site + QStringLiteral("/NewFolder0")).isDir());
        QCOMPARE(m_browser->currentItem()->text(0), QStringLiteral("NewFolder0"));
        // While an item is being edited, Qt returns its editor as the index widget, so a non-null
        // result proves that editing has begun.
        QVERIFY(m_browser->indexWidget(m_browser->currentIndex()));
        QCOMPARE(Texts(Root()), (QStringList{"NewFolder0", "a.php"}));
        // The editor typed into renames the new folder.
        auto *editor = m_browser->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        editor->insert(QStringLiteral("lib"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(QFileInfo(m_site + QStringLiteral("/lib")).isDir());
        QCOMPARE(Texts(Root()), (QStringList{"lib", "a.php"}));

        // A new file in a folder never expanded: the folder shows all its items.
        QVERIFY(Touch(m_site + QStringLiteral("/lib/old.php")));
        // old.php was written directly to the disk, so a reload is needed before the model knows
        // it. The reload also leaves lib unexpanded with no child items, which is the state this
        // part needs.
        m_model->ReloadProject();
        QTreeWidgetItem *lib = Child(Root(), QStringLiteral("lib"));
        QCOMPARE(lib->childCount(), 0);
        QVERIFY(m_browser->OnContextMenu(m_browser->viewport()->mapToGlobal(m_browser->visualItemRect(lib).center())));
        m_browser->AddNewFile(L"php");
        QVERIFY(QFileInfo::exists(m_site + QStringLiteral("/lib/NewFile0.php")));
        lib = Child(Root(), QStringLiteral("lib"));
        // If only the new node were added, old.php would be missing and lib would look complete
        // without it.
        QCOMPARE(Texts(lib), (QStringList{"NewFile0.php", "old.php"}));
        QCOMPARE(m_browser->currentItem()->text(0), QStringLiteral("NewFile0.php"));
        QVERIFY(m_browser->indexWidget(m_browser->currentIndex()));
    }

    void itemAddedToAFolderNeverExpanded()
    {
        Open({"lib/a.php", "lib/b.php"});
        QTreeWidgetItem *lib = Child(Root(), QStringLiteral("lib"));
        QCOMPARE(lib->childCount(), 0);
        // lib has no child items yet, so the node for a.php is reached through the model node
        // behind lib's item. It is searched by path, because the model's order need not be the
        // displayed one.
        ProjectTree::sibling_iterator a = static_cast<CProjectBrowserTreeItem *>(lib)->GetNode().begin();
        while (a && a->path != (m_site + QStringLiteral("/lib/a.php")).toStdWString())
            ++a;
        QVERIFY(a);
        // The model replaces the node: the folder shows all its items, not the new one alone.
        QVERIFY(m_model->RenameItem(a, L"c.php"));
        QVERIFY(lib->isExpanded());
        QCOMPARE(Texts(lib), (QStringList{"b.php", "c.php"}));
        QCOMPARE(m_browser->currentItem()->text(0), QStringLiteral("c.php"));
    }

    // --- removing ---

    void deleteKeyRemovesFilesOfAMixedSelection()
    {
        Open({"A/y.php", "B.php", "z.php", "c.php"});
        int asked = 0;
        AnswerRemove(true, &asked);
        m_browser->clearSelection();
        for (const char *name : {"A", "B.php", "z.php"})
            Child(Root(), QLatin1String(name))->setSelected(true);
        // The folder A is selected with two files. One dialog covers the selection, the files go,
        // and A stays with its contents: folders are left out of a mixed removal.
        QTest::keyClick(m_browser.get(), Qt::Key_Delete);
        QCOMPARE(asked, 1);
        QCOMPARE(Texts(Root()), (QStringList{"A", "c.php"}));
        QVERIFY(!QFileInfo::exists(m_site + QStringLiteral("/B.php")));
        QVERIFY(!QFileInfo::exists(m_site + QStringLiteral("/z.php")));
        QVERIFY(QFileInfo::exists(m_site + QStringLiteral("/A/y.php")));

        // One folder alone goes, with its contents, from the disk too.
        m_browser->clearSelection();
        Child(Root(), QStringLiteral("A"))->setSelected(true);
        QTest::keyClick(m_browser.get(), Qt::Key_Delete);
        QCOMPARE(asked, 2);
        QCOMPARE(Texts(Root()), QStringList{"c.php"});
        QVERIFY(!QFileInfo::exists(m_site + QStringLiteral("/A")));

        // Without the box ticked the file only leaves the project.
        AnswerRemove(false, &asked);
        m_browser->clearSelection();
        Child(Root(), QStringLiteral("c.php"))->setSelected(true);
        m_browser->RemoveSelectedItems();
        QCOMPARE(asked, 3);
        QCOMPARE(Texts(Root()), QStringList());
        QVERIFY(QFileInfo::exists(m_site + QStringLiteral("/c.php")));
    }

    void theProjectItemIsNeverRemoved()
    {
        Open({"a.php"});
        int asked = 0;
        AnswerRemove(true, &asked);
        m_browser->clearSelection();
        Root()->setSelected(true);
        QTest::keyClick(m_browser.get(), Qt::Key_Delete);
        // Alone or among files, the project file stays, on the disk too.
        Child(Root(), QStringLiteral("a.php"))->setSelected(true);
        m_browser->RemoveSelectedItems();
        // Delete on the project item alone asked nothing; the single question belongs to the
        // second attempt, where a.php was selected as well and was removed.
        QCOMPARE(asked, 1);
        QCOMPARE(m_browser->topLevelItemCount(), 1);
        QCOMPARE(Texts(Root()), QStringList());
        QVERIFY(QFileInfo::exists(m_site + QStringLiteral("/site.tepprj")));
        QVERIFY(m_model->IsProjectOpen());
    }

    // --- other actions ---

    void collapseAllLeavesTheProjectOpen()
    {
        Open({"A/in/w.php", "b/x.php"});
        QTreeWidgetItem *a = Child(Root(), QStringLiteral("A"));
        a->setExpanded(true);
        Child(a, QStringLiteral("in"))->setExpanded(true);
        m_browser->CollapseAll();
        QVERIFY(Root()->isExpanded());
        QVERIFY(!a->isExpanded());
        QVERIFY(!Child(a, QStringLiteral("in"))->isExpanded());
        // The folders' remembered states stay.
        const ProjectTree::sibling_iterator node = m_model->GetProjectTree()->begin().begin();
        QCOMPARE(QString::fromStdWString(node->path), m_site + QStringLiteral("/b"));
        QCOMPARE(QString::fromStdWString(node.next()->path), m_site + QStringLiteral("/A"));
        // The flag still records A as open although its item is now collapsed, so CollapseAll()
        // changes the view and not the remembered state.
        QCOMPARE(node.next()->flag, 1);
    }

    void doubleClicks()
    {
        Open({"A/y.php", "z.php"});
        QTreeWidgetItem *a = Child(Root(), QStringLiteral("A"));
        // A double click on a folder toggles it: the first one expands A and builds y.php, the
        // second collapses it.
        QTest::mouseDClick(m_browser->viewport(), Qt::LeftButton, {}, m_browser->visualItemRect(a).center());
        QVERIFY(a->isExpanded());
        QCOMPARE(Texts(a), QStringList{"y.php"});
        QTest::mouseDClick(m_browser->viewport(), Qt::LeftButton, {}, m_browser->visualItemRect(a).center());
        QVERIFY(!a->isExpanded());
        QVERIFY(m_boxes.isEmpty());
        // A file deleted by another program.
        QVERIFY(QFile::remove(m_site + QStringLiteral("/z.php")));
        QTreeWidgetItem *z = Child(Root(), QStringLiteral("z.php"));
        QTest::mouseDClick(m_browser->viewport(), Qt::LeftButton, {}, m_browser->visualItemRect(z).center());
        QCOMPARE(m_boxes, QStringList{QStringLiteral("Warning|File does not exist!")});
        // The missing file is reported but its item is kept, and the double click has selected it
        // like any other.
        QCOMPARE(Texts(Root()), (QStringList{"A", "z.php"}));
        QCOMPARE(QString::fromStdWString(m_browser->GetSelectedItem().path), m_site + QStringLiteral("/z.php"));
    }

    void contextMenuRequests()
    {
        Open({"A/y.php", "b.php", "c.php", "d.php"});
        // OnContextMenu() takes a screen position, while visualItemRect() gives viewport
        // coordinates, so the centre of the row is converted.
        const auto at = [this](const QString &text) {
            return m_browser->viewport()->mapToGlobal(m_browser->visualItemRect(Child(Root(), text)).center());
        };
        // Empty space: no menu, no context item.
        QVERIFY(!m_browser->OnContextMenu(m_browser->viewport()->mapToGlobal(QPoint(5, 490))));
        QVERIFY(!m_browser->GetCurrentNode());
        // One of two selected items: the selection stays.
        m_browser->clearSelection();
        Child(Root(), QStringLiteral("b.php"))->setSelected(true);
        Child(Root(), QStringLiteral("c.php"))->setSelected(true);
        QVERIFY(m_browser->OnContextMenu(at(QStringLiteral("c.php"))));
        QCOMPARE(m_browser->selectedItems().size(), 2);
        // The context item is the one under the pointer, even though two items are selected.
        QCOMPARE(QString::fromStdWString(m_browser->GetCurrentNode()->path), m_site + QStringLiteral("/c.php"));
        // An item outside the selection becomes the selection.
        QVERIFY(m_browser->OnContextMenu(at(QStringLiteral("d.php"))));
        QCOMPARE(m_browser->selectedItems().size(), 1);
        QCOMPARE(m_browser->selectedItems().first()->text(0), QStringLiteral("d.php"));
        QCOMPARE(QString::fromStdWString(m_browser->GetSelectedItem().path), m_site + QStringLiteral("/d.php"));
        // A node of no known kind is a broken invariant.
        auto *item = static_cast<CProjectBrowserTreeItem *>(Child(Root(), QStringLiteral("b.php")));
        // GetNode() gives access to the model's own node, so this changes the model. The kinds in
        // use are 0, 1 and 2, which makes 3 invalid.
        item->GetNode()->kind = 3;
        bool thrown = false;
        try {
            m_browser->OnContextMenu(at(QStringLiteral("b.php")));
        } catch (const TE::Base::CCriticalError &error) {
            thrown = QString::fromStdWString(error.GetText()).contains(QStringLiteral("Invalid Project Tree Item Type"));
        }
        // Restored before the check, because a failed QVERIFY leaves the test at once and
        // cleanup() would then run on the broken node.
        item->GetNode()->kind = 0;
        QVERIFY(thrown);
    }

    void contextMenuEntries()
    {
        CRegistryCommandsStorage storage(App());
        CContextMenuManager manager(&storage);
        m_browser->OnCreateContextMenus(&manager);
        std::vector<std::pair<TE::SDK::IContextMenu *, int>> filled;
        // Connected before Open(), so that the menus filled by the first opening are counted too.
        m_browser->sigFillContextMenu.connect(
            [&filled](TE::SDK::IContextMenu *menu, int kind) { filled.emplace_back(menu, kind); });
        Open({"a.php"});
        // A second opening fills the same menus again, without repeating an entry.
        m_model->CloseProject(0);
        m_model->OpenProject((m_site + QStringLiteral("/site.tepprj")).toStdWString());
        // Four menus at each of two openings make eight calls: 0 to 3 come from creating the
        // project, 4 to 7 from opening it again, in the same order.
        QCOMPARE(filled.size(), size_t(8));
        const QList<QStringList> expected{
            {"New File>", "New Folder", "Add existing file", "Add existing folder", "-", "Rename",
             "&Reload Project", "&Close Project", "-", "Manage extensions...", "Show in File Manager", "-",
             "Upload", "Download", "-", "&Modify", "&Properties", "-", "Find in folder"},
            {"New File>", "New Folder", "Add existing file", "Add existing folder", "-", "Rename", "Ignore", "-",
             "Copy file name to clipboard", "Copy file path to clipboard", "Copy file name and path to clipboard",
             "-", "Manage extensions...", "Show in File Manager", "Internal File Explorer", "-", "Upload",
             "Download", "-", "Find in folder"},
            {"Open", "-", "Rename", "Close File", "Save File", "Ignore", "-", "Copy file name to clipboard",
             "Copy file path to clipboard", "Copy file name and path to clipboard", "-", "Manage extensions...",
             "Show in File Manager", "Internal File Explorer", "-", "Upload", "Download", "-", "Find in folder"},
            {"Open", "-", "Close File", "Save File", "Ignore", "-", "Upload", "Download"}};
        // The second and the fourth menu are both reported with kind 1 although their entries
        // differ, so a handler can't tell those two apart by kind alone.
        const QList<int> kinds{2, 1, 0, 1};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(filled[size_t(i + 4)].second, kinds[i]);
            // Both openings pass the same menu object, so an entry added without clearing the menu
            // first would show up twice in the comparison below.
            QCOMPARE(filled[size_t(i + 4)].first, filled[size_t(i)].first);
            auto *menu = dynamic_cast<CContextMenu *>(filled[size_t(i + 4)].first);
            QVERIFY(menu);
            // The built menu belongs to the caller, which frees it at the end of each round.
            std::unique_ptr<QMenu> built(menu->BuildMenu());
            QCOMPARE(MenuTexts(built.get()), expected[i]);
            if (i >= 2) {
                QVERIFY(built->defaultAction());
                QCOMPARE(built->defaultAction()->text(), QStringLiteral("Open"));
            }
        }
    }

    // --- type-ahead ---

    void typeAheadSearch()
    {
        TE::SDK::CSearchTreeWidget tree;
        tree.resize(300, 200);
        for (const char *text : {"xab", "Abc", "other"})
            tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QLatin1String(text)}));
        tree.show();
        // Starts on "other", so that finding a match has to move the current item.
        tree.setCurrentItem(tree.topLevelItem(2));
        QTest::keyClicks(&tree, QStringLiteral("ab"));
        // A name that begins with the text wins over one that holds it; case does not matter.
        QCOMPARE(tree.currentItem()->text(0), QStringLiteral("Abc"));
        // The box sits at the right edge of the viewport and is only as wide as a short text
        // needs.
        const QRect box = tree.SearchBoxRect();
        QVERIFY(!box.isEmpty());
        QCOMPARE(box.right(), tree.viewport()->rect().right());
        QVERIFY(box.width() < tree.viewport()->width());
        // No match: the current item stays and the box still shows the text.
        QTest::keyClicks(&tree, QStringLiteral("q"));
        QCOMPARE(tree.GetSearchText(), QStringLiteral("abq"));
        QCOMPARE(tree.currentItem()->text(0), QStringLiteral("Abc"));
        QTest::keyClick(&tree, Qt::Key_Backspace);
        QCOMPARE(tree.GetSearchText(), QStringLiteral("ab"));
        QCOMPARE(tree.currentItem()->text(0), QStringLiteral("Abc"));
        // Two more steps take the text from "ab" through "a" to empty. The box then disappears,
        // while the current item stays where the search left it.
        QTest::keyClick(&tree, Qt::Key_Backspace);
        QTest::keyClick(&tree, Qt::Key_Backspace);
        QVERIFY(tree.GetSearchText().isEmpty());
        QVERIFY(tree.SearchBoxRect().isEmpty());
        QCOMPARE(tree.currentItem()->text(0), QStringLiteral("Abc"));
        // The search starts afresh with "x". Had the old text been kept, "abx" would match nothing
        // and Abc would still be current.
        QTest::keyClicks(&tree, QStringLiteral("x"));
        QCOMPARE(tree.currentItem()->text(0), QStringLiteral("xab"));
        QTest::keyClick(&tree, Qt::Key_Escape);
        QVERIFY(tree.GetSearchText().isEmpty());
        // Escape with no search text must be harmless as well.
        QTest::keyClick(&tree, Qt::Key_Escape);
        QVERIFY(tree.GetSearchText().isEmpty());
        // Arrows still move through the tree.
        QTest::keyClick(&tree, Qt::Key_Down);
        QCOMPARE(tree.currentItem()->text(0), QStringLiteral("Abc"));
        // A text wider than the view: the box spans the width.
        QTest::keyClicks(&tree, QString(80, QLatin1Char('w')));
        QCOMPARE(tree.SearchBoxRect().width(), tree.viewport()->width());
    }

    void typeAheadHighlight()
    {
        TE::SDK::CSearchTreeWidget tree;
        tree.resize(300, 200);
        // A colour that a widget style is unlikely to draw by itself, so that a pixel of it can be
        // counted as highlight.
        const QColor marker(1, 254, 3);
        tree.setProperty("selBackColor", marker);
        for (const char *text : {"xab", "Abc", "zzz"})
            tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QLatin1String(text)}));
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QTest::keyClicks(&tree, QStringLiteral("ab"));
        // Abc is current and selected now.
        QVERIFY(tree.topLevelItem(1)->isSelected());
        // The rows are read from the picture by viewport coordinates, which fits as long as the
        // grab has a device pixel ratio of 1.
        const QImage image = tree.viewport()->grab().toImage();
        const auto marked = [&](QTreeWidgetItem *item) {
            const QRect row = tree.visualItemRect(item);
            int count = 0;
            // The left half only: the box sits at the top right.
            for (int y = row.top(); y <= row.bottom(); ++y) {
                for (int x = 0; x < tree.viewport()->width() / 2; ++x)
                    count += QColor(image.pixel(x, y)) == marker ? 1 : 0;
            }
            return count;
        };
        // Of the three rows just xab is marked: it holds "ab" and is not selected. Abc matches
        // too, but as the selected row it shows no marker, and zzz does not match.
        QVERIFY(marked(tree.topLevelItem(0)) > 0);
        QCOMPARE(marked(tree.topLevelItem(1)), 0);
        QCOMPARE(marked(tree.topLevelItem(2)), 0);
    }

    void shiftWheelScrollsSideways()
    {
        TE::SDK::CSearchTreeWidget tree;
        tree.resize(120, 100);
        // The column takes the width of its text instead of filling the view, so a long name
        // overflows the 120 pixel wide tree and brings up the horizontal bar.
        tree.header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        tree.header()->setStretchLastSection(false);
        tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QString(3, QLatin1Char('x'))}));
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // Sends one vertical wheel notch with Shift held; 120 is Qt's unit for a notch. A negative
        // delta is expected to scroll right and a positive one left.
        const auto wheel = [&tree](int delta) {
            QWheelEvent event(QPointF(10, 10), tree.viewport()->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(tree.viewport(), &event);
        };
        QScrollBar *bar = tree.horizontalScrollBar();
        QVERIFY(!bar->isVisible());
        // With a three letter name there is nothing to scroll, so the event must leave the value
        // at 0.
        wheel(-120);
        QCOMPARE(bar->value(), 0);
        tree.topLevelItem(0)->setText(0, QString(200, QLatin1Char('x')));
        // The view updates its layout and scroll range after the text change with a delay, so
        // events are processed before the bar is checked.
        QCoreApplication::processEvents();
        QVERIFY(bar->isVisible());
        wheel(-120);
        QVERIFY(bar->value() > 0);
        const int right = bar->value();
        // The opposite notch must move back from the position just reached.
        wheel(120);
        QVERIFY(bar->value() < right);
    }
};

// The application must exist before the first widget and before App() is called, and being
// declared first it also outlives the test object. The exit code is that of qExec, so it is
// non-zero when a test fails.
int main(int argc, char **argv)
{
    CBrowserTestApp app(argc, argv);
    TestProjectBrowser test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_projectbrowser.moc"
