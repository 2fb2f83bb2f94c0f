#pragma once
// The kit's main frame: a window, and the tooltip manager the program's main frame makes
// when it builds its menus. Every other service of a main frame is absent.

#include <memory>

class CToolTipManager;

namespace TE {
namespace SDK {
class IApplication;
class IDocument;
class IMainFrame;
} // namespace SDK
} // namespace TE

class CKitFrame
{
public:
    CKitFrame();
    ~CKitFrame();

    TE::SDK::IMainFrame *Frame() const;
    // The program's menu building: the tooltip manager comes, then sigMainFrameCreated.
    void Build(TE::SDK::IApplication *app);
    CToolTipManager *ToolTips() const;
    // Drops the tooltip manager (before the components go).
    void Release();
    // The document whose window is the active one (the document manager's active
    // document); null for none.
    void SetActiveDocument(TE::SDK::IDocument *document);

private:
    struct SPrivate;
    std::unique_ptr<SPrivate> m_p;
};
