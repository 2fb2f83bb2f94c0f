#include "SavvoACItems.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IViewEdit.h"

#include <QString>

#include <algorithm>

namespace TE {
namespace Savvo {

CSavvoACItemBase::CSavvoACItemBase(SDK::IApplication *app,
                                   const QIcon &icon,
                                   const std::wstring &text,
                                   const std::wstring &type,
                                   const std::wstring &wordChars)
    : CWordReplaceACItem(text, icon, L"Savvo", type, wordChars)
    , m_pApp(app)
{}

Editor::IViewEdit *CSavvoACItemBase::TargetEdit()
{
    return m_pApp ? m_pApp->GetActiveViewEdit() : nullptr;
}

CSavvoObjectFunc::CSavvoObjectFunc(SDK::IApplication *app, const QIcon &icon, const std::wstring &name)
    : CSavvoACItemBase(app, icon, name, L"ObjectFunc")
{
    // The list filters by the name; the text shows the call.
    m_sText = name + L"()";
}

void CSavvoParamACItem::Complete()
{
    m_bEqualsFollows = false;
    if (Editor::IViewEdit *edit = TargetEdit()) {
        try {
            Editor::IDocBuffer *buffer = edit->GetDocBuffer();
            const Base::CTextPoint caret = edit->GetPositioning()->GetCaret()->GetDocCaret();
            if (caret.y >= 0 && caret.y < buffer->GetLinesCount()) {
                const QString line = QString::fromStdWString(buffer->GetRangeText(
                    Base::CTextPoint(0, caret.y), Base::CTextPoint(buffer->GetLineLength(caret.y), caret.y), L"\n"));
                int end = std::clamp(caret.x, 0, int(line.size()));
                while (end < line.size() && (line[end].isLetterOrNumber() || line[end] == QLatin1Char('_')))
                    ++end;
                m_bEqualsFollows = end < line.size() && line[end] == QLatin1Char('=');
            }
        } catch (const Base::CException &) {
            return;
        }
    }
    CSavvoACItemBase::Complete();
}

} // namespace Savvo
} // namespace TE
