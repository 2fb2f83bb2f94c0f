#pragma once
// What the download wizard tests share: a main frame that runs the real wizard dialog
// offscreen and works it as the user does, and the bed every test stands on: the run's
// release server (a local HTTPS server with a throw-away CA), a trusted mirror, the real
// project model, and the messages said.

#include "App/MainFrame/WizardDlg.h"
#include "App/tests/TestFrame.h"
#include "Interface/IPortfolio.h"
#include "JavaScript/LibraryDownloader.h"
#include "Lib/MessageBox.h"
#include "Lib/tests/TestHttpsServer.h"
#include "PluginLib/tests/CreatorTestApp.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/ReleaseServerFixture.h"
#include "Portfolio/PortfolioComponent.h"

#include <boost/make_shared.hpp>

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

#include <functional>

namespace DownloadTest {

// The frameworks folder below the download server.
inline QString FrameworksFolder()
{
    return QStringLiteral("/download/frameworks2/");
}

// Served bytes that a text conversion would change (NUL, CR LF, a lone CR, bytes above
// 127), different for every name.
inline QByteArray Body(const QString &name)
{
    return "// " + name.toUtf8() + "\r\n\0\x01\xff\xfe\rline\n"
           + QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
}

} // namespace DownloadTest

// The wizard dialog as the user works it: what it shows is noted, then the folder is
// typed, the boxes set, a version clicked and Finish pressed (or the dialog cancelled).
class CDownloadFrame : public CTestFrame
{
public:
    std::wstring RunHTMLWizard(std::wstring xml, TE::SDK::IWizardHandler *handler) override
    {
        page = QString::fromStdWString(xml);
        CWizardDlg dialog(TE::SDK::GetApplication(), xml, handler, nullptr);
        dialog.show();
        description = dialog.HeaderDescription();
        shown.clear();
        for (QLineEdit *edit : dialog.PageControls<QLineEdit>())
            shown << QStringLiteral("edit ") + edit->objectName() + QLatin1Char('=') + edit->text();
        for (QRadioButton *radio : dialog.PageControls<QRadioButton>())
            shown << QStringLiteral("radio ") + radio->text()
                         + (radio->isChecked() ? QStringLiteral("*") : QString());
        for (QCheckBox *box : dialog.PageControls<QCheckBox>())
            shown << QStringLiteral("box ") + box->objectName() + QLatin1Char('=') + box->text()
                         + (box->isChecked() ? QStringLiteral("*") : QString());
        if (whileOpen)
            whileOpen();
        if (!finish) {
            dialog.reject();
            return std::wstring();
        }
        for (QLineEdit *edit : dialog.PageControls<QLineEdit>()) {
            if (edit->objectName() == QLatin1String("loaddir") && typeFolder)
                edit->setText(folder);
        }
        if (setBoxes) {
            for (QCheckBox *box : dialog.PageControls<QCheckBox>()) {
                if (box->isChecked() != boxes.contains(box->objectName()))
                    box->click();
            }
        }
        for (QRadioButton *radio : dialog.PageControls<QRadioButton>()) {
            if (radio->text() == version)
                radio->click();
        }
        dialog.FinishButton()->click();
        stayedOpen = dialog.isVisible();
        if (stayedOpen)
            dialog.reject();
        return std::wstring();
    }

    void Reset()
    {
        finish = true;
        typeFolder = true;
        setBoxes = false;
        boxes.clear();
        version.clear();
        folder.clear();
        whileOpen = nullptr;
        stayedOpen = false;
        page.clear();
        description.clear();
        shown.clear();
    }

    bool finish = true;
    bool typeFolder = true;
    QString folder;
    bool setBoxes = false;
    QStringList boxes;
    QString version;
    std::function<void()> whileOpen;
    // What the last run showed.
    QString page;
    QString description;
    QStringList shown;
    bool stayedOpen = false;
};

