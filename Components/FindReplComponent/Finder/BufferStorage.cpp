/*
 * Turns a search request into a walk over named texts, keeping at most one current source alive.
 * Init fixes the scope, the selection and the list of names; GetCurrentText makes the source of
 * the current name on demand, while Next and Reload drop it. CreateSource chooses between the
 * active view, the selection's copy and a file. The two closed storages override only the file
 * case, and are given their selection and detector directly instead of reading them from a
 * request.
 */
#include "BufferStorage.h"

#include "FindData.h"
#include "FindOutput.h"

#include <algorithm>

namespace TE {
namespace Find {

namespace {
QString SelectionName()
{
    return QString::fromWCharArray(kSelectionName);
}
} // namespace

FindString ShownName(const QString &name, const SSelectionPart &selection)
{
    return name == SelectionName() && selection.valid ? FromQString(selection.name) : FromQString(name);
}

SSelectionPart TakeSelection(IOpenDocuments *documents, int scope)
{
    SSelectionPart selection;
    if (scope != FS_SELECTION || !documents)
        return selection;
    selection.valid = documents->GetSelection(selection.name, selection.text, selection.start, selection.end);
    const int size = static_cast<int>(selection.text.size());
    // A selection made backwards, such as start 9 and end 4, becomes 4 to 9, so the range test
    // below needs only the low start and the high end.
    if (selection.start > selection.end)
        std::swap(selection.start, selection.end);
    // A part that fails here adds no name to the scope, and CreatePartSource throws for it. An
    // empty range inside the text passes.
    if (selection.start < 0 || selection.end > size)
        selection.valid = false;
    return selection;
}

QStringList ScopeNames(IOpenDocuments *documents, int scope, const SSelectionPart &selection)
{
    if (!documents)
        return QStringList();
    switch (scope) {
    case FS_CURRENT_DOC: {
        const QString active = documents->GetActiveName();
        if (!active.isEmpty())
            return QStringList{active};
        const QStringList open = documents->GetNames();
        return open.isEmpty() ? QStringList() : QStringList{open.first()};
    }
    case FS_OPEN_DOCS: return documents->GetNames();
    case FS_SELECTION: return selection.valid ? QStringList{SelectionName()} : QStringList();
    case FS_PROJECT: return documents->GetProjectNames();
    default: return QStringList();
    }
}

void CBufferStorage::SetOpenDocuments(IOpenDocuments *documents)
{
    // The current source may have been made from the old documents, so it goes before the pointer
    // changes.
    m_pCurrent.reset();
    m_pDocuments = documents;
}

void CBufferStorage::SetEncodingDetector(std::function<FileEncodingDetector()> makeDetector)
{
    m_makeDetector = std::move(makeDetector);
    // Stays empty until TakeEncodingDetector runs, which Init does for each request.
    m_detect = nullptr;
}

void CBufferStorage::TakeEncodingDetector()
{
    m_detect = m_makeDetector ? m_makeDetector() : FileEncodingDetector();
}

std::unique_ptr<CPartOfBuffer> CBufferStorage::CreatePartSource() const
{
    if (!m_selection.valid)
        throw CNoBuffer();
    return std::make_unique<CPartOfBuffer>(m_selection.text, m_selection.start, m_selection.end, m_pDocuments,
                                           m_selection.name);
}

std::unique_ptr<CFindText> CBufferStorage::CreateCurrentViewSource() const
{
    std::unique_ptr<CFindText> source = m_pDocuments ? m_pDocuments->CreateCurrentViewSource() : nullptr;
    if (!source)
        throw CNoBuffer();
    return source;
}

std::unique_ptr<CFindText> CBufferStorage::CreateFileSource(const QString &name) const
{
    if (!m_pDocuments)
        throw CNoBuffer();
    return std::make_unique<CAppFromDiskFindText>(*m_pDocuments, name, m_detect);
}

std::unique_ptr<CFindText> CBufferStorage::CreateSource(const QString &name) const
{
    // Tested before the name, which this scope ignores and which may be empty.
    if (m_currentDocument)
        return CreateCurrentViewSource();
    if (name == SelectionName())
        return CreatePartSource();
    return CreateFileSource(name);
}

void CBufferStorage::Init(const CFindData &data)
{
    m_pCurrent.reset();
    m_madeWhileActive.clear();
    TakeEncodingDetector();
    const int scope = data.GetScope();
    m_currentDocument = scope == FS_CURRENT_DOC;
    // Must come before ScopeNames, which lists the selection only when it is valid.
    m_selection = TakeSelection(m_pDocuments, scope);
    m_names.Init(scope, ScopeNames(m_pDocuments, scope, m_selection), data.GetLookIn(), data.GetMasks(),
                 (data.GetFlags() & FF_SUBFOLDERS) != 0);
    m_currentName = m_names.GetNext();
}

CFindText &CBufferStorage::GetCurrentText()
{
    const QString active = m_pDocuments ? m_pDocuments->GetActiveName() : QString();
    if (active.isEmpty()) {
        // Without an editing view the current-document scope falls back to the named document.
        if (m_pCurrent)
            return *m_pCurrent;
        // Stays false until the next Init, so a view that becomes active later does not bring back
        // the view source.
        m_currentDocument = false;
    } else if (m_pCurrent && m_madeWhileActive == active) {
        return *m_pCurrent;
    }
    // If making the new source throws, none is kept and the next call tries again. A reference
    // returned earlier ends here: with a source made while "a" was active, a call with "b" active
    // replaces it, even for the same name.
    m_pCurrent.reset();
    m_madeWhileActive = active;
    if (m_currentName.isEmpty() && !m_currentDocument)
        throw CNoBuffer();
    m_pCurrent = CreateSource(m_currentName);
    return *m_pCurrent;
}

bool CBufferStorage::Next()
{
    m_pCurrent.reset();
    m_currentName = m_names.GetNext();
    // An empty name marks the end of the list.
    return !m_currentName.isEmpty();
}

void CBufferStorage::Reload()
{
    // The name is kept, so the next GetCurrentText makes the same text's source afresh.
    m_pCurrent.reset();
}

QString CBufferStorage::GetCurrentName() const
{
    return m_currentName == SelectionName() && !m_selection.name.isEmpty() ? m_selection.name : m_currentName;
}

CClosedBufferStorage::CClosedBufferStorage(IOpenDocuments *documents, SSelectionPart selection, bool openReplaced,
                                           FileEncodingDetector detect)
    : CBufferStorage(documents)
    , m_openReplaced(openReplaced)
{
    // Set in the body because a constructor cannot initialize its base's members in its own list.
    // The current-document flag keeps its default of false, so CreateSource goes by name without a
    // call to Init.
    m_selection = std::move(selection);
    m_detect = std::move(detect);
}

std::unique_ptr<CFindText> CClosedBufferStorage::CreateFileSource(const QString &name) const
{
    if (m_pDocuments && (m_openReplaced || m_pDocuments->IsOpen(name)))
        return std::make_unique<CAppFromDiskFindText>(*m_pDocuments, name, m_detect);
    return std::make_unique<CClosedFileFindText>(name, true, m_detect);
}

void CClosedBufferStorageForThread::Init(std::map<QString, FindString> openTexts, SSelectionPart selection,
                                        FileEncodingDetector detect)
{
    m_openTexts = std::move(openTexts);
    m_selection = std::move(selection);
    m_detect = std::move(detect);
}

std::unique_ptr<CFindText> CClosedBufferStorageForThread::CreateFileSource(const QString &name) const
{
    // The name must equal the key exactly, or the disk file is read instead of the copy. A lookup
    // with find leaves the map unchanged, which concurrent callers rely on.
    auto open = m_openTexts.find(name);
    if (open != m_openTexts.end())
        return std::make_unique<CAppFindTextInThread>(open->second);
    return std::make_unique<CClosedFileFindText>(name, false, m_detect);
}

} // namespace Find
} // namespace TE
