#pragma once
// The parser's services object, and the error underlines of the views: while a view
// paints, the lines it shows are asked for their error ranges, which it underlines.

#include "Interface/IParserServices.h"
#include "Outside/Parser/WebCatalogue.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <mutex>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IView;
} // namespace SDK
namespace Editor {
class IViewEdit;
}

namespace SyntaxParser {

class CParserServices final : public IParserServices
{
public:
    CParserServices();
    ~CParserServices() override;

    const GRNamedItems &GetHtmlTags() const override { return Catalogue()->GetHtmlTags(); }
    IGRAttributeCatalogue *GetAttributeCatalogue() override;
    const GRNamedItems &GetCssProperties() const override { return Catalogue()->GetCssProperties(); }
    const GRNamedItems &GetQssClasses() const override { return Catalogue()->GetQssClasses(); }
    const GRNamedItems &GetQssPseudoStates() const override { return Catalogue()->GetQssPseudoStates(); }
    const GRNamedItems &GetQssSubControls() const override { return Catalogue()->GetQssSubControls(); }
    const GRNamedItems &GetQssProperties() const override { return Catalogue()->GetQssProperties(); }
    const GRNamedItems &GetSvgTags() const override { return Catalogue()->GetSvgTags(); }
    const IGRAttributeCatalogue *GetSvgAttributeCatalogue() const override { return Catalogue()->GetSvgAttributes(); }
    const GRNamedItems &GetMathmlTags() const override { return Catalogue()->GetMathmlTags(); }
    const IGRAttributeCatalogue *GetMathmlAttributeCatalogue() const override
    {
        return Catalogue()->GetMathmlAttributes();
    }
    // Reads the catalogues from another folder (the built-in ones by default). Only
    // while no checker reads them.
    void LoadCatalogues(const QString &folder);

    // Follows the views the application creates.
    void Connect(SDK::IApplication *app);
    // The underlines of the lines a view edit is about to paint.
    void PaintErrors(Editor::IViewEdit *edit, int firstLine, int lastLine);

private:
    void OnViewCreate(SDK::IView *view);
    // The built-in catalogues are read when first asked for (from any thread).
    CWebCatalogue *Catalogue() const;

    mutable std::once_flag m_catalogueRead;
    mutable std::unique_ptr<CWebCatalogue> m_pCatalogue;
    boost::signals2::scoped_connection m_viewCreate;
    // Connections to the views' paint signals; those of closed views are already gone.
    std::vector<boost::signals2::connection> m_views;
};

} // namespace SyntaxParser
} // namespace TE
