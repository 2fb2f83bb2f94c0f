/*
 * Recognises a colour or an HTML entity at a column of one line, and writes a colour or a
 * character back as text. CValueFinder cuts the line out of a reader or of the active text, and
 * FindInLine passes it to the ValueText finders, which fill an SFoundValue. The getters answer
 * from the last success, so a Find has to come before them. Colours travel as 0xAARRGGBB, with
 * alpha 0 when the notation has none. Write goes the other way and takes its notation from the
 * original text.
 */
#include "Outside/Parser/ValueFinder.h"

#include "Lib/GRBase/reader.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace TE {
namespace SyntaxParser {

using Base::CTextPoint;

namespace {

// A row of the two tables below: value is 0xRRGGBB in kColours and a code point in kEntities.
// Names are compared exactly, so FindName lowers its word first, while entity names keep their
// case: auml and Auml are different characters.
struct SNamed
{
    const wchar_t *name;
    uint32_t value;
};

// Colour names of CSS, lower case.
const SNamed kColours[] = {
    {L"aqua", 0x00FFFF},      {L"black", 0x000000},   {L"blue", 0x0000FF},      {L"fuchsia", 0xFF00FF},
    {L"gray", 0x808080},      {L"grey", 0x808080},    {L"green", 0x008000},     {L"lime", 0x00FF00},
    {L"maroon", 0x800000},    {L"navy", 0x000080},    {L"olive", 0x808000},     {L"orange", 0xFFA500},
    {L"purple", 0x800080},    {L"red", 0xFF0000},     {L"silver", 0xC0C0C0},    {L"teal", 0x008080},
    {L"white", 0xFFFFFF},     {L"yellow", 0xFFFF00},  {L"brown", 0xA52A2A},     {L"cyan", 0x00FFFF},
    {L"magenta", 0xFF00FF},   {L"pink", 0xFFC0CB},    {L"gold", 0xFFD700},      {L"indigo", 0x4B0082},
    {L"violet", 0xEE82EE},    {L"coral", 0xFF7F50},   {L"salmon", 0xFA8072},    {L"khaki", 0xF0E68C},
    {L"crimson", 0xDC143C},   {L"tomato", 0xFF6347},  {L"beige", 0xF5F5DC},     {L"ivory", 0xFFFFF0},
    {L"lavender", 0xE6E6FA},  {L"tan", 0xD2B48C},     {L"turquoise", 0x40E0D0}, {L"orchid", 0xDA70D6},
    {L"plum", 0xDDA0DD},      {L"chocolate", 0xD2691E}, {L"darkred", 0x8B0000}, {L"darkblue", 0x00008B},
    {L"darkgreen", 0x006400}, {L"lightgray", 0xD3D3D3}, {L"lightgrey", 0xD3D3D3}, {L"darkgray", 0xA9A9A9},
    {L"darkgrey", 0xA9A9A9},  {L"lightblue", 0xADD8E6}, {L"skyblue", 0x87CEEB}, {L"steelblue", 0x4682B4},
    {L"whitesmoke", 0xF5F5F5}, {L"gainsboro", 0xDCDCDC}, {L"firebrick", 0xB22222}, {L"seagreen", 0x2E8B57},
};

// Entities of HTML with their characters.
const SNamed kEntities[] = {
    {L"amp", 0x26},     {L"lt", 0x3C},      {L"gt", 0x3E},      {L"quot", 0x22},    {L"apos", 0x27},
    {L"nbsp", 0xA0},    {L"copy", 0xA9},    {L"reg", 0xAE},     {L"trade", 0x2122}, {L"euro", 0x20AC},
    {L"hellip", 0x2026}, {L"mdash", 0x2014}, {L"ndash", 0x2013}, {L"laquo", 0xAB},   {L"raquo", 0xBB},
    {L"lsquo", 0x2018}, {L"rsquo", 0x2019}, {L"ldquo", 0x201C}, {L"rdquo", 0x201D}, {L"bull", 0x2022},
    {L"middot", 0xB7},  {L"deg", 0xB0},     {L"plusmn", 0xB1},  {L"times", 0xD7},   {L"divide", 0xF7},
    {L"para", 0xB6},    {L"sect", 0xA7},    {L"cent", 0xA2},    {L"pound", 0xA3},   {L"yen", 0xA5},
    {L"frac12", 0xBD},  {L"frac14", 0xBC},  {L"frac34", 0xBE},  {L"iexcl", 0xA1},   {L"iquest", 0xBF},
    {L"szlig", 0xDF},   {L"auml", 0xE4},    {L"ouml", 0xF6},    {L"uuml", 0xFC},    {L"Auml", 0xC4},
    {L"Ouml", 0xD6},    {L"Uuml", 0xDC},    {L"eacute", 0xE9},  {L"egrave", 0xE8},  {L"agrave", 0xE0},
    {L"aacute", 0xE1},  {L"ccedil", 0xE7},  {L"ntilde", 0xF1},  {L"hearts", 0x2665}, {L"larr", 0x2190},
    {L"rarr", 0x2192},  {L"uarr", 0x2191},  {L"darr", 0x2193},  {L"alpha", 0x3B1},  {L"beta", 0x3B2},
    {L"pi", 0x3C0},     {L"infin", 0x221E}, {L"ne", 0x2260},    {L"le", 0x2264},    {L"ge", 0x2265},
    {L"shy", 0xAD},     {L"thinsp", 0x2009}, {L"ensp", 0x2002}, {L"emsp", 0x2003},
};

// The hyphen counts as part of a word, as in CSS identifiers, so the red of "red-box" is not taken
// for a colour.
bool IsWordChar(wchar_t c)
{
    return std::iswalnum(c) || c == L'_' || c == L'-';
}

// Gives -1 for a character that is no hex digit; callers test the sign.
int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Changes A to Z only and keeps the length, so a position found in the lowered copy also holds for
// the original line.
std::wstring LowerAscii(std::wstring text)
{
    for (wchar_t &c : text) {
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    }
    return text;
}

// Tries each "#" from 8 columns back, since the longest form, "#rrggbbaa", has its last digit 8
// after the "#". One that does not fit is passed over and the search goes on to the right, up to
// the column.
bool FindHex(const std::wstring &line, int column, SFoundValue &found)
{
    for (int s = std::max(0, column - 8); s <= column && s < int(line.size()); ++s) {
        // A word character before the "#" makes it part of something else, and "&#" begins a
        // numeric entity such as "&#123;".
        if (line[size_t(s)] != L'#' || (s > 0 && (IsWordChar(line[size_t(s - 1)]) || line[size_t(s - 1)] == L'&')))
            continue;
        int n = 0;
        while (s + 1 + n < int(line.size()) && HexValue(line[size_t(s + 1 + n)]) >= 0)
            ++n;
        const int end = s + 1 + n;
        // Only whole runs of digits count: "#added" has five, and in "#fffx" the x carries the
        // word on.
        if ((n != 3 && n != 4 && n != 6 && n != 8) || (end < int(line.size()) && IsWordChar(line[size_t(end)])))
            continue;
        // end is one past the last digit, so a column there no longer touches the value.
        if (column >= end)
            continue;
        auto digit = [&](int k) { return uint32_t(HexValue(line[size_t(s + 1 + k)])); };
        uint32_t r, g, b, a = 0;
        // In the short forms a digit stands for itself doubled: f gives 15 * 17 = 255, and 3 gives
        // 51, which is 0x33.
        if (n <= 4) {
            r = digit(0) * 17;
            g = digit(1) * 17;
            b = digit(2) * 17;
            if (n == 4)
                a = digit(3) * 17;
        } else {
            r = digit(0) * 16 + digit(1);
            g = digit(2) * 16 + digit(3);
            b = digit(4) * 16 + digit(5);
            if (n == 8)
                a = digit(6) * 16 + digit(7);
        }
        found.start = s;
        found.end = end;
        found.colour = (a << 24) | (r << 16) | (g << 8) | b;
        found.text = line.substr(size_t(s), size_t(end - s));
        return true;
    }
    return false;
}

// The numbers of a functional notation: "255, 0, 0", "255 0 0 / 50%"; percentages as
// they are, flagged.
struct SArgument
{
    double value = 0;
    bool percent = false;
};

// Succeeds with three or four numbers. On failure out may already hold the numbers read so far,
// which Write makes use of for its count.
bool ParseArguments(const std::wstring &inner, std::vector<SArgument> &out)
{
    // With commas and slashes turned into blanks, both syntaxes become one list of numbers.
    std::wstring text = inner;
    for (wchar_t &c : text) {
        if (c == L',' || c == L'/')
            c = L' ';
    }
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && std::iswspace(text[at]))
            ++at;
        if (at >= text.size())
            break;
        wchar_t *stop = nullptr;
        const double value = std::wcstod(text.c_str() + at, &stop);
        const size_t used = size_t(stop - (text.c_str() + at));
        // No number begins here, as in "rgb(red, 0, 0)".
        if (used == 0)
            return false;
        at += used;
        SArgument argument;
        argument.value = value;
        // "deg" after a hue is allowed.
        if (at < text.size() && text[at] == L'%') {
            argument.percent = true;
            ++at;
        } else if (text.compare(at, 3, L"deg") == 0) {
            at += 3;
        }
        // Any other unit glued to the number fails the whole list: "10px" is refused.
        if (at < text.size() && !std::iswspace(text[at]))
            return false;
        out.push_back(argument);
    }
    return out.size() == 3 || out.size() == 4;
}

