#pragma once
// What the project-creator tests share: text conversions, whole files and a folder's
// tree as text.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <string>

namespace CreatorTest {

inline QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

inline std::wstring W(const QString &text)
{
    return text.toStdWString();
}

inline QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every file, folder and link below folder, relative, sorted; a file as "name=bytes",
// a folder as "name/", a link as "name->target".
inline QStringList Tree(const QString &folder)
{
    QStringList items;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString name = QDir(folder).relativeFilePath(path);
        if (info.isSymLink())
            items << name + QStringLiteral("->") + info.symLinkTarget();
        else if (info.isDir())
            items << name + QLatin1Char('/');
        else
            items << name + QLatin1Char('=') + QString::fromUtf8(ReadFile(path));
    }
    items.sort();
    return items;
}

// The files below folder, relative, sorted (no folders).
inline QStringList FileList(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// php -l over the file: empty when it passes, else what php said.
inline QString PhpLint(const QString &path)
{
    QProcess php;
    php.setProcessChannelMode(QProcess::MergedChannels);
    php.start(QStringLiteral("php"), {QStringLiteral("-l"), path});
    if (!php.waitForFinished(60000))
        return QStringLiteral("php -l did not finish");
    return php.exitStatus() == QProcess::NormalExit && php.exitCode() == 0 ? QString() : QString::fromUtf8(php.readAll());
}

} // namespace CreatorTest
