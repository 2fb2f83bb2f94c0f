#pragma once
// What the project-wizard tests share: the dialog's result XML made from controls, the
// wizard dialog answered at once (Finish with a result) or worked in the real dialog as
// a user does, xmllint over page XML and the page XML in outline.

#include "App/MainFrame/WizardDlg.h"
#include "App/tests/TestApp.h"
#include "App/tests/TestFrame.h"
#include "Interface/IApplication.h"
#include "Interface/IDocBarManager.h"
#include "Interface/IOutputBar.h"
#include "Interface/IWizardHandler.h"
#include "Lib/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QList>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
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

// The dialog's result from "name=value|name=value..." text, in order.
inline std::wstring ResultOf(const QString &controls)
{
    QList<QPair<QString, QString>> pairs;
    for (const QString &control : controls.split(QLatin1Char('|')))
        pairs << qMakePair(control.section(QLatin1Char('='), 0, 0), control.section(QLatin1Char('='), 1));
    return Result(pairs);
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

// The radio buttons of page XML: caption, and "*" when checked.
inline QStringList RadioChoices(const QString &xml)
{
    QDomDocument document;
    if (!document.setContent(xml))
        return {QStringLiteral("<unreadable>")};
    QStringList choices;
    const QDomNodeList elements = document.elementsByTagName(QStringLiteral("element"));
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement element = elements.at(i).toElement();
        if (element.attribute(QStringLiteral("type")) == QLatin1String("radiobutton"))
            choices << element.attribute(QStringLiteral("value"))
                           + (element.attribute(QStringLiteral("checked")) == QLatin1String("true") ? "*" : "");
    }
    return choices;
}

// Every page as "tab|name|desc", then each line's elements as "type:name=value" with
// "!" for a required label, "~" for a multi-line one, "*" for checked, "#" for masked.
inline QStringList Outline(const QString &xml)
{
    QDomDocument document;
    if (!document.setContent(xml))
        return {QStringLiteral("<unreadable>")};
    QStringList outline;
    const QDomElement title = document.documentElement().firstChildElement(QStringLiteral("title"));
    outline << QStringLiteral("title ") + title.attribute(QStringLiteral("text")) + QLatin1Char('|')
                   + title.attribute(QStringLiteral("image"));
    for (QDomElement page = document.documentElement().firstChildElement(QStringLiteral("page")); !page.isNull();
         page = page.nextSiblingElement(QStringLiteral("page"))) {
        outline << page.attribute(QStringLiteral("tab")) + QLatin1Char('|') + page.attribute(QStringLiteral("name")) + QLatin1Char('|')
                       + page.attribute(QStringLiteral("desc"));
        for (QDomElement line = page.firstChildElement(QStringLiteral("line")); !line.isNull();
             line = line.nextSiblingElement(QStringLiteral("line"))) {
            QStringList elements;
            for (QDomElement e = line.firstChildElement(QStringLiteral("element")); !e.isNull();
                 e = e.nextSiblingElement(QStringLiteral("element"))) {
                QString text = e.attribute(QStringLiteral("type")) + QLatin1Char(':');
                if (e.hasAttribute(QStringLiteral("name")))
                    text += e.attribute(QStringLiteral("name")) + QLatin1Char('=');
                text += e.attribute(QStringLiteral("value"));
                if (e.attribute(QStringLiteral("requare")) == QLatin1String("true"))
                    text += QLatin1Char('!');
                if (e.attribute(QStringLiteral("multiline")) == QLatin1String("true"))
                    text += QLatin1Char('~');
                if (e.attribute(QStringLiteral("checked")) == QLatin1String("true"))
                    text += QLatin1Char('*');
                if (e.attribute(QStringLiteral("password")) == QLatin1String("true"))
                    text += QLatin1Char('#');
                elements << text;
            }
            outline << QStringLiteral("  ") + elements.join(QStringLiteral(" + "));
        }
    }
    return outline;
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

// What a creator's runs post to the output bar.
class COutputRecorder : public TE::SDK::IOutputBar, public TE::SDK::IDocBarManager
{
public:
    void AddTimedString(QString text, int) override { posted += text; }
    void PostString(std::wstring text, int) override { posted += QString::fromStdWString(text); }
    TE::SDK::IBar *GetBar() override { return reinterpret_cast<TE::SDK::IBar *>(this); }
    TE::SDK::IBar *CreateBar(const std::wstring &, QWidget *, unsigned, int) override { return nullptr; }
    int GetBarArea(QObject *) override { return 5; }
    void ShowBar(TE::SDK::IBar *, int, int) override {}
    void ShowPropertyBar() override {}
    TE::SDK::IPropertyBar *GetPropertyBar() override { return nullptr; }
    QString posted;
};

// Finish pressed at once (CFinishFrame) with an output bar for the creator's runs and
// the status bar a test hands over (its Stop ends a run).
class CCreatorFrame : public CFinishFrame
{
public:
    CCreatorFrame() { m_pBars = &output; }
    TE::SDK::IOutputBar *GetOutputBar() override { return &output; }
    TE::SDK::IStatusBar *GetStatusBar() override { return status; }
    COutputRecorder output;
    TE::SDK::IStatusBar *status = nullptr;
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
            if (ticked.contains(box->text()) && !box->isChecked())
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
            kept.clear();
            if (stayedOpen) {
                for (QLineEdit *edit : dialog.PageControls<QLineEdit>())
                    kept.insert(edit->objectName(), edit->text());
                dialog.reject();
            }
        }
        return std::wstring();
    }
    // Clears what a test set.
    void Reset()
    {
        typed.clear();
        unticked.clear();
        ticked.clear();
        version.clear();
        cancel = false;
    }
    QMap<QString, QString> typed;
    QStringList unticked;
    // Captions of boxes to tick (boxes that share a name, such as a list of modules).
    QStringList ticked;
    QString version;
    bool cancel = false;
    // What the last run showed.
    QMap<QString, QString> edits;
    QString pages;
    QStringList masked;
    bool stayedOpen = false;
    // The edits' texts while the dialog stayed open after Finish.
    QMap<QString, QString> kept;
};

