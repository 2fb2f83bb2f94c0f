#pragma once
// The open documents of the application as the search engine reads and changes them.

#include "Components/FindReplComponent/Finder/Finder.h"

namespace TE {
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
    bool GetText(const QString &name, TE::Find::FindString &text) override;
    // Through the document's editing view, so that one undo takes the whole change back.
    bool ReplaceWholeText(const QString &name, const TE::Find::FindString &text) override;
    // Through the project manager component; none without a project.
    QStringList GetProjectNames() override;
    // The active view's selection and document.
    bool GetSelection(QString &name, TE::Find::FindString &text, int &start, int &end) override;
    bool ReplaceSelection(const TE::Find::FindString &text) override;

private:
    TE::SDK::IStandartDocument *Find(const QString &name);

    TE::SDK::IApplication *m_pApp;
};
