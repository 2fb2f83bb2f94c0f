#pragma once
// Opens paths and addresses found in text in the right place: web addresses in the
// desktop's browser, files of a registered type as documents (at a line or an anchor),
// any other existing file with the desktop's default application.

#include <string>

namespace TE {
namespace SDK {

class IDocument;

// What a caller found in the text and wants opened.
struct SNavigationTarget
{
    // A file path (absolute, relative to the working folder, or a "file:" address) or a
    // web address.
    std::wstring sPath;
    // Searched for after a double quote when no line is given.
    std::wstring sAnchor;
    // Non-zero: sPath is a web address.
    int nIsAddress = 0;
    // Zero-based line for the caret; -1: none.
    int nLine = -1;
    // Zero-based UTF-16 column on that line; -1 counts as 0.
    int nColumn = -1;
};

class IPathNavigator
{
public:
    // 1 when the target was opened or handed on, 0 when there was nothing to open. With
    // flag non-zero a document already open is shown and activated and the caret moves
    // to the line or anchor; with 0 the caret stays.
    virtual int Navigate(const SNavigationTarget &target, int flag) = 0;
    // The application deletes the navigator at shut-down.
    virtual ~IPathNavigator() = default;
    // The document of the last open in the IDE; null before the first, when that open
    // gave none, and once that document is gone.
    virtual IDocument *GetLastDocument() = 0;
};

} // namespace SDK
} // namespace TE
