#pragma once
// The native dialog library (libnativedlg.so): open and save dialogs with an encoding
// choice, a preview and a line-end choice. The program loads the library by absolute path
// from its application folder and resolves the two functions below by name. Without a
// screen to show them on (the "offscreen" platform) or without a widget application,
// both dialogs answer as if cancelled, so that no run blocks on them.

#include "nativedlg/IEncodingsHelper.h"

#include <QtGlobal>

#include <map>
#include <string>
#include <vector>

#if defined(nativedlg_EXPORTS)
#define NATIVEDLG_EXPORT Q_DECL_EXPORT
#else
#define NATIVEDLG_EXPORT Q_DECL_IMPORT
#endif

// The library's file name in the application folder.
#define NATIVEDLG_LIBRARY_NAME "libnativedlg.so"

extern "C" {

// Shows the open dialog (several files may be chosen). rememberedEncodings maps a path to
// the encoding (MIB) remembered for it; filter is pairs of a description and
// ";"-separated patterns, each followed by "|". encoding: in, the encoding to select
// first; out, the one chosen. files: every chosen file is appended, in order, as a full
// path. logPath is not used. Non-zero when the user confirmed; on Cancel, 0 and nothing
// is changed.
NATIVEDLG_EXPORT int OpenFiles(const std::map<std::wstring, int> &rememberedEncodings,
                               const std::wstring &filter,
                               TE::SDK::IEncodingsHelper *encodings,
                               std::wstring &encoding,
                               std::vector<std::wstring> &files,
                               const std::wstring &logPath);

// Shows the save dialog. lineEnd: in, "\r\n" selects "Win", anything else "Unix"; out,
// "\r\n" or "\n". The chosen path is appended to paths. Non-zero when the user confirmed
// (after agreeing to replace an existing file); on Cancel, 0 and nothing is changed.
NATIVEDLG_EXPORT int SaveFile(TE::SDK::IEncodingsHelper *encodings,
                              const std::wstring &defaultExtension,
                              const std::wstring &fileName,
                              const std::wstring &filter,
                              std::wstring &encoding,
                              std::wstring &lineEnd,
                              std::vector<std::wstring> &paths);

// Non-zero lets the dialogs come up on the "offscreen" platform too, for tests that
// drive them; zero restores cancelling there.
NATIVEDLG_EXPORT void AllowOffscreenDialogs(int allow);
}

// The types to resolve the exports as.
using OpenFilesFn = int (*)(const std::map<std::wstring, int> &,
                            const std::wstring &,
                            TE::SDK::IEncodingsHelper *,
                            std::wstring &,
                            std::vector<std::wstring> &,
                            const std::wstring &);
using SaveFileFn = int (*)(TE::SDK::IEncodingsHelper *,
                           const std::wstring &,
                           const std::wstring &,
                           const std::wstring &,
                           std::wstring &,
                           std::wstring &,
                           std::vector<std::wstring> &);
using AllowOffscreenDialogsFn = void (*)(int);
