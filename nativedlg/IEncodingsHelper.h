#pragma once
// What the native dialogs ask of the program about encodings. The program passes its own
// helper to OpenFiles and SaveFile; the dialog library knows no encodings itself.

#include <map>
#include <string>

namespace TE {
namespace SDK {

class IEncodingsHelper
{
public:
    virtual ~IEncodingsHelper() = default;

    // The display names of every encoding the program knows (the keys, in the order the
    // encoding lists show them), each with its MIB number.
    virtual std::map<std::wstring, int> GetEncodingNames() = 0;
    // bytes (one line) decoded with the encoding of that name; empty when there is none.
    virtual void
    DecodeBytes(std::wstring &text, const std::string &bytes, const std::wstring &encodingName)
        = 0;
    // Kept for the program's own use; the dialogs never call it.
    virtual void Reserved() {}
    // The name of the encoding detected for the file's content; empty when the file
    // cannot be read or nothing is detected.
    virtual void DetectFileEncoding(std::wstring &encodingName, const std::wstring &path) = 0;
    // The name of the encoding with that MIB number; empty when there is none.
    virtual void GetEncodingName(std::wstring &encodingName, int mib) = 0;
};

} // namespace SDK
} // namespace TE
