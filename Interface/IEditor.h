#pragma once
// The code editor component ("IEditor"): buffers, the clipboard, the editor settings
// and the context-menu event of editing views.

#include "Interface/Signals.h"

#include <QFont>

#include <string>

namespace TE {
namespace SDK {
class IContextMenu;
}

namespace Editor {

class IEditorBuffer;
class IViewEdit;

class IClipboard
{
public:
    enum Operation : int { SetTextOp = 1, GetTextOp = 2 };

    // Operation 1 puts text on the clipboard (for the editor's paste and the system's),
    // operation 2 reads the clipboard's text into text; the last value is unused.
    virtual void Execute(int operation, std::wstring &text, int reserved) = 0;

    void SetText(const std::wstring &text)
    {
        std::wstring copy = text;
        Execute(SetTextOp, copy, 0);
    }
    std::wstring GetText()
    {
        std::wstring text;
        Execute(GetTextOp, text, 0);
        return text;
    }

protected:
    virtual ~IClipboard() = default;
};

class IEditorSettings
{
public:
    // The code-collapsing switch changed: the new value (0 = off).
    TE::SDK::Signal<void(int enabled)> sigCodeCollapsingChanged;
    // Any setting changed (font, tabs, wrapping, collapsing).
    TE::SDK::Signal<void()> sigChanged;

    virtual QFont GetFont() = 0;
    // At least 1.
    virtual int GetTabWidth() = 0;
    virtual int IndentWithSpaces() = 0;
    virtual int IsCodeCollapsing() = 0;
    virtual int IsWordWrap() = 0;

    virtual void SetTabWidth(int width) = 0;
    virtual void SetIndentWithSpaces(int spaces) = 0;
    virtual void SetCodeCollapsing(int enabled) = 0;
    virtual void SetWordWrap(int wrap) = 0;

    int GetCodeCollapsing() { return IsCodeCollapsing(); }
    int GetTabSize() { return GetTabWidth(); }

protected:
    virtual ~IEditorSettings() = default;
};

class IEditor
{
public:
    // Raised before an editing view's context menu pops up.
    TE::SDK::Signal<void(TE::SDK::IContextMenu *menu)> sigEditorAddCtxMenu;

    // A new buffer holding the text, unmodified, with an empty undo history.
    virtual IEditorBuffer *CreateBuffer(const std::wstring &text) = 0;
    virtual IClipboard *GetClipboard() = 0;
    virtual IEditorSettings *GetSettings() = 0;
    // The active view edit, as IApplication::GetActiveViewEdit.
    virtual IViewEdit *GetActiveEdit() = 0;

protected:
    virtual ~IEditor() = default;
};

} // namespace Editor
} // namespace TE
