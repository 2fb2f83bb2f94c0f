#pragma once
// The colours of the built-in languages' region kinds. Every kind "<language>:<name>"
// is a colour preference of the language's group with an integer "_fnt" companion
// (1 bold, 2 italic, 4 underline); the colour page shows them with a caption and a
// sample text per language. Region kinds take their colours from the instance made
// last, or from the built-in defaults when there is none.

#include "Interface/IPreferences.h"

#include <boost/signals2/signal.hpp>

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
} // namespace SDK

namespace SyntaxParser {

class CLanguageColors
{
public:
    CLanguageColors();
    ~CLanguageColors();
    CLanguageColors(const CLanguageColors &) = delete;
    CLanguageColors &operator=(const CLanguageColors &) = delete;

    // Declares the colour and font variables of every built-in language with the
    // preferences manager, their group captions and sample files ("Data/Colors/cp_*.xml"
    // under the application path), then reads them.
    void Declare(SDK::IApplication *app);
    // The colours of "<group>:<name>" as last read; the defaults for a kind never declared.
    // fontFlags (may be null) takes the font flags.
    SDK::SPrefColor StyleOf(const std::wstring &fullName, int *fontFlags) const;
    // Reads the variables again; true (and sigChanged raised) when anything changed.
    bool Reload();

    // The live instance made last; null when there is none.
    static CLanguageColors *Current();
    // StyleOf of Current(), or the defaults without one. Safe from worker threads.
    static SDK::SPrefColor CurrentStyleOf(const std::wstring &fullName, int *fontFlags);
    // The built-in default of a kind: black text on no background without font flags
    // for kinds of no built-in language.
    static SDK::SPrefColor DefaultStyleOf(const std::wstring &fullName, int *fontFlags);
    // The groups of the built-in languages and the kinds of one, in declaration order.
    static std::vector<std::wstring> Groups();
    static std::vector<std::wstring> KindsOf(const std::wstring &group);

    boost::signals2::signal<void()> sigChanged;

private:
    struct SStyle
    {
        SDK::SPrefColor color;
        int nFont = 0;

        bool operator==(const SStyle &o) const { return color == o.color && nFont == o.nFont; }
        bool operator!=(const SStyle &o) const { return !(*this == o); }
    };
    using StyleMap = std::map<std::wstring, SStyle>;

    StyleMap Read() const;
    SDK::SPrefColor Lookup(const std::wstring &fullName, int *fontFlags) const;

    SDK::IApplication *m_pApp = nullptr;
    StyleMap m_mapStyles;
};

} // namespace SyntaxParser
} // namespace TE
