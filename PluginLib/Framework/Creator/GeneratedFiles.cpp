/*
 * Carries one generation run from text to opened documents. WriteFile saves through SaveUtf8File
 * and lists the path, and the first error stays in m_sError, which makes MakeFolder, WriteFile and
 * AddAndOpen do nothing until Reset. AddAndOpen belongs at the end of the run, since it opens what
 * WriteFile has listed by then.
 */
#include "Framework/Creator/GeneratedFiles.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IPortfolio.h"
#include "Lib/ZipArchive.h"
#include "PluginLib/ComponentQuery.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QString>

namespace TE {
namespace PluginLib {

std::wstring HeaderValue(const std::wstring &text)
{
    std::wstring value;
    value.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // Only the star is rewritten; the slash after it is copied on the next turn, so the two
        // end up with a blank between them. A "\r\n" pair gives two blanks.
        if (c == L'\n' || c == L'\r')
            value += L' ';
        else if (c == L'*' && i + 1 < text.size() && text[i + 1] == L'/')
            value += L"* ";
        else
            value += c;
    }
    return value;
}

Portfolio::IPortfolio *OpenProject(SDK::IApplication *app)
{
    if (!app)
        return nullptr;
    Portfolio::IPortfolio *projects = SDK::QueryComponent<Portfolio::IPMComponent>(app, L"IPMComponent")->GetPortfolio();
    return projects && projects->IsProjectOpen() ? projects : nullptr;
}

bool SaveUtf8File(const std::wstring &path, const std::wstring &text)
{
    QSaveFile file(QString::fromStdWString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QString::fromStdWString(text).toUtf8();
    // After a short write commit is not reached, and QSaveFile drops its temporary file when
    // destroyed, so an older file at path survives.
    return file.write(bytes) == bytes.size() && file.commit();
}

void CGeneratedFiles::Reset()
{
    m_sError.clear();
    m_files.clear();
}

void CGeneratedFiles::Fail(const std::wstring &error)
{
    // Later errors are ignored. An empty text would not count as a failure, because Failed only
    // looks at whether m_sError is empty.
    if (m_sError.empty())
        m_sError = error;
}

bool CGeneratedFiles::MakeFolder(const std::wstring &folder)
{
    if (Failed())
        return false;
    if (!QFileInfo(QString::fromStdWString(folder)).isDir() && !Base::MakePath(folder)) {
        Fail(L"Invalid path: " + folder);
        return false;
    }
    return true;
}

bool CGeneratedFiles::WriteFile(const std::wstring &path, const std::wstring &text, bool listed)
{
    if (Failed())
        return false;
    if (!SaveUtf8File(path, text)) {
        Fail(L"Invalid path: " + path);
        return false;
    }
    if (listed)
        m_files.push_back(path);
    return true;
}

void CGeneratedFiles::AddAndOpen(SDK::IApplication *app, const std::vector<std::wstring> &paths) const
{
    if (Failed() || !app)
        return;
    // Without an open project only the insertion is skipped; the listed files are still opened.
    if (Portfolio::IPortfolio *projects = OpenProject(app)) {
        for (const std::wstring &path : paths)
            projects->InsertPath(path);
    }
    if (SDK::IDocManager *documents = app->GetDocManager()) {
        for (const std::wstring &path : m_files)
            documents->OpenFile(path, nullptr);
    }
}

} // namespace PluginLib
} // namespace TE
