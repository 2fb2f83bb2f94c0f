#pragma once
// An editor buffer: the document's text in a Scintilla document. Once the document is
// shown, edited or shared, a hidden Scintilla instance of its own (the engine) receives
// its notifications, so the buffer signals with or without views; until then it is only
// read and styled, through the core's shared reader. Views display the same Scintilla
// document; a clone buffer displays its master's.

#include "Interface/IEditorBuffer.h"
#include "Outside/Editor/DocLineStore.h"
#include "Outside/Editor/SciDocument.h"
#include "Outside/Editor/SciText.h"

#include <memory>
#include <vector>

class QsciScintilla;

namespace TE {
namespace Editor {

class CEditorCore;
class CColouring;
class CModifyTracker;
class CViewEdit;

class CEditorBuffer final : public IEditorBuffer
{
public:
    CEditorBuffer(std::shared_ptr<CEditorCore> core, const std::wstring &text);
    ~CEditorBuffer() override;
    CEditorBuffer(const CEditorBuffer &) = delete;
    CEditorBuffer &operator=(const CEditorBuffer &) = delete;

    void Release() override;
    IDocBuffer *GetDocBuffer() override { return this; }
    IColouring *GetColouring() override;
    IViewEdit *CreateViewEdit(IWnd *wnd, ICodeColapsingManager *manager) override;
    IModifyTracker *GetModifyTracker() override;
    void SetCloneMode(int clone) override;
    int GetCloneMode() override { return m_nClone; }
    void SetMaster(IEditorBuffer *master) override;
    void SetText(const std::wstring &text) override;
    std::wstring GetTextWithLineEnds(const std::wstring &newLineEnd) override;
    int IsReadOnly() override;
    void SetReadOnly(int readOnly) override;
    bool ReplaceWholeText(const std::wstring &text) override;

    std::wstring GetRangeText(const CTextPoint &from,
                              const CTextPoint &to,
                              const std::wstring &separator) override;
    std::wstring GetWholeText(const std::wstring &separator) override;
    int GetTextLength() override;
    int ToOffset(const CTextPoint &pt) override;
    CTextPoint FromOffset(int offset) override;
    bool IsValidPos(const CTextPoint &pt) override;
    void InsertText(const CTextPoint &at, const std::wstring &text) override;
    void RemoveText(const CTextPoint &from, const CTextPoint &to) override;

    int GetLinesCount() const override;
    int GetLineLength(int line) const override;
    SDocCharData GetCharData(int column, int line) const override;
    void SetCharData(int column, int line, const SDocCharData &data) override;
    std::wstring GetLineText(int line) const override;
    TE::Base::SDocLineInfo &GetLineInfo(int line) override;
    const TE::Base::SDocLineInfo *FindLineInfo(int line) const override;

    // Raises what follows the announced edit, which Scintilla has made by now.
    void FlushPending();
    static void FlushAll();
    // Buffers with an edit announced and not yet flushed.
    static std::vector<CEditorBuffer *> &PendingBuffers();

    // For the views of this buffer: the engine of its own, made on first call.
    QsciScintilla *GetEngine();
    const CSciDocument &GetSciDocument() const { return m_doc; }
    const CSciText &GetSciText() const { return m_text; }
    CColouring &GetColouringImpl() { return *m_colouring; }
    const std::shared_ptr<CEditorCore> &GetCore() const { return m_core; }
    void RemoveView(CViewEdit *view);

private:
    // The engine of its own, set up when it is made.
    QsciScintilla *Own();
    void SetupEngine(QsciScintilla *engine);
    void LoadText(const std::wstring &text);
    // The line ends of a text whose line ends differ, one per line, kept in step with
    // the lines; empty when they were all alike.
    void RememberLineEnds(const std::wstring &text);
    void LineEndsInserted(int line, int count);
    void LineEndsRemoved(int firstLine, int lastLine);
    void OnModified(long position, int type, long length);
    void BeforeInsert(long position, long length);
    void BeforeDelete(long position, long length);
    // The views drop what they built; completed: the edit is done (text-changed events).
    void NotifyViews(bool completed);
    void Pend();
    // A clone takes its master from the window of its first view.
    void FindMaster(IWnd *wnd);

    std::shared_ptr<CEditorCore> m_core;
    CSciDocument m_doc;
    CSciText m_text;
    CDocLineStore m_lines;
    std::unique_ptr<CModifyTracker> m_tracker;
    std::unique_ptr<CColouring> m_colouring;
    std::vector<CViewEdit *> m_views;
    std::vector<unsigned char> m_lineEnds;
    int m_nClone = 0;
    bool m_bHasMaster = false;
    bool m_bLoading = false;

    // The edit announced before Scintilla makes it.
    struct SPendingEdit
    {
        bool bActive = false;
        bool bInsert = false;
        CTextPoint start;
        CTextPoint removedEnd;
        int nOffset = 0;
        int nLength = 0;
        long nBytePos = 0;
        long nByteLength = 0;
    } m_pending;
    bool m_bFlushScheduled = false;
};

} // namespace Editor
} // namespace TE
