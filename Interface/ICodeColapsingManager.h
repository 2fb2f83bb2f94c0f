#pragma once
// The code collapsing manager of a view, as the editor calls it. The view owns it; the
// editor attaches its view edit to it, reports every edit (insertions after, removals
// before the text changes) and shows the blocks it collapses as folded lines.

#include "Interface/BlockRange.h"
#include "Interface/Signals.h"
#include "Lib/Exceptions.h"
#include "Lib/buffer/TextPoint.h"

#include <string>

namespace TE {
namespace Editor {

class IViewEdit;

using SBlockRange = TE::SDK::SBlockRange;

class ICodeColapsingManager
{
public:
    // A block was collapsed, expanded, added or dropped.
    TE::SDK::Signal<void()> sigBlockChanged;
    int m_nValid = TE::Base::IBase::Alive;

    virtual void Attach(IViewEdit *edit) = 0;
    virtual int IsEnabled() = 0;
    virtual int IsActive() = 0;
    virtual void OnTextInserted(const CTextPoint &start,
                                const CTextPoint &end,
                                const std::wstring &text) = 0;
    virtual void OnTextRemoving(const CTextPoint &start, const CTextPoint &end) = 0;
    virtual void Invalidate(int firstLine, int lastLine) = 0;

protected:
    virtual ~ICodeColapsingManager() { m_nValid = TE::Base::IBase::Dead; }
};

} // namespace Editor
} // namespace TE
