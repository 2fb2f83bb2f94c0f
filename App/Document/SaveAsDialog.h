#pragma once
// The dialog a document runs for "Save As": the save dialog of libnativedlg.so with the
// encoding and line-end choice. The library itself answers "cancelled" where nobody could
// answer a dialog (the offscreen platform).

#include <functional>
#include <string>

namespace TE {
namespace Encoding {
class IEnc;
}
namespace SDK {
class IApplication;
}
} // namespace TE

struct SSaveAsRequest
{
    std::wstring sFolder;
    std::wstring sName;
    // Qt form: entries joined by ";;". Not shown: the dialog lists the registered types.
    std::wstring sFilter;
    std::wstring sDefaultExtension;
    // In: the current choice; out: what the user chose.
    std::wstring sLineBreak;
    TE::Encoding::IEnc *pEncoding = nullptr;
    // Out: the chosen file.
    std::wstring sPath;
};

class CSaveAsDialog
{
public:
    using Runner = std::function<bool(SSaveAsRequest &request)>;

    // True when the user chose a file. A chosen file is also recorded in the recent files
    // with its encoding, and that encoding as the one the open dialog starts from. Without
    // a folder in the request the dialog starts in the open project's folder, else in the
    // folder a file was last saved into.
    static bool Run(TE::SDK::IApplication *app, SSaveAsRequest &request);
    // An empty runner restores the native dialog.
    static void SetRunner(Runner runner);
    // "Desc (*.a *.b);;..." as the native dialog takes it: "Desc|*.a;*.b|...".
    static std::wstring ToNativeFilter(const std::wstring &qtFilter);

private:
    static bool RunNative(TE::SDK::IApplication *app, SSaveAsRequest &request);
};
