#pragma once
// Completion libraries: lists of names in XML files that the parser offers while they
// are switched on, and the PHP catalogue (Data/Completion/php.xml) in the same format.
//
// The format:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <library name="PHP">
//     <item kind="function" name="str_replace" signature="str_replace(array|string $search, ...): array|string"/>
//     <item kind="class" name="ArrayObject" bases="IteratorAggregate,ArrayAccess">
//       <item kind="method" name="getArrayCopy" signature="getArrayCopy(): array"/>
//       <item kind="constant" name="STD_PROP_LIST"/>
//       <item kind="property" name="name" static="1"/>
//     </item>
//     <item kind="constant" name="PHP_EOL"/>
//   </library>
//
// The root element is "library". Each "item" needs "name"; "kind" is one of function,
// class, interface, trait, method, property, constant, keyword, variable (anything else
// is shown as a plain name). Optional: "signature" (functions and methods: shown beside
// the list and in the function tooltip), "description" (shown beside the list), "insert"
// (the text put in place of the name), "bases" (classes: names separated by ","),
// "static" ("1": a member reached through "::"). Items inside a class-like item are its
// members; the top-level items are offered by name.

#include "Interface/IACManager.h"

#include <boost/shared_ptr.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

struct SLibraryEntry
{
    std::wstring kind;
    std::wstring name;
    std::wstring signature;
    std::wstring description;
    std::wstring insert;
    std::vector<std::wstring> bases;
    bool isStatic = false;
    std::vector<SLibraryEntry> members;

    bool IsClassLike() const { return kind == L"class" || kind == L"interface" || kind == L"trait"; }
};

// One library file, read whole.
class CACLibrary
{
public:
    // False with a message naming the line when the file cannot be read or is not a
    // library; nothing is kept then.
    bool Load(const std::wstring &path, std::wstring &error);
    const std::vector<SLibraryEntry> &GetEntries() const { return m_entries; }
    // Case-insensitive, as PHP compares function and class names.
    const SLibraryEntry *FindFunction(const std::wstring &name) const;
    const SLibraryEntry *FindClass(const std::wstring &name) const;

    // The top-level entries as items with the icon (made once).
    const ACItems &GetItems(const QIcon &icon);
    // The members of the class as items (statics only, or all but statics).
    void AppendMembers(ACItems &items, const SLibraryEntry &owner, bool statics);

private:
    std::vector<SLibraryEntry> m_entries;
    std::map<std::wstring, size_t> m_functions;
    std::map<std::wstring, size_t> m_classes;
    ACItems m_items;
    bool m_bItemsMade = false;
};

// An item made from an entry: its tooltip is the signature or the description.
ACItemPtr MakeEntryItem(const SLibraryEntry &entry, const QIcon &icon);
// The icon of an entry's kind.
QIcon EntryIcon(const std::wstring &kind);

class CACLibraries final : public IACLibraries
{
public:
    // report receives the lines about files that could not be read.
    explicit CACLibraries(std::function<void(const std::wstring &)> report);
    ~CACLibraries() override;

    void AddLibrary(const std::wstring &name, const std::wstring &path) override;
    void ActivateLibrary(const std::wstring &name, const QIcon &icon) override;
    void DeactivateLibrary(const std::wstring &name) override;
    bool IsActive(const std::wstring &name) override;

    // The items of every switched-on library.
    void AppendItems(ACItems &items);
    // The switched-on libraries, for their classes and functions.
    std::vector<CACLibrary *> ActiveLibraries();

private:
    struct SLibrary
    {
        std::wstring path;
        bool active = false;
        QIcon icon;
        std::unique_ptr<CACLibrary> loaded;
    };

    std::function<void(const std::wstring &)> m_report;
    std::map<std::wstring, SLibrary> m_libraries;
};

} // namespace SyntaxParser
} // namespace TE