// Clamps before the conversion, as a negative double has no uint32_t value. 300 gives 255, -5
// gives 0, and 127.5 rounds up to 128.
uint32_t Clamp255(double value)
{
    return uint32_t(std::lround(std::min(255.0, std::max(0.0, value))));
}

// 0.5 and 50% both come to 127.5 and so to 128.
uint32_t AlphaByte(const SArgument &alpha)
{
    const double a = alpha.percent ? alpha.value / 100.0 : alpha.value;
    return Clamp255(a * 255.0);
}

// h is in degrees, s and l run from 0 to 1. For 120, 1, 0.5 the lambda has q = 1 and p = 0; with h
// = 1/3 the channels are read at 2/3, 1/3 and 0, which gives 0, 255, 0.
void HslToRgb(double h, double s, double l, uint32_t &r, uint32_t &g, uint32_t &b)
{
    // The second fmod is for negative hues: -120 becomes 240, while 360 still becomes 0.
    h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0) / 360.0;
    auto channel = [&](double t) {
        // q is the highest channel value and p the lowest; with s = 0 both equal l, a grey.
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        // Red and blue are read a third of a turn away from h, so t leaves 0 to 1 by less than one
        // turn and a single correction is enough.
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        if (t < 1.0 / 6)
            return p + (q - p) * 6 * t;
        if (t < 0.5)
            return q;
        if (t < 2.0 / 3)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    r = Clamp255(channel(h + 1.0 / 3) * 255);
    g = Clamp255(channel(h) * 255);
    b = Clamp255(channel(h - 1.0 / 3) * 255);
}

