#pragma once
// The main frame of the download wizard tests: it runs the real wizard dialog offscreen
// and works it as the user does.

#include "App/MainFrame/WizardDlg.h"
#include "App/tests/TestFrame.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

#include <functional>

// The wizard dialog as the user works it: what it shows is noted, then the folder is
// typed, the boxes set, a version clicked and Finish pressed (or the dialog cancelled).
class CDownloadFrame : public CTestFrame
{
public:
    std::wstring RunHTMLWizard(std::wstring xml, TE::SDK::IWizardHandler *handler) override
    {
        page = QString::fromStdWString(xml);
        CWizardDlg dialog(TE::SDK::GetApplication(), xml, handler, nullptr);
        dialog.show();
        description = dialog.HeaderDescription();
        shown.clear();
        for (QLineEdit *edit : dialog.PageControls<QLineEdit>())
            shown << QStringLiteral("edit ") + edit->objectName() + QLatin1Char('=') + edit->text();
        for (QRadioButton *radio : dialog.PageControls<QRadioButton>())
            shown << QStringLiteral("radio ") + radio->text()
                         + (radio->isChecked() ? QStringLiteral("*") : QString());
        for (QCheckBox *box : dialog.PageControls<QCheckBox>())
            shown << QStringLiteral("box ") + box->objectName() + QLatin1Char('=') + box->text()
                         + (box->isChecked() ? QStringLiteral("*") : QString());
        if (whileOpen)
            whileOpen();
        if (!finish) {
            dialog.reject();
            return std::wstring();
        }
        for (QLineEdit *edit : dialog.PageControls<QLineEdit>()) {
            if (edit->objectName() == QLatin1String("loaddir") && typeFolder)
                edit->setText(folder);
        }
        if (setBoxes) {
            for (QCheckBox *box : dialog.PageControls<QCheckBox>()) {
                if (box->isChecked() != boxes.contains(box->objectName()))
                    box->click();
            }
        }
        for (QRadioButton *radio : dialog.PageControls<QRadioButton>()) {
            if (radio->text() == version)
                radio->click();
        }
        dialog.FinishButton()->click();
        stayedOpen = dialog.isVisible();
        if (stayedOpen)
            dialog.reject();
        return std::wstring();
    }

    void Reset()
    {
        finish = true;
        typeFolder = true;
        setBoxes = false;
        boxes.clear();
        version.clear();
        folder.clear();
        whileOpen = nullptr;
        stayedOpen = false;
        page.clear();
        description.clear();
        shown.clear();
    }

    bool finish = true;
    bool typeFolder = true;
    QString folder;
    bool setBoxes = false;
    QStringList boxes;
    QString version;
    std::function<void()> whileOpen;
    // What the last run showed.
    QString page;
    QString description;
    QStringList shown;
    bool stayedOpen = false;
};
