#pragma once
// The preview pane of a document window. Its class and the web engine under it live in
// a library of their own that loads on the first preview: the engine brings a graphics
// stack (an OpenGL context, the driver and its compiler) that costs start-up time and
// memory a user who never previews should not pay.

class QString;
class QWidget;

namespace TE {
namespace SDK {
class IChildFrame;
}

namespace Glance {

class IBrowserPane
{
public:
    virtual ~IBrowserPane() = default;
    virtual QWidget *Widget() = 0;
    virtual void SetServerMode(bool on) = 0;
    virtual void SetMarkdownMode(bool on) = 0;
    // A page that stands in for the document's file (a "file://" address); empty for none.
    virtual void SetPageUrl(const QString &url) = 0;
    // Builds the page address for the document and loads it.
    virtual void Refresh() = 0;
};

// A new pane for the window, or null with the reason in error when the browser library
// cannot be loaded.
IBrowserPane *CreateBrowserPane(SDK::IChildFrame *frame, QString *error);

// The web engine's shared graphics context, made once; what must exist before the
// engine's first page or profile (its library loaded after the application object).
void PrepareWebEngine();

} // namespace Glance
} // namespace TE
