#pragma once
// Lets components refuse or delay closing the program.

#include "Interface/IStopCloseManager.h"

namespace TE {
namespace SDK {

class CStopCloseManager : public IStopCloseManager
{
};

} // namespace SDK
} // namespace TE
