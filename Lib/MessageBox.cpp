#include "Lib/MessageBox.h"

#include "Lib/PublishedHook.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>

namespace TE {
namespace Base {

namespace {

// The base library is compiled into the program, Polyglot, the component libraries and
// every plug-in, each with its own copy of this file. The answerers are therefore
// published on the application object, so that a hook set through one copy reaches them
// all.
const char kMessageAnswererProperty[] = "_tessel_messageBoxAnswerer";
const char kDialogAnswererProperty[] = "_tessel_dialogAnswerer";
const char kMessageParentProperty[] = "_tessel_answeredMessageParent";

template<typename Answerer> Answerer &LocalAnswerer()
{
    static Answerer answerer;
    return answerer;
}

template<typename Answerer> const Answerer *CurrentAnswerer(const char *property)
{
    return PublishedHook(property, LocalAnswerer<Answerer>());
}

template<typename Answerer> void PublishAnswerer(const char *property, Answerer answerer)
{
    PublishHook(property, LocalAnswerer<Answerer>(), std::move(answerer));
}

} // namespace

bool HasUserScreen()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance())
           && QGuiApplication::platformName() != QLatin1String("offscreen");
}

int ShowMessage(QWidget *parent,
                int icon,
                const QString &title,
                const QString &text,
                int buttons,
                int defaultButton)
{
    if (const auto *answerer = CurrentAnswerer<MessageBoxAnswerer>(kMessageAnswererProperty)) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return (*answerer)(title, text, buttons);
        // Published on the application object like the answerers; a box asked while
        // another is answered puts the outer one's parent back after it.
        const QVariant outer = app->property(kMessageParentProperty);
        app->setProperty(kMessageParentProperty, QVariant::fromValue<QObject *>(parent));
        struct SRestore
        {
            QCoreApplication *app;
            QVariant outer;
            ~SRestore() { app->setProperty(kMessageParentProperty, outer); }
        } restore{app, outer};
        return (*answerer)(title, text, buttons);
    }
    // Nobody could answer a box here: no widgets, or no screen to show it on.
    if (!HasUserScreen())
        return defaultButton;
    QMessageBox box(
        QMessageBox::Icon(icon), title, text, QMessageBox::StandardButtons(buttons), parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(QMessageBox::StandardButton(defaultButton));
    return box.exec();
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    PublishAnswerer(kMessageAnswererProperty, std::move(answerer));
}

QWidget *AnsweredMessageParent()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app ? qobject_cast<QWidget *>(app->property(kMessageParentProperty).value<QObject *>()) : nullptr;
}

int ShowDialog(QDialog &dialog)
{
    if (const auto *answerer = CurrentAnswerer<DialogAnswerer>(kDialogAnswererProperty)) {
        dialog.show();
        (*answerer)(dialog);
        if (dialog.isVisible())
            dialog.reject();
        return dialog.result();
    }
    if (!HasUserScreen()) {
        dialog.setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return dialog.exec();
}

bool CanAnswerDialogs()
{
    return CurrentAnswerer<DialogAnswerer>(kDialogAnswererProperty) || HasUserScreen();
}

void SetDialogAnswerer(DialogAnswerer answerer)
{
    PublishAnswerer(kDialogAnswererProperty, std::move(answerer));
}

DialogAnswerer CurrentDialogAnswerer()
{
    const auto *answerer = CurrentAnswerer<DialogAnswerer>(kDialogAnswererProperty);
    return answerer ? *answerer : DialogAnswerer();
}

} // namespace Base
} // namespace TE
