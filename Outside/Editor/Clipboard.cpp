/*
 * Moves text between the caller's string and the system clipboard through Qt; an operation that is
 * neither set nor get changes nothing.
 */
#include "Outside/Editor/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace TE {
namespace Editor {

void CClipboard::Execute(int operation, std::wstring &text, int)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (operation == SetTextOp)
        clipboard->setText(QString::fromStdWString(text));
    else if (operation == GetTextOp)
        text = clipboard->text().toStdWString();
}

} // namespace Editor
} // namespace TE
