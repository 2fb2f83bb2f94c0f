#pragma once
// Documents, their windows and views as components see them.

#include "Interface/Signals.h"
#include "Lib/Exceptions.h"

#include <string>
#include <vector>

class QSplitter;
class QWidget;

namespace TE {
namespace Encoding {
class IEnc;
}
namespace Editor {
class IViewEdit;
class IEditorBuffer;
class ICodeColapsingManager;
} // namespace Editor

namespace SDK {

class IDocument;
class IStandartDocument;
class IChildFrame;
class IToolBar;

class IView
{
public:
    // The view raises sigViewDestroy first thing in its destructor and sigViewClose from
    // Close; the others are for the editor and other components.
    Signal<void(IView *)> sigViewReserved1;
    Signal<void(IView *)> sigViewReserved2;
    Signal<void(IView *)> sigViewDestroy;
    Signal<void(IView *)> sigViewClose;
    Signal<void()> sigViewReserved3;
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

// The window of a document in the documents area: its views, toolbars and document.
// The operations with a body are those that windows of other kinds may do without.
class IChildFrame
{
public:
    // The window raises sigFrameDestroy first thing in its destructor, sigFrameActivate
    // from Activate and sigFrameNotify from its notify operation; the reserved ones are
    // for other components.
    Signal<void(IChildFrame *)> sigFrameReserved1;
    Signal<void(IChildFrame *)> sigFrameReserved2;
    Signal<void(IChildFrame *)> sigFrameReserved3;
    Signal<void(IChildFrame *)> sigFrameDestroy;
    Signal<void(IChildFrame *)> sigFrameReserved5;
    Signal<void(IChildFrame *)> sigFrameActivate;
    Signal<void(IChildFrame *)> sigFrameReserved7;
    Signal<void(int)> sigFrameNotify;
    Signal<void(IChildFrame *)> sigFrameReserved9;
    Signal<void(IChildFrame *)> sigFrameReserved10;
    int m_nValid = TE::Base::IBase::Alive;

    // The toolbar of that object name, made on first use (kind 1 above the views, else
    // below); null when it cannot be made.
    virtual IToolBar *GetToolBar(int, const std::wstring &) { return nullptr; }
    virtual QSplitter *GetSplitter() { return nullptr; }
    // A second view over a clone of the document; null when none could be made.
    virtual IView *CreateCloneView() { return nullptr; }
    virtual void Activate() = 0;
    virtual IStandartView *GetStandartView() { return nullptr; }
    // The view with the focus, else the first view; null without views.
    virtual IView *GetFocusedView() { return GetView(); }
    virtual IDocument *GetDocument() = 0;
    virtual QSplitter *CreateSplitter() { return nullptr; }
    // As GetFocusedView.
    virtual IView *GetView() = 0;
    // A widget in place of the first view (null puts the view back).
    virtual void SetTopWidget(QWidget *) {}
    virtual QWidget *GetTopWidget() { return nullptr; }
    virtual void AddView(IView *) {}
    virtual void SetFlag(int) {}
    virtual void RemoveViewsOfDocument(IDocument *) {}
    // Deletes the window once control returns to the event loop.
    virtual void Destroy() {}

protected:
    virtual ~IChildFrame() { m_nValid = TE::Base::IBase::Dead; }
};

// A kind of file that a plug-in registers with the document manager: the documents it
// claims, its language, its filter for the open and save dialogs and its extensions.
// Each document of the kind gets its own instance (CreateInstance), which it releases.
class IFileType
{
public:
    int m_nValid = TE::Base::IBase::Alive;

    virtual void Release() = 0;
    virtual int IsDocumentOfType(IDocument *document) = 0;
    virtual int IsCompatibleDocument(IDocument *document) = 0;
    virtual std::wstring GetLanguageName() = 0;
    // One entry of a Qt file-dialog filter: "PHP files (*.php *.phtml)".
    virtual std::wstring GetFilter() = 0;
    // Without the dot; the first is the one new files get.
    virtual std::vector<std::wstring> GetExtensions() = 0;
    virtual IFileType *CreateInstance(IDocument *document) = 0;

protected:
    virtual ~IFileType() { m_nValid = TE::Base::IBase::Dead; }
};

// An open document. A document is identified by its title: its path, or the display
// name of an untitled document. The operations with a body are those that documents
// that are no files may do without.
class IDocument
{
public:
    Signal<void(IDocument *)> sigDocReserved1;
    Signal<void(IDocument *)> sigDocDestroy;
    Signal<void(IDocument *)> sigDocSaved;
    Signal<void(IDocument *)> sigDocBeforeSave;
    Signal<void(IDocument *, int hidden)> sigDocHidden;
    // After a rename or a save under a new name: the old name; after a load or a
    // creation: the current one.
    Signal<void(IDocument *, const std::wstring &name)> sigDocRename;
    Signal<void(IDocument *)> sigDocTitleChanged;
    // A view of this document was created (the application's sigViewCreate).
    Signal<void(IView *)> sigDocViewEvent;
    Signal<void(IDocument *)> sigDocReserved2;
    int m_nValid = TE::Base::IBase::Alive;

