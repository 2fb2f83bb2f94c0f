/*
 * Saves a user's file so that its earlier content can be recovered if the write is cut short.
 * WriteUserFile first tries a flushed temporary file renamed over the target; if the target has
 * further hard links, or the atomic way cannot keep its owner or mode or make a file in its
 * folder, it overwrites in place after storing the old bytes in the copy folder. That copy is
 * removed once the write succeeds or the old bytes are back. A copy left by a killed program is
 * found by FindInterruptedSaves, and the caller then restores, forgets or keeps it. The copy
 * folder setting is shared by all of this under one mutex.
 */
#include "nativedlg/FileWriter.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TE {
namespace FileWrite {

namespace {

// ReadHeader compares this with the whole first line, so changing the text makes copies already on
// disk unreadable to it.
const char kCopyMagic[] = "TesselSaveCopy 1";
// The suffix decides how FindInterruptedSaves treats a file: ".part" is deleted, ".copy" is read
// and reported, and ".kept" matches neither pattern and is left alone.
const char kCopySuffix[] = ".copy";
const char kPartSuffix[] = ".part";
const char kKeptSuffix[] = ".kept";

std::mutex &FolderMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to shared state, so the caller has to hold FolderMutex for as long as it
// uses it.
QString &FolderSetting()
{
    static QString folder;
    return folder;
}

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A test aid: TESSEL_TEST_SAVE_PAUSE="<step>:<marker file>" holds an in-place write at
// that step ("copied", "half" or "written"), after creating the marker file, so that a
// test can kill the program at exactly that moment.
void PauseForTest(const char *step)
{
    const QByteArray pause = qgetenv("TESSEL_TEST_SAVE_PAUSE");
    if (pause.isEmpty())
        return;
    // Splits at the first colon, so the marker's path may contain colons itself.
    const int colon = pause.indexOf(':');
    if (colon < 0 || pause.left(colon) != step)
        return;
    const QByteArray marker = pause.mid(colon + 1);
    const int fd = ::open(marker.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    // 1200 waits of 100 ms are two minutes; after that the write goes on, so a test that fails to
    // kill the program does not hang forever.
    for (int i = 0; i < 1200; ++i)
        QThread::msleep(100);
}

// Writes at explicit offsets without using the file position, which lets callers write a header
// and a body, or two halves, in separate calls. A short write is continued: with 4 of 10 bytes
// done, 6 remain at offset + 4. A size of 0 succeeds without a system call, and error is set only
// on failure.
bool WriteAll(int fd, const char *data, qint64 size, qint64 offset, int &error)
{
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, data, size_t(std::min<qint64>(size, 1 << 30)), off_t(offset));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += done;
        size -= done;
        offset += done;
    }
    return true;
}

// Reads until the system reports the end and does not rely on a size asked for beforehand. After a
// failure bytes holds just the part read so far.
bool ReadAll(int fd, QByteArray &bytes, int &error)
{
    bytes.clear();
    char block[65536];
    qint64 offset = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, block, sizeof block, off_t(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (got == 0)
            return true;
        bytes.append(block, int(got));
        offset += got;
    }
}

// Flushing a file does not by itself secure its name; the folder has to be flushed too before a
// rename or removal is sure to survive a power loss.
bool SyncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// "/home/a.txt" gives "/home", "/a.txt" gives "/" and a bare "a.txt" gives ".".
QByteArray FolderOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The file a path leads to: a symbolic link is followed (also one whose file does not
// exist yet), so that the link stays a link.
QString Resolved(const QString &path)
{
    // Renaming over a link would replace the link itself, hence the walk to its end. The limit of
    // 40 hops stops a loop of links; the path is then still a link, and the stat in the callers
    // reports the error.
    QFileInfo info(path);
    for (int hops = 0; hops < 40 && info.isSymLink(); ++hops) {
        const QString next = info.symLinkTarget();
        if (next.isEmpty())
            break;
        info = QFileInfo(next);
    }
    return info.absoluteFilePath();
}

// Hex digits contain neither spaces nor line breaks, so the digest fits into one field of the
// copy's header.
QByteArray Sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// CannotKeep means the target is untouched and may still be written in place; Failed ends the save
// with an error.
enum class EAtomic { Done, CannotKeep, Failed };

// A new file beside the target, with the target's owner, group and mode (or, for a new
// name, the mode the umask gives), flushed and renamed over it.
EAtomic WriteAtomic(const QByteArray &target, const struct stat *old, const QByteArray &bytes, int &error)
{
    // The temporary file shares the target's folder because rename works only within one file
    // system.
    const QByteArray folder = FolderOf(target);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + "/.tessel-save-"
                    + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        // O_EXCL refuses a name already taken, and only that case tries another random one. For an
        // existing target the file starts as 0600, so nobody else can read the new text before
        // owner and mode are set; a new name gets 0666 less the umask.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = errno;
        // The folder refuses a new file; the file itself may still take the bytes.
        return old && (error == EACCES || error == EPERM) ? EAtomic::CannotKeep : EAtomic::Failed;
    }
    // Callers copy errno into error before calling this, since close and unlink may overwrite it.
    const auto drop = [&] {
        ::close(fd);
        ::unlink(temporary.constData());
    };
    if (old) {
        struct stat made;
        if (::fstat(fd, &made) != 0) {
            error = errno;
            drop();
            return EAtomic::Failed;
        }
        // An id of -1 tells fchown to leave that one alone, so if only the group differs, only the
        // group is changed.
        if ((made.st_uid != old->st_uid || made.st_gid != old->st_gid)
            && ::fchown(fd, made.st_uid != old->st_uid ? old->st_uid : uid_t(-1),
                        made.st_gid != old->st_gid ? old->st_gid : gid_t(-1)) != 0) {
            error = errno;
            drop();
            return error == EPERM || error == EINVAL ? EAtomic::CannotKeep : EAtomic::Failed;
        }
        // After the owner: a change of owner clears the set-id bits.
        if (::fchmod(fd, old->st_mode & 07777) != 0) {
            error = errno;
            drop();
            return error == EPERM ? EAtomic::CannotKeep : EAtomic::Failed;
        }
    }
    if (!WriteAll(fd, bytes.constData(), bytes.size(), 0, error)) {
        drop();
        return EAtomic::Failed;
    }
    // The bytes must be on disk before the rename; otherwise a power loss could leave the target's
    // name on an empty or partial file.
    if (::fsync(fd) != 0) {
        error = errno;
        drop();
        return EAtomic::Failed;
    }
    // The descriptor must not be closed a second time after a failed close, so this branch removes
    // the file directly instead of calling drop.
    if (::close(fd) != 0) {
        error = errno;
        ::unlink(temporary.constData());
        return EAtomic::Failed;
    }
    // The switch happens in one step: whoever opens the target gets either the complete old file
    // or the complete new one.
    if (::rename(temporary.constData(), target.constData()) != 0) {
        error = errno;
        ::unlink(temporary.constData());
        return EAtomic::Failed;
    }
    // The result is ignored because the new bytes already stand under the target's name.
    SyncFolder(folder);
    return EAtomic::Done;
}

// The copy: a header naming the file, the sizes and digests of its old and new bytes,
// an empty line, then the old bytes. Made under a ".part" name and renamed when flushed,
// so that a copy under its final name is always whole.
bool KeepCopy(const QByteArray &target, const QByteArray &old, const QByteArray &bytes, QByteArray &copy,
              QString &error)
{
    const QString folder = CopyFolder();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot make the folder ") + folder;
        return false;
    }
    // The folder is limited to its owner, as the copies hold file contents whatever mode the
    // original had.
    const QByteArray folderName = QFile::encodeName(folder);
    ::chmod(folderName.constData(), 0700);
    // Time, process id and counter together keep names apart: two copies made in the same
    // millisecond by one process still differ in the counter.
    static std::atomic<int> counter{0};
    const QByteArray base = folderName + "/save-" + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '-'
                            + QByteArray::number(qint64(::getpid())) + '-' + QByteArray::number(++counter);
    const QByteArray part = base + kPartSuffix;
    copy = base + kCopySuffix;
    QByteArray header;
    header += kCopyMagic;
    header += "\npath ";
    // Percent-encoding turns "/home/my file" into "/home/my%20file", so a space or line break in a
    // path cannot upset the fields and lines that ReadHeader splits.
    header += target.toPercentEncoding("/");
    header += "\nold " + QByteArray::number(old.size()) + ' ' + Sha256(old);
    header += "\nnew " + QByteArray::number(bytes.size()) + ' ' + Sha256(bytes);
    header += "\n\n";
    const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int code = 0;
    bool ok = fd >= 0;
    if (!ok)
        code = errno;
    // The chain stops at the first failure, and code keeps that error. The old bytes start right
    // behind the header, at offset header.size().
    ok = ok && WriteAll(fd, header.constData(), header.size(), 0, code)
         && WriteAll(fd, old.constData(), old.size(), header.size(), code);
    if (ok && ::fsync(fd) != 0) {
        code = errno;
        ok = false;
    }
    // The descriptor is closed even after an earlier failure, but its error counts only if
    // everything before it went well.
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        code = errno;
        ok = false;
    }
    if (ok && ::rename(part.constData(), copy.constData()) != 0) {
        code = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(part.constData());
        error = QStringLiteral("the file's content could not be kept in ") + folder + QStringLiteral(": ")
                + ErrorText(code);
        return false;
    }
    // Until the folder is flushed the copy's name might be lost in a crash, so this counts as not
    // kept, and WriteInPlace then leaves the target alone.
    if (!SyncFolder(folderName)) {
        ::unlink(copy.constData());
        error = QStringLiteral("the file's content could not be kept in ") + folder;
        return false;
    }
    return true;
}

