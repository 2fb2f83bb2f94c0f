#pragma once
// Localised strings: every text the program shows is looked up by its English wording
// in one string table per process; the component picks the interface language at start.

#include "Interface/Component.h"
#include "Polyglot/polyglot_global.h"

#include <string>

namespace TE {
namespace SDK {
class IApplication;
class IPreferenceVariable;
} // namespace SDK

namespace Polyglot {

class POLYGLOT_EXPORT CPolyglot : public TE::SDK::IComponent1<TE::SDK::IApplication>
{
public:
    // Reads the language list, registers the language preference, applies a handed-over
    // language and loads the lexemes of the current one. Needs the running application.
    CPolyglot();
    CPolyglot(const CPolyglot &) = default;
    CPolyglot(CPolyglot &&) = default;
    CPolyglot &operator=(const CPolyglot &) = default;
    CPolyglot &operator=(CPolyglot &&) = default;

    void InitComponent(TE::SDK::IApplication *app) override;
    std::wstring GetComponentName() override;

    // The displayed text of an English text; an unknown text is its own translation.
    // Safe on any thread.
    static std::wstring LoadStr(const std::wstring &english);
    // english is in the local 8-bit encoding.
    static std::wstring LoadStr(const std::string &english);

    // Adds the lexemes of a lexeme file to the table (later ones win). A file that cannot
    // be read, or whose lexemes lack an attribute, leaves the table as it was. Returns
    // whether at least one lexeme was loaded.
    static bool LoadLexemes(const std::wstring &path);

private:
    // Announces a language chosen by the user; it applies from the next start.
    static void OnLanguageChanged(TE::SDK::IPreferenceVariable *language);

    TE::SDK::IPreferenceVariable *m_pLanguage = nullptr;
};

} // namespace Polyglot
} // namespace TE
