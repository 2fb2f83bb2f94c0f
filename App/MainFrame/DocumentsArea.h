#pragma once
// The documents area: the document windows in two tab groups.

#include "Interface/IDocument.h"

#include <QWidget>

#include <vector>

class CMainFrame;

namespace TE {
namespace SDK {
class IApplication;
class IAppLookManager;
class IChildFrame;
} // namespace SDK
} // namespace TE

class CDocumentsArea : public QWidget
{
    Q_OBJECT

public:
    CDocumentsArea(TE::SDK::IApplication *app, CMainFrame *frame, TE::SDK::IAppLookManager *look);

    TE::SDK::IChildFrame *GetCurrentFrame(int group) const;
    std::vector<TE::SDK::IChildFrame *> GetFrames(int group) const;
    TE::SDK::IChildFrame *GetActiveFrame() const;

signals:
    void sigChildFrameActivated(TE::SDK::IChildFrame *frame);

private:
    TE::SDK::IApplication *m_pApp = nullptr;
    CMainFrame *m_pFrame = nullptr;
};
