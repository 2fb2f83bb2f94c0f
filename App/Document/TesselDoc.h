#pragma once
// The one document class of the program: a text file (or a new untitled text, or the
// clone shown in a split window) held in an editor buffer, with its path, encoding,
// byte-order mark, line break, file type and the windows that show it.

#include "Interface/IDocument.h"

#include <QByteArray>

#include <boost/signals2/connection.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

class CChildFrame;

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

class CTesselDoc : public TE::SDK::IStandartDocument
{
public:
    CTesselDoc();
    ~CTesselDoc() override;
    CTesselDoc(const CTesselDoc &) = delete;
    CTesselDoc &operator=(const CTesselDoc &) = delete;

    // IDocument
    TE::SDK::IView *GetActiveView() override;
    void Activate() override;
    std::wstring GetTitle() override;
    std::wstring GetPlainTitle() override;
    std::wstring GetPathName() override;
    int Close() override;
    int OnFrameClose(TE::SDK::IChildFrame *frame) override;
    int IsModified() override;
    void ForceClose() override;
    int Save() override;
    bool SaveTo(const std::wstring &path) override;
    int Rename(const std::wstring &newPath) override;
    int IsNew() override { return m_nHidden; }
    void AttachObject(TE::SDK::IDocument *document) override;
    int GetFlagValue(int key) override;
    void SetFlagValue(int key, int all) override;
    int IsClone() override { return m_nClone; }
    int IsFlagSetInAttached(int key) override;
    void NotifyApplication(int argument) override;
    int GetCloneFlag() override { return m_nClone; }
    void SetState(int state) override;
    std::vector<TE::SDK::IView *> GetViews() override;

    // IStandartDocument
    TE::Editor::IEditorBuffer *GetBuffer() override;
    TE::SDK::IFileType *GetLinkedObject() override { return m_pFileType; }
    void SetLinkedObject(TE::SDK::IFileType *fileType) override;
    TE::Encoding::IEnc *GetEncSys() override;
    std::wstring GetEncodingText() override { return m_sLineBreak; }
    std::wstring GetRemoteName() override { return m_sRemoteName; }
    int SaveAs() override;
    void SetRemoteName(const std::wstring &name) override;
    void SetEncodingText(const std::wstring &lineBreak) override { m_sLineBreak = lineBreak; }
    void Reload() override;

    virtual TE::SDK::IApplication *GetApplication();
    // 1 when the document may close: unmodified, saved, or discarded; 0 on Cancel or
    // when the save failed.
    virtual int QueryClose();
    virtual void RefreshTitle();
    virtual int SaveWithAttached();
    virtual int IsKeepOpen() { return m_nKeepOpen; }
    virtual int InitNew(const std::wstring &text);
    virtual int LoadFile(const std::wstring &path);
    virtual int SaveToPath(const std::wstring &newPath);
    virtual int DoSave(const std::wstring &path, int flag);
    virtual void UpdateTitle(const std::wstring &name);
    virtual void DoClose();
    // The program ends: from now on closing asks nothing and destroys the document,
    // whatever kept it open.
    void Discard();

    int InitClone();
    // The document manager's rename: the path changes, the file is not touched.
    void SetTitleString(const std::wstring &path);
    std::wstring GetTitleString() const { return m_sPath; }

    // The windows of the document: the template and the windows keep this in step.
    void AddFrame(CChildFrame *frame);
    void RemoveFrame(CChildFrame *frame);
    void SetMainFrame(CChildFrame *frame) { m_pMainFrame = frame; }
    CChildFrame *GetMainFrame() const { return m_pMainFrame; }
    const std::set<CChildFrame *> &GetFrames() const { return m_frames; }

    void SetHiddenFlag(int hidden) { m_nHidden = hidden; }
    void SetCloneFlag(int clone) { m_nClone = clone; }
    void SetMaster(CTesselDoc *master) { m_pMaster = master; }
    CTesselDoc *GetMaster() const { return m_pMaster; }
    // Whether the file began with a byte-order mark, which a save writes again.
    bool HasByteOrderMark() const { return !m_byteOrderMark.isEmpty(); }
    // Whether the file's bytes decoded exactly; saving over them asks when not.
    bool IsReadExactly() const { return m_bReadExactly; }

private:
    struct SFlagValue
    {
        int nKey;
        int nValue;
    };

    void OnBufferModified(int state);
    void OnViewEvent(TE::SDK::IView *view);
    void ConnectBuffer();
    void ReleaseBuffer();
    void DetachAttached();
    // The open document of a path other than this one; null when none.
    TE::SDK::IDocument *OtherDocumentOf(const std::wstring &path);
    // The bytes of the text as this document writes them; false (and a message) when
    // the encoding cannot hold a character of it.
    bool EncodeForSave(const std::wstring &path, QByteArray &bytes);
    // Takes encoding, mark and line break from a file's bytes (chosen: the encoding the
    // user chose for this load, or null); the text decoded.
    std::wstring ReadBytes(const QByteArray &bytes,
                           const std::wstring &path,
                           TE::Encoding::IEnc *chosen,
                           bool useRecentFiles);
    // The bytes of a regular file; false (and a message) when it cannot be read.
    bool ReadFile(const std::wstring &path, QByteArray &bytes);
    // The byte-order mark a save writes.
    QByteArray SaveMark();
    // Asks whether to save over a file that did not decode exactly.
    bool ConfirmInexactSave();
    void Warn(const std::wstring &text);

    std::wstring m_sDisplayTitle;
    std::wstring m_sPath;
    TE::Editor::IEditorBuffer *m_pBuffer = nullptr;
    TE::SDK::IFileType *m_pFileType = nullptr;
    TE::Encoding::IEnc *m_pEncoding = nullptr;
    QByteArray m_byteOrderMark;
    // Whether an unchanged save writes the bytes the document was read from.
    bool m_bReadExactly = true;
    // Whether lines keep the line ends they were read with (a file of mixed line ends).
    bool m_bKeepLineEnds = true;
    std::wstring m_sLineBreak = L"\r\n";
    std::wstring m_sAlternativeName;
    std::wstring m_sRemoteName;
    int m_nModified = 0;
    int m_nClone = 0;
    int m_nHidden = 0;
    int m_nKeepOpen = 0;
    int m_nCloseRequested = 0;
    int m_nAttachCount = 0;
    int m_nOwnStateOnly = 1;
    int m_nDiscarded = 0;
    CTesselDoc *m_pMaster = nullptr;
    CChildFrame *m_pMainFrame = nullptr;
    std::vector<TE::SDK::IDocument *> m_attached;
    // An attached document that goes (closed on its own, or by another document it was
    // attached to) leaves m_attached at once.
    std::map<TE::SDK::IDocument *, boost::signals2::scoped_connection> m_attachedGone;
    std::vector<SFlagValue> m_flagValues;
    std::set<CChildFrame *> m_frames;
    boost::signals2::scoped_connection m_viewCreate;
    boost::signals2::scoped_connection m_bufferModified;
};
