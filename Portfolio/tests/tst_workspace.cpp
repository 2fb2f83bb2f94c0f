// The workspace pop-ups: the rows they gather, how typing narrows them, what OK hands
// back, the sizes and column widths they keep, and the shortened paths they paint.

#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"
#include "Lib/MessageBox.h"
#include "Portfolio/OpenFileInWorkspace.h"
#include "Portfolio/WorkSpaceCommandCtrl.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace TE::Portfolio;

namespace {

CTestApp *App()
{
    return static_cast<CTestApp *>(qApp);
}

std::vector<Item> Rows(const QStringList &paths)
{
    std::vector<Item> rows;
    for (const QString &path : paths)
        rows.push_back(Item{QFileInfo(path).fileName().toStdWString(), path.toStdWString(), QIcon(), nullptr});
    return rows;
}

QStringList ShownPaths(const CWorkSpaceSpeedListModel &model)
{
    QStringList out;
    for (const Item &row : model.GetShownItems())
        out << QString::fromStdWString(row.path);
    return out;
}

// A base pop-up under its own name, as the symbols pop-up is.
class CPlainPopup : public CWorkSpaceCommandCtrl
{
public:
    CPlainPopup()
        : CWorkSpaceCommandCtrl(QString(), nullptr, App())
    {}
    std::wstring GetDialogName() override { return L"FSCTRL"; }
};

} // namespace

class TestWorkspace : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CTERegistryManager> m_registry;

