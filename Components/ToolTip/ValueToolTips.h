#pragma once
// Tooltips that show what a value written in the text stands for: a colour as a swatch
// and a character reference as a large glyph. Each handler paints through its own drawer.

#include "Interface/IToolTipManager.h"

#include <boost/shared_ptr.hpp>

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Editor {
class IViewEdit;
}
} // namespace TE

// The text-area rectangle of a found range: from the left edge of its leftmost end's
// character to the left edge of its rightmost end's character, the whole width when
// both are the same.
QRect FoundRangeRect(TE::Editor::IViewEdit *edit, const TE::Base::CTextPoint &start,
                     const TE::Base::CTextPoint &end);

class CColorTTHandler : public TE::SDK::IToolTipHandler
{
public:
    // Makes the handler, adds it to the manager and gives it its drawer.
    static boost::shared_ptr<CColorTTHandler> Create(TE::SDK::IToolTipManager *manager,
                                                    TE::SDK::IApplication *app);
    explicit CColorTTHandler(TE::SDK::IApplication *app);

    bool CheckPosition(int x, int y) override;
    bool HasKeyboardToolTip() override { return false; }
    std::wstring GetText() override { return std::wstring(); }
    TE::Base::CTextPoint GetTextPosition() override;
    QPoint GetScreenPos() override { return QPoint(0, 0); }
    int GetPriority() override { return 0; }
    bool IsHtml() override { return false; }
    QRect GetHotRect() override { return m_hotRect; }

    // 0xAARRGGBB, alpha 0 when the text wrote none.
    uint32_t GetColor() const { return m_nColor; }
    const std::wstring &GetColorText() const { return m_colorText; }
    void SetColor(uint32_t color, const std::wstring &text)
    {
        m_nColor = color;
        m_colorText = text;
    }

private:
    TE::SDK::IApplication *m_pApp = nullptr;
    uint32_t m_nColor = 0;
    std::wstring m_colorText;
    QRect m_hotRect;
};

class CColorTTDrawer : public TE::SDK::ICustomToolTipDrawer
{
public:
    explicit CColorTTDrawer(CColorTTHandler *handler)
        : m_pHandler(handler)
    {}
    void Release() override { delete this; }
    void Draw(QPainter *painter, const QRect &area) override;
    QSize GetSize(const QFont &font) override;

    // "#RRGGBB", with "AA" after it when the colour carries an alpha.
    static QString HexText(uint32_t color);

private:
    CColorTTHandler *m_pHandler;
};

class CSpecSymbolTTHandler : public TE::SDK::IToolTipHandler
{
public:
    static boost::shared_ptr<CSpecSymbolTTHandler> Create(TE::SDK::IToolTipManager *manager,
                                                         TE::SDK::IApplication *app);
    explicit CSpecSymbolTTHandler(TE::SDK::IApplication *app);

    bool CheckPosition(int x, int y) override;
    bool HasKeyboardToolTip() override { return false; }
    std::wstring GetText() override { return m_text; }
    TE::Base::CTextPoint GetTextPosition() override;
    QPoint GetScreenPos() override { return QPoint(0, 0); }
    int GetPriority() override { return 0; }
    bool IsHtml() override { return true; }
    QRect GetHotRect() override { return m_hotRect; }

    void SetText(const std::wstring &text) { m_text = text; }

private:
    TE::SDK::IApplication *m_pApp = nullptr;
    std::wstring m_text;
    QRect m_hotRect;
};

class CSpecSymbolTTDrawer : public TE::SDK::ICustomToolTipDrawer
{
public:
    explicit CSpecSymbolTTDrawer(CSpecSymbolTTHandler *handler)
        : m_pHandler(handler)
    {}
    void Release() override { delete this; }
    void Draw(QPainter *painter, const QRect &area) override;
    QSize GetSize(const QFont &font) override;

private:
    CSpecSymbolTTHandler *m_pHandler;
    QString m_glyph;
    QFont m_glyphFont;
    QSize m_glyphSize;
};