// Flushing the folder makes the removal last, so that a finished save does not turn up later as an
// interrupted one. The return value tells only whether the removal worked.
bool DropCopy(const QByteArray &copy)
{
    const bool ok = ::unlink(copy.constData()) == 0;
    SyncFolder(FolderOf(copy));
    return ok;
}

// Replaces what fd holds by bytes, flushed; "half" pauses a test in the middle.
bool Overwrite(int fd, const QByteArray &bytes, int &error, bool pauses)
{
    // For 5 bytes, half is 2: two bytes go to offset 0 and the other three to offset 2.
    const qint64 half = bytes.size() / 2;
    if (!WriteAll(fd, bytes.constData(), half, 0, error))
        return false;
    if (pauses)
        PauseForTest("half");
    if (!WriteAll(fd, bytes.constData() + half, bytes.size() - half, half, error))
        return false;
    // Cuts off what is left of a longer earlier content: with 10 bytes before and 4 now, bytes 4
    // to 9 go. The flush follows so that it covers the new length too.
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0) {
        error = errno;
        return false;
    }
    return true;
}

SResult WriteInPlace(const QByteArray &target, const QByteArray &bytes)
{
    SResult result;
    // Opened without O_TRUNC because the old bytes still have to be read. Writing into the same
    // file keeps its other names, owner and mode.
    const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        result.sError = ErrorText(errno);
        return result;
    }
    QByteArray old;
    int error = 0;
    if (!ReadAll(fd, old, error)) {
        ::close(fd);
        result.sError = ErrorText(error);
        return result;
    }
    // Equal content needs neither a copy nor a write, and so a copy never has the same old and new
    // bytes.
    if (old == bytes) {
        ::close(fd);
        result.bOk = true;
        result.nWay = EWay::Unchanged;
        return result;
    }
    QByteArray copy;
    // Nothing in the target may change before the copy is safely on disk; if that fails, the save
    // is given up here.
    if (!KeepCopy(target, old, bytes, copy, result.sError)) {
        ::close(fd);
        return result;
    }
    PauseForTest("copied");
    if (!Overwrite(fd, bytes, error, true)) {
        result.sError = ErrorText(error);
        // The old bytes go back at once; if even that fails the copy stays for the next start.
        int again = 0;
        // The caller is told the first error; the code from this second attempt is not reported,
        // only where the copy lies.
        if (Overwrite(fd, old, again, false))
            DropCopy(copy);
        else
            result.sError += QStringLiteral("; its earlier content is in ") + QFile::decodeName(copy);
        ::close(fd);
        return result;
    }
    PauseForTest("written");
    if (::close(fd) != 0) {
        // The copy is left in place here, so the old bytes can still be restored from it.
        result.sError = ErrorText(errno);
        return result;
    }
    // Comes last, after the new bytes are flushed and the file is closed; removing the copy
    // earlier would leave a gap without a way back.
    DropCopy(copy);
    result.bOk = true;
    result.nWay = EWay::InPlace;
    return result;
}

