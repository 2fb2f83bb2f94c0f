#pragma once
// The Scintilla document of a buffer: its text, styles, indicators and undo history. A
// hidden engine of its own is made only when the document is first shown or edited, or
// shares its text with another buffer; until then every call goes through the core's
// one reader engine, placed on the document for the call.

class QsciScintilla;
class QsciScintillaBase;

namespace TE {
namespace Editor {

class CEditorCore;

class CSciDocument
{
public:
    explicit CSciDocument(CEditorCore &core);
    ~CSciDocument();
    CSciDocument(const CSciDocument &) = delete;
    CSciDocument &operator=(const CSciDocument &) = delete;

    // The engine to send a message about this document to.
    QsciScintillaBase *Engine() const;
    // The document's own engine, made on first call; made says it was made now.
    QsciScintilla *OwnEngine(bool *made = nullptr);
    bool HasOwnEngine() const { return m_engine != nullptr; }
    void *Pointer() const { return m_pDoc; }
    // The document of another buffer takes the place of this one's.
    void Share(const CSciDocument &other);

    // Shows a document in an engine or a view.
    static void Show(QsciScintillaBase *sci, void *doc);

private:
    CEditorCore &m_core;
    void *m_pDoc = nullptr;
    QsciScintilla *m_engine = nullptr;
};

} // namespace Editor
} // namespace TE
