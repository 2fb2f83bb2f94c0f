#pragma once
// Paints every closed region of a parsed document with its kind's colours and font
// style, and has the editor redraw the lines that a pass coloured.

#include "Interface/Component.h"
#include "Lib/GRBase/IStateRegionHandler.h"

#include <boost/shared_ptr.hpp>

#include <memory>

namespace TE {
namespace SDK {
class IStandartDocument;
}

namespace SyntaxParser {

class IParser;
class IColorTarget;
class IGRDocument;

class CColorizer : public IStateRegionHandler, public SDK::IComponent1<IGRDocument>
{
public:
    // Registers itself with the parser as a region handler until destroyed.
    CColorizer(const boost::shared_ptr<IParser> &parser, SDK::IStandartDocument *document);
    CColorizer(const boost::shared_ptr<IParser> &parser, std::unique_ptr<IColorTarget> target);
    ~CColorizer() override;
    CColorizer(const CColorizer &) = delete;
    CColorizer &operator=(const CColorizer &) = delete;

    void SetReader(const boost::shared_ptr<IReader> &reader) override;
    bool Begin(const SDocChange &change, const boost::shared_ptr<IReader> &reader) override;
    void End() override;
    void Complete() override;
    int OnRegion(const SRegion &region) override;
    std::wstring GetName() override;
    CTextPoint GetFirstChanged() override;
    CTextPoint GetLastChanged() override;

    void InitComponent(IGRDocument *document) override;
    std::wstring GetComponentName() override;

    int m_nAlive = Base::IBase::Alive;

private:
    boost::shared_ptr<IParser> m_pParser;
    std::unique_ptr<IColorTarget> m_pTarget;
    int m_nFirstChanged = -1;
    int m_nLastChanged = -1;
};

} // namespace SyntaxParser
} // namespace TE
