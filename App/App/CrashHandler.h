#pragma once
// Appends a crash report to the log file when the program meets a fault that nothing
// handles (a fault signal, or an exception that reaches std::terminate), tells the user
// when there is someone to tell, and lets the process die of the same signal.

#include <QtGlobal>

#include <string>

// Stores the log path, creates its folder and installs the handlers. Call it first and on
// the main thread: that thread gets the alternate stack a stack overflow needs. Calling it
// again only moves the log.
void InstallCrashHandler(const std::wstring &logPath);

// The path given to the last InstallCrashHandler (empty before).
std::wstring GetCrashLogPath();

// The version and build time as the report names them: "1.0 -- dd-MM-yyyy:hh:mm".
const char *GetBuildText();

// The program's Qt message handler: Qt's messages are not shown, except a fatal one. Qt
// aborts right after it and its words are all there is to tell why: they go to stderr,
// and the report of that abort quotes them.
void QuietMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
