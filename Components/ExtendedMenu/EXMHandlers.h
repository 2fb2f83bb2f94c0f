#pragma once
// The extended menu's built-in handlers: a colour value, a character entity and an image
// reference under the mouse, each opening the parser's picker of that kind.

#include "Interface/IEXMManager.h"
#include "Lib/buffer/TextPoint.h"

#include <cstdint>
#include <string>

namespace TE {
namespace SDK {
class IApplication;
} // namespace SDK
namespace Editor {
class IViewEdit;
} // namespace Editor
namespace SyntaxParser {
class IValueFinder;
} // namespace SyntaxParser
} // namespace TE

class CEXMHandlerBase : public TE::SDK::IEXMHandler
{
public:
    explicit CEXMHandlerBase(TE::SDK::IApplication *app)
        : m_pApp(app)
    {}
    int Reserved() override { return 0; }
    void Release() override { delete this; }
    QPoint GetPos() override { return m_anchor; }

    const TE::Base::CTextPoint &GetStart() const { return m_start; }
    const TE::Base::CTextPoint &GetEnd() const { return m_end; }

    // The position of the character under the point (view coordinates); false when the
    // point lies past the end of its line or over no real character of it.
    static bool CharacterAt(TE::Editor::IViewEdit *edit, const QPoint &point, TE::Base::CTextPoint &position);

protected:
    // Keeps the item's range and places the anchor at its first character.
    void Keep(TE::Editor::IViewEdit *edit, const TE::Base::CTextPoint &start, const TE::Base::CTextPoint &end);

    TE::SDK::IApplication *m_pApp;
    QPoint m_anchor;
    TE::Base::CTextPoint m_start;
    TE::Base::CTextPoint m_end;
};

// A colour value or a character entity, found by the parser's value finder.
class CValueIEXMHandler : public CEXMHandlerBase
{
public:
    CValueIEXMHandler(TE::SDK::IApplication *app, int kind, const wchar_t *command)
        : CEXMHandlerBase(app)
        , m_nKind(kind)
        , m_sCommand(command)
    {}
    bool Check(int x, int y) override;
    void Run(int x, int y) override;

protected:
    // The finder's answer for the item just found.
    virtual void Found(TE::SyntaxParser::IValueFinder *) {}

    int m_nKind;
    std::wstring m_sCommand;
};

class CColorIEXMHandler final : public CValueIEXMHandler
{
public:
    explicit CColorIEXMHandler(TE::SDK::IApplication *app);
    uint32_t GetColor() const { return m_nColor; }

private:
    void Found(TE::SyntaxParser::IValueFinder *finder) override;
    uint32_t m_nColor = 0;
};

class CSpecCharIEXMHandler final : public CValueIEXMHandler
{
public:
    explicit CSpecCharIEXMHandler(TE::SDK::IApplication *app);
};

// The value of an HTML "src", "background" or "style" attribute naming an existing local
// image file (.jpg, .jpeg, .gif, .bmp, .png).
class CImageIEXMHandler final : public CEXMHandlerBase
{
public:
    using CEXMHandlerBase::CEXMHandlerBase;
    bool Check(int x, int y) override;
    void Run(int x, int y) override;

    // The address inside an attribute value: the text between the first and the last
    // apostrophe when it holds one and the word "image", then the same for double
    // quotes. offset is where the address starts in the value.
    static std::wstring Address(const std::wstring &value, size_t &offset);
};
