/*
 * Supplies the settings that let one shared topic help handler serve five library help handlers.
 * Each static Row() builds a fresh row by value, from MakeRow or from another handler's Row(), and
 * then sets the fields that differ. The constructors in the header pass that row to
 * CTopicHelpHandler, and HelpRow() takes the class name from it.
 */
#include "PluginLib/JavaScript/JsHelpHandlers.h"

namespace TE {
namespace JavaScript {

namespace {

// Sets the five fields given here; the others keep what STopicHelpRow starts with, so a Row() that
// needs more assigns it afterwards.
STopicHelpRow MakeRow(const wchar_t *className,
                      const wchar_t *helpFile,
                      const wchar_t *titleSuffix,
                      std::vector<std::wstring> languages,
                      ETopicRule rule)
{
    STopicHelpRow row;
    row.className = className;
    row.helpFile = helpFile;
    row.titleSuffix = titleSuffix;
    row.languages = std::move(languages);
    row.rule = rule;
    return row;
}

} // namespace

STopicHelpRow CJQDynHelpHandler::Row()
{
    STopicHelpRow row = MakeRow(L"CJQDynHelpHandler",
                                L"Plugins/SelectaData/jqhelp.xml",
                                L" : Selecta",
                                {L"JS", L"TS"},
                                ETopicRule::Selecta);
    row.caretLanguage = ECaretLanguage::Ranges;
    row.lowerCaseLookup = true;
    return row;
}

STopicHelpRow CJQUIDynHelpHandler::Row()
{
    // Starting from the Selecta row means a change to its languages, rule, caret language or
    // lower-case lookup takes effect here too.
    STopicHelpRow row = CJQDynHelpHandler::Row();
    // Has to be replaced, because HelpRow() would otherwise give both handlers the same class
    // name.
    row.className = L"CJQUIDynHelpHandler";
    row.helpFile = L"Plugins/SelectaData/jquihelp.xml";
    row.titleSuffix = L" : SelectaUI";
    return row;
}

STopicHelpRow CVJSDynHelpHandler::Row()
{
    return MakeRow(L"CVJSDynHelpHandler",
                   L"Plugins/PanoraData/vjshelp.xml",
                   L" : Panora",
                   {L"JS", L"TS", L"HTML"},
                   ETopicRule::Panora);
}

STopicHelpRow CAJSDynHelpHandler::Row()
{
    return MakeRow(L"CAJSDynHelpHandler",
                   L"Plugins/FacetorData/ajshelp.xml",
                   L" : Facetor",
                   {L"JS", L"TS", L"HTML"},
                   ETopicRule::Member);
}

STopicHelpRow CMJSDynHelpHandler::Row()
{
    STopicHelpRow row = MakeRow(L"CMJSDynHelpHandler",
                                L"Plugins/CometelData/mjshelp.xml",
                                L" : Cometel",
                                {L"JS", L"TS"},
                                ETopicRule::Member);
    row.siteSection = L"Plugins";
    row.siteName = L"CometelDocsAddress";
    row.defaultSite = L"https://docs.meteor.com/";
    return row;
}

} // namespace JavaScript
} // namespace TE
