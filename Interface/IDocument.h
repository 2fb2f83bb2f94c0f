#pragma once
// Documents, their windows and views as components see them.

#include "Lib/Exceptions.h"

#include <string>

namespace TE {
namespace Editor {
class IViewEdit;
}

namespace SDK {

class IDocument;

class IView
{
public:
    int m_nValid = TE::Base::IBase::Alive;

    virtual IDocument *GetDocument() = 0;
    virtual void ActivateFrame() = 0;

protected:
    virtual ~IView() { m_nValid = TE::Base::IBase::Dead; }
};

// The editor view of a document; null edit when the view has no editor.
class IStandartView : public IView
{
public:
    virtual TE::Editor::IViewEdit *GetViewEdit() = 0;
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

} // namespace SDK
} // namespace TE
