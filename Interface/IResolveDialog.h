#pragma once
// A dialog that lets the user pick one of several file links.

#include "Interface/IControlService.h"
#include "Lib/FileLink.h"

namespace Controls {

// A modal dialog made by the control service; the caller ends it with Release.
class ITEDialog : public IControl
{
};

class IResolveDialog : public ITEDialog
{
public:
    // Lists the links (path, ", ", line + 1) and runs modally: 1 accepted, 0 rejected.
    virtual int Run() = 0;
    // The link picked; the first one when the user accepted without choosing.
    virtual CFileLink GetSelected() = 0;
    virtual void AddItem(const CFileLink &link) = 0;
};

} // namespace Controls
