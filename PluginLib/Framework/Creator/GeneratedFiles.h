#pragma once
// The source files a creator command generates in an open site (modules, controllers,
// templates): header comment values that cannot end the comment, folders and files
// written one after another (UTF-8, each saved whole or not at all), the first failure
// ending the run, then the files added to the open project and opened.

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

// A value inside a PHP header comment: "*/" would end the comment and line breaks
// would end the tag line, so they become "* /" and blanks.
std::wstring HeaderValue(const std::wstring &text);

// The open project's manager, null when no project is open. A missing project model
// throws the storage's "Can't find component IPMComponent".
Portfolio::IPortfolio *OpenProject(SDK::IApplication *app);

// text saved as UTF-8 into path through QSaveFile; false when it could not be.
bool SaveUtf8File(const std::wstring &path, const std::wstring &text);

class CGeneratedFiles
{
public:
    // Starts a run: no error, no files.
    void Reset();

    // The folder with every missing parent; "Invalid path: " and the folder when it
    // cannot be made.
    bool MakeFolder(const std::wstring &folder);
    // The file holding text as UTF-8, replaced when it exists; "Invalid path: " and its
    // path when it cannot be written. listed puts its path in the list of files to open.
    bool WriteFile(const std::wstring &path, const std::wstring &text, bool listed = true);
    // A failure of the caller's own (the site folder: "Invalid path").
    void Fail(const std::wstring &error);

    bool Failed() const { return !m_sError.empty(); }
    const std::wstring &GetErrorText() const { return m_sError; }
    const std::vector<std::wstring> &GetFiles() const { return m_files; }

    // After a run without failure: the paths added to the open project, then every
    // listed file opened in order (the last one ends up active).
    void AddAndOpen(SDK::IApplication *app, const std::vector<std::wstring> &paths) const;

private:
    std::wstring m_sError;
    std::vector<std::wstring> m_files;
};

} // namespace PluginLib
} // namespace TE
