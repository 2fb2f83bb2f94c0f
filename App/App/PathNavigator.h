#pragma once
// Opens paths and addresses found in text in the right place.

#include "Interface/IPathNavigator.h"

#include <boost/signals2/connection.hpp>

#include <QString>

namespace TE {
namespace SDK {
class IApplication;
class IDocument;
class IFileType;
} // namespace SDK
} // namespace TE

class CPathNavigator final : public TE::SDK::IPathNavigator
{
public:
    explicit CPathNavigator(TE::SDK::IApplication *app)
        : m_pApp(app)
    {}
    ~CPathNavigator() override = default;

    int Navigate(const TE::SDK::SNavigationTarget &target, int flag) override;
    TE::SDK::IDocument *GetLastDocument() override { return m_pLastDocument; }

    // Whether the desktop would run the file rather than show it: an executable, a
    // script, a launcher (.desktop) or a program of another system.
    static bool CanRunAsProgram(const QString &path);
    // Whether a file type claims the path by one of its extensions.
    static bool IsFileOfType(TE::SDK::IFileType *type, const QString &path);
    // The local path a "file:" address or a path written in text stands for: absolute
    // and with "/" separators; empty for a "file:" address of another host.
    static QString LocalPath(const QString &text);

private:
    Q_DISABLE_COPY(CPathNavigator)

    int OpenAddress(const QString &text);
    int OpenWithDesktop(const QString &path);
    int OpenInIde(const QString &path, const TE::SDK::SNavigationTarget &target, int flag);
    void PlaceCaret(const TE::SDK::SNavigationTarget &target);
    void SetLastDocument(TE::SDK::IDocument *document);
    // Asks before handing a file that could run to the desktop; true to go ahead.
    bool ConfirmRun(const QString &path) const;

    TE::SDK::IApplication *m_pApp = nullptr;
    TE::SDK::IDocument *m_pLastDocument = nullptr;
    boost::signals2::scoped_connection m_lastDocumentGone;
};
