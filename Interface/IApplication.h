#pragma once
// The one object every component and plug-in receives: the component storage of the
// application plus accessors to its services and its events.

#include "Interface/Component.h"
#include "Interface/Signals.h"
#include "Lib/Exceptions.h"

#include <QSize>
#include <QString>

#include <string>
#include <vector>

class CPluginManager;

namespace Controls {
class IControlService;
}

namespace TE {
namespace Encoding {
class IEncoding;
}
namespace Editor {
class IViewEdit;
}

namespace SDK {

class IMainFrame;
class ITERegistryManager;
class IPropertyBar;
class IASManager;
class IDocManager;
class IDocument;
class IView;
class IChildFrame;
class IResourceManager;
class IThreadManager;
class IReopenManager;
class IPathNavigator;
class IPlugin;
class IRSSReader;
class IFinderController;
class IStopCloseManager;
class ITerminalsManager;

class IApplication : public IComponentsStorage1<IApplication>
{
public:
    // Declared for subscribers; nothing in the program raises the reserved ones.
    Signal<void(int)> sigReserved1;
    Signal<void(int)> sigReserved2;
    Signal<void(const std::wstring &path)> sigFileOpening;
    Signal<void(IView *view)> sigViewCreate;
    Signal<void()> sigAppClosing;
    Signal<void()> sigReserved6;
    Signal<void(int, IDocument *)> sigReserved7;
    Signal<void(int event, IDocument *document)> sigDocumentEvent;
    Signal<void(IApplication *app)> sigFirstRun;
    Signal<void()> sigCloseRequested;
    Signal<void(const std::wstring &language)> sigLanguageChanged;
    Signal<void()> sigAppStarted;
    // Document life: loaded (0 from a file, 1 a new document), ready, first view made.
    Signal<void(IDocument *document, int isNew)> sigDocumentLoaded;
    Signal<void(IDocument *document, int ready)> sigDocumentReady;
    Signal<void(IChildFrame *frame, IDocument *document)> sigChildFrameCreated;

    int m_nValid = TE::Base::IBase::Alive;

    virtual std::vector<std::wstring> GetPluginNames() = 0;
    virtual std::wstring GetUserDataPath() = 0;
    virtual std::wstring GetAppPath() = 0;
    virtual ITERegistryManager *GetRegistryManager() = 0;
    virtual IMainFrame *GetMainFrame() = 0;
    virtual IPropertyBar *GetPropertyBar() = 0;
    virtual IASManager *GetASManager() = 0;
    virtual IDocManager *GetDocManager() = 0;
    virtual int GetStateValue() = 0;
    virtual void SetStateValue(int value) = 0;
    virtual TE::Encoding::IEncoding *GetEncoding() = 0;
    virtual void ReservedCall1(int, int, int) {}
    virtual std::wstring ReservedText(int, int, int) { return {}; }
    virtual void ReservedCall2(int, int, int) {}
    virtual int ReservedValue(int, int, int) { return 0; }
    virtual IView *GetActiveView() = 0;
    virtual TE::Editor::IViewEdit *GetActiveViewEdit() = 0;
    virtual TE::Editor::IViewEdit *FindActiveViewEdit() = 0;
    virtual IResourceManager *GetResourceManager() = 0;
    virtual IThreadManager *GetThreadManager() = 0;
    virtual IReopenManager *GetReopenManager() = 0;
    virtual IPathNavigator *GetPathNavigator() = 0;
    virtual IPlugin *GetPlugin(const std::wstring &displayName) = 0;
    virtual CPluginManager *GetPluginManager() = 0;
    virtual IRSSReader *GetRSSReader() = 0;
    virtual Controls::IControlService *GetControlService() = 0;
    virtual void ReservedCall3() {}
    virtual IFinderController *GetFinderController() = 0;
    virtual void SaveSessionState() = 0;
    virtual IStopCloseManager *GetStopCloseManager() = 0;
    virtual void ReservedCall4(int, int) {}
    virtual int GetScaleFactorX10() = 0;
    virtual float GetScaleFactor() = 0;
    virtual QSize GetScreenSize() = 0;
    virtual QString LoadQString(const std::wstring &english) = 0;
    virtual ITerminalsManager *GetTerminalsManager() = 0;

    // Looks a component up by name and casts it; an empty pointer when the cast fails.
    // A missing name throws like GetComponent.
    template<typename T>
    boost::shared_ptr<T> GetComponentAs(const std::wstring &name)
    {
        return boost::dynamic_pointer_cast<T>(GetComponent(name));
    }

protected:
    ~IApplication() override { m_nValid = TE::Base::IBase::Dead; }
};

// For code that is not handed the application: the running QApplication is it.
IApplication *GetApplication();

} // namespace SDK
} // namespace TE
