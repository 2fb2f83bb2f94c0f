#include "Lib/MessageBox.h"

#include "Lib/PublishedHook.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

namespace TE {
namespace Base {

namespace {

// The base library is compiled into the program, Polyglot, the component libraries and
// every plug-in, each with its own copy of this file. The answerer is therefore published
// on the application object, so that a hook set through one copy reaches them all.
const char kAnswererProperty[] = "_tessel_messageBoxAnswerer";

MessageBoxAnswerer &LocalAnswerer()
{
    static MessageBoxAnswerer answerer;
    return answerer;
}

const MessageBoxAnswerer *CurrentAnswerer()
{
    return PublishedHook(kAnswererProperty, LocalAnswerer());
}

} // namespace

int ShowMessage(QWidget *parent,
                int icon,
                const QString &title,
                const QString &text,
                int buttons,
                int defaultButton)
{
    if (const MessageBoxAnswerer *answerer = CurrentAnswerer())
        return (*answerer)(title, text, buttons);
    // Nobody could answer a box here: no widgets, or no screen to show it on.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())
        || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return defaultButton;
    QMessageBox box(QMessageBox::Icon(icon),
                    title,
                    text,
                    QMessageBox::StandardButtons(buttons),
                    parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(QMessageBox::StandardButton(defaultButton));
    return box.exec();
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    PublishHook(kAnswererProperty, LocalAnswerer(), std::move(answerer));
}

} // namespace Base
} // namespace TE
