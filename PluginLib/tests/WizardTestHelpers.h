#pragma once
// What the project-wizard tests share: the dialog's result XML made from controls, the
// wizard dialog answered at once (Finish with a result) or worked in the real dialog as
// a user does, and xmllint over page XML.

#include "App/MainFrame/WizardDlg.h"
#include "App/tests/TestFrame.h"
#include "Interface/IApplication.h"
#include "Interface/IWizardHandler.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace WizardTest {

// text as a single-quoted attribute value.
inline QString Attr(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    return escaped.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
}

// The dialog's result with these controls, in order, on one page.
inline std::wstring Result(const QList<QPair<QString, QString>> &controls)
{
    QString text = QStringLiteral("<root>\n<page>\n");
    for (const auto &control : controls)
        text += QStringLiteral("<control name='%1' value='%2'/>\n").arg(control.first, Attr(control.second));
    return (text + QStringLiteral("</page>\n</root>")).toStdWString();
}

// xmllint --noout over xml: empty when it passes, else what xmllint said.
inline QString Lint(const QString &xml)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("wizard.xml")));
    if (!file.open(QIODevice::WriteOnly) || file.write(xml.toUtf8()) < 0)
        return QStringLiteral("cannot write");
    file.close();
    QProcess lint;
    lint.setProcessChannelMode(QProcess::MergedChannels);
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file.fileName()});
    if (!lint.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    return lint.exitCode() == 0 ? QString() : QString::fromLocal8Bit(lint.readAll());
}

// The wizard dialog as a user finishes it: Finish pressed once with the result, which is
// accepted when the handler answers nothing.
class CFinishFrame : public CTestFrame
{
public:
    std::wstring RunHTMLWizard(std::wstring xml, TE::SDK::IWizardHandler *handler) override
    {
        pages = QString::fromStdWString(xml);
        answer = QString::fromStdWString(handler->OnFinish(result.toStdWString()));
        if (answer.isEmpty())
            handler->SetResult(result.toStdWString());
        return {};
    }
    QString result;
    QString pages;
    QString answer;
};

// The real dialog worked as the user would: the named edits typed, boxes unticked, a
// choice clicked, Finish pressed (or the dialog cancelled), the dialog closed when it
// stays open.
class CDialogFrame : public CTestFrame
{
public:
    std::wstring RunHTMLWizard(std::wstring xml, TE::SDK::IWizardHandler *handler) override
    {
        pages = QString::fromStdWString(xml);
        CWizardDlg dialog(TE::SDK::GetApplication(), xml, handler, nullptr);
        dialog.show();
        masked.clear();
        edits.clear();
        for (QLineEdit *edit : dialog.PageControls<QLineEdit>()) {
            if (typed.contains(edit->objectName()))
                edit->setText(typed.value(edit->objectName()));
            edits.insert(edit->objectName(), edit->text());
            if (edit->echoMode() != QLineEdit::Normal)
                masked << edit->objectName();
        }
        for (QCheckBox *box : dialog.PageControls<QCheckBox>()) {
            if (unticked.contains(box->objectName()) && box->isChecked())
                box->click();
        }
        for (QRadioButton *radio : dialog.PageControls<QRadioButton>()) {
            if (radio->text() == version)
                radio->click();
        }
        if (cancel) {
            dialog.reject();
        } else {
            dialog.FinishButton()->click();
            stayedOpen = dialog.isVisible();
            if (stayedOpen)
                dialog.reject();
        }
        return std::wstring();
    }
    // Clears what a test set.
    void Reset()
    {
        typed.clear();
        unticked.clear();
        version.clear();
        cancel = false;
    }
    QMap<QString, QString> typed;
    QStringList unticked;
    QString version;
    bool cancel = false;
    // What the last run showed.
    QMap<QString, QString> edits;
    QString pages;
    QStringList masked;
    bool stayedOpen = false;
};

} // namespace WizardTest