// What a wizard test holds beside its wizard: the real dialog worked as the user would,
// the message boxes shown ("title: text"), what the creator was handed, and a failure the
// creator is to raise.
struct SWizardBench
{
    CDialogFrame frame;
    QStringList messages;
    QStringList seen;
    std::function<void()> fail;

    // From now on every message box is answered "OK" and noted.
    void RecordMessages()
    {
        TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
            messages << title + QStringLiteral(": ") + text;
            return int(QMessageBox::Ok);
        });
    }
    // Before a test: the dialog frame is the application's main frame, the rest cleared.
    void Begin()
    {
        static_cast<CTestApplication<QApplication> *>(qApp)->m_pMainFrame = &frame;
        frame.Reset();
        messages.clear();
        seen.clear();
        fail = nullptr;
    }
    void End() { static_cast<CTestApplication<QApplication> *>(qApp)->m_pMainFrame = nullptr; }
    // "name=value" entries to type into the dialog's edits; "usedb" unticked unless
    // useDatabase.
    void Type(const QStringList &entries, bool useDatabase = true)
    {
        for (const QString &entry : entries)
            frame.typed.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        if (!useDatabase)
            frame.unticked << QStringLiteral("usedb");
    }
    // How a run ended against what was expected: with no message, created and closed;
    // with one, not created, that one message shown and the dialog left open. Empty
    // when so, else what was seen.
    QString Outcome(bool created, const QString &message) const
    {
        const bool expected = message.isEmpty() ? created && !frame.stayedOpen && messages.isEmpty()
                                                : !created && frame.stayedOpen && messages == QStringList{message};
        return expected ? QString()
                        : QStringLiteral("created %1, open %2, messages: %3")
                              .arg(created)
                              .arg(frame.stayedOpen)
                              .arg(messages.join(QStringLiteral(" / ")));
    }
    // The creator's end: the failure raised, if one is set.
    void Fail() const
    {
        if (fail)
            fail();
    }
};

} // namespace WizardTest
