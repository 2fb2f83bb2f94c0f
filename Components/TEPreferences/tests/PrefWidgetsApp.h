#pragma once
// The running application of the preference widget tests: a QApplication that answers
// with a settings store over a file in a fresh folder, a real preferences manager and
// the real control service. Message boxes and choosers are answered from queues.

#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"
#include "Components/TEPreferences/ASManager.h"
#include "Controls/ControlService.h"
#include "Lib/Choosers.h"
#include "Lib/MessageBox.h"

#include <QMessageBox>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class CPrefWidgetsApp : public CTestApp
{
public:
    CPrefWidgetsApp(int &argc, char **argv)
        : CTestApp(argc, argv)
    {}

    TE::SDK::IASManager *GetASManager() override { return m_pManager.get(); }
    Controls::IControlService *GetControlService() override { return &m_service; }

    // A new settings file and a new manager over it; the old ones end first.
    bool Renew()
    {
        m_pManager.reset();
        m_pStore.reset();
        m_pDir = std::make_unique<QTemporaryDir>();
        if (!m_pDir->isValid())
            return false;
        OpenStore();
        m_pManager = std::make_unique<TE::SDK::CASManager>(this);
        boxes.clear();
        answers.clear();
        choices.clear();
        chooserCaptions.clear();
        TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
            boxes << title + QLatin1Char('|') + text;
            return answers.isEmpty() ? int(QMessageBox::No) : answers.takeFirst();
        });
        TE::Base::SetChooserAnswerer(
            [this](TE::Base::ChooserKind, const QString &caption, const QString &) {
                chooserCaptions << caption;
                return choices.isEmpty() ? QString() : choices.takeFirst();
            });
        return true;
    }

    // A second store over the same file, as a later run of the program would read it.
    void OpenStore()
    {
        m_pStore = std::make_unique<CTERegistryManager>();
        m_pStore->Init(
            this, L"Software\\Tessel\\TesselIDE\\", new QSettings(File(), QSettings::IniFormat));
        SetRegistry(m_pStore.get());
    }

    QString File() const { return m_pDir->filePath(QStringLiteral("TesselIDE.conf")); }
    TE::SDK::CASManager *Manager() const { return m_pManager.get(); }
    CTERegistryManager *Store() const { return m_pStore.get(); }
    QString Stored(const std::wstring &name) const
    {
        return QString::fromStdWString(m_pStore->GetValue(L"Variables", name));
    }

    QStringList boxes;
    QList<int> answers;
    QStringList choices;
    QStringList chooserCaptions;

private:
    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<CTERegistryManager> m_pStore;
    std::unique_ptr<TE::SDK::CASManager> m_pManager;
    Controls::CControlService m_service;
};

inline CPrefWidgetsApp *PrefApp()
{
    return static_cast<CPrefWidgetsApp *>(QCoreApplication::instance());
}

#define TESSEL_PREF_WIDGETS_MAIN(TestClass)                                                        \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        CPrefWidgetsApp app(argc, argv);                                                           \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
