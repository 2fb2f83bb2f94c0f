#pragma once
// A reference found in a document's text (a file path or a web address) with an optional
// anchor, line and column; relative paths are resolved against the containing document.

#include <string>

class CFileLink
{
public:
    enum Kind {
        AsWritten = 1,   // the text as it stands
        Relative = 2,    // escapes decoded, relative to the base, made absolute
        Url = 3,         // a web address as written
        DocLink = 4      // escapes decoded, resolved as a link written in a document
    };

    CFileLink() = default;
    // Throws CWorkError when the text holds a malformed percent escape.
    CFileLink(const std::wstring &text, int kind, const std::wstring &base);

    // The rules for a link written in a document (kind 4), on the decoded text.
    void Resolve(const std::wstring &text, const std::wstring &base);
    // Makes the relative path absolute against the base's folder (or, with an empty
    // base, against the active document); an empty path when no such file exists.
    void ResolveRelative(const std::wstring &relative, const std::wstring &base);
    std::wstring GetExtension() const;

    // Decodes "%XX" escapes; a run of escapes that forms UTF-8 is read as UTF-8,
    // otherwise each escaped byte stands for itself in the local 8-bit encoding.
    static std::wstring DecodeEscapes(const std::wstring &text);

    std::wstring m_sPath;
    std::wstring m_sAnchor;
    int m_nIsURL = 0;
    int m_nLine = -1;
    int m_nColumn = -1;
};

// The file a text written in a document names: escapes decoded, then relative to the base
// file's folder (the active document's when the base is empty) when that file exists,
// else the text itself when it names an existing file, else empty. With no active
// document, the decoded text. mode is CFileLink::Relative; a text with a malformed escape
// names no file.
std::wstring ResolveFilePath(const std::wstring &text, int mode, const std::wstring &base);
