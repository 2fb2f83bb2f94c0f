#pragma once
// A test application whose application folder is the build's (TESSEL_BIN_DIR), so that
// the plug-ins' data files are found as the program finds them, and whose user data
// folder is the one a test sets (m_sUserData, ending with "/").

#include "App/tests/TestApp.h"

#include <QApplication>
#include <QString>

class CBuildFolderApp : public CTestApplication<QApplication>
{
public:
    CBuildFolderApp(int &argc, char **argv)
        : CTestApplication<QApplication>(argc, argv)
    {}
    std::wstring GetAppPath() override { return (qEnvironmentVariable("TESSEL_BIN_DIR") + QLatin1Char('/')).toStdWString(); }
    std::wstring GetUserDataPath() override { return m_sUserData.toStdWString(); }
    QString m_sUserData;
};