// Sizes start at -1 so that ReadHeader can tell a missing line from a file of 0 bytes.
struct SCopyHeader
{
    QByteArray target;
    qint64 oldSize = -1;
    QByteArray oldDigest;
    qint64 newSize = -1;
    QByteArray newDigest;
    qint64 bodyOffset = 0;
};

// Returns true only if the header is complete and the body matches its size and digest. The header
// and old may already be filled when it returns false, so callers use them only on success.
bool ReadHeader(const QByteArray &copy, SCopyHeader &header, QByteArray *old)
{
    QFile file(QFile::decodeName(copy));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = file.readAll();
    // The first empty line ends the header. The old bytes may contain empty lines as well, but
    // they come later, and the header's own fields cannot hold one.
    const int end = all.indexOf("\n\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = all.left(end).split('\n');
    if (lines.value(0) != kCopyMagic)
        return false;
    // Lines are recognised by their first word, so their order does not matter and unknown ones
    // are skipped. A size that is not a number rejects the copy.
    for (const QByteArray &line : lines.mid(1)) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.value(0) == "path" && parts.size() == 2) {
            header.target = QByteArray::fromPercentEncoding(parts[1]);
        } else if ((parts.value(0) == "old" || parts.value(0) == "new") && parts.size() == 3) {
            bool ok = false;
            const qint64 size = parts[1].toLongLong(&ok);
            if (!ok)
                return false;
            (parts[0] == "old" ? header.oldSize : header.newSize) = size;
            (parts[0] == "old" ? header.oldDigest : header.newDigest) = parts[2];
        }
    }
    // Skips the two line breaks: if they are found at 200, the body starts at 202. Its length must
    // equal the recorded old size, which catches a shortened copy.
    header.bodyOffset = end + 2;
    if (header.target.isEmpty() || header.oldSize < 0 || header.newSize < 0
        || all.size() - header.bodyOffset != header.oldSize)
        return false;
    if (old)
        *old = all.mid(int(header.bodyOffset));
    return Sha256(all.mid(int(header.bodyOffset))) == header.oldDigest;
}

} // namespace

