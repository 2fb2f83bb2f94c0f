#pragma once
// The Volt code areas of a document: the stretches between an opening delimiter ("{{",
// "{%") and its closing one. Every pass rebuilds them from the whole document and
// publishes them to the document's language keeper under "Volt", so that the layer
// knows Volt code from HTML and paints it on the background of the "Volt:Area" region.

#include "Interface/Component.h"
#include "Lib/GRBase/CodeArea.h"
#include "Lib/GRBase/IStateRegionHandler.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace TE {
namespace SyntaxParser {
class IGRDocument;
class IParser;
} // namespace SyntaxParser

namespace Raptel {

class CVoltRegionSet;

class CVoltSemanticParser : public SyntaxParser::IStateRegionHandler,
                            public SDK::IComponent1<SyntaxParser::IGRDocument>
{
public:
    explicit CVoltSemanticParser(CVoltRegionSet &regions);
    ~CVoltSemanticParser() override;
    CVoltSemanticParser(const CVoltSemanticParser &) = delete;
    CVoltSemanticParser &operator=(const CVoltSemanticParser &) = delete;

    // Keeps the document and its reader and registers with its parser.
    void InitComponent(SyntaxParser::IGRDocument *document) override;
    std::wstring GetComponentName() override { return L"CVoltSemanticParser"; }

    void SetReader(const boost::shared_ptr<SyntaxParser::IReader> &reader) override
    {
        m_pReader = reader;
    }
    // Every pass: the areas are made again from the start of the document.
    bool Begin(const SyntaxParser::SDocChange &change,
               const boost::shared_ptr<SyntaxParser::IReader> &reader) override;
    void End() override {}
    // Publishes the area to the document's language keeper.
    void Complete() override;
    int OnRegion(const SyntaxParser::SRegion &region) override;
    std::wstring GetName() override { return L"CVoltSemanticParser"; }
    Base::CTextPoint GetFirstChanged() override { return kBeforeAll; }
    Base::CTextPoint GetLastChanged() override { return kAfterAll; }

    const SyntaxParser::CCodeArea &GetCodeArea() const { return m_codeArea; }
    bool IsInsideArea() const { return m_bInside; }

    int m_nAlive = Base::IBase::Alive;

private:
    CVoltRegionSet &m_regions;
    SyntaxParser::IGRDocument *m_pDocument = nullptr;
    boost::shared_ptr<SyntaxParser::IReader> m_pReader;
    boost::weak_ptr<SyntaxParser::IParser> m_pParser;
    bool m_bInside = false;
    SyntaxParser::CCodeArea m_codeArea;
    bool m_bActive = false;
};

} // namespace Raptel
} // namespace TE
