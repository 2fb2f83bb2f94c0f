// The file explorer's connections as the user keeps them in the "Explorer" bar: added,
// edited and removed through the bar's dialog, kept in the settings without their
// secrets, and offered by name to the project.

#include "Lib/MessageBox.h"
#include "Outside/Dirview/Dirview.h"
#include "Outside/Dirview/ExplorerBar.h"
#include "Outside/Dirview/FileTransfer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

using namespace TE::Dirview;

namespace {

// The names as the project is offered them. The list also has the "<Create new>" entry, so an
// explorer without connections gives one name and not none.
QStringList Names(CDirview &explorer)
{
    QStringList out;
    for (const std::wstring &n : explorer.GetServersStringList())
        out << QString::fromStdWString(n);
    return out;
}

// Reads the settings file itself and not its keys, so a search for a secret finds it under
// whatever key it was written. A file that cannot be opened gives empty bytes.
QByteArray SettingsBytes()
{
    QSettings settings(QStringLiteral("Tessel"), QStringLiteral("TesselIDE"));
    settings.sync();
    QFile f(settings.fileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestExplorer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function. The answerers hold references to that
    // function's local variables, so they must be gone before anything else opens a dialog;
    // clearing the settings lets the next test start without connections.
    void cleanup()
    {
        TE::Base::SetDialogAnswerer({});
        TE::Base::SetMessageBoxAnswerer({});
        QSettings(QStringLiteral("Tessel"), QStringLiteral("TesselIDE")).clear();
    }

    // Follows one connection through its life: added as "live", renamed to "staging", removed.
    // Each step builds on the one before. The answerer set before a click plays the user in the
    // dialog which that click opens.
    void barAddsEditsAndRemovesConnections()
    {
        CDirview explorer;
        explorer.InitComponent(nullptr);
        CExplorerBar bar(&explorer);
        int changes = 0;
        explorer.sigChanged.connect([&changes] { ++changes; });

        QStringList errors;
        TE::Base::SetDialogAnswerer([&errors](QDialog &dialog) {
            auto *dlg = qobject_cast<CConnectionDlg *>(&dialog);
            QVERIFY(dlg);
            QCOMPARE(dlg->m_pPassword->echoMode(), QLineEdit::Password);
            QCOMPARE(dlg->m_pPassphrase->echoMode(), QLineEdit::Password);
            dlg->m_pName->setText(QStringLiteral("live"));
            dlg->m_pHost->setText(QStringLiteral("example.org"));
            // The error text is collected here and compared after the click.
            dlg->accept(); // no user yet: refused, the dialog stays
            errors << dlg->m_pError->text();
            dlg->m_pUser->setText(QStringLiteral("deploy"));
            // Chosen by its data value, so the order of the entries in the box does not matter.
            dlg->m_pProtocol->setCurrentIndex(dlg->m_pProtocol->findData(int(SConnectionInfo::Ftp)));
            dlg->m_pPort->setValue(2121);
            dlg->m_pPassword->setText(QStringLiteral("pa55-word-xyz"));
            dlg->m_pBasePath->setText(QStringLiteral("/var/www"));
            dlg->accept();
        });
        bar.m_pAdd->click();
        QCOMPARE(errors, QStringList{QStringLiteral("Enter the user name.")});
        QCOMPARE(Names(explorer), (QStringList{QStringLiteral("live"), QStringLiteral("<Create new>")}));
        QCOMPARE(bar.m_pList->count(), 1);
        // The refused accept must not count as a change: two accepts, one signal.
        QCOMPARE(changes, 1);
        TE::SDK::IExplorerConnection *live = explorer.FindServerByName(L"live");
        QVERIFY(live && live->GetUploader());
        QCOMPARE(QString::fromStdWString(live->GetBasePath()), QStringLiteral("/var/www"));
        QCOMPARE(explorer.GetTransfer(QStringLiteral("live"))->Info().password, QStringLiteral("pa55-word-xyz"));

        // Kept in the settings, the password not: a new run reads it without.
        const QByteArray stored = SettingsBytes();
        // Proves that the right file was read; with empty bytes the password check below would
        // pass for nothing.
        QVERIFY(stored.contains("example.org"));
        QVERIFY(!stored.contains("pa55-word-xyz"));
        {
            CDirview again;
            again.InitComponent(nullptr);
            const QVector<SConnectionInfo> read = again.GetConnections();
            QCOMPARE(read.size(), 1);
            QCOMPARE(read[0].protocol, int(SConnectionInfo::Ftp));
            QCOMPARE(read[0].port, 2121);
            QCOMPARE(read[0].user, QStringLiteral("deploy"));
            QVERIFY(read[0].password.isEmpty());
        }

        // A second connection of the same name is refused; a rename keeps the object.
        TE::SDK::IFileTransfer *object = live->GetUploader();
        bar.m_pList->setCurrentRow(0);
        TE::Base::SetDialogAnswerer([](QDialog &dialog) {
            auto *dlg = qobject_cast<CConnectionDlg *>(&dialog);
            QCOMPARE(dlg->m_pName->text(), QStringLiteral("live"));
            // The dialog has to come up with the password held in memory, or an edit of the name
            // alone would lose it.
            QCOMPARE(dlg->m_pPassword->text(), QStringLiteral("pa55-word-xyz"));
            dlg->m_pName->setText(QStringLiteral("staging"));
            dlg->accept();
        });
        bar.m_pEdit->click();
        QCOMPARE(Names(explorer), (QStringList{QStringLiteral("staging"), QStringLiteral("<Create new>")}));
        // Compares the pointers: code that holds the uploader must still have the right object
        // after a rename.
        QCOMPARE(explorer.FindServerByName(L"staging")->GetUploader(), object);
        TE::Base::SetDialogAnswerer([&errors](QDialog &dialog) {
            auto *dlg = qobject_cast<CConnectionDlg *>(&dialog);
            dlg->m_pName->setText(QStringLiteral("staging"));
            dlg->m_pHost->setText(QStringLiteral("h"));
            dlg->m_pUser->setText(QStringLiteral("u"));
            dlg->accept();
            errors << dlg->m_pError->text();
            // The refused accept left the dialog open, so it is closed here without a result, and
            // the count below must still be 1.
            dlg->reject();
        });
        bar.m_pAdd->click();
        QCOMPARE(errors.last(), QStringLiteral("A connection named \"staging\" exists already."));
        QCOMPARE(explorer.GetConnections().size(), 1);

        // Removing asks first.
        QList<int> answers{QMessageBox::No, QMessageBox::Yes};
        // Each question uses up one answer: the first click gets No and must leave the connection,
        // the second gets Yes.
        TE::Base::SetMessageBoxAnswerer([&answers](const QString &, const QString &, int) { return answers.takeFirst(); });
        bar.m_pList->setCurrentRow(0);
        bar.m_pRemove->click();
        QCOMPARE(explorer.GetConnections().size(), 1);
        bar.m_pRemove->click();
        QCOMPARE(Names(explorer), QStringList{QStringLiteral("<Create new>")});
        QCOMPARE(bar.m_pList->count(), 0);
        // A second explorer reads the settings afresh, which shows that the removal was stored and
        // not only made in memory.
        CDirview after;
        after.InitComponent(nullptr);
        QVERIFY(after.GetConnections().isEmpty());
    }
};

// Makes the application object that widgets need, then runs the private slots. The moc file is
// included below because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestExplorer)
#include "tst_explorer.moc"
