/*
 * Runs the editing commands on whichever supported text widget has the focus. One table describes
 * the commands, and AppendEditCommands turns its rows into menu entries, each a CFocusEditCmd.
 * Both Update and Execute go through VisitFocusTarget, which finds the concrete widget type, and
 * CanRun, which decides whether the action is possible there; Execute then calls Run. Small
 * overloads hide the differences between editor views and Qt's widgets, so CanRun is written once
 * for all of them.
 */
#include "Outside/Editor/EditCommands.h"

#include "Outside/Editor/EditWidget.h"
#include "Outside/Editor/ViewEdit.h"

#include "Interface/IACManager.h"
#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <set>

namespace TE {
namespace Editor {

using TE::SDK::SHotKey;

const std::vector<SEditCommandInfo> &EditCommands()
{
    using A = EEditAction;
    // The row order is the menu order. A row without text is a separator, and its action is only a
    // filler that nothing reads. Separators carry the context menu flag too, so the ones between
    // groups missing from that menu are left out with them.
    static const std::vector<SEditCommandInfo> commands = {
        {L"&Undo", L"main_09", A::Undo, {Qt::Key_Z, SHotKey::Ctrl}, true},
        {L"&Redo", L"main_10", A::Redo, {Qt::Key_Y, SHotKey::Ctrl}, true},
        {nullptr, nullptr, A::Undo, {}, true},
        {L"Cu&t", L"main_06", A::Cut, {Qt::Key_X, SHotKey::Ctrl}, true},
        {L"&Copy", L"main_07", A::Copy, {Qt::Key_C, SHotKey::Ctrl}, true},
        {L"&Paste", L"main_08", A::Paste, {Qt::Key_V, SHotKey::Ctrl}, true},
        {L"&Delete", L"", A::Delete, {Qt::Key_Delete, 0}, true},
        {nullptr, nullptr, A::Undo, {}, true},
        {L"Select &All", L"main_19", A::SelectAll, {Qt::Key_A, SHotKey::Ctrl}, true},
        {nullptr, nullptr, A::Undo, {}, false},
        {L"&Indent", L"", A::Indent, {Qt::Key_Tab, 0}, false},
        {L"&Outdent", L"", A::Outdent, {Qt::Key_Tab, SHotKey::Shift}, false},
        {L"O&verwrite Mode", L"", A::Overwrite, {Qt::Key_Insert, 0}, false},
        {nullptr, nullptr, A::Undo, {}, false},
        {L"Complete &Word", L"", A::Complete, {Qt::Key_Space, SHotKey::Ctrl}, false},
    };
    return commands;
}

void AppendEditCommands(const TE::SDK::MenuItemPtr &menu, bool contextMenu)
{
    for (const SEditCommandInfo &info : EditCommands()) {
        if (contextMenu && !info.inContextMenu)
            continue;
        // The context menu filter above has already run, so a separator reaches this point only if
        // it belongs in the menu being built.
        if (!info.text) {
            menu->InsertSeparator(-1);
            continue;
        }
        TE::SDK::ICommand *command = new CFocusEditCmd(info);
        menu->InsertCommand(command, -1);
    }
}

namespace {

bool ClipboardHasText()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard->mimeData();
    if (!data || !data->hasText())
        return false;
    // Another program's clipboard is not read here: asking it can take long.
    return !clipboard->ownsClipboard() || !data->text().isEmpty();
}

// What the commands ask of the widgets they act on, under one set of names: editor
// views, line edits and the two text edits of Qt.
bool IsWritable(CViewEdit *edit)
{
    return edit->IsWritable();
}
// Overload resolution prefers an exact non-template match, so editor views take the function above
// and the Qt widgets this template. The helpers below rely on the same rule; a new widget type
// needs its own overloads wherever the template doesn't fit it.
template<typename Widget> bool IsWritable(Widget *widget)
{
    return !widget->isReadOnly();
}

bool CanUndo(CViewEdit *edit)
{
    return edit->CanUndo() != 0;
}
bool CanUndo(QLineEdit *edit)
{
    return edit->isUndoAvailable();
}
// QTextEdit and QPlainTextEdit keep their undo history in the document, not in the widget.
template<typename TextEdit> bool CanUndo(TextEdit *edit)
{
    return edit->document()->isUndoAvailable();
}

bool CanRedo(CViewEdit *edit)
{
    return edit->CanRedo() != 0;
}
bool CanRedo(QLineEdit *edit)
{
    return edit->isRedoAvailable();
}
template<typename TextEdit> bool CanRedo(TextEdit *edit)
{
    return edit->document()->isRedoAvailable();
}

bool HasSelection(CViewEdit *edit)
{
    return edit->GetPositioning()->HasSelection() != 0;
}
bool HasSelection(QLineEdit *edit)
{
    return edit->hasSelectedText();
}
template<typename TextEdit> bool HasSelection(TextEdit *edit)
{
    return edit->textCursor().hasSelection();
}

bool HasText(CViewEdit *edit)
{
    return edit->HasText();
}
bool HasText(QLineEdit *edit)
{
    return !edit->text().isEmpty();
}
template<typename TextEdit> bool HasText(TextEdit *edit)
{
    return !edit->document()->isEmpty();
}

// A password field gives nothing away.
bool MayCopy(QLineEdit *edit)
{
    // Every echo mode but Normal is refused. Cut and Copy both ask this, so hidden text doesn't
    // reach the clipboard through either command.
    return edit->echoMode() == QLineEdit::Normal;
}
template<typename Widget> bool MayCopy(Widget *)
{
    return true;
}

// Only editor views indent and unindent lines.
bool CanIndent(CViewEdit *)
{
    return true;
}
template<typename Widget> bool CanIndent(Widget *)
{
    return false;
}
bool CanOutdent(CViewEdit *edit)
{
    return edit->CanOutdentSelection();
}
template<typename Widget> bool CanOutdent(Widget *)
{
    return false;
}

bool HasOverwrite(QLineEdit *)
{
    return false;
}
template<typename Widget> bool HasOverwrite(Widget *)
{
    return true;
}

bool IsOverwriting(CViewEdit *edit)
{
    return edit->IsOverwrite() != 0;
}
bool IsOverwriting(QLineEdit *)
{
    return false;
}
template<typename TextEdit> bool IsOverwriting(TextEdit *edit)
{
    return edit->overwriteMode();
}

// The parsed document of the view's document; empty when there is none.
TE::SyntaxParser::GRDocumentPtr ParsedOf(CViewEdit *edit)
{
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    auto parser = app ? boost::dynamic_pointer_cast<TE::SyntaxParser::IParserComponent>(
                            app->GetComponent(L"IParserComponent"))
                      : boost::shared_ptr<TE::SyntaxParser::IParserComponent>();
    TE::SDK::IStandartDocument *document = edit->GetDocument();
    // The application, the parser component and the view's document can each be absent; the result
    // is then an empty pointer, which callers must test before using it.
    return parser && document ? parser->GetDocManager()->FindDocument(document) : TE::SyntaxParser::GRDocumentPtr();
}

// Whether completion handlers were added to the parsed document.
bool HasCompletionHandlers(const TE::SyntaxParser::GRDocumentPtr &parsed)
{
    // The parsed document must not be null here; CanComplete tests it first. One manager with at
    // least one handler is enough.
    for (const auto &component : parsed->GetComponents(L"IACManager")) {
        auto *completion = dynamic_cast<TE::SyntaxParser::IACManager *>(component.get());
        if (completion && !completion->GetHandlers().empty())
            return true;
    }
    return false;
}

// Where completion can offer something: PHP code, or a document with handlers.
bool CanComplete(CViewEdit *edit)
{
    TE::SyntaxParser::GRDocumentPtr parsed = ParsedOf(edit);
    if (!parsed)
        return false;
    // Any open document may take handlers: those that have some offer more.
    if (HasCompletionHandlers(parsed))
        return true;
    // Without handlers, the language at the caret decides, so in a mixed file the answer can
    // change as the caret moves. A null part means no completion.
    TE::SyntaxParser::IGRLanguagePart *part
        = parsed->GetLanguageAt(edit->GetPositioning()->GetCaret()->GetDocCaret());
    // The languages the parser completes itself.
    static const std::set<std::wstring> own = {L"PHP", L"JS", L"TS", L"HTML", L"CSS", L"SCSS", L"LESS", L"QSS"};
    // The names are compared exactly, including case.
    return part && own.count(part->GetName()) != 0;
}
template<typename Widget> bool CanComplete(Widget *)
{
    return false;
}

// The completion list of the view's parsed document at its caret.
void Complete(CViewEdit *edit)
{
    TE::SyntaxParser::GRDocumentPtr parsed = ParsedOf(edit);
    if (!parsed)
        return;
    // Each completion manager of the document is asked to show its list, not just the first one
    // found.
    for (const auto &component : parsed->GetComponents(L"IACManager")) {
        if (auto *completion = dynamic_cast<TE::SyntaxParser::IACManager *>(component.get()))
            completion->ShowList(edit);
    }
}

// The one place that decides whether an action is possible, for the menu state as well as for
// running it. In a read-only widget with a selection, Copy still passes, and Select All needs
// nothing but text; the other actions require a writable widget.
template<typename Widget> bool CanRun(Widget *widget, EEditAction action)
{
    const bool writable = IsWritable(widget);
    const bool selection = HasSelection(widget);
    switch (action) {
    case EEditAction::Undo:
        return writable && CanUndo(widget);
    case EEditAction::Redo:
        return writable && CanRedo(widget);
    case EEditAction::Cut:
        return writable && selection && MayCopy(widget);
    case EEditAction::Copy:
        return selection && MayCopy(widget);
    case EEditAction::Paste:
        return writable && ClipboardHasText();
    case EEditAction::Delete:
        return writable && selection;
    case EEditAction::SelectAll:
        return HasText(widget);
    case EEditAction::Indent:
        // Indent and Outdent need a selection, so without one these commands stay disabled and
        // don't act on a lone caret.
        return writable && selection && CanIndent(widget);
    case EEditAction::Outdent:
        return writable && selection && CanOutdent(widget);
    case EEditAction::Overwrite:
        return writable && HasOverwrite(widget);
    case EEditAction::Complete:
        return writable && CanComplete(widget);
    }
    // Reached only by a value without a case above: an action added to the enum stays disabled
    // until it gets one.
    return false;
}

// Callers check CanRun first; nothing here tests again for a selection or for write access. This
// overload serves editor views, while the template further down serves the Qt widgets.
void Run(CViewEdit *edit, EEditAction action)
{
    switch (action) {
    case EEditAction::Undo:
        edit->Undo();
        break;
    case EEditAction::Redo:
        edit->Redo();
        break;
    case EEditAction::Cut:
        edit->Cut();
        break;
    case EEditAction::Copy:
        edit->Copy();
        break;
    case EEditAction::Paste:
        edit->Paste();
        break;
    case EEditAction::Delete:
        edit->DeleteSelection();
        break;
    case EEditAction::SelectAll:
        edit->SelectAll();
        break;
    case EEditAction::Indent:
    case EEditAction::Outdent:
        // The flag gives the direction: true outdents, false indents.
        edit->IndentSelection(action == EEditAction::Outdent);
        break;
    case EEditAction::Overwrite:
        edit->SetOverwrite(edit->IsOverwrite() ? 0 : 1);
        break;
    case EEditAction::Complete:
        Complete(edit);
        break;
    }
}

void DeleteSelection(QLineEdit *edit)
{
    // With a selection, del() removes it; without one it would remove the character after the
    // cursor. CanRun lets Delete through only with a selection.
    edit->del();
}
template<typename TextEdit> void DeleteSelection(TextEdit *edit)
{
    // textCursor() returns a copy. Removing through it changes the document, and setTextCursor
    // then gives the widget the cursor as it stands after the removal.
    QTextCursor cursor = edit->textCursor();
    cursor.removeSelectedText();
    edit->setTextCursor(cursor);
}

// A line edit has no overwrite mode and CanRun refuses the action, but the Run template is
// compiled for QLineEdit with all its cases and needs this overload.
void ToggleOverwrite(QLineEdit *) {}
template<typename TextEdit> void ToggleOverwrite(TextEdit *edit)
{
    edit->setOverwriteMode(!edit->overwriteMode());
}

// Qt's text widgets share the names of their editing slots.
template<typename Widget> void Run(Widget *widget, EEditAction action)
{
    switch (action) {
    case EEditAction::Undo:
        widget->undo();
        break;
    case EEditAction::Redo:
        widget->redo();
        break;
    case EEditAction::Cut:
        widget->cut();
        break;
    case EEditAction::Copy:
        widget->copy();
        break;
    case EEditAction::Paste:
        widget->paste();
        break;
    case EEditAction::Delete:
        DeleteSelection(widget);
        break;
    case EEditAction::SelectAll:
        widget->selectAll();
        break;
    case EEditAction::Overwrite:
        ToggleOverwrite(widget);
        break;
    // CanRun refuses these three for Qt widgets, so there is nothing to do for them.
    case EEditAction::Indent:
    case EEditAction::Outdent:
    case EEditAction::Complete:
        break;
    }
}

// Calls visit with the focus widget as the kind it is; false when it is none of them.
template<typename Visit> bool VisitFocusTarget(Visit visit)
{
    // The result is null when no widget of the program has the focus; every cast below then fails
    // and the function returns false.
    QWidget *widget = QApplication::focusWidget();
    if (auto *view = dynamic_cast<CEditWidget *>(widget)) {
        CViewEdit *edit = view->GetViewEdit();
        if (edit)
            visit(edit);
        // An editor widget without a view counts as no target, and visit isn't called.
        return edit != nullptr;
    }
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        visit(line);
        return true;
    }
    if (auto *rich = qobject_cast<QTextEdit *>(widget)) {
        visit(rich);
        return true;
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        visit(plain);
        return true;
    }
    return false;
}

} // namespace

