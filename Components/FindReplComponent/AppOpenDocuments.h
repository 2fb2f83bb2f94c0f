#pragma once
// The open documents of the application as the search engine reads and changes them.

#include "Components/FindReplComponent/Finder/Finder.h"

#include <QObject>

#include <deque>

namespace TE {
namespace Editor {
class IViewEdit;
}
namespace SDK {
class IApplication;
class IStandartDocument;
} // namespace SDK
} // namespace TE

class CAppOpenDocuments final : public TE::Find::IOpenDocuments
{
public:
    explicit CAppOpenDocuments(TE::SDK::IApplication *app) : m_pApp(app) {}

    // The editor documents, by path (or title for a new one), in the document manager's order.
    QStringList GetNames() override;
    QString GetActiveName() override;
    bool IsOpen(const QString &name) override { return Find(name) != nullptr; }
    bool GetText(const QString &name, TE::Find::FindString &text) override;
    // Through the document's editing view, so that one undo takes the whole change back.
    bool ReplaceWholeText(const QString &name, const TE::Find::FindString &text) override;
    // Through the project manager component; none without a project.
    QStringList GetProjectNames() override;
    // The active view's selection and document.
    bool GetSelection(QString &name, TE::Find::FindString &text, int &start, int &end) override;
    bool GetDocumentSelection(const QString &name, int &start, int &end) override;
    // Brings the document's window to the front first.
    bool Select(const QString &name, int start, int end) override;
    bool ReplaceSelection(const QString &name, const TE::Find::FindString &text, bool collapse) override;
    // Through the document manager, as the open command opens a file.
    bool Open(const QString &path, const QByteArray &encoding) override;
    // Queued: each file opens in a turn of the event loop of its own, into a tab that is
    // not shown (the document active before stays in front), and takes its text there.
    bool OpenWithText(const QString &path, const QByteArray &encoding, const TE::Find::FindString &text) override;
    std::unique_ptr<TE::Find::CFindText> CreateCurrentViewSource() override;

private:
    void OpenNextQueued();

    TE::SDK::IStandartDocument *Find(const QString &name);
    // The editing object of the document's active view; null when it has none.
    TE::Editor::IViewEdit *EditOf(const QString &name);

    TE::SDK::IApplication *m_pApp;
    struct SQueuedOpen
    {
        QString path;
        QByteArray encoding;
        TE::Find::FindString text;
    };
    std::deque<SQueuedOpen> m_queued;
    // The queue's turns end with this object.
    QObject m_turns;
};