// Returns a copy of the text, so the caller needs no lock. The application's data folder is used
// until SetCopyFolder names another.
QString CopyFolder()
{
    std::lock_guard<std::mutex> lock(FolderMutex());
    if (!FolderSetting().isEmpty())
        return FolderSetting();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/SaveCopies");
}

// An empty folder brings back the default. Copies left in the previous folder are no longer found
// after a change, as FindInterruptedSaves looks only in the current one.
void SetCopyFolder(const QString &folder)
{
    std::lock_guard<std::mutex> lock(FolderMutex());
    FolderSetting() = folder;
}

SResult WriteUserFile(const QString &path, const QByteArray &bytes)
{
    SResult result;
    if (path.isEmpty()) {
        result.sError = ErrorText(ENOENT);
        return result;
    }
    const QByteArray target = QFile::encodeName(Resolved(path));
    struct stat old;
    const bool exists = ::stat(target.constData(), &old) == 0;
    // Only ENOENT means a new file is to be made; any other failure, such as a folder that may not
    // be searched, ends the save.
    if (!exists && errno != ENOENT) {
        result.sError = ErrorText(errno);
        return result;
    }
    // Folders, devices and pipes are refused, since renaming a file over them or overwriting them
    // would not be a save.
    if (exists && !S_ISREG(old.st_mode)) {
        result.sError = QStringLiteral("not a regular file");
        return result;
    }
    // A new file in place of one with further names would leave those with the old text.
    if (exists && old.st_nlink > 1)
        return WriteInPlace(target, bytes);
    int error = 0;
    switch (WriteAtomic(target, exists ? &old : nullptr, bytes, error)) {
    case EAtomic::Done:
        result.bOk = true;
        result.nWay = EWay::Atomic;
        return result;
    case EAtomic::CannotKeep:
        // The target has not been touched at this point, so the in-place way starts from the
        // intact old content.
        return WriteInPlace(target, bytes);
    case EAtomic::Failed:
        break;
    }
    result.sError = ErrorText(error);
    return result;
}

// Predicts from permissions alone and writes nothing, so a later save can still fail, for example
// on a full disk. Its order follows WriteUserFile: resolve links, refuse what is not a regular
// file, then ask about the file or its folder.
bool CanWriteUserFile(const QString &path, QString *error)
{
    const auto fail = [error](int code) {
        if (error)
            *error = ErrorText(code);
        return false;
    };
    if (path.isEmpty())
        return fail(ENOENT);
    const QByteArray target = QFile::encodeName(Resolved(path));
    struct stat info;
    if (::stat(target.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            if (error)
                *error = QStringLiteral("not a regular file");
            return false;
        }
        // Writable in place, or replaceable by a new file in its folder.
        if (::access(target.constData(), W_OK) == 0
            || ::access(FolderOf(target).constData(), W_OK | X_OK) == 0)
            return true;
        return fail(EACCES);
    }
    if (errno != ENOENT)
        return fail(errno);
    // A new name needs an existing folder in which entries can be made (W_OK) and reached (X_OK).
    const QByteArray folder = FolderOf(target);
    struct stat folderInfo;
    if (::stat(folder.constData(), &folderInfo) != 0)
        return fail(errno);
    if (!S_ISDIR(folderInfo.st_mode))
        return fail(ENOTDIR);
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return fail(errno);
    return true;
}

