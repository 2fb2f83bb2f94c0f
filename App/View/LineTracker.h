#pragma once
// Marks, in a strip of the view's margin, the lines that differ from the text they had
// when the view was attached: yellow while the change is not saved, green once it is.
// The texts live in the line records of the document's buffer.

#include <boost/signals2/connection.hpp>

#include <vector>

namespace TE {
namespace SDK {
class IStandartDocument;
class IDocument;
} // namespace SDK
namespace Editor {
class IViewEdit;
class IDocBuffer;
} // namespace Editor
} // namespace TE

class CLineTracker
{
public:
    CLineTracker() = default;
    CLineTracker(const CLineTracker &) = delete;
    CLineTracker &operator=(const CLineTracker &) = delete;

    // Adds the margin item and takes every line's current text as its initial text.
    void Attach(TE::SDK::IStandartDocument *document, TE::Editor::IViewEdit *edit);
    void Detach();

    bool IsChangedSinceLoad(int line);
    bool IsUnchangedSinceSave(int line);
    TE::Editor::IViewEdit *GetViewEdit() const { return m_pEdit; }

private:
    void OnDocumentSaved(TE::SDK::IDocument *document);
    TE::Editor::IDocBuffer *Buffer() const;

    TE::SDK::IStandartDocument *m_pDocument = nullptr;
    TE::Editor::IViewEdit *m_pEdit = nullptr;
    std::vector<boost::signals2::scoped_connection> m_connections;
};