CFocusEditCmd::CFocusEditCmd(const SEditCommandInfo &info)
    : CEmptyCmd(info.text, info.icon)
    , m_info(info)
{}

TE::SDK::HotKeys CFocusEditCmd::GetDefaultHotKeys()
{
    return {m_info.hotKey};
}

void CFocusEditCmd::Execute(int)
{
    // The generic lambda is compiled once for each widget type, which picks the matching
    // overloads. CanRun is asked again here because focus, selection or clipboard may have changed
    // since the last Update.
    VisitFocusTarget([this](auto *target) {
        if (CanRun(target, m_info.action))
            Run(target, m_info.action);
    });
}

void CFocusEditCmd::Update(TE::SDK::ICommandUI *ui)
{
    // These values stand when the focus is on no supported widget: the command is then disabled
    // and, for Overwrite, unchecked.
    bool enabled = false;
    bool overwriting = false;
    VisitFocusTarget([&](auto *target) {
        enabled = CanRun(target, m_info.action);
        overwriting = IsOverwriting(target);
    });
    ui->Enable(enabled ? 1 : 0);
    // Only the Overwrite command shows a state, so the others never touch the check mark.
    if (m_info.action == EEditAction::Overwrite)
        ui->SetCheck(overwriting ? 1 : 0);
}

} // namespace Editor
} // namespace TE
