#pragma once
// Template-tag convertors: each turns one call of a theme's PHP blocks (a template tag such
// as the_title or get_header) into the sample HTML a preview shows in its place. The theme
// conversion asks a CWPConvertorMap for the convertor of a call's name; the map holds one
// convertor of each kind, registered under every name it answers for.

#include "Plugins/Inkwell/Components/WPThemePhpParser.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace Inkwell {

// What the include convertors (get_header, include 'x.php', ...) call back into: the
// theme conversion running them.
class IWPThemeEngine
{
public:
    // The folder of the theme being converted ("/" paths, no trailing "/").
    virtual std::wstring GetThemeFolder() const = 0;
    // "file://" followed by the theme folder.
    virtual std::wstring GetBaseUrl() const = 0;
    // Appends the converted content of another PHP file of the theme to output.
    virtual void ConvertInclude(std::wstring &output, const std::wstring &path) = 0;

protected:
    ~IWPThemeEngine() = default;
};

// Query parameters by lower-case key.
using WPQueryArgs = std::map<std::wstring, std::wstring>;

class CWPFuncConvertor
{
public:
    virtual ~CWPFuncConvertor() = default;

    // The tag names this convertor answers for.
    virtual std::vector<std::wstring> GetFuncNames() const = 0;
    // The HTML replacing the call; empty when the call gives nothing. Bad or missing
    // arguments fall back to defaults.
    virtual std::wstring Convert(const SWPFuncCall &call) = 0;

    // The plain text of one argument as the block collector has it: outer quotes dropped,
    // a translation call __('x', 'domain') read as its first string, nothing unescaped.
    static std::wstring GetStringArg(const std::wstring &argument);
    // The inside of a "__(" call (the three characters already gone), in place.
    static void UnwrapTranslateCall(std::wstring &text);
};

// A flag: "true" in any case, or "1" (blanks around ignored).
bool IsTrue(const std::wstring &value);
// Reads a quoted query string ('a=1&b=2') into args; anything not quoted (an array, a
// variable) gives nothing. The first value of a repeated key stays.
void ParseQueryArgs(const std::wstring &argument, WPQueryArgs &args);
std::wstring ToUpper(const std::wstring &text);
std::wstring ToLower(const std::wstring &text);
// The path with one trailing "/" dropped.
std::wstring NormalizePath(const std::wstring &path);
// The canonical path of the file an include names, tried against the theme folder and
// then each folder above it; empty when it exists nowhere.
std::wstring ResolveIncludePath(const std::wstring &themeFolder, const std::wstring &argument);

// Every convertor of the preview, each once; the include convertors call back into engine.
std::vector<std::shared_ptr<CWPFuncConvertor>> CreateFuncConvertors(IWPThemeEngine *engine);

// The convertor lookup of a theme conversion: every convertor, by each of its names
// (exact case).
class CWPConvertorMap
{
public:
    explicit CWPConvertorMap(IWPThemeEngine *engine);

    // The convertor registered under the name; null for an unknown name.
    CWPFuncConvertor *Find(const std::wstring &name) const;
    std::vector<std::wstring> GetNames() const;

private:
    std::vector<std::shared_ptr<CWPFuncConvertor>> m_convertors;
    std::map<std::wstring, CWPFuncConvertor *> m_byName;
};

} // namespace Inkwell
} // namespace TE
