/*
 * Shows warnings over the active window and turns a caught exception into text for them.
 */
#include "Outside/Editor/EventGuard.h"

#include "Lib/Exceptions.h"
#include "Lib/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace TE {
namespace Editor {

void ShowWarning(const QString &text)
{
    TE::Base::ShowMessage(QApplication::activeWindow(),
                          QMessageBox::Warning,
                          QStringLiteral("Warning"),
                          text,
                          QMessageBox::Ok,
                          QMessageBox::Ok);
}

// Call it only from within a catch block: it rethrows the current exception to sort it by type,
// and a bare throw with none in flight ends the program.
QString CurrentExceptionText()
{
    try {
        throw;
    } catch (const TE::Base::CException &e) {
        return e.GetQText();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace Editor
} // namespace TE
