#pragma once
// Kinetra's project creator (create-react-app through npx) and the exception it throws on every
// failure.

#include "Framework/Creator/ProjectException.h"
#include "JavaScript/JsProjectCreator.h"

namespace TE {
namespace Kinetra {

class CRJSProjectExeption : public PluginLib::CProjectException
{
public:
    using CProjectException::CProjectException;
};

class CRJSProjectCreator : public PluginLib::CJsProjectCreatorOf<CRJSProjectExeption>
{
public:
    using CJsProjectCreatorOf::CJsProjectCreatorOf;
};

} // namespace Kinetra
} // namespace TE
