#pragma once
// A test application whose application folder is a temporary one, so that data files of
// the test lie under its "Plugins/".

#include "App/tests/TestApp.h"

#include <QApplication>
#include <QTemporaryDir>

class CFolderApp final : public CTestApplication<QApplication>
{
public:
    CFolderApp(int &argc, char **argv)
        : CTestApplication<QApplication>(argc, argv)
    {}
    std::wstring GetAppPath() override { return (m_dir.path() + QLatin1Char('/')).toStdWString(); }
    QString Folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

inline CFolderApp *App()
{
    return dynamic_cast<CFolderApp *>(TE::SDK::GetApplication());
}
