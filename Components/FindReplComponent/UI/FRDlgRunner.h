#pragma once
// Opens the find dialog for the search commands and the finder controller: picks the scope
// and the first find text, and shows the right page.

#include <QString>

#include <functional>
#include <string>

class CFindReplaceDlg;
class CFindReplCmp;

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

class CFRDlgRunner
{
public:
    // dialog(true) gives the dialog, made when first asked for; dialog(false) the dialog
    // when it is made, else null.
    using DialogGetter = std::function<CFindReplaceDlg *(bool make)>;
    CFRDlgRunner(TE::SDK::IApplication *app, DialogGetter dialog, CFindReplCmp *component);

    void ShowFind();
    void ShowFindInFiles();
    void ShowReplace();
    void ShowReplaceInFiles();
    void FindInFolder(const std::wstring &path);
    void EnableFindAll(bool enable);
    void CloseDlg();
    bool IsDlgVisible() const;

    // The scope for a search in documents or in files, written into the find data.
    int ChooseScope(bool files);
    // The selection, or the word at the caret (then selected), as the first find text.
    QString GetInitialText();

private:
    bool IsProjectOpen() const;
    int DocumentCount() const;

    TE::SDK::IApplication *m_pApp;
    DialogGetter m_dialog;
    CFindReplCmp *m_pComponent;
};
