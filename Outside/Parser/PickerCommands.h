#pragma once
// The parser's picker commands "Color", "Special character" and "Image": a picker for
// a text range of the active view that writes the chosen value back in the notation
// found there, as one undo step.

#include "Interface/Command.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/signals2/connection.hpp>

#include <string>

namespace Controls {
class IImageGrid;
class IPopupWindow;
} // namespace Controls

namespace TE {
namespace SDK {
class IApplication;
class IStandartDocument;
} // namespace SDK
namespace Editor {
class IViewEdit;
} // namespace Editor

namespace SyntaxParser {

class CPickerCommand : public SDK::ICommand
{
public:
    CPickerCommand(SDK::IApplication *app, const wchar_t *text)
        : m_pApp(app)
        , m_sText(text)
    {}
    void Release() override { delete this; }
    SDK::HotKeys GetDefaultHotKeys() override { return {}; }
    std::wstring GetText() override { return m_sText; }
    std::wstring GetIcon() override { return std::wstring(); }
    void Update(SDK::ICommandUI *) override {}
    std::wstring GetCategory() override { return L"Edit"; }
    int GetOwnerID() override { return 0; }
    int GetExtData() override { return -1; }
    void SetRemoved(int removed) override { m_nRemoved = removed; }
    int IsRemoved() override { return m_nRemoved; }

protected:
    // The active view's editing object; null when there is none.
    Editor::IViewEdit *ActiveEdit() const;
    // Replaces start..end of the view's text by text, as one undo step.
    static bool Replace(Editor::IViewEdit *edit,
                        const Base::CTextPoint &start,
                        const Base::CTextPoint &end,
                        const std::wstring &text);
    static std::wstring TextOf(Editor::IViewEdit *edit, const Base::CTextPoint &start, const Base::CTextPoint &end);
    // The view's selection, start before end.
    static void Selection(Editor::IViewEdit *edit, Base::CTextPoint &start, Base::CTextPoint &end);

    SDK::IApplication *m_pApp;
    std::wstring m_sText;
    int m_nRemoved = 0;
};

// A picker for a value written in a range of the text (a colour, an entity).
class CRangePickerCommand : public CPickerCommand
{
public:
    using CPickerCommand::CPickerCommand;
    // Works on the selection of the active view.
    void Execute(int) override;
    // Shows the picker at (x, y) (main-window coordinates) for the value written from
    // start to end in the active view, and writes the choice there.
    void Pick(int x, int y, const Base::CTextPoint &start, const Base::CTextPoint &end);
    virtual bool Pick(Editor::IViewEdit *edit, int x, int y, const Base::CTextPoint &start, const Base::CTextPoint &end)
        = 0;
};

class CColorHTCommand final : public CRangePickerCommand
{
public:
    explicit CColorHTCommand(SDK::IApplication *app)
        : CRangePickerCommand(app, L"Color")
    {}
    std::wstring GetName() override { return L"CColorHTCommand"; }
    using CRangePickerCommand::Pick;
    bool Pick(Editor::IViewEdit *edit, int x, int y, const Base::CTextPoint &start, const Base::CTextPoint &end) override;
};

// A popup grid of characters opened at the point; an arrow key moves through it, Return
// or a click writes the chosen character's entity over the range, Escape closes it.
class CSpecCharHTCommand final : public CRangePickerCommand
{
public:
    explicit CSpecCharHTCommand(SDK::IApplication *app)
        : CRangePickerCommand(app, L"Special character")
    {}
    ~CSpecCharHTCommand() override;
    std::wstring GetName() override { return L"CSpecCharHTCommand"; }
    // Opens the grid below the caret for the selected entity.
    void Execute(int) override;
    using CRangePickerCommand::Pick;
    bool Pick(Editor::IViewEdit *edit, int x, int y, const Base::CTextPoint &start, const Base::CTextPoint &end) override;

    Controls::IPopupWindow *GetPopup() const { return m_pPopup; }

private:
    void Chosen(const std::wstring &entity);

    Controls::IPopupWindow *m_pPopup = nullptr;
    Controls::IImageGrid *m_pGrid = nullptr;
    boost::signals2::scoped_connection m_connection;
    SDK::IStandartDocument *m_document = nullptr;
    Base::CTextPoint m_start;
    Base::CTextPoint m_end;
    std::wstring m_original;
};

class CImageHTCommand final : public CPickerCommand
{
public:
    explicit CImageHTCommand(SDK::IApplication *app)
        : CPickerCommand(app, L"Image")
    {}
    std::wstring GetName() override { return L"CImageHTCommand"; }
    // Works on the selected image reference of the active view: a local file only;
    // nothing is fetched from an address.
    void Execute(int) override;
    bool Pick(Editor::IViewEdit *edit, const std::wstring &documentFolder);
};

// Registers the three commands in the application's commands storage.
void RegisterPickerCommands(SDK::IApplication *app);

} // namespace SyntaxParser
} // namespace TE
