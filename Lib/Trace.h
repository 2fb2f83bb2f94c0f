#pragma once
// A plain lifecycle log: when TESSEL_TRACE_FILE names a file, start-up and shut-down
// steps are appended to it one line each. Used to check their order from outside.

#include <QString>

namespace TE {
namespace Base {

bool TraceEnabled();
void Trace(const QString &line);

} // namespace Base
} // namespace TE
