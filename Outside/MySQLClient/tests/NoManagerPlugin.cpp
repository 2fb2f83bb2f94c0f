// A plug-in that calls itself "MySQL Plugin" but holds no "IProjectDBConnectionManager"
// (for the registration's failure in the client's tests).

#include "App/tests/StubPlugin.h"

namespace {
CStubPlugin g_plugin(L"MySQL Plugin");
} // namespace

TESSEL_PLUGIN_ENTRY(&g_plugin)
