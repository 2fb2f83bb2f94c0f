#include "KesmicExtensionFiles.h"

#include "KesmicRelease.h"

#include "Framework/Creator/WizardPageWriter.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IPortfolio.h"
#include "Lib/ZipArchive.h"
#include "PluginLib/ComponentQuery.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QString>

namespace TE {
namespace Kesmic {

bool SKesmicExtensionInfo::Take(const std::wstring &name, const std::wstring &value)
{
    std::wstring SKesmicExtensionInfo::*const fields[] = {
        &SKesmicExtensionInfo::author,  &SKesmicExtensionInfo::authormail, &SKesmicExtensionInfo::authorurl,
        &SKesmicExtensionInfo::copyright, &SKesmicExtensionInfo::license, &SKesmicExtensionInfo::description,
        &SKesmicExtensionInfo::jver,    &SKesmicExtensionInfo::package};
    const wchar_t *const names[] = {L"author",  L"authormail",  L"authorurl", L"copyright",
                                    L"license", L"description", L"jver",      L"package"};
    for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i) {
        if (name == names[i]) {
            this->*fields[i] = value;
            return true;
        }
    }
    return false;
}

std::wstring SKesmicExtensionInfo::MakeHeader() const
{
    return L"/**\n* @package " + HeaderValue(package) + L"\n* @author " + HeaderValue(author) + L"\n* @website "
           + HeaderValue(authorurl) + L"\n* @email " + HeaderValue(authormail) + L"\n* @copyright "
           + HeaderValue(copyright) + L"\n* @license " + HeaderValue(license)
           + L"\n**/\n\n// no direct access\ndefined('_JEXEC') or die('Restricted access');\n\n";
}

SKesmicExtensionInfo SKesmicExtensionInfo::Escaped() const
{
    SKesmicExtensionInfo escaped;
    escaped.author = XmlText(author);
    escaped.authormail = XmlText(authormail);
    escaped.authorurl = XmlText(authorurl);
    escaped.copyright = XmlText(copyright);
    escaped.license = XmlText(license);
    escaped.description = XmlText(description);
    escaped.jver = XmlText(jver);
    escaped.package = XmlText(package);
    return escaped;
}

std::wstring SKesmicExtensionInfo::ManifestDescription(const std::wstring &name, const std::wstring &creationDate) const
{
    const SKesmicExtensionInfo escaped = Escaped();
    return L"\t<name>" + XmlText(name) + L"</name>\n"
           L"\t<author>" + escaped.author + L"</author>\n"
           L"\t<creationDate>" + XmlText(creationDate) + L"</creationDate>\n"
           L"\t<copyright>" + escaped.copyright + L"</copyright>\n"
           L"\t<license>" + escaped.license + L"</license>\n"
           L"\t<authorEmail>" + escaped.authormail + L"</authorEmail>\n"
           L"\t<authorUrl>" + escaped.authorurl + L"</authorUrl>\n"
           L"\t<version>1.0</version>\n"
           L"\t<description>" + escaped.description + L"</description>\n";
}

std::wstring HeaderValue(const std::wstring &text)
{
    std::wstring value;
    value.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\n' || c == L'\r')
            value += L' ';
        else if (c == L'*' && i + 1 < text.size() && text[i + 1] == L'/')
            value += L"* ";
        else
            value += c;
    }
    return value;
}

std::wstring XmlText(const std::wstring &text)
{
    return PluginLib::CWizardPageWriter::Escape(text);
}

void BeginNamePage(PluginLib::CWizardPageWriter &writer, const SKesmicNamePage &page, const std::wstring &folder)
{
    writer.SetTitle(page.title, L"Plugins/KesmicData/kesmic_head.gif");
    writer.BeginPage(L"General", page.page, page.desc);
    writer.BeginLine();
    writer.AddLabel(page.nameLabel, true);
    writer.BeginLine();
    writer.AddEdit(page.nameEdit, std::wstring());
    writer.AddLabel(page.nameHint, false, false, true);
    writer.BeginLine();
    writer.AddLabel(page.folderLabel, true);
    writer.BeginLine();
    writer.AddEdit(L"loaddir", folder);
    writer.AddBrowse(L"loaddir");
    writer.AddLabel(page.folderHint, false, false, true);
}

void BuildInfoPage(PluginLib::CWizardPageWriter &writer, const std::wstring &name, const std::wstring &desc)
{
    writer.BeginPage(L"Info", name, desc, true);
    const struct
    {
        const wchar_t *label;
        const wchar_t *edit;
        std::wstring value;
    } rows[] = {
        {L"Kesmic! version:", L"jver", DefaultKesmicVersion()},
        {L"Package:", L"package", L"Author"},
        {L"Author:", L"author", std::wstring()},
        {L"Author e-mail:", L"authormail", std::wstring()},
        {L"Author url:", L"authorurl", std::wstring()},
        {L"Copyright:", L"copyright", std::wstring()},
        {L"License:", L"license", std::wstring()},
        {L"Description:", L"description", std::wstring()},
    };
    for (const auto &row : rows) {
        writer.BeginLine();
        writer.AddLabel(row.label);
        writer.BeginLine();
        writer.AddEdit(row.edit, row.value);
    }
}

std::wstring DefaultKesmicVersion()
{
    const std::wstring detected = GetDetectedKesmicRelease();
    return detected.empty() ? std::wstring(L"3.6.5") : detected;
}

Portfolio::IPortfolio *OpenProject(SDK::IApplication *app)
{
    if (!app)
        return nullptr;
    Portfolio::IPortfolio *projects = SDK::QueryComponent<Portfolio::IPMComponent>(app, L"IPMComponent")->GetPortfolio();
    return projects && projects->IsProjectOpen() ? projects : nullptr;
}

namespace {

bool SaveUtf8(const std::wstring &path, const std::wstring &text)
{
    QSaveFile file(QString::fromStdWString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QString::fromStdWString(text).toUtf8();
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

bool WriteIndexHtml(const std::wstring &folder)
{
    return SaveUtf8(folder + L"/index.html", L"<html><body bgcolor=\"#FFFFFF\"></body></html>");
}

void CKesmicFileWriter::Reset()
{
    m_sError.clear();
    m_files.clear();
}

void CKesmicFileWriter::Fail(const std::wstring &error)
{
    if (m_sError.empty())
        m_sError = error;
}

bool CKesmicFileWriter::MakeFolder(const std::wstring &folder)
{
    if (Failed())
        return false;
    if (!QFileInfo(QString::fromStdWString(folder)).isDir() && !Base::MakePath(folder)) {
        Fail(L"Invalid path: " + folder);
        return false;
    }
    if (!WriteIndexHtml(folder)) {
        Fail(L"Invalid path: " + folder + L"/index.html");
        return false;
    }
    return true;
}

bool CKesmicFileWriter::WriteFile(const std::wstring &path, const std::wstring &text, bool listed)
{
    if (Failed())
        return false;
    if (!SaveUtf8(path, text)) {
        Fail(L"Invalid path: " + path);
        return false;
    }
    if (listed)
        m_files.push_back(path);
    return true;
}

void CKesmicFileWriter::AddAndOpen(SDK::IApplication *app, const std::vector<std::wstring> &folders) const
{
    if (Failed() || !app)
        return;
    if (Portfolio::IPortfolio *projects = OpenProject(app)) {
        for (const std::wstring &folder : folders)
            projects->InsertPath(folder);
    }
    if (SDK::IDocManager *documents = app->GetDocManager()) {
        for (const std::wstring &path : m_files)
            documents->OpenFile(path, nullptr);
    }
}

} // namespace Kesmic
} // namespace TE