// Walks left from the column, at most 64 characters, to the nearest function name. That name
// decides: when its bracket closes before the column or its arguments do not parse, nothing
// further left is tried.
bool FindFunctional(const std::wstring &line, int column, SFoundValue &found)
{
    const std::wstring lower = LowerAscii(line);
    static const wchar_t *const kNames[] = {L"rgba(", L"rgb(", L"hsla(", L"hsl("};
    // The column may equal the line's length, so the start is held to the last character; an empty
    // line starts at -1 and skips the loop.
    for (int s = std::min(column, int(line.size()) - 1); s >= 0 && s >= column - 64; --s) {
        for (const wchar_t *name : kNames) {
            const size_t n = std::wcslen(name);
            // The names include their "(", so "rgb(" cannot match the beginning of "rgba(".
            if (lower.compare(size_t(s), n, name) != 0 || (s > 0 && IsWordChar(line[size_t(s - 1)])))
                continue;
            const size_t close = line.find(L')', size_t(s) + n);
            if (close == std::wstring::npos || int(close) < column)
                return false;
            std::vector<SArgument> arguments;
            if (!ParseArguments(line.substr(size_t(s) + n, close - size_t(s) - n), arguments))
                return false;
            uint32_t r, g, b;
            if (name[0] == L'r') {
                // A percentage is a share of 255: 20% gives 51.
                auto channel = [](const SArgument &x) { return Clamp255(x.percent ? x.value * 2.55 : x.value); };
                r = channel(arguments[0]);
                g = channel(arguments[1]);
                b = channel(arguments[2]);
            } else {
                HslToRgb(arguments[0].value, arguments[1].value / 100.0, arguments[2].value / 100.0, r, g, b);
            }
            const uint32_t a = arguments.size() == 4 ? AlphaByte(arguments[3]) : 0;
            found.start = s;
            found.end = int(close) + 1;
            found.colour = (a << 24) | (r << 16) | (g << 8) | b;
            found.text = line.substr(size_t(s), close + 1 - size_t(s));
            return true;
        }
    }
    return false;
}

