#pragma once
// What the tests of the framework plug-ins' wizards share: the result XML the wizard
// dialog hands to Finish, the radio choices of page XML, xmllint over it, and a main frame
// whose wizard dialog presses Finish once with a given result.

#include "App/tests/TestFrame.h"
#include "Interface/IWizardHandler.h"

#include <QDomDocument>
#include <QFile>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace CreatorTest {

// text as an attribute value between single quotes.
inline QString XmlAttribute(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    return escaped.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
}

// The dialog's result with the controls (name, value) on one page, in order.
inline std::wstring WizardResult(const QList<QPair<QString, QString>> &controls)
{
    QString text = QStringLiteral("<root>\n<page>\n");
    for (const auto &control : controls)
        text += QStringLiteral("<control name='%1' value='%2'/>\n").arg(control.first, XmlAttribute(control.second));
    return (text + QStringLiteral("</page>\n</root>")).toStdWString();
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

// What xmllint says about the XML; empty when it is well-formed.
inline QString XmlLint(const QString &xml)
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

// The wizard dialog as a user finishes it: Finish pressed once with result, which is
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

} // namespace CreatorTest
