#pragma once
// Marks, in a strip of the view's margin, the lines that differ from the text they had
// when the view was attached: yellow while the change is not saved, green once it is.
// The texts live in the line records of the document's buffer. They are taken lazily:
// a line's record gets its text only just before the line first changes, so an
// untouched document keeps no copy of its text and no record per line.

#include <boost/signals2/connection.hpp>

#include <string>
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
namespace Base {
struct SDocLineInfo;
}
} // namespace TE

class CLineTracker
{
public:
    CLineTracker() = default;
    CLineTracker(const CLineTracker &) = delete;
    CLineTracker &operator=(const CLineTracker &) = delete;

    // Adds the margin item; every line's current text becomes its initial text.
    void Attach(TE::SDK::IStandartDocument *document, TE::Editor::IViewEdit *edit);
    void Detach();

    bool IsChangedSinceLoad(int line);
    bool IsUnchangedSinceSave(int line);
    TE::Editor::IViewEdit *GetViewEdit() const { return m_pEdit; }

    // The record bits of SDocLineInfo::m_nTrackedTexts.
    enum { InitialTaken = 1, SavedTaken = 2 };

private:
    void OnDocumentSaved(TE::SDK::IDocument *document);
    TE::Editor::IDocBuffer *Buffer() const;
    // Before a line changes: its record takes the texts it still shares with the line.
    void Keep(int line, const std::wstring &text);
    // The text the line had when the view was attached, and when the document was saved.
    std::wstring InitialText(int line) const;
    std::wstring SavedText(int line) const;
    // Records that exist, by line.
    template<typename F> void ForEachRecord(F &&f);

    TE::SDK::IStandartDocument *m_pDocument = nullptr;
    TE::Editor::IViewEdit *m_pEdit = nullptr;
    // The document was saved since the view was attached: a line without its own saved
    // text has the text it had then, which is still its current text.
    bool m_bSaved = false;
    std::vector<boost::signals2::scoped_connection> m_connections;
};