    // The focused view of the document's windows; throws CWorkError "No view".
    virtual IView *GetActiveView() { return nullptr; }
    virtual void Activate() {}
    virtual std::wstring GetTitle() = 0;
    // The path, or the display name without the modified mark.
    virtual std::wstring GetPlainTitle() { return GetTitle(); }
    // The display name: "*" in front while modified.
    virtual std::wstring GetPathName() { return GetTitle(); }
    virtual void Reserved1() {}
    // Asks about unsaved changes; 0 when the user cancelled or the save failed.
    virtual int Close() { return 1; }
    // A window of the document closes; 0 keeps it.
    virtual int OnFrameClose(IChildFrame *) { return 1; }
    virtual int IsModified() { return 0; }
    virtual void ForceClose() {}
    // 1 when the text is on disk; 0 when the save failed or the user cancelled it.
    virtual int Save() { return 0; }
    // Writes the text to a path, nothing else changes; false when that failed.
    virtual bool SaveTo(const std::wstring &) { return false; }
    virtual int Rename(const std::wstring &) { return 0; }
    virtual void Reserved2() {}
    // 1 while the document has no visible window.
    virtual int IsNew() { return 0; }
    virtual void AttachObject(IDocument *) {}
    virtual int GetFlagValue(int) { return 0; }
    virtual void SetFlagValue(int, int) {}
    virtual int IsClone() { return 0; }
    virtual int IsFlagSetInAttached(int) { return 0; }
    virtual void Reserved3() {}
    // Raises the application's sigDocumentEvent with the argument and this document.
    virtual void NotifyApplication(int) {}
    virtual int GetCloneFlag() { return IsClone(); }
    virtual int ReservedFlag() { return 0; }
    virtual std::wstring ReservedText() { return {}; }
    // 1: closing the window only hides the document.
    virtual void SetState(int) {}
    // The first view of every window of the document.
    virtual std::vector<IView *> GetViews() { return {}; }

protected:
    virtual ~IDocument() { m_nValid = TE::Base::IBase::Dead; }
};

// A text document: its text lives in an editor buffer.
class IStandartDocument : public IDocument
{
public:
    Signal<void(IDocument *)> sigDocReloaded;

    virtual std::wstring GetAlternativeName() { return {}; }
    // Throws CAccessViolation when the buffer is gone.
    virtual TE::Editor::IEditorBuffer *GetBuffer() = 0;
    virtual IFileType *GetLinkedObject() { return nullptr; }
    // The first file type given stays; one given later is released.
    virtual void SetLinkedObject(IFileType *) {}
    virtual TE::Encoding::IEnc *GetEncSys() { return nullptr; }
    // The line break the text is written with: "\r\n", "\n" or "\r".
    virtual std::wstring GetEncodingText() { return {}; }
    virtual std::wstring GetRemoteName() { return {}; }
    // 1 when saved under the chosen name; 0 when cancelled or failed.
    virtual int SaveAs() { return 0; }
    virtual void SetRemoteName(const std::wstring &) {}
    virtual void SetEncodingText(const std::wstring &) {}
    // Reads the file again (after asking about unsaved changes).
    virtual void Reload() {}
};

// Makes documents of one kind and their windows.
class IDocTemplate
{
public:
    // A bare document: no window, no text.
    virtual IDocument *CreateDocument() = 0;
    // visible 0 opens the document hidden. An empty path makes a new document holding
    // text. Null when it could not be opened (the document has said why).
    virtual IDocument *OpenDocument(const std::wstring &path, const std::wstring &text, int visible)
        = 0;
    // A hidden document without window or text.
    virtual IDocument *CreateNewDocument() = 0;

protected:
    virtual ~IDocTemplate() = default;
};

} // namespace SDK
} // namespace TE
