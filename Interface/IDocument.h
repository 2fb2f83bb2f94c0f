#pragma once
// Documents, their windows and views as components see them.

#include "Lib/Exceptions.h"

#include <string>

namespace TE {
namespace Editor {
class IViewEdit;
class IEditorBuffer;
class ICodeColapsingManager;
} // namespace Editor

namespace SDK {

class IDocument;
class IStandartDocument;
class IChildFrame;

class IView
{
public:
    int m_nValid = TE::Base::IBase::Alive;

    virtual IDocument *GetDocument() = 0;
    virtual void ActivateFrame() = 0;
    virtual void Close() = 0;
    // Null when the view has no window.
    virtual IChildFrame *GetChildFrame() = 0;
    virtual void Destroy() = 0;

protected:
    virtual ~IView() { m_nValid = TE::Base::IBase::Dead; }
};

// The editor view of a document; null edit when the view has no editor.
class IStandartView : public IView
{
public:
    virtual TE::Editor::ICodeColapsingManager *GetCodeColapsingManager() = 0;
    virtual TE::Editor::IViewEdit *GetViewEdit() = 0;
    virtual IStandartDocument *GetStandartDocument() = 0;
    // A Qt::CursorShape the next mouse move applies; RestoreCursor drops it.
    virtual void SetCursorMode(int shape) = 0;
    virtual void RestoreCursor() = 0;
};

class IChildFrame
{
public:
    virtual void Activate() = 0;
    virtual IDocument *GetDocument() = 0;
    virtual IView *GetView() = 0;

protected:
    virtual ~IChildFrame() = default;
};

class IDocument
{
public:
    virtual std::wstring GetTitle() = 0;

protected:
    virtual ~IDocument() = default;
};

// A text document: its text lives in an editor buffer.
class IStandartDocument : public IDocument
{
public:
    // Throws CAccessViolation when the buffer is gone.
    virtual TE::Editor::IEditorBuffer *GetBuffer() = 0;
};

} // namespace SDK
} // namespace TE
