// The debugger layer's web address of a file: the local web server's address joined
// with the file's path below the published folder, each part percent-encoded.

#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"
#include "Components/TEPreferences/ASManager.h"
#include "Outside/Stepper/StepperComponent.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Checks the address CStepperComponent::GetFileUrl gives for a file, or the empty string when the
// file has none. Each row creates real folders below a temporary directory, then a registry and a
// preferences manager, which the component reaches through the application object. The component
// is initialised before the test fills in the two preferences it reads, and the pointers in the
// application are cleared before their targets are destroyed.
class CStepperTestApp : public CTestApp
{
public:
    using CTestApp::CTestApp;

    TE::SDK::IASManager *m_pPrefs = nullptr;
    TE::SDK::IASManager *GetASManager() override { return m_pPrefs; }
};

CStepperTestApp *App()
{
    return static_cast<CStepperTestApp *>(qApp);
}

} // namespace

class tst_stepperurl : public QObject
{
    Q_OBJECT

private slots:
    void fileUrl_data();
    void fileUrl();
};

void tst_stepperurl::fileUrl_data()
{
    QTest::addColumn<QString>("url");      // "stepper_url"
    QTest::addColumn<QString>("www");      // "stepper_www", below the test's folder
    QTest::addColumn<QString>("file");     // below the test's folder
    QTest::addColumn<QString>("expected");

    // A missing scheme becomes http, and the trailing slash of the address is not doubled.
    QTest::newRow("top of the site") << "srv.test/" << "site" << "site/page.php" << "http://srv.test/page.php";
    QTest::newRow("sub-folder") << "http://srv.test" << "site" << "site/a/b/page.php" << "http://srv.test/a/b/page.php";
    // The a with two dots is encoded as its UTF-8 bytes C3 A4, while the slashes between folders
    // stay as they are.
    QTest::newRow("blanks and signs are encoded")
        << "srv.test" << "site" << QString::fromUtf8("site/sub dir/\xc3\xa4 b#?;.php")
        << "http://srv.test/sub%20dir/%C3%A4%20b%23%3F%3B.php";
    QTest::newRow("scheme, port and base path kept")
        << "https://localhost:8080/base//" << "site" << "site/x.html" << "https://localhost:8080/base/x.html";
    QTest::newRow("site folder written with a trailing slash") << "srv.test" << "site/" << "site/p.php"
                                                                << "http://srv.test/p.php";
    QTest::newRow("outside the site") << "srv.test" << "site" << "other/page.php" << "";
    // "site2" begins with the text "site", so a plain prefix comparison would wrongly accept it.
    QTest::newRow("a sibling that shares the prefix") << "srv.test" << "site" << "site2/page.php" << "";
    QTest::newRow("the site folder itself") << "srv.test" << "site" << "site" << "";
    QTest::newRow("no server address") << "" << "site" << "site/page.php" << "";
    QTest::newRow("no site folder") << "srv.test" << "" << "site/page.php" << "";
    // The path starts inside the site as text but resolves to the folder "other".
    QTest::newRow("dot-dot leaves the site") << "srv.test" << "site" << "site/../other/page.php" << "";
}

void tst_stepperurl::fileUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, www);
    QFETCH(QString, file);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    for (const char *folder : {"site/a/b", "site/sub dir", "site2", "other"})
        QVERIFY(QDir().mkpath(root + QLatin1Char('/') + QLatin1String(folder)));
    const QString path = root + QLatin1Char('/') + file;
    // The row that names the folder itself needs no file, and opening a folder for writing would
    // fail.
    if (!file.endsWith(QLatin1String("site"))) {
        // Only the file's creation uses the cleaned path; GetFileUrl still gets the dots.
        QFile made(QDir::cleanPath(path));
        QVERIFY(made.open(QIODevice::WriteOnly));
    }

    CTERegistryManager registry;
    registry.Init(App(), L"Software\\Tessel\\TesselIDE\\",
                  new QSettings(dir.filePath(QStringLiteral("TesselIDE.conf")), QSettings::IniFormat));
    App()->m_pRegistry = &registry;
    {
        TE::SDK::CASManager preferences(App());
        App()->m_pPrefs = &preferences;
        CStepperComponent stepper;
        // Must come before the FindVariable calls, whose results are used without a null check.
        stepper.InitComponent(App());
        preferences.FindVariable(L"stepper_url")->SetString(url.toStdWString());
        // An empty folder stays empty here; joining it with the root would publish the whole
        // temporary directory.
        preferences.FindVariable(L"stepper_www")
            ->SetString(www.isEmpty() ? std::wstring() : (root + QLatin1Char('/') + www).toStdWString());
        QCOMPARE(QString::fromStdWString(stepper.GetFileUrl(path.toStdWString())), expected);
        App()->m_pPrefs = nullptr;
    }
    App()->m_pRegistry = nullptr;
}

int main(int argc, char **argv)
{
    CStepperTestApp app(argc, argv);
    tst_stepperurl test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stepperurl.moc"
