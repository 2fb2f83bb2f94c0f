#pragma once
// The PHP package manager of the creator tests, kept off the network: a COMPOSER_HOME
// whose config.json lists only repositories the test builds and switches the public one
// off, packages laid out as folders for a path repository, and the test installer
// (with its published signature) that writes a composer.phar starting Debian's composer.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <utility>
#include <vector>

namespace ComposerTest {

// home/config.json with these repositories and the public repository off.
inline bool WriteComposerHome(const QString &home, QJsonArray repositories)
{
    if (!QDir().mkpath(home))
        return false;
    repositories.append(QJsonObject{{"packagist.org", false}});
    QFile file(home + QStringLiteral("/config.json"));
    return file.open(QIODevice::WriteOnly)
           && file.write(QJsonDocument(QJsonObject{{"repositories", repositories}}).toJson()) > 0;
}

// A path repository over every package folder below folder, copied (not linked) into
// the projects.
inline QJsonObject PathRepository(const QString &folder)
{
    return QJsonObject{{"type", "path"},
                       {"url", folder + QStringLiteral("/*")},
                       {"options", QJsonObject{{"symlink", false}}}};
}

// A package as a folder: its composer.json (name, version, extra fields) and its files.
inline bool WritePackage(const QString &folder,
                         QJsonObject json,
                         const std::vector<std::pair<QString, QByteArray>> &files)
{
    if (!QDir().mkpath(folder))
        return false;
    QFile manifest(folder + QStringLiteral("/composer.json"));
    if (!manifest.open(QIODevice::WriteOnly) || manifest.write(QJsonDocument(json).toJson()) <= 0)
        return false;
    for (const auto &entry : files) {
        const QString path = folder + QLatin1Char('/') + entry.first;
        QFile file(path);
        if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly)
            || file.write(entry.second) != entry.second.size())
            return false;
    }
    return true;
}

// The installer: writes composer.phar, which starts Debian's composer.
inline QByteArray Installer()
{
    return "<?php\n"
           "echo \"All settings correct for using Composer\\n\";\n"
           "file_put_contents('composer.phar', \"<?php require '/usr/bin/composer';\\n\");\n"
           "echo \"Composer successfully installed to: \" . getcwd() . \"/composer.phar\\n\";\n";
}

// The published signature of an installer: its SHA-384 as hex.
inline QByteArray Signature(const QByteArray &installer)
{
    return QCryptographicHash::hash(installer, QCryptographicHash::Sha384).toHex() + "\n";
}

} // namespace ComposerTest
