#pragma once
// The code analyzer ("ICAComponent") as plug-ins see it: the error record every checker
// reports in, the errors manager and the component itself.

#include "Interface/Component.h"
#include "Interface/IHtmlCustomItemsKeeper.h"
#include "Interface/Signals.h"

#include <QIcon>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Linter {

// One error found by a checker. Positions are 0-based; the end is exclusive. Positions
// compare by line first, then by column.
struct SCAError
{
    int nStartCol = 0;
    int nStartLine = 0;
    int nEndCol = 0;
    int nEndLine = 0;
    int nCode = 0;
    int nType = 1; // 1 error, anything else a warning
    // Shown instead of the code's message when not empty.
    std::wstring sMessage;

    bool operator==(const SCAError &other) const
    {
        return nStartCol == other.nStartCol && nStartLine == other.nStartLine
               && nEndCol == other.nEndCol && nEndLine == other.nEndLine && nCode == other.nCode
               && nType == other.nType && sMessage == other.sMessage;
    }
    bool operator!=(const SCAError &other) const { return !(*this == other); }
};

using CAErrors = std::vector<SCAError>;

// The identity of an outside errors source's handler; only compared, never called.
class ISpecErrorsHandler
{
protected:
    virtual ~ISpecErrorsHandler() = default;
};

// An outside errors source that the errors manager follows once attached.
struct SCAErrorsSource
{
    SDK::Signal<void(const std::wstring &file, const CAErrors &errors, ISpecErrorsHandler *handler)>
        sigErrorsFound;
    SDK::Signal<void(ISpecErrorsHandler *handler)> sigHandlerRemoved;
};

class IErrorsManager
{
public:
    // Whether an error of the file starts on the line.
    virtual bool HasError(const std::wstring &file, int line) = 0;
    virtual QIcon GetErrorIcon() = 0;
    virtual void AttachDocument(SCAErrorsSource *source) = 0;

protected:
    virtual ~IErrorsManager() = default;
};

class ICAComponent : public SDK::IComponent1<SDK::IApplication>
{
public:
    virtual IErrorsManager *GetErrorsManager() = 0;
    virtual IHtmlCustomItemsKeeper *GetHtmlCustomItemsKeeper() = 0;
    // The immediate check on the GUI thread: zero checks the active document, any other
    // value every file of the open project.
    virtual void DoCheck(int project) = 0;
};

} // namespace Linter
} // namespace TE
