#include "Outside/Editor/SciDocument.h"

#include "Outside/Editor/EditorCore.h"
#include "Outside/Editor/SciCall.h"

#include <Qsci/qsciscintilla.h>

namespace TE {
namespace Editor {

using Base = QsciScintillaBase;

CSciDocument::CSciDocument(CEditorCore &core, std::function<void(QsciScintilla *)> made)
    : m_core(core)
    , m_made(std::move(made))
{
    QsciScintillaBase *reader = m_core.Reader(nullptr);
    m_pDoc = reinterpret_cast<void *>(
        Sci(reader, Base::SCI_CREATEDOCUMENT, 0, Base::SC_DOCUMENTOPTION_DEFAULT));
    // What a document shown by an engine of ours is set to, once for the document.
    reader = m_core.Reader(m_pDoc);
    Sci(reader, Base::SCI_SETCODEPAGE, Base::SC_CP_UTF8);
    Sci(reader, Base::SCI_SETEOLMODE, Base::SC_EOL_LF);
    Sci(reader, Base::SCI_ALLOCATELINECHARACTERINDEX, Base::SC_LINECHARACTERINDEX_UTF16);
}

CSciDocument::~CSciDocument()
{
    m_core.Leave(m_pDoc);
    delete m_engine;
    Sci(m_core.Reader(nullptr), Base::SCI_RELEASEDOCUMENT, 0, reinterpret_cast<long>(m_pDoc));
}

QsciScintillaBase *CSciDocument::Engine() const
{
    if (m_engine)
        return m_engine;
    // Every caller asks again for each message, so the engine may change between two.
    if (!m_core.IsReaderOn(m_pDoc) && ReaderMovesTooOften())
        return const_cast<CSciDocument *>(this)->OwnEngine();
    return m_core.Reader(m_pDoc);
}

bool CSciDocument::ReaderMovesTooOften() const
{
    const auto now = std::chrono::steady_clock::now();
    if (m_nReaderMoves == 0 || now - m_movesSince > std::chrono::seconds(1)) {
        m_nReaderMoves = 0;
        m_movesSince = now;
    }
    return ++m_nReaderMoves > kReaderMoves;
}

QsciScintilla *CSciDocument::OwnEngine()
{
    if (m_engine)
        return m_engine;
    // The reader leaves first: only engines that tell nobody may watch a document that is
    // being edited, or a handler moving one would break Scintilla's round of notices.
    m_core.Leave(m_pDoc);
    m_engine = new QsciScintilla;
    Show(m_engine, m_pDoc);
    if (m_made)
        m_made(m_engine);
    return m_engine;
}

void CSciDocument::Share(const CSciDocument &other)
{
    if (other.m_pDoc == m_pDoc)
        return;
    m_core.Leave(m_pDoc);
    void *old = m_pDoc;
    m_pDoc = other.m_pDoc;
    Sci(m_core.Reader(nullptr), Base::SCI_ADDREFDOCUMENT, 0, reinterpret_cast<long>(m_pDoc));
    if (m_engine)
        Show(m_engine, m_pDoc);
    Sci(m_core.Reader(nullptr), Base::SCI_RELEASEDOCUMENT, 0, reinterpret_cast<long>(old));
}

void CSciDocument::Show(QsciScintillaBase *sci, void *doc)
{
    // The engine's first document goes, unreferenced; nothing asks the widget for it.
    sci->SendScintilla(Base::SCI_SETDOCPOINTER, 0UL, doc);
}

} // namespace Editor
} // namespace TE
