#include "BufferStorage.h"

#include "FindOutput.h"

namespace TE {
namespace Find {

CAppFromDiskFindText::CAppFromDiskFindText(IOpenDocuments &documents, const QString &name, FindString text)
    : m_documents(documents)
    , m_name(name)
{
    SetText(std::move(text));
}

EWriteBack CAppFromDiskFindText::ReplaceWholeText(const FindString &text, const std::vector<SReplacement> &replacements)
{
    (void)replacements;
    return m_documents.ReplaceWholeText(m_name, text) ? EWriteBack::Written : EWriteBack::CannotWrite;
}

CClosedBufferStorage::CClosedBufferStorage(IOpenDocuments *documents, SSelectionPart selection)
    : m_pDocuments(documents)
{
    m_selection = std::move(selection);
}

std::unique_ptr<CFindText> CClosedBufferStorage::CreateFileSource(const QString &name) const
{
    FindString text;
    if (m_pDocuments && m_pDocuments->GetText(name, text))
        return std::make_unique<CAppFromDiskFindText>(*m_pDocuments, name, std::move(text));
    return std::make_unique<CClosedFileFindText>(name, true);
}

void CClosedBufferStorageForThread::Init(std::map<QString, FindString> openTexts, SSelectionPart selection)
{
    m_openTexts = std::move(openTexts);
    m_selection = std::move(selection);
}

FindString ShownName(const QString &name, const SSelectionPart &selection)
{
    return name == QString::fromWCharArray(kSelectionName) && selection.valid ? FromQString(selection.name)
                                                                             : FromQString(name);
}

std::unique_ptr<CFindText> CClosedBufferStorageForThread::CreateFileSource(const QString &name) const
{
    auto open = m_openTexts.find(name);
    if (open != m_openTexts.end())
        return std::make_unique<CAppFindTextInThread>(open->second);
    return std::make_unique<CClosedFileFindText>(name, false);
}

std::unique_ptr<CPartOfBuffer> CBufferStorage::CreatePartSource() const
{
    if (!m_selection.valid)
        throw CNoBuffer();
    return std::make_unique<CPartOfBuffer>(m_selection.text, m_selection.start, m_selection.end);
}

std::unique_ptr<CFindText> CBufferStorage::CreateSource(const QString &name) const
{
    if (name == QString::fromWCharArray(kSelectionName))
        return CreatePartSource();
    return CreateFileSource(name);
}

} // namespace Find
} // namespace TE
