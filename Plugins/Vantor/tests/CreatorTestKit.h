#pragma once
// What the creator tests share: the test application with its own program and user
// data folders (CreatorTestApp.h), "php -S" serving a site folder, and small file helpers.
#include "PluginLib/tests/CreatorTestApp.h"
#include "PluginLib/tests/CreatorTestHelpers.h"
#include "PluginLib/tests/PhpServer.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>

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
