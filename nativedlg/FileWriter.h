#pragma once
// Writing over a user's file so that it stays the file it was: its owner, group, mode and
// hard links survive, and a crash at any moment leaves the old bytes, the new bytes, or
// the old bytes in a copy that the next start offers to put back.
//
// A file that the new bytes can replace whole is replaced: a new file beside it, given
// the old one's owner, group and mode, flushed and renamed over it. Where that would lose
// something (the file has further hard links, this user cannot give a new file the
// file's owner or group, the folder refuses a new file while the file may be written),
// the bytes are written into the file itself: first its old bytes go into a copy in the
// user's data folder, then the new bytes into the file, flushed, then the copy goes.

#include <QByteArray>
#include <QString>

#include <vector>

namespace TE {
namespace FileWrite {

enum class EWay {
    Failed,
    Atomic,    // a new file took the old one's place
    InPlace,   // the file itself was written, its old bytes kept in a copy meanwhile
    Unchanged  // the file already held these bytes: nothing was written
};

struct SResult
{
    bool bOk = false;
    EWay nWay = EWay::Failed;
    // Why it failed: the system's description ("Permission denied", ...).
    QString sError;
};

// The one way the program writes a user's file: path may name a new file, an existing
// one or a symbolic link to one (the file it leads to is written).
SResult WriteUserFile(const QString &path, const QByteArray &bytes);

// Whether WriteUserFile could write path: an existing file that this user may write
// (or replace), or a new name in an existing folder. error gets the reason.
bool CanWriteUserFile(const QString &path, QString *error = nullptr);

// The folder of the copies kept while a file is written in place: by default
// "SaveCopies" in the user's data folder.
QString CopyFolder();
void SetCopyFolder(const QString &folder);

// A copy left by a save that did not finish.
struct SInterruptedSave
{
    enum EState {
        HoldsOld,   // the file still holds its bytes from before the save
        HoldsNew,   // the save had written all of its bytes
        HoldsOther, // neither: part of the save, or changed since
        Missing     // the file is gone
    };
    QString sCopy;   // the copy's own file
    QString sTarget; // the file the save was writing
    EState nState = HoldsOther;
};

// The copies in the copy folder, oldest first. Copies that were still being made (the
// file was not touched yet) are removed on the way.
std::vector<SInterruptedSave> FindInterruptedSaves();

// Writes the copy's bytes back into its file (flushed), then removes the copy. The copy
// stays when anything fails.
bool RestoreInterruptedSave(const SInterruptedSave &save, QString *error = nullptr);

// Removes the copy: its file stays as it is.
bool ForgetInterruptedSave(const SInterruptedSave &save);

// Sets the copy aside (its name gains ".kept"): it is not offered again and stays in the
// copy folder for the user.
bool KeepInterruptedSave(const SInterruptedSave &save);

} // namespace FileWrite
} // namespace TE
