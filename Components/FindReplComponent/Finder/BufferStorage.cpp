#include "BufferStorage.h"

#include "FindOutput.h"

namespace TE {
namespace Find {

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

std::unique_ptr<CPartOfBuffer> CClosedBufferStorageForThread::CreatePartSource() const
{
    if (!m_selection.valid)
        throw CNoBuffer();
    return std::make_unique<CPartOfBuffer>(m_selection.text, m_selection.start, m_selection.end);
}

std::unique_ptr<CFindText> CClosedBufferStorageForThread::CreateSource(const QString &name) const
{
    if (name == QString::fromWCharArray(kSelectionName))
        return CreatePartSource();
    return CreateFileSource(name);
}

} // namespace Find
} // namespace TE
