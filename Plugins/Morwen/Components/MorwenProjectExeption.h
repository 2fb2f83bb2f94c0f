#pragma once
// The exception of the Morwen project creator: "Critical error: " and the failed step's
// text, which the user reads after "Cannot create Morwen project because error:"; its
// origin is the creator.

#include "Framework/Creator/ProjectException.h"

#include <string>

namespace TE {
namespace Morwen {

class CMorwenProjectExeption : public PluginLib::CProjectException
{
public:
    using CProjectException::CProjectException;
};

} // namespace Morwen
} // namespace TE

#define TE_MORWEN_ERROR(text)                                                                      \
    ::TE::Morwen::CMorwenProjectExeption((text), __LINE__, "MorwenProjectCreator")