std::vector<SInterruptedSave> FindInterruptedSaves()
{
    std::vector<SInterruptedSave> saves;
    QDir folder(CopyFolder());
    if (!folder.exists())
        return saves;
    // A copy still being made: the file had not been touched yet.
    for (const QString &part : folder.entryList({QStringLiteral("*") + QLatin1String(kPartSuffix)}, QDir::Files))
        QFile::remove(folder.filePath(part));
    // Sorting by time puts the newest first, so Reversed lists the oldest copy first.
    const QStringList copies
        = folder.entryList({QStringLiteral("*") + QLatin1String(kCopySuffix)}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QString &name : copies) {
        SInterruptedSave save;
        save.sCopy = folder.filePath(name);
        SCopyHeader header;
        if (!ReadHeader(QFile::encodeName(save.sCopy), header, nullptr)) {
            // Not a copy we can read back: offered by nobody, removed by nobody.
            continue;
        }
        save.sTarget = QFile::decodeName(header.target);
        QFile file(save.sTarget);
        if (!file.exists()) {
            save.nState = SInterruptedSave::Missing;
        } else if (file.open(QIODevice::ReadOnly)) {
            const QByteArray now = file.readAll();
            // The size is compared first, which spares the digest in clear cases. If 4 new bytes
            // replace 10 old ones and the write stops after 2, the file still has 10 bytes but a
            // different digest, and as 10 is not 4 either, it ends as HoldsOther.
            if (now.size() == header.oldSize && Sha256(now) == header.oldDigest)
                save.nState = SInterruptedSave::HoldsOld;
            else if (now.size() == header.newSize && Sha256(now) == header.newDigest)
                save.nState = SInterruptedSave::HoldsNew;
            else
                save.nState = SInterruptedSave::HoldsOther;
        } else {
            // A file that exists but cannot be opened is reported like one with foreign content,
            // as nothing is known about its bytes.
            save.nState = SInterruptedSave::HoldsOther;
        }
        saves.push_back(save);
    }
    return saves;
}

bool RestoreInterruptedSave(const SInterruptedSave &save, QString *error)
{
    SCopyHeader header;
    QByteArray old;
    const QByteArray copy = QFile::encodeName(save.sCopy);
    // Reads the copy again and takes the target from its header; of the save passed in, only sCopy
    // is used. A copy damaged since it was listed is refused before the target is opened.
    if (!ReadHeader(copy, header, &old)) {
        if (error)
            *error = QStringLiteral("the copy cannot be read");
        return false;
    }
    // O_CREAT brings back a file that has gone missing, with the mode the umask gives; its folder
    // must still exist.
    const int fd = ::open(header.target.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (error)
            *error = ErrorText(errno);
        return false;
    }
    int code = 0;
    // A failure here or at the close below leaves the copy in place, so the restore can be tried
    // again.
    if (!Overwrite(fd, old, code, false)) {
        ::close(fd);
        if (error)
            *error = ErrorText(code);
        return false;
    }
    if (::close(fd) != 0) {
        if (error)
            *error = ErrorText(errno);
        return false;
    }
    DropCopy(copy);
    return true;
}

// Removes only the copy and leaves the target as it stands; afterwards the old bytes can no longer
// be restored from it.
bool ForgetInterruptedSave(const SInterruptedSave &save)
{
    return DropCopy(QFile::encodeName(save.sCopy));
}

bool KeepInterruptedSave(const SInterruptedSave &save)
{
    // The new name ends in ".copy.kept", which "*.copy" does not match, so the save is not
    // reported again while its bytes stay on disk. QFile::rename does not overwrite an existing
    // file and returns false instead.
    return QFile::rename(save.sCopy, save.sCopy + QLatin1String(kKeptSuffix));
}

} // namespace FileWrite
} // namespace TE
