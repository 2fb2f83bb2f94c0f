#include "Components/StdComponent/RecentFilesManager.h"

#include "Interface/IPreferences.h"
#include "Interface/ITERegistryManager.h"

#include <QString>
#include <QStringList>

#include <algorithm>

using namespace TE::SDK;

namespace {

const wchar_t kRecentFilesKey[] = L"RecentFiles";
const wchar_t kWorkingFilesKey[] = L"WFiles";
const wchar_t kSize[] = L"Size";

std::wstring RecordKey(const std::wstring &listKey, size_t index)
{
    return listKey + L"/File" + std::to_wstring(index);
}

// Collapsed blocks as "startX,startY,endX,endY" joined by ";".
std::wstring CollapsedToText(const std::vector<SBlockRange> &blocks)
{
    QStringList parts;
    for (const SBlockRange &block : blocks) {
        parts << QStringLiteral("%1,%2,%3,%4")
                     .arg(block.nStartX)
                     .arg(block.nStartY)
                     .arg(block.nEndX)
                     .arg(block.nEndY);
    }
    return parts.join(QLatin1Char(';')).toStdWString();
}

std::vector<SBlockRange> CollapsedFromText(const std::wstring &text)
{
    std::vector<SBlockRange> blocks;
    const QStringList parts = QString::fromStdWString(text).split(QLatin1Char(';'),
                                                                  Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList numbers = part.split(QLatin1Char(','));
        if (numbers.size() != 4)
            continue;
        SBlockRange block;
        block.nStartX = numbers.at(0).toInt();
        block.nStartY = numbers.at(1).toInt();
        block.nEndX = numbers.at(2).toInt();
        block.nEndY = numbers.at(3).toInt();
        blocks.push_back(block);
    }
    return blocks;
}

std::vector<SRecentFileInfo> ReadRecords(ITERegistryManager *registry,
                                         const std::wstring &listKey,
                                         int limit)
{
    std::vector<SRecentFileInfo> records;
    if (!registry)
        return records;
    int count = WStringToInt(registry->GetValue(listKey, kSize));
    if (limit >= 0)
        count = std::min(count, limit);
    for (int i = 0; i < count; ++i) {
        const std::wstring key = RecordKey(listKey, static_cast<size_t>(i));
        SRecentFileInfo info;
        info.sFileName = registry->GetValue(key, L"Name");
        if (info.sFileName.empty())
            continue;
        info.sRemoteName = registry->GetValue(key, L"Remote");
        const std::wstring encoding = registry->GetValue(key, L"Encoding");
        info.nEncoding = encoding.empty() ? -1 : WStringToInt(encoding);
        info.nCaretX = WStringToInt(registry->GetValue(key, L"CaretX"));
        info.nCaretY = WStringToInt(registry->GetValue(key, L"CaretY"));
        info.bSecondGroup = WStringToInt(registry->GetValue(key, L"Second")) != 0;
        info.aCollapsed = CollapsedFromText(registry->GetValue(key, L"Collapsed"));
        records.push_back(std::move(info));
    }
    return records;
}

void WriteRecords(ITERegistryManager *registry,
                  const std::wstring &listKey,
                  const std::vector<SRecentFileInfo> &records)
{
    if (!registry)
        return;
    // Drop the old records first so that a shorter list leaves none behind.
    const int oldCount = WStringToInt(registry->GetValue(listKey, kSize));
    for (int i = 0; i < oldCount; ++i)
        registry->DeleteKey(RecordKey(listKey, static_cast<size_t>(i)));
    for (size_t i = 0; i < records.size(); ++i) {
        const SRecentFileInfo &info = records[i];
        const std::wstring key = RecordKey(listKey, i);
        registry->SetValue(key, L"Name", info.sFileName);
        registry->SetValue(key, L"Remote", info.sRemoteName);
        registry->SetValue(key, L"Encoding", std::to_wstring(info.nEncoding));
        registry->SetValue(key, L"CaretX", std::to_wstring(info.nCaretX));
        registry->SetValue(key, L"CaretY", std::to_wstring(info.nCaretY));
        registry->SetValue(key, L"Second", info.bSecondGroup ? L"1" : L"0");
        registry->SetValue(key, L"Collapsed", CollapsedToText(info.aCollapsed));
    }
    registry->SetValue(listKey, kSize, std::to_wstring(records.size()));
}

} // namespace

CRecentFilesManager::CRecentFilesManager(IApplication *app)
    : m_pApp(app)
{}

bool CRecentFilesManager::IsSamePath(const std::wstring &a, const std::wstring &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const wchar_t ca = a[i] == L'\\' ? L'/' : a[i];
        const wchar_t cb = b[i] == L'\\' ? L'/' : b[i];
        if (ca != cb)
            return false;
    }
    return true;
}

void CRecentFilesManager::SetRegistryManager(ITERegistryManager *registry)
{
    m_pRegistry = registry;
    m_aFiles = ReadRecords(m_pRegistry, kRecentFilesKey, m_nLimit);
}

std::vector<SRecentFileInfo> CRecentFilesManager::GetFiles()
{
    return m_aFiles;
}

void CRecentFilesManager::AddFile(const SRecentFileInfo &info)
{
    if (info.sFileName.empty())
        return;
    m_aFiles.erase(std::remove_if(m_aFiles.begin(),
                                  m_aFiles.end(),
                                  [&info](const SRecentFileInfo &known) {
                                      return IsSamePath(known.sFileName, info.sFileName);
                                  }),
                   m_aFiles.end());
    m_aFiles.insert(m_aFiles.begin(), info);
    if (m_aFiles.size() > static_cast<size_t>(m_nLimit))
        m_aFiles.resize(static_cast<size_t>(m_nLimit));
    SaveRecentFiles();
}

void CRecentFilesManager::SetMaxCount(int count)
{
    m_nLimit = std::max(count, 0);
    if (m_aFiles.size() > static_cast<size_t>(m_nLimit)) {
        m_aFiles.resize(static_cast<size_t>(m_nLimit));
        SaveRecentFiles();
    }
}

SRecentFileInfo CRecentFilesManager::GetFileInfo(const std::wstring &path) const
{
    for (const SRecentFileInfo &info : m_aFiles) {
        if (IsSamePath(info.sFileName, path))
            return info;
    }
    return SRecentFileInfo();
}

void CRecentFilesManager::ClampCaret(int &x, int &y, const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    y = std::clamp(y, 0, lines.size() - 1);
    QString line = lines.at(y);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    x = std::clamp(x, 0, line.size());
}

void CRecentFilesManager::SaveWorkingFiles(const std::vector<SRecentFileInfo> &files)
{
    WriteRecords(m_pRegistry, kWorkingFilesKey, files);
}

std::vector<SRecentFileInfo> CRecentFilesManager::GetWorkingFiles()
{
    return ReadRecords(m_pRegistry, kWorkingFilesKey, -1);
}

void CRecentFilesManager::SetRemoteName(const std::wstring &title, const std::wstring &remoteName)
{
    bool changed = false;
    for (SRecentFileInfo &info : m_aFiles) {
        if (IsSamePath(info.sFileName, title) && info.sRemoteName != remoteName) {
            info.sRemoteName = remoteName;
            changed = true;
        }
    }
    if (changed)
        SaveRecentFiles();
}

void CRecentFilesManager::SaveRecentFiles()
{
    WriteRecords(m_pRegistry, kRecentFilesKey, m_aFiles);
}
