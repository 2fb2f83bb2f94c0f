#pragma once
// Glowen's project creator (ember-cli installed through npm, then its "ember new") and the
// exception it throws on every failure.

#include "Framework/Creator/ProjectException.h"
#include "JavaScript/JsProjectCreator.h"

namespace TE {
namespace Glowen {

class CEJSProjectExeption : public PluginLib::CProjectException
{
public:
    using CProjectException::CProjectException;
};

class CEJSProjectCreator : public PluginLib::CJsProjectCreatorOf<CEJSProjectExeption>
{
public:
    using CJsProjectCreatorOf::CJsProjectCreatorOf;
};

} // namespace Glowen
} // namespace TE
