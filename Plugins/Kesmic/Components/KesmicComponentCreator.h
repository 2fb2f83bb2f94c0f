#pragma once
// A new Kesmic component: the wizard's values and the writing of the component's files
// (site part, administrator part when asked, installation manifest) in the template
// family of the version typed: 1.5, 3 ("3." and more) or 2.5 (everything else). The
// folders go into the open project and the files open in the editor, the manifest last.

#include "KesmicExtensionFiles.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Kesmic {

class CKesmicComponentCreator
{
public:
    // The values the wizard collects.
    std::wstring name;        // N: first letter upper-case
    std::wstring loaddir;     // receives the site part
    std::wstring admindir;    // receives the administrator part
    bool needmodel = false;
    bool needadminmodel = false;
    bool createadmin = false;
    SKesmicExtensionInfo info;

    void Init(SDK::IApplication *app) { m_pApp = app; }

    // One run with the families before 3, or with version 3: the values copied from
    // the wizard's record, the files written, added and opened. False with the error
    // text set when a folder or a file cannot be made ("Invalid path" for the site
    // folder itself); nothing is opened then.
    bool CreateComponent(const CKesmicComponentCreator &values);
    bool CreateComponent3(const CKesmicComponentCreator &values);

    // Every value field of other (not the application, not the error text).
    void CopyValues(const CKesmicComponentCreator &other);
    std::wstring MakeHeader() const { return info.MakeHeader(); }

    const std::wstring &GetErrorText() const { return m_files.GetErrorText(); }
    // The files of the last run in the order they are opened.
    const std::vector<std::wstring> &GetWrittenFiles() const { return m_files.GetFiles(); }

    // n: the name in lower case.
    std::wstring LowerName() const;
    // The site folder loaddir/com_n and the administrator folder admindir/com_n.
    std::wstring SiteFolder() const;
    std::wstring AdminFolder() const;

    // The texts of the files, for the values held.
    std::wstring EntryText(bool admin) const;
    std::wstring EntryText15() const;
    std::wstring EntryText3() const;
    std::wstring ControllerText() const;
    std::wstring ControllerText3() const;
    std::wstring ModelText() const;
    std::wstring ModelText3(bool admin) const;
    std::wstring ViewText() const;
    std::wstring ViewText3(bool admin) const;
    std::wstring LayoutText() const;
    std::wstring ManifestText() const;

protected:
    // Writers: each returns the written file's path, empty after a failure.
    std::wstring WriteEntryFile(const std::wstring &folder, bool admin);
    std::wstring WriteEntryFile15(const std::wstring &folder, bool admin);
    std::wstring WriteEntryFile3(const std::wstring &folder, bool admin);
    std::wstring WriteController(const std::wstring &folder);
    std::wstring WriteController3(const std::wstring &folder);
    std::wstring WriteModel(const std::wstring &folder);
    std::wstring WriteModel3(const std::wstring &folder, bool admin);
    // view.html.php and tmpl/default.php, both listed.
    void WriteViews(const std::wstring &folder);
    void WriteViews3(const std::wstring &folder, bool admin);
    // language/en-GB/en-GB.com_n.ini, with sys the .sys.ini beside it; not listed.
    void WriteLanguageFiles(const std::wstring &folder, bool sys);
    std::wstring WriteManifest(const std::wstring &folder);
    std::wstring WriteManifest15(const std::wstring &folder);
    std::wstring WriteManifest3(const std::wstring &folder);
    void CreateAdminPart();
    void CreateAdminPart3();

private:
    enum class EFamily
    {
        V15,
        V25,
        V3
    };
    EFamily Family() const;
    bool Run(const CKesmicComponentCreator &values, bool three);
    // The folder's "views/n/view.html.php" and "views/n/tmpl/default.php".
    void WriteViewFiles(const std::wstring &folder, const std::wstring &viewText);
    // The <files> lines of a part for the family.
    std::wstring ManifestFiles(const std::wstring &indent, const std::wstring &entry, bool model) const;
    bool WriteFile(const std::wstring &path, const std::wstring &text) { return m_files.WriteFile(path, text); }
    std::wstring Written(const std::wstring &path, const std::wstring &text);

    SDK::IApplication *m_pApp = nullptr;
    bool m_bThree = false;
    CKesmicFileWriter m_files;
};

} // namespace Kesmic
} // namespace TE
