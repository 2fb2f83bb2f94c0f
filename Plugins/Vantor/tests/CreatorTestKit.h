#pragma once
// What the creator tests share: the test application with its own program and user
// data folders, "php -S" serving a site folder, and small file helpers.
#include "App/tests/TestApp.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/PhpServer.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>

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

// An attribute value between single quotes, as the dialog's result holds it.
inline QString Attr(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    return escaped.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
}

// Every path below the folder, relative, sorted.
inline QStringList Files(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder,
                    QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

inline QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using CreatorTest::PhpLint;
