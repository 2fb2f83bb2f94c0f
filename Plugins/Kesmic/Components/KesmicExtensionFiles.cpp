/*
 * Supplies the pieces that extension wizards and generators have in common: the info page, the
 * storing of its values, and the header, manifest and index texts made from them. The edit names
 * written by BuildInfoPage come back through Take into the fields, and MakeHeader and
 * ManifestDescription later turn those fields into file text. Values are held as typed and are
 * escaped only when they are written out.
 */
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
    // Member pointers run parallel to the names array below: the same index must mean the same
    // field in both. A new field needs an entry in each, at the same place.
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

// The values go through HeaderValue, not XmlText, because they land in a PHP comment. The result
// holds no opening PHP tag, so that has to come before it.
std::wstring SKesmicExtensionInfo::MakeHeader() const
{
    return L"/**\n* @package " + HeaderValue(package) + L"\n* @author " + HeaderValue(author) + L"\n* @website "
           + HeaderValue(authorurl) + L"\n* @email " + HeaderValue(authormail) + L"\n* @copyright "
           + HeaderValue(copyright) + L"\n* @license " + HeaderValue(license)
           + L"\n**/\n\n// no direct access\ndefined('_JEXEC') or die('Restricted access');\n\n";
}

// Returns a copy and leaves the held values raw, as MakeHeader needs them. Calling it on an
// escaped copy would escape the ampersands a second time.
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
    // The name and the date are not fields of this struct, so they are escaped one by one below.
    // The extension's own version is fixed at 1.0; jver is the Kesmic version and is not written
    // here.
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
    // The name edit's control name comes from the page description, while the folder edit is
    // called "loaddir" for each caller; result readers must look for exactly these names.
    writer.AddEdit(page.nameEdit, std::wstring());
    writer.AddLabel(page.nameHint, false, false, true);
    writer.BeginLine();
    writer.AddLabel(page.folderLabel, true);
    writer.BeginLine();
    writer.AddEdit(L"loaddir", folder);
    // Takes the same control name as the edit above, which ties the button to that edit.
    writer.AddBrowse(L"loaddir");
    writer.AddLabel(page.folderHint, false, false, true);
}

void BuildInfoPage(PluginLib::CWizardPageWriter &writer, const std::wstring &name, const std::wstring &desc)
{
    writer.BeginPage(L"Info", name, desc, true);
    // The edit names must match those in SKesmicExtensionInfo::Take, or the typed value is not
    // stored. The value is a wstring and not a pointer because DefaultKesmicVersion returns a
    // temporary.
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
    // The fallback starts with "3.", so an unchanged version field leads the component wizard to
    // its version-3 generator.
    return detected.empty() ? std::wstring(L"3.6.5") : detected;
}

bool WriteIndexHtml(const std::wstring &folder)
{
    return PluginLib::SaveUtf8File(folder + L"/index.html", L"<html><body bgcolor=\"#FFFFFF\"></body></html>");
}

bool CKesmicFileWriter::MakeFolder(const std::wstring &folder)
{
    // The base class makes the folder first, since the index file needs it to exist. On failure
    // nothing more is written here.
    if (!CGeneratedFiles::MakeFolder(folder))
        return false;
    if (!WriteIndexHtml(folder)) {
        // Records the error text before returning false; the folder itself stays on disk.
        Fail(L"Invalid path: " + folder + L"/index.html");
        return false;
    }
    return true;
}

} // namespace Kesmic
} // namespace TE
