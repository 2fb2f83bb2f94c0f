#pragma once
// Snippet insertion and field mode.
//
// CSMPlaceholderManager puts a snippet's text into the active view in place of the word
// before the caret (or the selection): tabs follow the editor's settings, continuation
// lines line up under the insertion point, and the "@name" markers are cut out and
// become fields. One CSMPlaceholder per standard view then carries the fields: the caret
// waits in the first one, typing there is copied into the later fields of the same
// name, Tab, Return or Enter move on, Escape leaves, and each field shows a red bar.

#include "Clipvault/SMTemplatesKeeper.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace TE {
namespace SDK {
class IApplication;
class IView;
class IStandartView;
} // namespace SDK
namespace Editor {
class IViewEdit;
class IURBase;
} // namespace Editor

namespace Clipvault {

// A field found in a snippet text: its offset in the expanded text (a line end counting
// one) and its name (empty for a bare "@").
struct SFieldMark
{
    int nOffset = 0;
    std::wstring sName;
};

struct SPlaceholderField
{
    Base::CTextPoint ptStart;
    Base::CTextPoint ptEnd;
    std::wstring sName;
};

// Field mode of one view.
class CSMPlaceholder
{
public:
    explicit CSMPlaceholder(SDK::IStandartView *view);
    explicit CSMPlaceholder(Editor::IViewEdit *edit);
    CSMPlaceholder(const CSMPlaceholder &) = delete;
    CSMPlaceholder &operator=(const CSMPlaceholder &) = delete;

    void Start(const std::vector<SPlaceholderField> &fields);
    void End();
    void MoveToCurrent();
    bool IsActive() const { return m_nCurrent != -1; }
    const std::vector<SPlaceholderField> &GetFields() const { return m_fields; }
    int GetCurrent() const { return m_nCurrent; }

    void OnTextInserted(const Base::CTextPoint &from, const Base::CTextPoint &to);
    void OnTextRemoved(const Base::CTextPoint &from, const Base::CTextPoint &to);
    void OnEditCommitted(Editor::IURBase *change);
    // Typing in the current field changes its copies after it (one undo step with them).
    bool MirrorsCurrentField() const;
    int OnKey(int key);
    void OnPaint(QPainter *painter);

private:
    void Connect();

    std::vector<SPlaceholderField> m_fields;
    int m_nCurrent = -1;
    int m_bEnabled = 1;
    SDK::IStandartView *m_pView = nullptr;
    Editor::IViewEdit *m_pEdit = nullptr;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

class CSMPlaceholderManager
{
public:
    CSMPlaceholderManager() = default;
    ~CSMPlaceholderManager();
    CSMPlaceholderManager(const CSMPlaceholderManager &other);
    CSMPlaceholderManager &operator=(const CSMPlaceholderManager &other);

    void Init(SDK::IApplication *app, CSMTemplatesKeeper *storage);
    void ExpandAtCaret();
    void InsertSnippet(const SSnippet &snippet);
    void OnViewCreated(SDK::IView *view);
    void OnViewDestroyed(SDK::IView *view);
    void StartFields(const std::vector<SPlaceholderField> &fields);

    // The snippet text as it goes into the view: "\n" followed by the indentation, and
    // the field markers cut out.
    static std::wstring ExpandText(const std::wstring &text, const std::wstring &indent, std::vector<SFieldMark> &marks);
    // Tabs as spaces when the editor indents with spaces.
    static std::wstring ConvertTabs(const std::wstring &text, int tabWidth, bool spaces);
    // The indentation that lines continuation lines up under the text before the column.
    static std::wstring GetIndent(const std::wstring &lineBefore, int tabWidth, bool spaces);

    // The common insertion into an editing view: replaces the selection (anchor start,
    // caret end) by the text and starts the fields in the given field object (none: the
    // active view's). False when nothing was inserted.
    bool InsertInto(Editor::IViewEdit *edit,
                    const Base::CTextPoint &start,
                    const Base::CTextPoint &end,
                    const std::wstring &snippetText,
                    CSMPlaceholder *fields);

private:
    std::wstring GetSnippetName(Editor::IViewEdit *edit, Base::CTextPoint &start, const Base::CTextPoint &end);
    std::vector<std::wstring> GetTypesAt(const Base::CTextPoint &pos);
    void EditorSettings(int &tabWidth, bool &spaces);

    SDK::IApplication *m_pApp = nullptr;
    std::map<SDK::IView *, CSMPlaceholder *> m_views;
    SDK::IApplication *m_pInsertApp = nullptr;
    CSMTemplatesKeeper *m_pStorage = nullptr;
    std::vector<boost::signals2::connection> m_connections;
};

} // namespace Clipvault
} // namespace TE
