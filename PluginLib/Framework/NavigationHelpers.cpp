#include "PluginLib/Framework/NavigationHelpers.h"

#include "Interface/IDocBuffer.h"
#include "Interface/IViewEdit.h"

#include <QRegularExpression>
#include <QString>

namespace TE {
namespace PluginLib {

int FirstMatchingLine(Editor::IDocBuffer *buffer, const QRegularExpression &pattern, bool lowerCase)
{
    if (!buffer || !pattern.isValid())
        return -1;
    for (int line = 0; line < buffer->GetLinesCount(); ++line) {
        QString text = QString::fromStdWString(buffer->GetLineText(line));
        if (lowerCase)
            text = text.toLower();
        if (pattern.match(text).hasMatch())
            return line;
    }
    return -1;
}

void PlaceCaret(Editor::IViewEdit *edit, const Base::CTextPoint &at)
{
    if (!edit)
        return;
    edit->GetPositioning()->GetCaret()->SetDocSelection(at, at);
    edit->GetPositioning()->GetScroller()->EnsureCaretVisible();
}

} // namespace PluginLib
} // namespace TE
