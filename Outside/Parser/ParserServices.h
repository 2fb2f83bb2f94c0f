#pragma once
// The parser's services object, and the error underlines of the views: while a view
// paints, the lines it shows are asked for their error ranges, which it underlines.

#include "Interface/IParserServices.h"

#include <boost/signals2/connection.hpp>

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
    CParserServices() = default;
    ~CParserServices() override;

    // Follows the views the application creates.
    void Connect(SDK::IApplication *app);
    // The underlines of the lines a view edit is about to paint.
    void PaintErrors(Editor::IViewEdit *edit, int firstLine, int lastLine);

private:
    void OnViewCreate(SDK::IView *view);

    boost::signals2::scoped_connection m_viewCreate;
    // Connections to the views' paint signals; those of closed views are already gone.
    std::vector<boost::signals2::connection> m_views;
};

} // namespace SyntaxParser
} // namespace TE
