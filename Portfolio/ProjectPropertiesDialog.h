#pragma once
// The project properties dialog: the project variables of the open project, read when
// it is built and written back on OK.

#include "Lib/DialogWithOnlineHelp.h"

#include <QListWidget>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace TE {
namespace SDK {
class IPreferenceVariable;
}
namespace Portfolio {

class CPortfolio;

// The libraries list; Delete removes the current item.
class CLibsListBox : public QListWidget
{
    Q_OBJECT
public:
    using QListWidget::QListWidget;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class CProjectPropertiesDialog : public CDialogWithOnlineHelp
{
    Q_OBJECT
public:
    // The variables are the project model's own; those it lacks come from the preferences.
    CProjectPropertiesDialog(QWidget *parent, CPortfolio *model);
    ~CProjectPropertiesDialog() override;

    // The items a libraries value gives: pieces before a ";" trimmed, a last piece kept
    // as it stands, empty pieces dropped.
    static QStringList SplitLibraries(const QString &value);

public slots:
    void accept() override;
    void OnBnClickedAddLibBtn(bool);
    void OnBnClickedRemoveLibBtn(bool);

private:
    SDK::IPreferenceVariable *Variable(const wchar_t *name) const;

    CPortfolio *m_pModel;
    QLineEdit *m_pUrl;
    QLineEdit *m_pHomeUrl;
    CLibsListBox *m_pLibs;
    QComboBox *m_pConnection;
    QLineEdit *m_pFtpDir;
    QCheckBox *m_pUpload;
    QComboBox *m_pLanguage;
};

} // namespace Portfolio
} // namespace TE
