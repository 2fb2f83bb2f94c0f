#include "App/tests/kit/KitFrame.h"

#include "App/tests/TestFrame.h"
#include "Components/ToolTip/ToolTipManager.h"

namespace {

class CFrame final : public CTestFrame
{
public:
    TE::SDK::IToolTipManager *GetToolTipManager() override { return m_pToolTips.get(); }

    std::unique_ptr<CToolTipManager> m_pToolTips;
};

} // namespace

struct CKitFrame::SPrivate
{
    CFrame frame;
};

CKitFrame::CKitFrame()
    : m_p(std::make_unique<SPrivate>())
{}

CKitFrame::~CKitFrame() = default;

TE::SDK::IMainFrame *CKitFrame::Frame() const
{
    return &m_p->frame;
}

void CKitFrame::Build(TE::SDK::IApplication *app)
{
    m_p->frame.m_pToolTips = std::make_unique<CToolTipManager>(app);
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
