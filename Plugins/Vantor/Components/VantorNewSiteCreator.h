#pragma once
// The typical-site creator: a ready 6.x site with typical pages, built without any
// download from the plug-in's data folder. It fills the existing database from the
// dump, copies the site's sources and the chosen page modules, points the settings
// file at the database and has the user's web server run the 6.x install script.

#include "Plugins/Vantor/Components/VantorProjectCreator.h"

#include <QStringList>

#include <string>

namespace TE {
namespace Vantor {

class CVantorNewSiteWizard;

class CNewSiteCreator : public CVantorProjectCreatorBase
{
public:
    explicit CNewSiteCreator(CVantorNewSiteWizard *wizard);

    // Builds the site in the folder (ending with "/"); throws CVantorExeption.
    int CreateProject(const std::wstring &folder, const std::wstring &result) override;

    // The site's sources into the target, everything below "themes/engines/savvo" left
    // out. Both folders end with "/".
    void CopySourceTree(const std::wstring &source, const std::wstring &target);
    // Each chosen module that has a folder in the source: "forum" over the site's own
    // "modules/forum", any other into a folder of its name in the modules folder.
    void CopyExtraModules(const std::wstring &source,
                          const std::wstring &modules,
                          const std::wstring &project);
    // The whole source tree into the target. Both folders end with "/".
    void CopyFolderTree(const std::wstring &source, const std::wstring &target);
    // The source tree over the target folder, made when missing; files only the target
    // has stay.
    void ReplaceFolder(const std::wstring &source, const std::wstring &target);

    // The files of the last run that could not be copied, as target paths.
    const QStringList &GetFailedCopies() const { return m_failedCopies; }

private:
    void CopyOne(const std::wstring &source, const std::wstring &target);
    // Each failed copy as an error line of the output bar.
    void ReportFailedCopies() const;

    CVantorNewSiteWizard *m_pWizard;
    QStringList m_failedCopies;
};

} // namespace Vantor
} // namespace TE
