#pragma once
// What the preferences tests set up alike: a settings file in a fresh folder for each
// test case, and one run of the program over it (a settings store and a preferences
// manager on top of it, with a host that answers with both).

#include "App/App/TERegistryManager.h"
#include "App/tests/TestApp.h"
#include "Components/TEPreferences/ASManager.h"
#include "Components/TEPreferences/ColorSettings.h"
#include "Components/TEPreferences/ColorTab.h"

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>

inline QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

inline TE::SDK::SPrefColor Color(int first, int second, int flags)
{
    TE::SDK::SPrefColor color;
    color.nFirst = first;
    color.nSecond = second;
    color.nFlags = flags;
    return color;
}

// A fresh folder for each test case, with the path of the settings file in it.
class CSettingsFolder
{
public:
    bool Renew()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        return m_dir->isValid();
    }
    void Drop() { m_dir.reset(); }
    QString FilePath(const QString &name) const { return m_dir->filePath(name); }
    QString File() const { return FilePath(QStringLiteral("TesselIDE.conf")); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// An application whose preferences manager is the one under test.
class CPrefHost : public CTestApplication<CNoQtBase>
{
public:
    TE::SDK::IASManager *GetASManager() override { return m_pManager; }
    TE::SDK::IASManager *m_pManager = nullptr;
};

// One run of the program over the settings file.
template<typename Host = CPrefHost>
struct SPrefSession
{
    explicit SPrefSession(const QString &file)
    {
        store.Init(&host, L"Software\\Tessel\\TesselIDE\\", new QSettings(file, QSettings::IniFormat));
        host.SetRegistry(&store);
        manager = std::make_unique<TE::SDK::CASManager>(&host);
        host.m_pManager = manager.get();
    }

    TE::SDK::CColorSettings *Settings() const
    {
        return dynamic_cast<TE::SDK::CColorSettings *>(manager->GetColorSettings());
    }
    TE::SDK::CColorTab *Page() const { return Settings()->GetColorTab(); }

    // Declared in this order so the manager ends before the host and the store.
    CTERegistryManager store;
    Host host;
    std::unique_ptr<TE::SDK::CASManager> manager;
};
