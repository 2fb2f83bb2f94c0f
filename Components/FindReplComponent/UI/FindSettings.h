#pragma once
// The find component's preference "Find text at cursor" and the two application variables
// the views read to mark the search text: "Find:MarkerText" and "Find:Flags".

#include <QString>

namespace TE {
namespace SDK {
class IApplication;
class IPreferenceVariable;
} // namespace SDK
} // namespace TE

class CFindSettings
{
public:
    void Init(TE::SDK::IApplication *app);
    // Whether the dialog takes its text from the caret or the selection.
    int IsFindTextAtCursor() const;

    // Sets "Find:MarkerText" and repaints the active view.
    static void SetMarkerText(TE::SDK::IApplication *app, const QString &text);
    static QString GetMarkerText(TE::SDK::IApplication *app);
    // Sets or clears an option bit of "Find:Flags" and repaints the active view.
    static void SetFlagBit(TE::SDK::IApplication *app, int bit, bool on);
    static void RepaintActiveView(TE::SDK::IApplication *app);

private:
    TE::SDK::IApplication *m_pApp = nullptr;
    TE::SDK::IPreferenceVariable *m_pAtCursor = nullptr;
    TE::SDK::IPreferenceVariable *m_pFlags = nullptr;
};
