/*
 * Holds the default colour and font flags of every built-in region kind, offers them as preference
 * variables and answers style queries from the values last read back. Declare registers the
 * variables and fills an instance's style map through Read; Reload reads again and replaces the
 * map. A query looks in that map first and falls back to the default table. Live instances stand
 * in one list whose last entry decides the shared colours. One mutex guards that list and the
 * maps, and is released before CLangSystem repaints the shared kinds or sigChanged is raised.
 */
#include "Outside/Parser/LanguageColors.h"

#include "Outside/Parser/LangBase.h"

#include "Interface/IApplication.h"
#include "Lib/Trace.h"

#include <QString>

#include <algorithm>
#include <mutex>

namespace TE {
namespace SyntaxParser {

using SDK::IASManager;
using SDK::IColorSettings;
using SDK::IPreferenceVariable;
using SDK::SPrefColor;

namespace {

// One row per language group. The group text has to match the one used in kKinds exactly, because
// it is what ties a caption and sample to that group's colour variables.
struct SLanguage
{
    const wchar_t *group;
    const wchar_t *caption;
    const wchar_t *sampleFile;
};

const SLanguage kLanguages[] = {
    {L"HTML", L"HTML", L"cp_html.xml"},
    {L"PHP", L"PHP", L"cp_php.xml"},
    {L"CSS", L"CSS", L"cp_css.xml"},
    {L"JS", L"JavaScript", L"cp_js.xml"},
    {L"JSON", L"JSON", L"cp_json.xml"},
    {L"XML", L"XML", L"cp_xml.xml"},
    {L"SQL", L"SQL", L"cp_sql.xml"},
    {L"QSS", L"Qt style sheets", L"cp_qss.xml"},
    {L"SCSS", L"SCSS", L"cp_scss.xml"},
    {L"LESS", L"LESS", L"cp_less.xml"},
    {L"TS", L"TypeScript", L"cp_ts.xml"},
    {L"Python", L"Python", L"cp_python.xml"},
};

// Bits of the font flags, so a row may combine them: kBold | kItalic gives 3.
const int kBold = 1;
const int kItalic = 2;

// A light-background palette.
const int kText = 0x000000;
const int kKeyword = 0x00008B;
const int kString = 0xA31515;
const int kComment = 0x808080;
const int kNumber = 0x098658;
const int kTag = 0x800000;
const int kAttributeName = 0xB00000;
const int kAttributeValue = 0x0000CD;
const int kVariable = 0x006080;
const int kProperty = 0xB00000;
const int kPseudo = 0x008080;
const int kSubControl = 0x7A3E9D;

// The default look of one kind. Group and name together form its key, so a pair should stand in
// the table once: for a repeated pair the later row would win in Defaults.
struct SKindDefault
{
    const wchar_t *group;
    const wchar_t *name;
    int color;
    int font;
};

// Every kind of every built-in language, in the order the colour page lists them.
const SKindDefault kKinds[] = {
    {L"HTML", L"Text", kText, 0},
    {L"HTML", L"Tag bracket", kTag, 0},
    {L"HTML", L"Tag name", kTag, kBold},
    {L"HTML", L"Attribute name", kAttributeName, 0},
    {L"HTML", L"Attribute separator", kText, 0},
    {L"HTML", L"Attribute value", kAttributeValue, 0},
    {L"HTML", L"Tag text", kText, 0},
    {L"HTML", L"Comment", kComment, kItalic},

    {L"PHP", L"Code", kText, 0},
    {L"PHP", L"Block start", 0xA000A0, kBold},
    {L"PHP", L"Block end", 0xA000A0, kBold},
    {L"PHP", L"Keyword", kKeyword, kBold},
    {L"PHP", L"Variable sigil", kVariable, 0},
    {L"PHP", L"Variable", kVariable, 0},
    {L"PHP", L"String", kString, 0},
    {L"PHP", L"Number", kNumber, 0},
    {L"PHP", L"Comment", kComment, kItalic},

    {L"CSS", L"Code", kText, 0},
    {L"CSS", L"Keyword", kKeyword, kBold},
    {L"CSS", L"String", kString, 0},
    {L"CSS", L"Number", kNumber, 0},
    {L"CSS", L"Comment", kComment, kItalic},
    {L"CSS", L"Property", kProperty, 0},
    {L"CSS", L"Tag name", kTag, kBold},
    {L"CSS", L"Pseudo-state", kPseudo, 0},
    {L"CSS", L"Sub-control", kSubControl, 0},

    {L"JS", L"Code", kText, 0},
    {L"JS", L"Keyword", kKeyword, kBold},
    {L"JS", L"String", kString, 0},
    {L"JS", L"Number", kNumber, 0},
    {L"JS", L"Comment", kComment, kItalic},

    {L"JSON", L"Key", 0x0451A5, 0},
    {L"JSON", L"String", kString, 0},
    {L"JSON", L"Number", kNumber, 0},
    {L"JSON", L"Keyword", kKeyword, kBold},
    {L"JSON", L"Punctuation", kText, 0},

    {L"XML", L"Tag bracket", kTag, 0},
    {L"XML", L"Tag name", kTag, kBold},
    {L"XML", L"Attribute name", kAttributeName, 0},
    {L"XML", L"Attribute value", kAttributeValue, 0},
    {L"XML", L"Comment", kComment, kItalic},
    {L"XML", L"CDATA", 0x707000, 0},
    {L"XML", L"Processing instruction", 0x800080, 0},
    {L"XML", L"Entity", 0x008080, 0},
    {L"XML", L"Text", kText, 0},
    {L"XML", L"Doctype", 0x606060, kBold},

    {L"SQL", L"Keyword", kKeyword, kBold},
    {L"SQL", L"String", kString, 0},
    {L"SQL", L"Number", kNumber, 0},
    {L"SQL", L"Comment", kComment, kItalic},
    {L"SQL", L"Identifier", kText, 0},
    {L"SQL", L"Operator", 0x505050, 0},
    {L"SQL", L"Variable", kVariable, 0},

    {L"QSS", L"Code", kText, 0},
    {L"QSS", L"Keyword", kKeyword, kBold},
    {L"QSS", L"String", kString, 0},
    {L"QSS", L"Number", kNumber, 0},
    {L"QSS", L"Comment", kComment, kItalic},
    {L"QSS", L"Property", kProperty, 0},
    {L"QSS", L"Class", kTag, kBold},
    {L"QSS", L"Pseudo-state", kPseudo, 0},
    {L"QSS", L"Sub-control", kSubControl, 0},

    {L"SCSS", L"Code", kText, 0},
    {L"SCSS", L"Keyword", kKeyword, kBold},
    {L"SCSS", L"String", kString, 0},
    {L"SCSS", L"Number", kNumber, 0},
    {L"SCSS", L"Comment", kComment, kItalic},
    {L"SCSS", L"Property", kProperty, 0},
    {L"SCSS", L"Tag name", kTag, kBold},
    {L"SCSS", L"Pseudo-state", kPseudo, 0},
    {L"SCSS", L"Sub-control", kSubControl, 0},
    {L"SCSS", L"Variable", kVariable, 0},

    {L"LESS", L"Code", kText, 0},
    {L"LESS", L"Keyword", kKeyword, kBold},
    {L"LESS", L"String", kString, 0},
    {L"LESS", L"Number", kNumber, 0},
    {L"LESS", L"Comment", kComment, kItalic},
    {L"LESS", L"Property", kProperty, 0},
    {L"LESS", L"Tag name", kTag, kBold},
    {L"LESS", L"Pseudo-state", kPseudo, 0},
    {L"LESS", L"Sub-control", kSubControl, 0},
    {L"LESS", L"Variable", kVariable, 0},

    {L"TS", L"Code", kText, 0},
    {L"TS", L"Keyword", kKeyword, kBold},
    {L"TS", L"String", kString, 0},
    {L"TS", L"Number", kNumber, 0},
    {L"TS", L"Comment", kComment, kItalic},

    {L"Python", L"Code", kText, 0},
    {L"Python", L"Keyword", kKeyword, kBold},
    {L"Python", L"String", kString, 0},
    {L"Python", L"Number", kNumber, 0},
    {L"Python", L"Comment", kComment, kItalic},
    {L"Python", L"Decorator", 0xA000A0, 0},
};

std::wstring FullName(const SKindDefault &kind)
{
    // {L"PHP", L"Keyword"} gives "PHP:Keyword", the key of both style maps and the name Read looks
    // the colour variable up by. The first operand must be a std::wstring, since two wide literals
    // cannot be added.
    return std::wstring(kind.group) + L":" + kind.name;
}

// Text colour only: the editor's background shows through.
SPrefColor Foreground(int color)
{
    SPrefColor colors;
    colors.nFirst = color;
    colors.nSecond = -1;
    colors.nFlags = SPrefColor::SecondTransparent;
    return colors;
}

struct SDefault
{
    SPrefColor color;
    int font = 0;
};

const std::map<std::wstring, SDefault> &Defaults()
{
    // Built on the first call, which the language makes safe between threads, and constant
    // afterwards. Readers therefore need no lock, and CurrentStyleOf may come here while it holds
    // Guard().
    static const std::map<std::wstring, SDefault> defaults = [] {
        std::map<std::wstring, SDefault> map;
        for (const SKindDefault &kind : kKinds)
            map[FullName(kind)] = SDefault{Foreground(kind.color), kind.font};
        return map;
    }();
    return defaults;
}

// Guards the list of live instances and their read styles: worker threads make region
// kinds of private document copies while the GUI thread reloads.
std::mutex &Guard()
{
    static std::mutex guard;
    return guard;
}

// Instances in the order they were made, not owned; back() is the current one. Touch the list only
// with Guard() held.
std::vector<CLanguageColors *> &Instances()
{
    static std::vector<CLanguageColors *> instances;
    return instances;
}

// A null application gives a null manager, so callers have one check for both cases.
IASManager *ManagerOf(SDK::IApplication *app)
{
    return app ? app->GetASManager() : nullptr;
}

} // namespace

// The new instance becomes the current one at once, with an empty style map: until Declare fills
// it, lookups through it give the defaults.
CLanguageColors::CLanguageColors()
{
    std::lock_guard<std::mutex> lock(Guard());
    Instances().push_back(this);
}

CLanguageColors::~CLanguageColors()
{
    {
        std::lock_guard<std::mutex> lock(Guard());
        auto &instances = Instances();
        // Removed by value, because instances need not die in reverse order: when A goes from {A,
        // B}, B stays current. The inner block ends the lock before the shared kinds are
        // repainted.
        instances.erase(std::remove(instances.begin(), instances.end(), this), instances.end());
    }
    // The kinds go back to the colours of the instance made before, or the defaults.
    CLangSystem::ApplySharedColors();
}

// The pointer is kept for later Reload calls, so the application has to outlive their use of it.
// Without a manager nothing is declared and the styles held so far stay as they are.
void CLanguageColors::Declare(SDK::IApplication *app)
{
    m_pApp = app;
    IASManager *manager = ManagerOf(app);
    if (!manager)
        return;
    for (const SKindDefault &kind : kKinds) {
        const std::wstring name = FullName(kind);
        manager->AddColorVariable(kind.name, kind.group, Foreground(kind.color), 3);
        // Looked up first, so declaring again reuses the font variable that is already there.
        IPreferenceVariable *font = manager->FindVariable(name + L"_fnt");
        if (!font)
            font = manager->AddVariable(name + L"_fnt");
        font->SetInt(kind.font, 1, 0);
    }
    // Captions and samples after the variables: a caption needs its group, and a sample
    // run finds its item's variables only once they exist.
    IColorSettings *settings = manager->GetColorSettings();
    if (settings) {
        // The path is joined without adding a separator, so GetAppPath has to end with one.
        const std::wstring folder = app->GetAppPath() + L"Data/Colors/";
        for (const SLanguage &language : kLanguages) {
            settings->SetGroupCaption(language.group, language.caption);
            // Caught for each language separately: one sample that cannot be read does not keep
            // the following languages from getting theirs.
            try {
                settings->RegisterColors(language.group, folder + language.sampleFile);
            } catch (const TE::Base::CException &error) {
                // The page then shows the group without a preview; the colours still work.
                TE::Base::Trace(QStringLiteral("colour sample not read: ") + error.GetQText());
            }
        }
    }
    // The manager is read before the lock is taken, so threads asking for a style wait only for
    // the swap. The old map is freed after the lock is released.
    StyleMap styles = Read();
    {
        std::lock_guard<std::mutex> lock(Guard());
        m_mapStyles.swap(styles);
    }
    // Kinds are the program's: they take the colours read now.
    CLangSystem::ApplySharedColors();
}

// Builds a new map and leaves m_mapStyles alone, so it needs no lock. Without a manager the map is
// empty, which Lookup answers with the defaults.
CLanguageColors::StyleMap CLanguageColors::Read() const
{
    StyleMap styles;
    IASManager *manager = ManagerOf(m_pApp);
    if (!manager)
        return styles;
    for (const SKindDefault &kind : kKinds) {
        const std::wstring name = FullName(kind);
        SStyle style;
        IPreferenceVariable *color = manager->FindVariable(name);
        // Colour and font fall back independently: if "HTML:Comment" has a colour variable but no
        // "_fnt" one, it takes the preference's colour and the table's kItalic.
        style.color = color ? color->GetColor() : Foreground(kind.color);
        IPreferenceVariable *font = manager->FindVariable(name + L"_fnt");
        style.nFont = font ? font->GetInt() : kind.font;
        styles[name] = style;
    }
    return styles;
}

bool CLanguageColors::Reload()
{
    StyleMap styles = Read();
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(Guard());
        // Compared before the swap, while m_mapStyles still holds the old values. The maps differ
        // as soon as one colour or font flag does; before any Declare both are empty and Reload
        // returns false.
        changed = styles != m_mapStyles;
        m_mapStyles.swap(styles);
    }
    if (changed) {
        // Kinds are repainted before the signal, so listeners already find the new colours. Both
        // steps run unlocked: a listener may call StyleOf or Current, which take the same
        // non-recursive mutex.
        CLangSystem::ApplySharedColors();
        sigChanged();
    }
    return changed;
}

// Expects the caller to hold Guard() and must not lock it itself, as StyleOf and CurrentStyleOf
// already have. The colour is returned by value, so it stays good after the lock is gone.
SPrefColor CLanguageColors::Lookup(const std::wstring &fullName, int *fontFlags) const
{
    const auto found = m_mapStyles.find(fullName);
    if (found == m_mapStyles.end())
        return DefaultStyleOf(fullName, fontFlags);
    if (fontFlags)
        *fontFlags = found->second.nFont;
    return found->second.color;
}

SPrefColor CLanguageColors::StyleOf(const std::wstring &fullName, int *fontFlags) const
{
    std::lock_guard<std::mutex> lock(Guard());
    return Lookup(fullName, fontFlags);
}

// The lock covers only fetching the pointer and does not keep the instance alive afterwards. A
// thread that does not control the instance's lifetime should use CurrentStyleOf.
CLanguageColors *CLanguageColors::Current()
{
    std::lock_guard<std::mutex> lock(Guard());
    return Instances().empty() ? nullptr : Instances().back();
}

SPrefColor CLanguageColors::CurrentStyleOf(const std::wstring &fullName, int *fontFlags)
{
    // Held across both the choice and the lookup: an instance's destructor needs this lock to
    // leave the list, so it cannot go away in between. Lookup is called rather than StyleOf, which
    // would lock a second time.
    std::lock_guard<std::mutex> lock(Guard());
    if (Instances().empty())
        return DefaultStyleOf(fullName, fontFlags);
    return Instances().back()->Lookup(fullName, fontFlags);
}

// Takes no lock. A non-null fontFlags is written on both paths, so callers need not set it first:
// "PHP:Comment" gives kComment and 2, an unknown name kText and 0.
SPrefColor CLanguageColors::DefaultStyleOf(const std::wstring &fullName, int *fontFlags)
{
    const auto &defaults = Defaults();
    const auto found = defaults.find(fullName);
    if (found == defaults.end()) {
        if (fontFlags)
            *fontFlags = 0;
        return Foreground(kText);
    }
    if (fontFlags)
        *fontFlags = found->second.font;
    return found->second.color;
}

std::vector<std::wstring> CLanguageColors::Groups()
{
    std::vector<std::wstring> groups;
    for (const SLanguage &language : kLanguages)
        groups.push_back(language.group);
    return groups;
}

// Matches the group exactly, case included, and returns names without their prefix: "JSON" gives
// Key, String, Number, Keyword, Punctuation. An unknown group gives an empty list.
std::vector<std::wstring> CLanguageColors::KindsOf(const std::wstring &group)
{
    std::vector<std::wstring> kinds;
    for (const SKindDefault &kind : kKinds) {
        if (group == kind.group)
            kinds.push_back(kind.name);
    }
    return kinds;
}

} // namespace SyntaxParser
} // namespace TE
