#include "Components/FindReplComponent/FindReplCmp.h"

TE::SDK::IFinderController *CFindReplCmp::GetFinderController()
{
    return nullptr;
}
