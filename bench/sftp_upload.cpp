// Uploading about 600 PHP files of a real code base (the Debian package phpmyadmin,
// unpacked by scripts/fetch-php-corpus.sh) to a local sshd started for the run, through
// the explorer's transfer object (one connection for the list), against OpenSSH's own
// `sftp -b` batch upload of the same files in the same run. Target: at most 2x sftp.
//
// Run: build/bin/bench_sftp_upload [corpus folder] [files] [rounds]
// Needs openssh-server and openssh-client (scripts/deps.sh --test installs them).

#include "Lib/MessageBox.h"
#include "Outside/Dirview/FileTransfer.h"
#include "Outside/Dirview/tests/TransferTestKit.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>

namespace {

// The script runs only when the .complete marker is absent from the folder, so later runs start at
// once without fetching.
bool EnsureCorpus(const QString &folder)
{
    if (QFile::exists(folder + QStringLiteral("/.complete")))
        return true;
    QProcess fetch;
    fetch.setProcessChannelMode(QProcess::ForwardedChannels);
    // With a null device as input, a script that asks something reads end of file instead of
    // waiting on the terminal.
    fetch.setStandardInputFile(QProcess::nullDevice());
    fetch.start(QStringLiteral(TESSEL_SOURCE_DIR "/scripts/fetch-php-corpus.sh"), {folder});
    // The fetch gets ten minutes. A script that cannot start, runs over that or exits non-zero
    // makes the bench stop with status 1.
    return fetch.waitForFinished(600000) && fetch.exitCode() == 0;
}

// Takes its own copy, so sorting leaves the caller's round order alone. It needs at least one
// value; with an even count the upper middle one is returned, as index 2 of 4.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Quotes a path for a line of the sftp batch. Backslashes are doubled before quotes are escaped,
// otherwise the backslash added for a quote would be doubled too: a\b"c becomes "a\\b\"c".
QByteArray Quoted(const QString &path)
{
    QByteArray q = QFile::encodeName(path);
    q.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + q + '"';
}

} // namespace

int main(int argc, char **argv)
{
    // Holds the data and config folders, the batch file and sftp's known hosts, and is deleted on
    // exit. The variables are set before QApplication exists, so that whatever looks up these
    // folders later finds the temporary ones.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    // Nothing is shown: the host key question is answered by the bench.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString corpus = args.value(1, QStringLiteral(TESSEL_BUILD_DIR "/php-corpus"));
    const int count = args.value(2, QStringLiteral("600")).toInt();
    const int rounds = args.value(3, QStringLiteral("3")).toInt();
    if (!EnsureCorpus(corpus)) {
        std::fprintf(stderr, "no corpus under %s\n", qPrintable(corpus));
        return 1;
    }
    QStringList files;
    QDirIterator it(corpus, {QStringLiteral("*.php")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // Directory iteration has no fixed order; sorting makes each run over the same corpus pick the
    // same first files. A corpus with fewer than count files is used whole.
    files.sort();
    files = files.mid(0, count);
    // The chosen files in a project folder of their own, with their folders.
    QTemporaryDir project;
    qint64 bytes = 0;
    for (const QString &f : files) {
        // Keeping the relative path stops files of the same name in different folders from
        // colliding. The parent folder is made first because QFile::copy does not create it.
        const QString rel = QDir(corpus).relativeFilePath(f);
        QDir().mkpath(QFileInfo(project.path() + QLatin1Char('/') + rel).path());
        QFile::copy(f, project.path() + QLatin1Char('/') + rel);
        bytes += QFileInfo(f).size();
    }

    TestServers::CSshServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "sshd: %s\n", qPrintable(server.Error()));
        return 1;
    }
    TE::Base::SetMessageBoxAnswerer([](const QString &, const QString &, int) { return int(QMessageBox::Yes); });
    TE::Dirview::SConnectionInfo info;
    info.name = QStringLiteral("bench");
    info.host = QStringLiteral("127.0.0.1");
    info.port = server.Port();
    info.user = server.User();
    info.keyFile = server.UserKey();
    TE::Dirview::CFileTransfer transfer(info);
    const QString knownHosts = home.path() + QStringLiteral("/ssh_known_hosts");

    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < rounds; ++round) {
        // Each round uploads into new folders, so neither side meets files left by an earlier
        // round.
        const QString mine = server.Remote() + QStringLiteral("/tessel") + QString::number(round) + QLatin1Char('/');
        const TE::SDK::TransferList items = TestKit::UploadList(project.path(), mine);
        QElapsedTimer timer;
        timer.start();
        transfer.UploadItems(items);
        // The event loop has to keep turning here, since the bench waits on this same thread until
        // the transfer is no longer busy.
        while (transfer.IsBusy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ours.push_back(timer.nsecsElapsed() / 1e6);

        // The same folders and files in one sftp batch.
        const QString other = server.Remote() + QStringLiteral("/sftp") + QString::number(round);
        // The leading dash lets the batch go on when a mkdir fails; a failing put has none and
        // ends the batch.
        QByteArray batch = "-mkdir " + Quoted(other) + '\n';
        for (const TE::SDK::STransferItem &item : items) {
            if (item.localPath == item.remotePath)
                continue;
            // Taken relative to the project folder, so the sftp tree gets the same layout as the
            // other upload.
            const QString rel = QDir(project.path()).relativeFilePath(QString::fromStdWString(item.localPath));
            if (item.kind == 1)
                batch += "-mkdir " + Quoted(other + QLatin1Char('/') + rel) + '\n';
            else
                batch += "put " + Quoted(QString::fromStdWString(item.localPath)) + ' '
                         + Quoted(other + QLatin1Char('/') + rel) + '\n';
        }
        TestServers::WriteFile(home.path() + QStringLiteral("/batch"), batch);
        // Restarted once the batch is written, so sftp's time covers its start, login and transfer
        // but not the making of the list.
        timer.restart();
        QProcess sftp;
        sftp.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sftp.start(QStringLiteral("sftp"),
                   {QStringLiteral("-q"), QStringLiteral("-b"), home.path() + QStringLiteral("/batch"),
                    QStringLiteral("-i"), server.UserKey(), QStringLiteral("-P"), QString::number(server.Port()),
                    QStringLiteral("-o"), QStringLiteral("UserKnownHostsFile=") + knownHosts,
                    QStringLiteral("-o"), QStringLiteral("StrictHostKeyChecking=accept-new"),
                    server.User() + QStringLiteral("@127.0.0.1")});
        sftp.waitForFinished(600000);
        theirs.push_back(timer.nsecsElapsed() / 1e6);
        if (sftp.exitCode() != 0)
            std::fprintf(stderr, "sftp exited with %d\n", sftp.exitCode());
        // Compared after both times are taken, so the check adds to neither. A difference is
        // printed but leaves the exit status alone.
        if (TestKit::Listing(mine) != TestKit::Listing(other))
            std::fprintf(stderr, "round %d: the two uploads differ\n", round + 1);
    }
    const double a = Median(ours);
    const double b = Median(theirs);
    std::printf("files: %d (%.1f MiB) over SFTP to 127.0.0.1, median of %d rounds\n",
                int(files.size()), bytes / 1048576.0, rounds);
    std::printf("Tessel upload: %9.1f ms\nsftp -b:       %9.1f ms\nratio:         %9.2f (target <= 2)\n", a, b, a / b);
    // Status 0 means the target was met, 2 that it was missed, 1 that the setup failed: 300 ms
    // against 200 ms gives 1.5 and 0, 500 ms gives 2.5 and 2.
    return a / b <= 2.0 ? 0 : 2;
}
