#pragma once
// The image tooltip: an image file referenced under the mouse (an HTML attribute's value,
// a style sheet's url(...), a Markdown link) as a thumbnail with its size.

#include "Interface/IToolTipManager.h"

#include <boost/shared_ptr.hpp>

#include <QSize>
#include <string>

namespace Controls {
class IImage;
}
namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IStructureKeeper;
}
} // namespace TE

class CImageTTHandler : public TE::SDK::IToolTipHandler
{
public:
    static boost::shared_ptr<CImageTTHandler> Create(TE::SDK::IToolTipManager *manager,
                                                    TE::SDK::IApplication *app);
    explicit CImageTTHandler(TE::SDK::IApplication *app);
    ~CImageTTHandler() override;

    bool CheckPosition(int x, int y) override;
    bool HasKeyboardToolTip() override { return false; }
    std::wstring GetText() override;
    TE::Base::CTextPoint GetTextPosition() override;
    QPoint GetScreenPos() override { return QPoint(0, 0); }
    int GetPriority() override { return -1; }
    bool IsHtml() override { return false; }
    // Empty: any move of the mouse closes the tooltip.
    QRect GetHotRect() override { return QRect(0, 0, 0, 0); }

    bool IsLoaded() const { return m_nLoaded != 0; }
    Controls::IImage *GetImage() const { return m_pImage; }
    const std::wstring &GetImageText() const { return m_imageText; }

    // Loads a local image file; web addresses, network paths and anything but a regular
    // file are never read. Used by the checks and by tests.
    bool LoadImage(const std::wstring &path);
    // Whether a reference names something remote, which is never fetched.
    static bool IsRemote(const std::wstring &path);

private:
    bool CheckAttributeValue(const std::wstring &document, const TE::Base::CTextPoint &position,
                             TE::SyntaxParser::IStructureKeeper *keeper);
    bool CheckParenthesised(const std::wstring &line, int column, const std::wstring &document);
    bool CheckMarkdown(const std::wstring &line, int column, const std::wstring &document);

    TE::SDK::IApplication *m_pApp = nullptr;
    std::wstring m_imageText;
    int m_nLoaded = 0;
    QSize m_tooLarge; // the natural size of an image refused for its size
    Controls::IImage *m_pImage = nullptr;
};

class CImageTTDrawer : public TE::SDK::ICustomToolTipDrawer
{
public:
    explicit CImageTTDrawer(CImageTTHandler *handler)
        : m_pHandler(handler)
    {}
    void Release() override { delete this; }
    void Draw(QPainter *painter, const QRect &area) override;
    QSize GetSize(const QFont &font) override;

    QSize GetThumbnailSize() const { return m_thumbnail; }

private:
    CImageTTHandler *m_pHandler;
    QSize m_thumbnail = QSize(100, 100);
};
