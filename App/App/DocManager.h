#pragma once
// The document manager: finds, opens and creates the open documents.

#include "Interface/IDocManager.h"

#include <QString>

namespace TE {
namespace SDK {
class IApplication;
class IMainFrame;
class IDocument;
} // namespace SDK
namespace Encoding {
class IEnc;
}
} // namespace TE

class CTEDocManager : public TE::SDK::IDocManager
{
public:
    explicit CTEDocManager(TE::SDK::IApplication *app);

    void AttachToMainFrame(TE::SDK::IMainFrame *frame);
    // Opens the file in a document window, or activates it when it is open already.
    // Null when it could not be opened.
    TE::SDK::IDocument *OpenDocument(const QString &path, TE::Encoding::IEnc *encoding, int flag);

private:
    TE::SDK::IApplication *m_pApp = nullptr;
    TE::SDK::IMainFrame *m_pMainFrame = nullptr;
};
