#include "nativedlg/nativedlg.h"

#include "nativedlg/FileDialogs.h"

using namespace TE::NativeDlg;

extern "C" {

int OpenFiles(const std::map<std::wstring, int> &rememberedEncodings,
              const std::wstring &filter,
              TE::SDK::IEncodingsHelper *encodings,
              std::wstring &encoding,
              std::vector<std::wstring> &files,
              const std::wstring &logPath)
{
    Q_UNUSED(logPath)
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
    CSaveFileDlg dialog(encodings, defaultExtension, fileName, filter, encoding, lineEnd);
    return dialog.Run(encoding, lineEnd, paths);
}
}
