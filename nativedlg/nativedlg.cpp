/*
 * Answers the two exported dialog calls by building a dialog object on the stack and returning
 * what its Run gives, once CanShowDialogs has agreed. A refusal returns 0 before any output
 * argument is touched. The one piece of shared state is a process-wide flag that
 * AllowOffscreenDialogs sets and both calls consult, so it must be set before the call it is meant
 * for.
 */
#include "nativedlg/nativedlg.h"

#include "nativedlg/FileDialogs.h"
#include "Lib/MessageBox.h"

#include <QApplication>

using namespace TE::NativeDlg;

namespace {

bool &OffscreenAllowed()
{
    static bool allowed = false;
    return allowed;
}

// Nobody could answer a dialog without widgets or without a screen.
bool CanShowDialogs()
{
    // The cast gives null both when no application object exists and when it is a plain
    // QCoreApplication or QGuiApplication, which cannot host widgets.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    return OffscreenAllowed() || TE::Base::HasUserScreen();
}

} // namespace

extern "C" {

int OpenFiles(const std::map<std::wstring, int> &rememberedEncodings,
              const std::wstring &filter,
              TE::SDK::IEncodingsHelper *encodings,
              std::wstring &encoding,
              std::vector<std::wstring> &files,
              const std::wstring &logPath)
{
    Q_UNUSED(logPath)
    if (!CanShowDialogs())
        return 0;
    COpenFileDlg dialog(rememberedEncodings, filter, encodings, encoding);
    return dialog.Run(encoding, files);
}

int SaveFile(TE::SDK::IEncodingsHelper *encodings,
             const std::wstring &defaultExtension,
             const std::wstring &fileName,
             const std::wstring &filter,
             std::wstring &encoding,
             std::wstring &lineEnd,
             std::vector<std::wstring> &paths)
{
    if (!CanShowDialogs())
        return 0;
    CSaveFileDlg dialog(encodings, defaultExtension, fileName, filter, encoding, lineEnd);
    return dialog.Run(encoding, lineEnd, paths);
}

void AllowOffscreenDialogs(int allow)
{
    OffscreenAllowed() = allow != 0;
}
}
