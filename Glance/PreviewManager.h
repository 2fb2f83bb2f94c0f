#pragma once
// The Code/Preview switch of every document window that shows an HTML, PHP, XML, XSL or
// Markdown document: two buttons on the window's "WBToolbar" and two "&View" commands.

#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IChildFrame;
class IDocument;
class IMenu;
class IView;
} // namespace SDK

namespace Glance {

class IBrowserPane;
class IHTMLManager;
class CViewModeSwitcher;

class CPreviewManager
{
public:
    CPreviewManager();
    ~CPreviewManager();
    CPreviewManager(const CPreviewManager &) = delete;
    CPreviewManager &operator=(const CPreviewManager &) = delete;

    void Init(SDK::IApplication *app);
    void OnViewCreate(SDK::IView *view);
    void OnChildFrameDestroy(SDK::IChildFrame *frame);
    void FillDSMenu(SDK::IMenu *menu);
    bool IsPreviewable(SDK::IDocument *document) const;
    void ShowCode(SDK::IChildFrame *frame);
    void ShowPreview(SDK::IChildFrame *frame);
    // Toggles the active window between its code and its preview.
    void SwitchViewMode();
    // Whether the switch commands apply now: a document is open and the active one is
    // previewable. May throw.
    bool IsActiveDocumentPreviewable() const;
    // The preview of a window, null before its first.
    IBrowserPane *GetBrowserView(SDK::IChildFrame *frame) const;

    // Page providers, asked in order before each preview.
    void AddHTMLManager(IHTMLManager *manager);
    void RemoveHTMLManager(IHTMLManager *manager);
    // The address of the page the first provider that attaches the document builds for
    // it; empty when none does.
    std::wstring ProvidedPageUrl(SDK::IDocument *document) const;

private:
    struct SFrameEntry
    {
        IBrowserPane *pBrowser = nullptr;
        std::unique_ptr<CViewModeSwitcher> switcher;
        boost::signals2::scoped_connection destroyed;
    };

    SDK::IApplication *m_pApp = nullptr;
    std::map<SDK::IChildFrame *, SFrameEntry> m_frames;
    std::vector<IHTMLManager *> m_providers;
    boost::signals2::scoped_connection m_viewCreated;
    boost::signals2::scoped_connection m_fillMenu;
};

} // namespace Glance
} // namespace TE
