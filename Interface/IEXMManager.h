#pragma once
// The extended menu: a small button that shows below a value under the resting mouse (a
// colour, a character entity, an image reference) and opens a picker for it. Handlers
// say whether the text under a point is theirs and run their picker.

#include <QPoint>

namespace TE {
namespace SDK {

class IEXMHandler
{
public:
    // True when the item under the point (view coordinates) is the handler's; the handler
    // keeps the item's anchor point and text range for GetPos and Run.
    virtual bool Check(int x, int y) = 0;
    // Opens the picker for the kept item; (x, y) in main-window coordinates.
    virtual void Run(int x, int y) = 0;
    virtual int Reserved() = 0;
    virtual void Release() = 0;
    // The kept anchor: the top left of the item's first character, view coordinates.
    virtual QPoint GetPos() = 0;

protected:
    virtual ~IEXMHandler() = default;
};

class IEXMManager
{
public:
    // The manager owns the handler from then on; it is asked after those added before.
    virtual void AddHandler(IEXMHandler *handler) = 0;

protected:
    virtual ~IEXMManager() = default;
};

} // namespace SDK
} // namespace TE
