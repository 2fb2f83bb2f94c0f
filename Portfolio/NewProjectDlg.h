#pragma once
// The new-project dialog: the project type, name, location, own folder and debugging
// address; it computes the project folder and a suggested address while the user types.

#include "Interface/IPortfolio.h"
#include "Lib/DialogWithOnlineHelp.h"

#include <QListWidget>
#include <QListWidgetItem>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace TE {
namespace Portfolio {

class CNewProjectDlg;

// One row of the template list: its project type.
class QPrjTemplateListItem : public QListWidgetItem
{
public:
    QPrjTemplateListItem(const QIcon &icon, const QString &text, boost::shared_ptr<IProjectType> type)
        : QListWidgetItem(icon, text)
        , m_type(std::move(type))
    {}
    boost::shared_ptr<IProjectType> GetProjectType() const { return m_type; }

private:
    boost::shared_ptr<IProjectType> m_type;
};

// The template list: every click on an item and every key tells the dialog.
class CPrjTemplateListCtrl : public QListWidget
{
    Q_OBJECT
public:
    explicit CPrjTemplateListCtrl(CNewProjectDlg *dialog);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    CNewProjectDlg *m_pDialog;
};

class CNewProjectDlg : public CDialogWithOnlineHelp
{
    Q_OBJECT
public:
    CNewProjectDlg(IPortfolio *model, QWidget *parent, const QString &location, const QString &name);
    ~CNewProjectDlg() override;

    std::wstring GetProjectFolder() const { return m_projectFolder; }
    std::wstring GetProjectName() const { return m_projectName; }
    std::wstring GetTemplateName() const { return m_templateName; }
    std::wstring GetProjectUrl() const { return m_projectUrl; }

    void OnTemplateChanged();
    void UpdateNewFolderCheck();
    void UpdateProjectPath();

    // The project folder of a location and a name: the location with one separator, the
    // name and "/" when the project gets its own folder.
    static std::wstring ComposeProjectFolder(const std::wstring &location,
                                             const std::wstring &name,
                                             bool newFolder);
    // How the path label shows a folder: one of more than 60 characters keeps its first
    // three and its characters from the 55th on.
    static QString ShortenedFolder(const std::wstring &folder);
    // The address a folder below the reference folder gets; empty when it is not below.
    static std::wstring DerivedAddress(const std::wstring &defaultAddress,
                                       const std::wstring &reference,
                                       const std::wstring &folder);
    // A server address trimmed of spaces, with "http://" in front when it names no scheme.
    static std::wstring NormalisedAddress(const std::wstring &value);

public slots:
    void accept() override;
    void OnNameEdited(const QString &text);
    void OnPathEdited(const QString &text);
    void OnBrowseBtnClicked(bool);
    void OnCheckNewFolderBtnClicked(int);

private:
    void Warn(const QString &message);

    IPortfolio *m_pModel;
    std::vector<boost::shared_ptr<IProjectType>> m_types;
    std::wstring m_projectName;
    std::wstring m_location;
    std::wstring m_templateName;
    std::wstring m_projectUrl;
    std::wstring m_projectFolder;
    std::wstring m_shownPath;
    std::wstring m_defaultAddress;
    std::wstring m_reference;
    int m_newFolder = 0;

    CPrjTemplateListCtrl *m_pList;
    QLineEdit *m_pName;
    QLineEdit *m_pLocation;
    QLineEdit *m_pUrl;
    QLabel *m_pPath;
    QLabel *m_pPicture;
    QLabel *m_pDescription;
    QCheckBox *m_pNewFolder;
    QPushButton *m_pBrowse;
};

} // namespace Portfolio
} // namespace TE
