#pragma once
// Lets components refuse or delay closing the program.

#include "Interface/IStopCloseManager.h"

#include <vector>

namespace TE {
namespace SDK {

class CStopCloseManager : public IStopCloseManager
{
public:
    void AddHandler(IStopCloseHandler *handler) override;
    bool CanClose() override;
    bool AskStopClose() override;

    const std::vector<IStopCloseHandler *> &GetHandlers() const { return m_handlers; }

    // A handler that cannot answer counts as busy: the user then decides whether to
    // close, rather than work being cut off silently.
    static bool IsHandlerFinished(IStopCloseHandler *handler);

private:
    std::vector<IStopCloseHandler *> m_handlers;
};

} // namespace SDK
} // namespace TE
