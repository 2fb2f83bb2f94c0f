/*
 * Gives tests one main frame object that lives as long as its CKitFrame, while its tooltip manager
 * exists only between Build and Release. The active window is a single child frame that serves as
 * its own view.
 */
#include "App/tests/kit/KitFrame.h"

#include "App/tests/TestFrame.h"
#include "Components/ToolTip/ToolTipManager.h"
#include "Interface/IDocument.h"

namespace {

// The window of the active document, with its one view.
class CChildFrame final : public TE::SDK::IChildFrame, public TE::SDK::IView
{
public:
    void Activate() override {}
    TE::SDK::IDocument *GetDocument() override { return m_pDocument; }
    TE::SDK::IView *GetView() override { return this; }
    void ActivateFrame() override {}
    void Close() override {}
    TE::SDK::IChildFrame *GetChildFrame() override { return this; }
    void Destroy() override {}

    // Borrowed, so it must be reset before the document is deleted.
    TE::SDK::IDocument *m_pDocument = nullptr;
};

class CFrame final : public CTestFrame
{
public:
    TE::SDK::IToolTipManager *GetToolTipManager() override { return m_pToolTips.get(); }
    // Without a document there is no active window at all, not a window with a null document.
    TE::SDK::IChildFrame *GetActiveChildFrame() override { return m_child.m_pDocument ? &m_child : nullptr; }

    std::unique_ptr<CToolTipManager> m_pToolTips;
    CChildFrame m_child;
};

} // namespace

struct CKitFrame::SPrivate
{
    CFrame frame;
};

CKitFrame::CKitFrame()
    : m_p(std::make_unique<SPrivate>())
{}

// Defaulted here because unique_ptr can delete SPrivate only where the type is complete.
CKitFrame::~CKitFrame() = default;

TE::SDK::IMainFrame *CKitFrame::Frame() const
{
    return &m_p->frame;
}

void CKitFrame::Build(TE::SDK::IApplication *app)
{
    m_p->frame.m_pToolTips = std::make_unique<CToolTipManager>(app);
    // Slots may already ask the frame for its tooltip manager.
    m_p->frame.sigMainFrameCreated(&m_p->frame);
}

CToolTipManager *CKitFrame::ToolTips() const
{
    return m_p->frame.m_pToolTips.get();
}

void CKitFrame::Release()
{
    m_p->frame.m_pToolTips.reset();
}

void CKitFrame::SetActiveDocument(TE::SDK::IDocument *document)
{
    m_p->frame.m_child.m_pDocument = document;
}