// Takes the whole run of letters around the column, so a column in the last three letters of
// "darkred" still looks up darkred.
bool FindName(const std::wstring &line, int column, SFoundValue &found)
{
    if (column >= int(line.size()) || !std::iswalpha(line[size_t(column)]))
        return false;
    int s = column;
    while (s > 0 && std::iswalpha(line[size_t(s - 1)]))
        --s;
    int e = column;
    while (e < int(line.size()) && std::iswalpha(line[size_t(e)]))
        ++e;
    // Neighbours that make the word something else: $red is a variable, .red and #red are
    // selectors, and "tan(" is a call although tan is also a colour.
    if ((s > 0 && (IsWordChar(line[size_t(s - 1)]) || line[size_t(s - 1)] == L'$' || line[size_t(s - 1)] == L'.'
                   || line[size_t(s - 1)] == L'#'))
        || (e < int(line.size()) && (IsWordChar(line[size_t(e)]) || line[size_t(e)] == L'(')))
        return false;
    // Only in a property's value: a ":" since the declaration began.
    const size_t begin = line.find_last_of(L";{\"'", size_t(std::max(0, s - 1)));
    // In "a{color:red" the search starts at the brace and finds the colon before red. In "; red:
    // blue" the first colon after the semicolon follows red, so red is a property name there and
    // is refused.
    const size_t colon = line.find(L':', begin == std::wstring::npos ? 0 : begin);
    if (s == 0 || colon == std::wstring::npos || int(colon) >= s)
        return false;
    const std::wstring word = LowerAscii(line.substr(size_t(s), size_t(e - s)));
    for (const SNamed &named : kColours) {
        if (word == named.name) {
            found.start = s;
            found.end = e;
            found.colour = named.value;
            found.text = line.substr(size_t(s), size_t(e - s));
            return true;
        }
    }
    return false;
}

// Writes the lowest digits of value, highest first and with leading zeros: 10 in two digits gives
// "0a".
std::wstring Hex(uint32_t value, int digits, bool upper)
{
    std::wstring text;
    for (int k = digits - 1; k >= 0; --k) {
        const uint32_t digit = (value >> (4 * k)) & 0xF;
        text += static_cast<wchar_t>(digit < 10 ? L'0' + digit : (upper ? L'A' : L'a') + (digit - 10));
    }
    return text;
}

// Keeps at most two decimals and drops needless zeros: 0.50 becomes 0.5 and 1.00 becomes 1. The
// format writes two decimals each time, so the trimming of zeros stops at the point and cannot
// reach the whole part.
std::wstring Number(double value)
{
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%.2f", value);
    std::wstring text = buffer;
    while (!text.empty() && text.back() == L'0')
        text.pop_back();
    if (!text.empty() && text.back() == L'.')
        text.pop_back();
    return text;
}

} // namespace

