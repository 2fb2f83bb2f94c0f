#pragma once
// What the transfer tests share: a project tree with the files that tend to break
// transfers, the list of transfers the upload command makes of it, and a record of the
// lines a transfer reports.

#include "Interface/IExplorer.h"
#include "Outside/Dirview/FileTransfer.h"
#include "Outside/Dirview/tests/TestServers.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>

namespace TestKit {

struct CLines
{
    QMutex mutex;
    QStringList lines;
    void Add(const QString &line)
    {
        QMutexLocker lock(&mutex);
        lines << line;
    }
    QStringList Take()
    {
        QMutexLocker lock(&mutex);
        QStringList out = lines;
        lines.clear();
        return out;
    }
    void Attach(TE::Dirview::CFileTransfer &transfer)
    {
        transfer.SetLineSink([this](const QString &line, bool) { Add(line); });
    }
};

// Lets the transfer's list run to its end (events handled meanwhile, as the host-key and
// password questions need); false when it is still busy after two minutes.
inline bool Wait(TE::Dirview::CFileTransfer &transfer)
{
    QElapsedTimer timer;
    timer.start();
    while (transfer.IsBusy() && timer.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    return !transfer.IsBusy();
}

inline QByteArray BinaryBytes()
{
    QByteArray bytes;
    for (int round = 0; round < 64; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.append(char((b * 7 + round) & 0xff));
    return bytes + QByteArray("\r\n\0\r", 4);
}

// 50 MiB of varied bytes, ten times what a CSmallDisk holds.
inline QByteArray FiftyMiB()
{
    QByteArray bytes = BinaryBytes().repeated(800);
    while (bytes.size() < 50 * 1024 * 1024)
        bytes += bytes;
    bytes.truncate(50 * 1024 * 1024);
    return bytes;
}

// Relative path -> bytes; folders end with "/".
inline QMap<QString, QByteArray> ProjectFiles()
{
    return {
        {QStringLiteral("index.php"), QByteArray("<?php echo 1;\n")},
        {QStringLiteral("a/b/c/deep.php"), QByteArray("<?php // deep\r\n")},
        {QStringLiteral("bin/data.bin"), BinaryBytes()},
        {QStringLiteral("dir with space/na\u00efve \u0444\u0430\u0439\u043b \u00e9.php"), QByteArray("<?php // \xc3\xa9\n")},
        {QStringLiteral("empty.txt"), QByteArray()},
        {QStringLiteral("emptydir/"), QByteArray()},
    };
}

inline void MakeProject(const QString &folder)
{
    const auto files = ProjectFiles();
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it.key().endsWith(QLatin1Char('/')))
            QDir().mkpath(folder + QLatin1Char('/') + it.key());
        else
            TestServers::WriteFile(folder + QLatin1Char('/') + it.key(), it.value());
    }
}

// The files and folders below folder, relative, folders with a trailing "/".
inline QStringList Listing(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString rel = QDir(folder).relativeFilePath(it.filePath());
        out << (it.fileInfo().isDir() ? rel + QLatin1Char('/') : rel);
    }
    out.sort();
    return out;
}

// As the upload command hands it over: the remote root first, then every folder before
// its content, remote paths the root followed by "/" and the relative path.
inline TE::SDK::TransferList UploadList(const QString &project, const QString &root)
{
    TE::SDK::TransferList items;
    items.push_back({root.toStdWString(), root.toStdWString(), 1});
    QStringList entries = Listing(project);
    for (QString rel : entries) {
        const bool folder = rel.endsWith(QLatin1Char('/'));
        if (folder)
            rel.chop(1);
        items.push_back({(project + QLatin1Char('/') + rel).toStdWString(),
                         (root + QLatin1Char('/') + rel).toStdWString(),
                         folder ? 1 : 0});
    }
    return items;
}

// The download command's list for one remote file below root: the local folder, every
// folder on the way, the file.
inline TE::SDK::TransferList DownloadOne(const QString &local, const QString &root, const QString &relative)
{
    TE::SDK::TransferList items;
    items.push_back({local.toStdWString(), std::wstring(), 1});
    const QStringList parts = relative.split(QLatin1Char('/'));
    QString rel;
    for (int i = 0; i < parts.size(); ++i) {
        rel += (i ? QStringLiteral("/") : QString()) + parts[i];
        items.push_back({(local + QLatin1Char('/') + rel).toStdWString(),
                         (root + rel).toStdWString(),
                         i + 1 < parts.size() ? 1 : 0});
    }
    return items;
}

} // namespace TestKit
