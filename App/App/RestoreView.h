#pragma once
// The session store: which documents were open in which tab group, with their encoding,
// caret and collapsed blocks, which one was active and which project was open. Recorded
// when the main window closes and opened again at the next start.

#include "Interface/IRecentFiles.h"

#include <boost/signals2/connection.hpp>

#include <string>
#include <utility>
#include <vector>

namespace TE {
namespace Encoding {
class IEnc;
}
namespace SDK {
class IApplication;
class IDocument;
class IPreferenceVariable;
} // namespace SDK
namespace Portfolio {
class IPortfolio;
}
} // namespace TE

class CRestoreView
{
public:
    explicit CRestoreView(TE::SDK::IApplication *app);
    CRestoreView(const CRestoreView &) = delete;
    CRestoreView &operator=(const CRestoreView &) = delete;

    // Declares te_restoreview on "IDE/General".
    void RegisterPreference();
    // Reopens the last session (once, after the main window is shown).
    void RestoreSession();
    // From the main window's close check, before the documents close.
    void RecordOpenDocuments();
    // After all documents closed.
    void WriteSession();

private:
    void LoadSession();
    // The project model; null without the project component.
    TE::Portfolio::IPortfolio *Portfolio() const;
    void OnPathChanged(TE::SDK::IDocument *document);
    // The program was started with arguments of the user's own.
    bool HasUserArguments() const;

    std::wstring m_sLastProject;
    std::vector<std::pair<TE::SDK::IDocument *, TE::SDK::SRecentFileInfo>> m_recorded;
    std::vector<std::pair<std::wstring, TE::Encoding::IEnc *>> m_encodings;
    std::vector<TE::SDK::SRecentFileInfo> m_workingFiles;
    TE::SDK::IApplication *m_pApp = nullptr;
    TE::SDK::IPreferenceVariable *m_pRestoreView = nullptr;
    std::wstring m_sLastFile;
    std::vector<boost::signals2::scoped_connection> m_pathConnections;
};
