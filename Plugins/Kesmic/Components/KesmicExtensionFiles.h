#pragma once
// What the component and module creators share: the descriptive texts of an extension
// with its PHP header block, the second wizard page asking for them, the folder and
// file writing (UTF-8, each file saved whole or not at all) and the folder defaults
// taken from the open project.

#include "Framework/Creator/GeneratedFiles.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Portfolio {
class IPortfolio;
}
namespace PluginLib {
class CWizardPageWriter;
}

namespace Kesmic {

// The texts every extension's files carry.
struct SKesmicExtensionInfo
{
    std::wstring author;
    std::wstring authormail;
    std::wstring authorurl;
    std::wstring copyright;
    std::wstring license;
    std::wstring description;
    std::wstring jver;
    std::wstring package;

    // Stores a result control of that name (compared exactly); false for other names.
    bool Take(const std::wstring &name, const std::wstring &value);
    // The comment block and the direct-access guard that open every PHP file.
    std::wstring MakeHeader() const;
    // The same texts escaped for XML element content (jver too).
    SKesmicExtensionInfo Escaped() const;
    // A manifest's description lines, "\t<name>" to "\t<description>", all escaped.
    std::wstring ManifestDescription(const std::wstring &name, const std::wstring &creationDate) const;
};

using PluginLib::HeaderValue;
// Text for XML content and attribute values.
std::wstring XmlText(const std::wstring &text);

// The start of both extension wizards: the title, then the first page with a required
// name edit and a required folder edit (with its browse button), each with its hint.
struct SKesmicNamePage
{
    const wchar_t *title;
    const wchar_t *page;
    const wchar_t *desc;
    const wchar_t *nameLabel;
    const wchar_t *nameEdit;
    const wchar_t *nameHint;
    const wchar_t *folderLabel;
    const wchar_t *folderHint;
};
void BeginNamePage(PluginLib::CWizardPageWriter &writer, const SKesmicNamePage &page, const std::wstring &folder);
// The second page of both extension wizards: version, package, author and the rest.
void BuildInfoPage(PluginLib::CWizardPageWriter &writer, const std::wstring &name, const std::wstring &desc);
// The detected release of the open site, or "3.6.5".
std::wstring DefaultKesmicVersion();
using PluginLib::OpenProject;

// The index file that keeps a folder's listing away: folder + "/index.html".
// False when the file cannot be written.
bool WriteIndexHtml(const std::wstring &folder);

// Writes an extension's files one after another; the first folder or file that cannot
// be made ends the run with "Invalid path: " and its path in the error text. Every
// folder gets its index file.
class CKesmicFileWriter : public PluginLib::CGeneratedFiles
{
public:
    // The folder with every missing parent and its index file.
    bool MakeFolder(const std::wstring &folder);
};

} // namespace Kesmic
} // namespace TE