private slots:
    void init()
    {
        static int round = 0;
        m_registry = std::make_unique<CTERegistryManager>();
        m_registry->Init(App(),
                         L"Software\\Tessel\\TesselIDE\\",
                         new QSettings(m_dir.filePath(QStringLiteral("w%1.ini").arg(++round)), QSettings::IniFormat));
        App()->m_pRegistry = m_registry.get();
        App()->m_fScale = 1.0f;
    }

    void cleanup()
    {
        TE::Base::SetDialogAnswerer({});
        App()->m_pRegistry = nullptr;
        m_registry.reset();
        App()->m_fScale = 1.0f;
    }

    void fileFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        const QString all = QStringLiteral("/w/index.php|/w/x/Index.php|/w/index.html|/w/view/a.php|/w/views/b.php|"
                                           "/x/a1/y/b2.php|/w/sub/viewer.php");
        QTest::newRow("empty: everything") << "" << all.split(QLatin1Char('|'));
        // The name must begin with the filter.
        QTest::newRow("inside a name") << "dex" << QStringList();
        QTest::newRow("beginning, any case")
            << "ind" << QStringList{"/w/index.php", "/w/x/Index.php", "/w/index.html"};
        QTest::newRow("capitals") << "IND" << QStringList{"/w/index.php", "/w/x/Index.php", "/w/index.html"};
        // A separator switches to the path rule: the path holds the filter, or its
        // segments in order.
        QTest::newRow("folder") << "view/" << QStringList{"/w/view/a.php", "/w/views/b.php", "/w/sub/viewer.php"};
        QTest::newRow("backslash is a separator too")
            << "view\\" << QStringList{"/w/view/a.php", "/w/views/b.php", "/w/sub/viewer.php"};
        QTest::newRow("whole path part") << "/view/a" << QStringList{"/w/view/a.php"};
        QTest::newRow("segments in order") << "a/b" << QStringList{"/x/a1/y/b2.php"};
        QTest::newRow("segments out of order") << "b2/x" << QStringList();
        QTest::newRow("no such path") << "q/" << QStringList();
    }

    void fileFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        CFileWorkSpaceSpeedListModel model;
        model.SetItems(Rows({"/w/index.php", "/w/x/Index.php", "/w/index.html", "/w/view/a.php", "/w/views/b.php",
                             "/x/a1/y/b2.php", "/w/sub/viewer.php"}));
        model.ApplyFilter(filter.toStdWString());
        QCOMPARE(ShownPaths(model), shown);
        QCOMPARE(model.rowCount(), shown.size());
    }

    void matchPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("match");
        QTest::newRow("segments") << "/x/a1/y/b2.php" << "a/b" << true;
        QTest::newRow("reversed") << "/x/a1/y/b2.php" << "b/a" << false;
        QTest::newRow("contained") << "/w/src/app/main.php" << "src/app" << true;
        QTest::newRow("segments over a folder") << "/w/src/app/main.php" << "src/main" << true;
        QTest::newRow("later segment first") << "/w/src/app/main.php" << "main/src" << false;
        // After the last separator there is nothing left to look in.
        QTest::newRow("nothing after the name") << "/w/ab.php" << "ab/b" << false;
        QTest::newRow("empty segments") << "/w/src/a.php" << "//src//a" << true;
    }

    void matchPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, filter);
        QFETCH(bool, match);
        QCOMPARE(MatchPath(path.toStdWString(), filter.toStdWString()), match);
    }

    void symbolFilterLooksAtTheNameOnly()
    {
        CWorkSpaceSpeedListModel model;
        std::vector<Item> rows{Item{L"abcd", L"/p/x.php", QIcon(), nullptr},
                               Item{L"zz", L"/p/bc.php", QIcon(), nullptr},
                               Item{L"Shop::ABC", L"/p/y.php", QIcon(), nullptr}};
        model.SetItems(rows);
        model.ApplyFilter(L"bc");
        QCOMPARE(ShownPaths(model), (QStringList{"/p/x.php", "/p/y.php"}));
        model.ApplyFilter(L"BC");
        QCOMPARE(ShownPaths(model), (QStringList{"/p/x.php", "/p/y.php"}));
        model.ApplyFilter(L"nothing");
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Symbol"));
        CFileWorkSpaceSpeedListModel files;
        QCOMPARE(files.headerData(0, Qt::Horizontal).toString(), QStringLiteral("File name"));
        QCOMPARE(files.headerData(1, Qt::Horizontal).toString(), QStringLiteral("File path"));
    }

    void projectFilesAreTheRows()
    {
        ProjectTree tree;
        auto root = tree.append_child({}, SProjectNode(L"/p/p.tepprj", QIcon(), 2));
        auto lib = tree.append_child(root, SProjectNode(L"/p/lib", QIcon(), 1));
        tree.append_child(lib, SProjectNode(L"/p/lib/b.php", QIcon(), 0));
        auto deep = tree.append_child(lib, SProjectNode(L"/p/lib/deep", QIcon(), 1));
        tree.append_child(deep, SProjectNode(L"/p/lib/deep/C.php", QIcon(), 0));
        tree.append_child(root, SProjectNode(L"/p/A.php", QIcon(), 0));
        tree.append_child(root, SProjectNode(L"/p/empty", QIcon(), 1));
        tree.append_child(root, SProjectNode(L"/p/d.php", QIcon(), 0));
        CWorkSpaceItemsSource source(&tree);
        std::vector<Item> got;
        source.sigItemsReady.connect([&got](std::vector<Item> &rows) { got = rows; });
        source.Publish();
        QStringList names, paths;
        for (const Item &row : got) {
            names << QString::fromStdWString(row.name);
            paths << QString::fromStdWString(row.path);
        }
        // Folders are never rows; the rows come sorted by name without regard to case.
        QCOMPARE(names, (QStringList{"A.php", "b.php", "C.php", "d.php"}));
        QCOMPARE(paths, (QStringList{"/p/A.php", "/p/lib/b.php", "/p/lib/deep/C.php", "/p/d.php"}));
    }

    void shortenedPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits") << "/a/b.php" << 80 << 100 << "/a/b.php";
        // 18 characters twice as wide as the cell: 18 / 2 - 3 = 6 kept.
        QTest::newRow("twice too wide") << "/a/b/c/d/e/f/g.php" << 180 << 90 << ".../g.php";
        QTest::newRow("a little too wide") << "/srv/www/site/index.php" << 250 << 200 << ".../site/index.php";
        QTest::newRow("very narrow") << "/a/b/c/d/e/f/g.php" << 180 << 5 << "......";
        QTest::newRow("no width") << "/a/b.php" << 80 << 0 << "/a/b.php";
    }

    void shortenedPaths()
    {
        QFETCH(QString, path);
        QFETCH(int, textWidth);
        QFETCH(int, cellWidth);
        QFETCH(QString, shown);
        QCOMPARE(CFilePathItemDelegate::ShortenPath(path, textWidth, cellWidth), shown);
    }

    void columnWidths_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("two stored, short of the table") << QStringList{"100", "150"} << QList<int>{100, 300};
        QTest::newRow("none stored") << QStringList() << QList<int>{200, 200};
        QTest::newRow("wider than the table") << QStringList{"300", "250"} << QList<int>{300, 250};
        // A value that is not a number counts as 0.
        QTest::newRow("not a number") << QStringList{"x", "150"} << QList<int>{0, 400};
    }

    void columnWidths()
    {
        QFETCH(QStringList, stored);
        QFETCH(QList<int>, widths);
        // A dialog 410 wide leaves the table 400 within its margins.
        m_registry->SaveDialogSize(L"FWSCTRL", QSize(410, 300));
        for (int i = 0; i < stored.size(); ++i)
            m_registry->SetValue(L"Dialogs/FWSCTRL", L"column" + std::to_wstring(i), stored[i].toStdWString());
        COpenFileInWorkSpaceCtrl popup(nullptr, App());
        popup.InitControls();
        popup.show();
        QCOMPARE(popup.size(), QSize(410, 300));
        QCOMPARE(popup.GetList()->width(), 400);
        QHeaderView *header = popup.GetList()->horizontalHeader();
        QCOMPARE((QList<int>{header->sectionSize(0), header->sectionSize(1)}), widths);
    }

    void sizesAndWidthsAreKeptAlsoOnCancel_data()
    {
        QTest::addColumn<bool>("files");
        QTest::newRow("open file") << true;
        QTest::newRow("symbols") << false;
    }

    void sizesAndWidthsAreKeptAlsoOnCancel()
    {
        QFETCH(bool, files);
        std::unique_ptr<CWorkSpaceCommandCtrl> popup;
        if (files)
            popup = std::make_unique<COpenFileInWorkSpaceCtrl>(nullptr, App());
        else
            popup = std::make_unique<CPlainPopup>();
        const std::wstring name = files ? L"FWSCTRL" : L"FSCTRL";
        popup->InitControls();
        popup->show();
        popup->resize(520, 330);
        popup->GetList()->horizontalHeader()->resizeSection(0, 123);
        popup->GetList()->horizontalHeader()->resizeSection(1, 77);
        popup->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(popup->result(), int(QDialog::Rejected));
        QCOMPARE(m_registry->LoadDialogSize(name), QSize(520, 330));
        QCOMPARE(m_registry->GetValue(L"Dialogs/" + name, L"column0"), std::wstring(L"123"));
        QCOMPARE(m_registry->GetValue(L"Dialogs/" + name, L"column1"), std::wstring(L"77"));
    }

    void defaultSize_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<float>("scale");
        QTest::addColumn<QSize>("size");
        QTest::newRow("too narrow") << QSize(10, 500) << 1.5f << QSize(1050, 600);
        QTest::newRow("too low") << QSize(500, 19) << 1.0f << QSize(700, 400);
        QTest::newRow("none") << QSize() << 1.0f << QSize(700, 400);
        QTest::newRow("kept") << QSize(640, 320) << 1.0f << QSize(640, 320);
    }

    void defaultSize()
    {
        QFETCH(QSize, stored);
        QFETCH(float, scale);
        QFETCH(QSize, size);
        App()->m_fScale = scale;
        if (stored.isValid())
            m_registry->SaveDialogSize(L"FWSCTRL", stored);
        COpenFileInWorkSpaceCtrl popup(nullptr, App());
        popup.InitControls();
        QCOMPARE(popup.size(), size);
        QVERIFY(popup.isModal());
        QCOMPARE(popup.windowTitle(), QStringLiteral("Open File In Workspace"));
    }

    void typingAndKeys()
    {
        QTemporaryDir dir;
        const QString a = dir.path() + QStringLiteral("/alpha.php");
        const QString b = dir.path() + QStringLiteral("/beta.php");
        QFile(a).open(QIODevice::WriteOnly);
        QFile(b).open(QIODevice::WriteOnly);
        COpenFileInWorkSpaceCtrl popup(nullptr, App());
        popup.InitControls();
        std::vector<Item> rows = Rows({a, b, dir.path() + QStringLiteral("/gone.php")});
        popup.SetItems(rows);
        popup.show();
        QCOMPARE(popup.GetSelectedItem()->path, a.toStdWString());
        // Up and Down in the edit move the table's selection.
        QTest::keyClick(popup.GetEdit(), Qt::Key_Down);
        QCOMPARE(popup.GetSelectedItem()->path, b.toStdWString());
        QTest::keyClick(popup.GetEdit(), Qt::Key_Up);
        QCOMPARE(popup.GetSelectedItem()->path, a.toStdWString());
        // Every change of the filter selects the first row.
        QTest::keyClicks(popup.GetEdit(), QStringLiteral("b"));
        QCOMPARE(popup.GetSelectedItem()->path, b.toStdWString());
        QTest::keyClick(popup.GetEdit(), Qt::Key_Backspace);
        QCOMPARE(popup.GetSelectedItem()->path, a.toStdWString());
        QTest::keyClicks(popup.GetEdit(), QStringLiteral("be"));
        QTest::keyClick(popup.GetEdit(), Qt::Key_Return);
        QCOMPARE(popup.result(), int(QDialog::Accepted));
        QCOMPARE(popup.GetResult(), b.toStdWString());
    }

    void okWithoutAFileGivesNothing_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("nothing matches") << "zzz";
        QTest::newRow("file deleted since") << "gone";
    }

    void okWithoutAFileGivesNothing()
    {
        QFETCH(QString, filter);
        COpenFileInWorkSpaceCtrl popup(nullptr, App());
        popup.InitControls();
        std::vector<Item> rows = Rows({m_dir.path() + QStringLiteral("/gone.php")});
        popup.SetItems(rows);
        popup.show();
        QTest::keyClicks(popup.GetEdit(), filter);
        popup.accept();
        QCOMPARE(popup.result(), int(QDialog::Accepted));
        QVERIFY(popup.GetResult().empty());
    }

    void iconsByExtension()
    {
        COpenFileInWorkSpaceCtrl popup(nullptr, App());
        if (QFileIconProvider().icon(QFileInfo(QStringLiteral("/w/a.php"))).isNull())
            QSKIP("no file icons on this platform");
        // Files that share the text after their last dot share one icon.
        const QIcon first = popup.GetItemIcon(Item{L"a.php", L"/w/a.php", {}, nullptr});
        const QIcon second = popup.GetItemIcon(Item{L"b.php", L"/other/b.php", {}, nullptr});
        QCOMPARE(first.cacheKey(), second.cacheKey());
        QVERIFY(!popup.GetItemIcon(Item{L"README", L"/nowhere/README", {}, nullptr}).isNull());
    }
};

TESSEL_TEST_APP_MAIN(TestWorkspace)
#include "tst_workspace.moc"
