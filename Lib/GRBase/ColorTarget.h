#pragma once
// What a colouriser paints on: the colouring of a document's text and the editor view
// that shows it.

namespace TE {
namespace Editor {
class IColouring;
}
namespace SDK {
class IStandartDocument;
}

namespace SyntaxParser {

class IColorTarget
{
public:
    virtual ~IColorTarget() = default;
    // Null when the document has nothing to paint on. May throw.
    virtual Editor::IColouring *GetColouring() = 0;
    // Shows the new colours of the lines in the document's active editor view, if any.
    virtual void RedrawLines(int firstLine, int lastLine) = 0;
    // Refreshes the document's active editor view, if any.
    virtual void Refresh() = 0;
};

// The editor buffer of a text document, and the document's own active view.
class CDocumentColorTarget final : public IColorTarget
{
public:
    explicit CDocumentColorTarget(SDK::IStandartDocument *document);

    Editor::IColouring *GetColouring() override;
    void RedrawLines(int firstLine, int lastLine) override;
    void Refresh() override;

private:
    SDK::IStandartDocument *m_pDocument;
};

} // namespace SyntaxParser
} // namespace TE
