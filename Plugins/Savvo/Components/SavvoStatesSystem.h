#pragma once
// The lexer of Savvo template tags, embedded in a document's HTML lexer.
//
// For now it has its base state only and enters no host state, so that documents are
// built with it in place while its tag states are written.

#include "Lib/GRBase/StatesSystemBase.h"

namespace TE {
namespace SDK {
class IApplication;
}

namespace Savvo {

class CSavvoRegionSet;

class CSavvoStatesSystem : public SyntaxParser::CStatesSystemBase
{
public:
    CSavvoStatesSystem(CSavvoRegionSet &regions, SDK::IApplication *app);

    SyntaxParser::CState *GetEmbeddedState(SyntaxParser::CState *hostState, int flag) override;

private:
    CSavvoRegionSet &m_regions;
    SDK::IApplication *m_pApp;
};

} // namespace Savvo
} // namespace TE
