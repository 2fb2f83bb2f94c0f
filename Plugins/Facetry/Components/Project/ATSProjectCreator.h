#pragma once
// Facetry's project creator (@angular/cli installed through npm, then its "ng new") and the
// exception it throws on every failure.

#include "Framework/Creator/ProjectException.h"
#include "JavaScript/JsProjectCreator.h"

namespace TE {
namespace Facetry {

class CATSProjectExeption : public PluginLib::CProjectException
{
public:
    using CProjectException::CProjectException;
};

class CATSProjectCreator : public PluginLib::CJsProjectCreatorOf<CATSProjectExeption>
{
public:
    using CJsProjectCreatorOf::CJsProjectCreatorOf;
};

} // namespace Facetry
} // namespace TE
