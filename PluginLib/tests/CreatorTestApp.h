#pragma once
// The test application of the project-creator tests: a user data folder of the test's
// own, and the build tree's program folder unless a test sets one.

#include "App/tests/TestApp.h"

#include <QApplication>
#include <QString>

class CCreatorTestApp : public CTestApplication<QApplication>
{
public:
    CCreatorTestApp(int &argc, char **argv)
        : CTestApplication<QApplication>(argc, argv)
    {}
    std::wstring GetAppPath() override
    {
        return m_sAppPath.isEmpty()
                   ? (qEnvironmentVariable("TESSEL_BIN_DIR") + QLatin1Char('/')).toStdWString()
                   : m_sAppPath.toStdWString();
    }
    std::wstring GetUserDataPath() override { return m_sUserData.toStdWString(); }
    QString m_sUserData;
    QString m_sAppPath; // empty: the build tree's
};

inline CCreatorTestApp *App()
{
    return static_cast<CCreatorTestApp *>(qApp);
}
