#pragma once
// A kind of text that a language's states recognise (keyword, string, comment, ...),
// named "<group>:<name>", with the colours and font style the user chose for it.
// Region kinds are pointers to these objects; null means no region.

#include "Interface/IPreferences.h"
#include "Lib/Exceptions.h"

#include <QIcon>

#include <string>

namespace TE {
namespace SyntaxParser {

// Text colour (nFirst), background colour (nSecond) and style (nFlags), as the colour
// preferences keep them.
using SSynStyle = SDK::SPrefColor;

class ISynRegion : public Base::IBase
{
public:
    virtual SSynStyle GetStyle() const = 0;
    virtual void SetBackColor(int color) = 0;
    virtual void SetTextColor(int color) = 0;
    // The part of the full name after the first ":".
    virtual std::wstring GetName() const = 0;
    // The part before the first ":" (the language).
    virtual std::wstring GetGroup() const = 0;
    virtual std::wstring GetFullName() const = 0;
    virtual void SetFontStyle(int fontStyle) = 0;
    virtual int GetFontStyle() const = 0;
    virtual QIcon GetIcon() const = 0;
    virtual int GetId() const = 0;
    virtual bool IsSql() const = 0;
    ~ISynRegion() override = default;
    virtual void SetStyle(int color, int bkColor, int style) = 0;
    // Takes the icon of that name from the application's resource manager.
    virtual void SetIconName(const std::wstring &name) = 0;
    // Takes the icon of the stored name again (after the visual style changed).
    virtual void ReloadIcon() = 0;
};

} // namespace SyntaxParser
} // namespace TE
