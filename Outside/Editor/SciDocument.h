#pragma once
// The Scintilla document of a buffer: its text, styles, indicators and undo history. A
// hidden engine of its own is made only when the document is first shown or edited,
// shares its text with another buffer, or is read in turns with others so often that
// moving the reader would cost more than the engine; until then every call goes through
// the core's one reader engine, placed on the document for the call.

#include <chrono>
#include <functional>

class QsciScintilla;
class QsciScintillaBase;

namespace TE {
namespace Editor {

class CEditorCore;

class CSciDocument
{
public:
    // made sets up the document's own engine as it is made.
    CSciDocument(CEditorCore &core, std::function<void(QsciScintilla *)> made);
    ~CSciDocument();
    CSciDocument(const CSciDocument &) = delete;
    CSciDocument &operator=(const CSciDocument &) = delete;

    // The engine to send a message about this document to.
    QsciScintillaBase *Engine() const;
    // The document's own engine, made on first call.
    QsciScintilla *OwnEngine();
    bool HasOwnEngine() const { return m_engine != nullptr; }
    void *Pointer() const { return m_pDoc; }
    // The document of another buffer takes the place of this one's.
    void Share(const CSciDocument &other);

    // Shows a document in an engine or a view.
    static void Show(QsciScintillaBase *sci, void *doc);

    // The reader comes onto a document this often within a second at most before the
    // document is given an engine of its own.
    static constexpr int kReaderMoves = 64;

private:
    // The reader is about to come onto the document: true when it came too often.
    bool ReaderMovesTooOften() const;

    CEditorCore &m_core;
    std::function<void(QsciScintilla *)> m_made;
    void *m_pDoc = nullptr;
    QsciScintilla *m_engine = nullptr;
    mutable int m_nReaderMoves = 0;
    mutable std::chrono::steady_clock::time_point m_movesSince;
};

} // namespace Editor
} // namespace TE
