#pragma once
// One context-help source as the user configured it: which kind of help it uses (a local
// .chm file, local or online MSDN, its own web reference, a second web site) and, where
// offered, the language.

#include <string>
#include <vector>

namespace TE {
namespace SDK {

class IHelpSettings
{
public:
    enum Kind : int { LocalChm = 1, LocalMsdn = 2, OnlineMsdn = 4, OwnWeb = 8, SecondWeb = 16 };

    virtual std::wstring GetName() = 0;
    virtual std::wstring GetPath() = 0;
    virtual int GetKinds() = 0;
    virtual int GetSelected() = 0;
    virtual void SetSelected(int kind) = 0;
    virtual void SetPath(std::wstring path) = 0;
    virtual void SetLanguage(std::wstring language) = 0;
    virtual void Reset() = 0;
    virtual void SetLanguages(std::vector<std::wstring> languages) = 0;
    virtual std::wstring GetLanguage() = 0;
    virtual ~IHelpSettings() = default;
};

} // namespace SDK
} // namespace TE
