#include "App/tests/moduleplugin/ModuleTypeWriter.h"

#include "Interface/IParserComponent.h"

// The PHP symbol tree has no writable type names yet: nothing is written, and the
// tests of "$v->" listing Foo's members wait for them.
bool WriteVariableType(TE::SyntaxParser::IGRDocument *, const std::wstring &, const TE::Base::CTextPoint &,
                       const std::wstring &)
{
    return false;
}
