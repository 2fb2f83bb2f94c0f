/*
 * Plays a user's mouse and keyboard on the extended menu's button and picker, and reports what is
 * on screen as JSON. RunExtendedMenuStep picks the branch by op, sends the Qt events, lets Pump
 * run the event loop so that the widgets can react, and only then reads geometry and text. No
 * widget pointer is kept from one step to the next: Button and Picker search the top-level windows
 * by object name each time. A picker left open by "exmClick" is what a following "pickerKeys" step
 * types into.
 */
#include "ProbeExtendedMenu.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IViewEdit.h"
#include "Lib/Choosers.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>
#include <QThread>
#include <QWheelEvent>
#include <QWidget>

using namespace TE::SDK;

namespace {

// Runs the event loop for at least ms milliseconds. The test comes last, so even Pump(0) handles
// one round of events; the short sleep keeps the wait from using up a processor core.
void Pump(int ms)
{
    QElapsedTimer waited;
    waited.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    } while (waited.elapsed() < ms);
}

// Returns the button even while it is hidden, so callers check isVisible themselves; null when
// there is no such window.
QWidget *Button()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("ExtendedMenuButton"))
            return widget;
    }
    return nullptr;
}

// A visible popup window other than the button: a picker it opened.
QWidget *Picker()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("CPopupWindow") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// A null widget gives an empty object, which differs from a hidden one: that still has its place
// and size, but no colours.
QJsonObject Geometry(QWidget *widget)
{
    if (!widget)
        return {};
    QJsonObject geometry{{QStringLiteral("visible"), widget->isVisible()},
                         {QStringLiteral("x"), widget->x()},
                         {QStringLiteral("y"), widget->y()},
                         {QStringLiteral("width"), widget->width()},
                         {QStringLiteral("height"), widget->height()}};
    if (widget->isVisible()) {
        // The middle of the top row of the arrow, the inside of the box, its frame.
        const QImage shot = widget->grab().toImage();
        // Samples single image pixels: in a 20 by 20 shot these are (10, 3), (2, 17) and (0, 10).
        geometry[QStringLiteral("arrow")] = shot.pixelColor(shot.width() / 2, 3).name();
        geometry[QStringLiteral("inside")] = shot.pixelColor(2, shot.height() - 3).name();
        geometry[QStringLiteral("frame")] = shot.pixelColor(0, shot.height() / 2).name();
    }
    return geometry;
}

// Lines are joined with a single line feed. A null document or one of another kind gives an empty
// string.
QString TextOf(IDocument *document)
{
    auto *standard = dynamic_cast<IStandartDocument *>(document);
    return standard ? QString::fromStdWString(standard->GetBuffer()->GetDocBuffer()->GetWholeText(L"\n")) : QString();
}

} // namespace

bool RunExtendedMenuStep(IApplication *, const QString &op, const QJsonObject &step, IDocument *document,
                         QJsonObject &result)
{
    if (op == QLatin1String("exm")) {
        // The button as it stands; "wheel" turns the mouse wheel over the view first.
        if (step.value(QStringLiteral("wheel")).toBool()) {
            auto *view = document ? dynamic_cast<IStandartView *>(document->GetActiveView()) : nullptr;
            TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
            QWidget *widget = edit ? edit->GetEditWidget() : nullptr;
            // A scroll area takes wheel events on its viewport, so the event has to go there.
            if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
                widget = area->viewport();
            if (widget) {
                const QPoint at = widget->rect().center();
                // An angle of -120 is one notch of the wheel towards the user.
                QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(widget, &wheel);
            }
            Pump(100);
        }
        result[QStringLiteral("button")] = Geometry(Button());
        return true;
    }
    if (op == QLatin1String("exmClick")) {
        // A click on the button; "answer" answers the chooser the picker opens.
        QWidget *button = Button();
        // Read before the click, which may itself hide the button.
        result[QStringLiteral("shown")] = button && button->isVisible();
        if (button && button->isVisible()) {
            const QString answer = step.value(QStringLiteral("answer")).toString();
            // Must be in place before the press, since the chooser may ask while the click is
            // still being handled.
            TE::Base::SetChooserAnswerer([answer](TE::Base::ChooserKind, const QString &, const QString &) {
                return answer;
            });
            // The box painted inside the popup takes the press, as the user's click.
            QWidget *target = button->childAt(button->rect().center());
            if (!target)
                target = button;
            QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
            QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
            Pump(200);
            // Removed only after the pumping, so a chooser that opens late is still answered,
            // while later steps don't inherit this answer.
            TE::Base::SetChooserAnswerer(nullptr);
            result[QStringLiteral("buttonAfter")] = button->isVisible();
        }
        result[QStringLiteral("picker")] = Geometry(Picker());
        result[QStringLiteral("text")] = TextOf(document);
        return true;
    }
    if (op == QLatin1String("pickerKeys")) {
        // Keys pressed in the picker popup that has the focus.
        QWidget *picker = Picker();
        result[QStringLiteral("picker")] = picker != nullptr;
        for (const QJsonValue &value : step.value(QStringLiteral("keys")).toArray()) {
            const QKeySequence sequence(value.toString());
            if (!picker || sequence.isEmpty())
                continue;
            // Only the first chord of a sequence is sent, split into key and modifiers:
            // "Ctrl+Down" becomes Key_Down with ControlModifier.
            QTest::keyClick(picker, Qt::Key(sequence[0] & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(sequence[0] & Qt::KeyboardModifierMask));
            Pump(30);
        }
        Pump(100);
        // Searched for again, because one of the keys may have closed the picker.
        result[QStringLiteral("pickerAfter")] = Picker() != nullptr;
        result[QStringLiteral("text")] = TextOf(document);
        return true;
    }
    return false;
}