class CDownloadTestBed
{
public:
    // Once: the servers started, the mirror trusted, the messages recorded.
    bool Start(QString *error)
    {
        if (!server.Start()) {
            *error = server.Error();
            return false;
        }
        if (!mirror.Start()) {
            *error = mirror.Error();
            return false;
        }
        TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
            messages << title + QStringLiteral(": ") + text;
            return int(QMessageBox::Ok);
        });
        return TestHttps::CHttpsServer::TrustInThisProcess(mirror.CaFile());
    }

    // Every test: a fresh run of the server, settings (a short transfer time-out), user
    // data folder and project model; the frame reset to type Target().
    bool Begin()
    {
        CCreatorTestApp *app = App();
        if (!server.Begin(app))
            return false;
        app->m_pRegistry = server.Registry();
        app->m_sUserData = server.UserData();
        app->m_pMainFrame = &frame;
        server.Registry()->SetValue(L"Network", L"HttpTimeout", L"2");
        projects = boost::make_shared<TE::Portfolio::CPortfolioComponent>();
        app->AddComponent(projects);
        projects->InitComponent(app);
        frame.Reset();
        frame.folder = Target();
        messages.clear();
        m_mirrorSeen = mirror.Requests().size();
        return true;
    }

    void End()
    {
        CCreatorTestApp *app = App();
        if (projects->GetPortfolio()->IsProjectOpen())
            projects->GetPortfolio()->CloseProject(1);
        app->RemoveComponent(L"IPMComponent");
        projects.reset();
        app->m_pMainFrame = nullptr;
        app->m_pRegistry = nullptr;
        server.End();
    }

    QString Target() const { return server.Path(QStringLiteral("libs")); }

    // Serves the bytes of each name below the frameworks folder.
    bool ServeFiles(const QStringList &names)
    {
        for (const QString &name : names) {
            if (!server.Https().Serve(server.P(DownloadTest::FrameworksFolder() + name),
                                      DownloadTest::Body(name)))
                return false;
        }
        return true;
    }

    // A project of the folder opened in the project model.
    bool OpenProject(const QString &folder)
    {
        if (!QDir().mkpath(folder))
            return false;
        const QString file = folder + QStringLiteral("/site.tepprj");
        if (!CreatorTest::WriteFile(file,
                                    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project "
                                    "name=\"site\">\n<settings/>\n</project>\n"))
            return false;
        projects->GetPortfolio()->OpenProject(CreatorTest::W(file));
        return projects->GetPortfolio()->IsProjectOpen();
    }

    // The downloader's command run as the menu runs it.
    void Run(TE::PluginLib::CJsLibraryDownloader &downloader)
    {
        TE::SDK::ICommand *command = downloader.MakeCommand();
        command->Execute(0);
        command->Release();
    }

    // What this run asked the server for, the list left out: paths below the frameworks
    // folder without it (the folder itself as ""), others below the run's root whole.
    QStringList FileRequests()
    {
        QStringList files;
        const QString root = server.P(DownloadTest::FrameworksFolder());
        for (const QString &path : server.Https().Requests()) {
            if (!path.startsWith(server.P(QStringLiteral("/")))
                || path == root + QStringLiteral("frameworks.xml"))
                continue;
            files << (path.startsWith(root) ? path.mid(root.size()) : path);
        }
        return files;
    }

    QStringList MirrorRequests() const { return mirror.Requests().mid(m_mirrorSeen); }

    // Every entry of the folder (hidden ones too), "name=<label>" with the label its bytes
    // get, "?" where they get none.
    static QStringList Saved(const QString &folder,
                             const std::function<QString(const QByteArray &)> &label)
    {
        QStringList saved;
        const QDir dir(folder);
        for (const QFileInfo &entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden
                                                            | QDir::System | QDir::NoDotAndDotDot,
                                                        QDir::Name)) {
            const QString from = label(CreatorTest::ReadFile(entry.filePath()));
            saved << entry.fileName() + QLatin1Char('=')
                         + (from.isEmpty() ? QStringLiteral("?") : from);
        }
        return saved;
    }

    CreatorTest::CReleaseServer server;
    TestHttps::CHttpsServer mirror;
    CDownloadFrame frame;
    boost::shared_ptr<TE::Portfolio::CPortfolioComponent> projects;
    QStringList messages;

private:
    int m_mirrorSeen = 0;
};