namespace ValueText {

// A column equal to the line's length gets past this test, but no finder reports a value there,
// since each wants the column on one of the value's characters.
bool FindColour(const std::wstring &line, int column, SFoundValue &found)
{
    if (column < 0 || column > int(line.size()))
        return false;
    return FindHex(line, column, found) || FindFunctional(line, column, found) || FindName(line, column, found);
}

// The nearest "&" at or left of the column decides, within 32 characters. If its ";" is missing,
// too far off or before the column, there is no entity here and the search ends.
bool FindEntity(const std::wstring &line, int column, SFoundValue &found)
{
    if (column < 0 || column >= int(line.size()))
        return false;
    for (int s = column; s >= 0 && s >= column - 32; --s) {
        if (line[size_t(s)] != L'&')
            continue;
        const size_t semi = line.find(L';', size_t(s) + 1);
        if (semi == std::wstring::npos || semi > size_t(s) + 33 || int(semi) < column)
            return false;
        const std::wstring body = line.substr(size_t(s) + 1, semi - size_t(s) - 1);
        char32_t code = 0;
        if (body.size() > 2 && body[0] == L'#' && (body[1] == L'x' || body[1] == L'X')) {
            // "&#x20AC;" builds 0x2, 0x20, 0x20A, 0x20AC. The range is tested before each digit is
            // added, so code cannot overflow however many digits follow; what the last digit puts
            // over the range is caught after the branches.
            for (size_t k = 2; k < body.size(); ++k) {
                const int digit = HexValue(body[k]);
                if (digit < 0 || code > 0x10FFFF)
                    return false;
                code = code * 16 + char32_t(digit);
            }
        } else if (body.size() > 1 && body[0] == L'#') {
            for (size_t k = 1; k < body.size(); ++k) {
                if (body[k] < L'0' || body[k] > L'9' || code > 0x10FFFF)
                    return false;
                code = code * 10 + char32_t(body[k] - L'0');
            }
        } else {
            for (const SNamed &named : kEntities) {
                if (body == named.name)
                    code = named.value;
            }
        }
        // An unknown name leaves 0, and "&#0;" gives it too. Surrogates are halves of UTF-16
        // pairs, not characters of their own.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        found.start = s;
        found.end = int(semi) + 1;
        found.character = code;
        found.colour = 0;
        found.text = line.substr(size_t(s), semi + 1 - size_t(s));
        return true;
    }
    return false;
}

// original is expected to be a text that FindColour found. Only its notation counts; its old
// colour values are dropped.
std::wstring Write(const std::wstring &original, uint32_t colour)
{
    const uint32_t a = colour >> 24;
    const uint32_t r = (colour >> 16) & 0xFF;
    const uint32_t g = (colour >> 8) & 0xFF;
    const uint32_t b = colour & 0xFF;
    const std::wstring lower = LowerAscii(original);
    if (!original.empty() && original[0] == L'#') {
        const size_t n = original.size() - 1;
        const bool alpha = n == 4 || n == 8;
        // One capital digit makes the whole result upper case; an original without letters, such
        // as #123, gives lower case.
        const bool upper = std::any_of(original.begin(), original.end(), [](wchar_t c) { return c >= L'A' && c <= L'F'; });
        // A byte fits in one digit when both its hex digits are equal, which makes it a multiple
        // of 17. So "#abc" with 0x336699 becomes "#369", but with 0x336698 it becomes "#336698".
        auto exact = [](uint32_t v) { return v % 17 == 0; };
        if ((n == 3 || n == 4) && exact(r) && exact(g) && exact(b) && (!alpha || exact(a))) {
            std::wstring text = L"#" + Hex(r / 17, 1, upper) + Hex(g / 17, 1, upper) + Hex(b / 17, 1, upper);
            if (alpha)
                text += Hex(a / 17, 1, upper);
            return text;
        }
        std::wstring text = L"#" + Hex(r, 2, upper) + Hex(g, 2, upper) + Hex(b, 2, upper);
        if (alpha)
            text += Hex(a, 2, upper);
        return text;
    }
    const size_t open = original.find(L'(');
    if (open != std::wstring::npos && (lower.compare(0, 3, L"rgb") == 0 || lower.compare(0, 3, L"hsl") == 0)) {
        const std::wstring name = original.substr(0, open);
        std::vector<SArgument> arguments;
        // Parsed only for the number of arguments, so the returned flag is not needed.
        ParseArguments(original.substr(open + 1, original.rfind(L')') - open - 1), arguments);
        const bool alpha = arguments.size() == 4 || lower.compare(0, 4, L"rgba") == 0 || lower.compare(0, 4, L"hsla") == 0;
        // The separator follows the original: blanks when it has no comma, otherwise commas with
        // or without a blank.
        const std::wstring separator = original.find(L',') == std::wstring::npos
                                           ? L" "
                                           : (original.find(L", ") != std::wstring::npos ? L", " : L",");
        std::wstring text = name + L"(";
        // Channels are written as plain numbers even where the original had percentages:
        // "rgb(100%, 0%, 0%)" given red again becomes "rgb(255, 0, 0)".
        if (lower.compare(0, 3, L"rgb") == 0) {
            text += std::to_wstring(r) + separator + std::to_wstring(g) + separator + std::to_wstring(b);
        } else {
            // The reverse of HslToRgb. 0x00FF00 has max 1, min 0 and l 0.5, so s is 1 and h is 2 *
            // 60 = 120.
            const double rf = r / 255.0, gf = g / 255.0, bf = b / 255.0;
            const double max = std::max({rf, gf, bf}), min = std::min({rf, gf, bf});
            const double l = (max + min) / 2;
            double h = 0, s = 0;
            // A grey keeps hue and saturation 0; its d would be 0 and is divided by below.
            if (max != min) {
                const double d = max - min;
                s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
                // With more blue than green the difference is negative, and adding 6, a full turn,
                // brings the hue back into range.
                if (max == rf)
                    h = (gf - bf) / d + (gf < bf ? 6 : 0);
                else if (max == gf)
                    h = (bf - rf) / d + 2;
                else
                    h = (rf - gf) / d + 4;
                h *= 60;
            }
            // Whole degrees and percents lose a little: 0xFF0001 has a hue of about 359.76 and is
            // written as 360, which HslToRgb reads as 0.
            text += std::to_wstring(std::lround(h)) + separator + std::to_wstring(std::lround(s * 100)) + L"%"
                    + separator + std::to_wstring(std::lround(l * 100)) + L"%";
        }
        if (alpha) {
            // The notation with blanks sets alpha off with a slash, as in "rgb(255 0 0 / 0.5)".
            const std::wstring alphaSeparator = separator == L" " ? L" / " : separator;
            text += alphaSeparator + Number(a / 255.0);
        }
        return text + L")";
    }
    // A colour name becomes hex.
    return L"#" + Hex(r, 2, false) + Hex(g, 2, false) + Hex(b, 2, false);
}

// 0xE4 gives "&auml;", while 0x2603 has no row in kEntities and gives "&#9731;".
std::wstring EntityOf(char32_t character)
{
    for (const SNamed &named : kEntities) {
        if (named.value == character)
            return std::wstring(L"&") + named.name + L";";
    }
    return L"&#" + std::to_wstring(uint32_t(character)) + L";";
}

} // namespace ValueText

