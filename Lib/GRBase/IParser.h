#pragma once
// The syntax parser of one document ("IParser") as the lexer library and the language
// plug-ins use it: it drives a states system and hands closed regions to its handlers.

namespace TE {
namespace SyntaxParser {

class CStatesSystemBase;
class CRegionMaker;
class IStateRegionHandler;

class IParser
{
public:
    // The parser owns the states system from now on. A template language is installed
    // beside the document's host language.
    virtual void SetStatesSystem(CStatesSystemBase *system) = 0;
    virtual CRegionMaker *GetRegionMaker() = 0;
    // A handler takes part from the next pass; a removed one gets no further call.
    virtual void AddRegionHandler(IStateRegionHandler *handler) = 0;
    virtual void RemoveRegionHandler(IStateRegionHandler *handler) = 0;

    virtual ~IParser() = default;
};

} // namespace SyntaxParser
} // namespace TE
