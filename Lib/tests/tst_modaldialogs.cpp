// Message boxes and modal dialogs on a platform nobody can answer them on: they do not
// block; a hook set by a test answers them instead.

#include "Lib/MessageBox.h"

#include <QDialog>
#include <QMessageBox>
#include <QtTest>

namespace {

// Counts how often it was shown.
class CCountingDialog : public QDialog
{
public:
    // Goes up with each show event, so 0 proves that the dialog never appeared, not merely that it
    // is closed now.
    int m_nShown = 0;

protected:
    void showEvent(QShowEvent *event) override
    {
        ++m_nShown;
        QDialog::showEvent(event);
    }
};

} // namespace

class tst_ModalDialogs : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Runs after each test and each row, also after a failed one. The hooks are global: one
        // left set would answer the dialogs of the next test and would hold references to locals
        // that are gone.
        TE::Base::SetDialogAnswerer({});
        TE::Base::SetMessageBoxAnswerer({});
    }

    void nobodyToAnswer();
    void answererWorksTheShownDialog_data();
    void answererWorksTheShownDialog();
    void messageBoxesStillAnswered();
};

void tst_ModalDialogs::nobodyToAnswer()
{
    // The checks below hold only on this platform, so another one fails here first.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    QVERIFY(!TE::Base::HasUserScreen());
    QVERIFY(!TE::Base::CanAnswerDialogs());
    CCountingDialog dialog;
    // A new dialog's result is already Rejected. Starting from Accepted shows that ShowDialog sets
    // the result itself.
    dialog.setResult(QDialog::Accepted);
    QCOMPARE(TE::Base::ShowDialog(dialog), int(QDialog::Rejected));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.m_nShown, 0);
}

void tst_ModalDialogs::answererWorksTheShownDialog_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::newRow("accepts") << QStringLiteral("accept") << int(QDialog::Accepted);
    QTest::newRow("rejects") << QStringLiteral("reject") << int(QDialog::Rejected);
    // The hook does nothing; ShowDialog must then close the dialog itself and answer Rejected.
    QTest::newRow("leaves it open") << QString() << int(QDialog::Rejected);
}

void tst_ModalDialogs::answererWorksTheShownDialog()
{
    QFETCH(QString, action);
    QFETCH(int, result);
    CCountingDialog dialog;
    bool visible = false;
    TE::Base::SetDialogAnswerer([&](QDialog &shown) {
        // Noted inside the hook, because the dialog is hidden again by the time ShowDialog
        // returns.
        visible = shown.isVisible() && &shown == &dialog;
        if (action == QLatin1String("accept"))
            shown.accept();
        else if (action == QLatin1String("reject"))
            shown.reject();
    });
    QVERIFY(TE::Base::CanAnswerDialogs());
    QCOMPARE(TE::Base::ShowDialog(dialog), result);
    QVERIFY(visible);
    QCOMPARE(dialog.m_nShown, 1);
    QVERIFY(!dialog.isVisible());

    // Without the hook again, nothing is shown.
    TE::Base::SetDialogAnswerer({});
    QCOMPARE(TE::Base::ShowDialog(dialog), int(QDialog::Rejected));
    // Still the 1 from the call with the hook.
    QCOMPARE(dialog.m_nShown, 1);
}

void tst_ModalDialogs::messageBoxesStillAnswered()
{
    const auto ask = [] {
        return TE::Base::ShowMessage(nullptr,
                                     QMessageBox::Question,
                                     QStringLiteral("t"),
                                     QStringLiteral("x"),
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No);
    };
    // Without a hook the button given as the last argument comes back, so Yes below can only come
    // from the hook.
    QCOMPARE(ask(), int(QMessageBox::No));
    TE::Base::SetMessageBoxAnswerer(
        [](const QString &, const QString &, int) { return int(QMessageBox::Yes); });
    QCOMPARE(ask(), int(QMessageBox::Yes));
    // The dialog hook is a hook of its own.
    QVERIFY(!TE::Base::CanAnswerDialogs());
}

// Widgets need a QApplication, which the guiless main does not create.
QTEST_MAIN(tst_ModalDialogs)
#include "tst_modaldialogs.moc"