// Searches into a local value, so a failed search leaves the last found value, its line and its
// kind as they were. A kind other than the two fails.
bool CValueFinder::FindInLine(const std::wstring &line, int lineNumber, int column, int kind)
{
    SFoundValue found;
    const bool ok = kind == Colour             ? ValueText::FindColour(line, column, found)
                    : kind == SpecialCharacter ? ValueText::FindEntity(line, column, found)
                                               : false;
    if (!ok)
        return false;
    m_found = found;
    m_nLine = lineNumber;
    m_nKind = kind;
    return true;
}

// Only start counts: y picks the line and x the column. A null reader or a line outside the text
// finds nothing.
bool CValueFinder::Find(const boost::shared_ptr<IReader> &reader, const CTextPoint &start, const CTextPoint &, int kind)
{
    if (!reader || start.y < 0 || start.y >= reader->GetLinesCount())
        return false;
    const std::wstring line
        = reader->GetText(CTextPoint(0, start.y), CTextPoint(reader->GetLineLength(start.y), start.y));
    return FindInLine(line, start.y, start.x, kind);
}

// Asks for the active text anew on each call and cuts the line out of it; without a reader
// function set there is nothing to search.
bool CValueFinder::Find(const CTextPoint &start, const CTextPoint &, int kind)
{
    if (!m_activeText || start.y < 0)
        return false;
    const std::wstring text = m_activeText(m_pContext);
    size_t from = 0;
    for (int line = 0; line < start.y; ++line) {
        from = text.find(L'\n', from);
        if (from == std::wstring::npos)
            return false;
        ++from;
    }
    // The last line may have no break and then runs to the end of the text.
    size_t to = text.find(L'\n', from);
    if (to == std::wstring::npos)
        to = text.size();
    return FindInLine(text.substr(from, to - from), start.y, start.x, kind);
}

// Both points lie on the one line searched; before the first success both are 0, 0.
void CValueFinder::GetFoundRange(CTextPoint &start, CTextPoint &end)
{
    start = CTextPoint(m_found.start, m_nLine);
    end = CTextPoint(m_found.end, m_nLine);
}

} // namespace SyntaxParser
} // namespace TE
