#pragma once
// The "IHighlightManager" of a parsed document: the layer's own handler for brackets and
// tags plus the handlers plug-ins add. It follows the caret of every view of the
// document and paints the pair at it.

#include "Interface/IHighlightManager.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <vector>

namespace TE {
namespace SDK {
class IView;
} // namespace SDK
namespace Editor {
class IViewEdit;
} // namespace Editor

namespace SyntaxParser {

class CGRDocument;

// Brackets and tags of the document's own languages.
class CPairHighlightHandler final : public IHighlightHandler
{
public:
    explicit CPairHighlightHandler(CGRDocument &document)
        : m_document(document)
    {}
    std::vector<SGRRange> GetHighlights(const Base::CTextPoint &pos) override;
    SDK::SPrefColor GetColors() override;
    int GetFontStyle() override;

private:
    CGRDocument &m_document;
};

class CHighlightManager final : public IHighlightManager
{
public:
    CHighlightManager() = default;
    ~CHighlightManager() override;

    void InitComponent(IGRDocument *document) override;
    std::wstring GetComponentName() override { return L"IHighlightManager"; }

    void AddHandler(const HighlightHandlerPtr &handler) override;
    void RemoveHandler(const HighlightHandlerPtr &handler) override;
    std::vector<HighlightHandlerPtr> GetHandlers() override { return m_aHandlers; }
    bool FindHighlights(const Base::CTextPoint &pos,
                        std::vector<SGRRange> &ranges,
                        SDK::SPrefColor &colors,
                        int &fontStyle) override;

    // Paints the pair at the caret of the view (clears it where there is none).
    void Update(Editor::IViewEdit *edit);

private:
    void Watch(SDK::IView *view);
    void UpdateAll();

    IGRDocument *m_pDocument = nullptr;
    std::vector<HighlightHandlerPtr> m_aHandlers;
    // The views followed, with their caret connection (gone with the view).
    std::map<Editor::IViewEdit *, boost::signals2::scoped_connection> m_views;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace SyntaxParser
} // namespace TE
