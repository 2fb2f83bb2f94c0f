#pragma once
// A user file that does not read is never written over unseen: its bytes are kept in
// "<file>.broken" and the user is told where.

#include <QString>

namespace TE {
namespace Base {

// Copies the bytes of path to path + ".broken", replacing an older copy in one step.
// False when the file could not be read or the copy not written.
bool KeepBrokenFile(const QString &path);

// What the user is told: "<path> could not be read: <error>; it was kept as
// <path>.broken", or "...; it was left as it is" when no copy could be made.
QString BrokenFileMessage(const QString &path, const QString &error, bool kept);

} // namespace Base
} // namespace TE
