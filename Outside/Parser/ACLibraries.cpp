/*
 * Reads completion libraries from XML into trees of entries and turns those entries into list
 * items, with lookup of functions and class-like entries by lower-case name. A registry keeps the
 * path, the switch and the parsed content of each named library. Registering a name that is not
 * switched on only stores its path; the file is read on activation, and the items are built later
 * still, on the first request for them. The registry hands out a library only while it is both
 * switched on and loaded, and a failed read goes to the report callback instead of back to the
 * caller.
 */
#include "Outside/Parser/ACLibraries.h"

#include "Outside/Parser/ACItems.h"
#include "Outside/Parser/PhpSymbolTree.h"
#include "Lib/GRBase/ISynRegion.h"

#include <QFile>
#include <QIcon>
#include <QXmlStreamReader>

#include <boost/make_shared.hpp>

namespace TE {
namespace SyntaxParser {

namespace {

// Goes through QString so that letters beyond ASCII are folded too. Index keys and looked-up names
// must both pass through here, or a lookup misses.
std::wstring Lower(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

// A missing attribute comes back as an empty string, so optional attributes need no check of their
// own.
std::wstring Attribute(const QXmlStreamAttributes &attributes, const char *name)
{
    return attributes.value(QLatin1String(name)).toString().toStdWString();
}

// Reads an "item" element whose start was just read, with the items inside it.
bool ReadEntry(QXmlStreamReader &xml, SLibraryEntry &entry)
{
    // Taken before the child loop, because reading on moves the reader away from this element's
    // attributes.
    const QXmlStreamAttributes attributes = xml.attributes();
    entry.kind = Attribute(attributes, "kind");
    entry.name = Attribute(attributes, "name");
    entry.signature = Attribute(attributes, "signature");
    entry.description = Attribute(attributes, "description");
    entry.insert = Attribute(attributes, "insert");
    entry.isStatic = attributes.value(QLatin1String("static")) == QLatin1String("1");
    // Empty parts are dropped and blanks trimmed: "IteratorAggregate, ArrayAccess," gives two
    // names.
    for (const QString &base : attributes.value(QLatin1String("bases")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
        entry.bases.push_back(base.trimmed().toStdWString());
    // raiseError puts the reader into its error state. That ends the loops of the enclosing calls
    // as well and carries the message and its line up to Load.
    if (entry.name.empty()) {
        xml.raiseError(QStringLiteral("an item without a name"));
        return false;
    }
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("item")) {
            // Without the skip the loop would step into the unknown element's children and take
            // its end tag for the end of this item.
            xml.skipCurrentElement();
            continue;
        }
        SLibraryEntry member;
        if (!ReadEntry(xml, member))
            return false;
        entry.members.push_back(std::move(member));
    }
    // The loop ends both at this item's end tag and on malformed XML; only the error state tells
    // the two apart.
    return !xml.hasError();
}

} // namespace

// Kinds with no match here, such as "keyword" or "property", get a null icon.
QIcon EntryIcon(const std::wstring &kind)
{
    // The icons of the PHP symbol kinds, as the symbol views show them.
    ISynRegion *region = kind == L"function" || kind == L"method" ? PhpDeclKind(SPhpDecl::Function)
                         : kind == L"class" ? PhpDeclKind(SPhpDecl::Class)
                         : kind == L"interface" ? PhpDeclKind(SPhpDecl::Interface)
                         : kind == L"trait" ? PhpDeclKind(SPhpDecl::Trait)
                         : kind == L"constant" ? PhpDeclKind(SPhpDecl::Constant)
                                               : nullptr;
    return region ? region->GetIcon() : QIcon();
}

// A non-null icon from the caller wins over the icon of the kind. With both texts present the
// tooltip is the signature, a line break and the description; with one it is that text alone, with
// neither it is empty.
ACItemPtr MakeEntryItem(const SLibraryEntry &entry, const QIcon &icon)
{
    const std::wstring tip = entry.signature.empty() ? entry.description
                             : entry.description.empty() ? entry.signature
                                                         : entry.signature + L"\n" + entry.description;
    auto item = boost::make_shared<CACTextItem>(entry.name, icon.isNull() ? EntryIcon(entry.kind) : icon, tip);
    if (!entry.insert.empty())
        item->SetInsertText(entry.insert);
    return item;
}

// Parses into a local list and moves it into place only after an error-free read, so a failure
// leaves the library empty instead of half filled. Loading again invalidates every entry pointer
// handed out before.
bool CACLibrary::Load(const std::wstring &path, std::wstring &error)
{
    m_entries.clear();
    m_functions.clear();
    m_classes.clear();
    m_items.clear();
    m_bItemsMade = false;
    QFile file(QString::fromStdWString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = L"cannot be read: " + file.errorString().toStdWString();
        return false;
    }
    QXmlStreamReader xml(&file);
    std::vector<SLibraryEntry> entries;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("library")) {
        // An error the parser found itself is kept, since it says more than the wrong root.
        if (!xml.hasError())
            xml.raiseError(QStringLiteral("the root element is not \"library\""));
    } else {
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("item")) {
                xml.skipCurrentElement();
                continue;
            }
            SLibraryEntry entry;
            if (!ReadEntry(xml, entry))
                break;
            entries.push_back(std::move(entry));
        }
    }
    if (xml.hasError()) {
        error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString()).toStdWString();
        return false;
    }
    m_entries = std::move(entries);
    // The indexes hold positions in m_entries, so that list must not change without rebuilding
    // them. emplace keeps the first of two names that differ only in case.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const SLibraryEntry &entry = m_entries[i];
        if (entry.kind == L"function")
            m_functions.emplace(Lower(entry.name), i);
        else if (entry.IsClassLike())
            m_classes.emplace(Lower(entry.name), i);
    }
    return true;
}

const SLibraryEntry *CACLibrary::FindFunction(const std::wstring &name) const
{
    const auto found = m_functions.find(Lower(name));
    return found == m_functions.end() ? nullptr : &m_entries[found->second];
}

// One leading "\" is dropped, so "\ArrayObject" and "arrayobject" find the same entry.
const SLibraryEntry *CACLibrary::FindClass(const std::wstring &name) const
{
    std::wstring key = Lower(name);
    if (!key.empty() && key[0] == L'\\')
        key.erase(0, 1);
    const auto found = m_classes.find(key);
    return found == m_classes.end() ? nullptr : &m_entries[found->second];
}

const ACItems &CACLibrary::GetItems(const QIcon &icon)
{
    if (!m_bItemsMade) {
        m_items.reserve(m_entries.size());
        for (const SLibraryEntry &entry : m_entries)
            m_items.push_back(MakeEntryItem(entry, icon));
        m_bItemsMade = true;
    }
    return m_items;
}

void CACLibrary::AppendMembers(ACItems &items, const SLibraryEntry &owner, bool statics)
{
    for (const SLibraryEntry &member : owner.members) {
        // Through "::" come static members and constants; through "->" the others.
        const bool viaScope = member.isStatic || member.kind == L"constant";
        // Methods pass both ways. A constant or static property is left out after "->", an
        // instance property after "::".
        if (viaScope != statics && member.kind != L"method")
            continue;
        // A copy, so that the "$" put before a static property stays out of the library's own
        // entry.
        SLibraryEntry shown = member;
        if (statics && member.kind == L"property")
            shown.name = L"$" + member.name;
        items.push_back(MakeEntryItem(shown, QIcon()));
    }
}

CACLibraries::CACLibraries(std::function<void(const std::wstring &)> report)
    : m_report(std::move(report))
{}

CACLibraries::~CACLibraries() = default;

void CACLibraries::AddLibrary(const std::wstring &name, const std::wstring &path)
{
    SLibrary &library = m_libraries[name];
    library.path = path;
    // The old content belongs to the old path. A library that is switched on is read again at
    // once, under its previous icon.
    library.loaded.reset();
    if (library.active) {
        const QIcon icon = library.icon;
        library.active = false;
        ActivateLibrary(name, icon);
    }
}

void CACLibraries::ActivateLibrary(const std::wstring &name, const QIcon &icon)
{
    const auto found = m_libraries.find(name);
    if (found == m_libraries.end()) {
        if (m_report)
            m_report(L"Completion library \"" + name + L"\" is not known; it offers no items.");
        return;
    }
    SLibrary &library = found->second;
    // Set before the read, so a library whose file fails still counts as active. It has no content
    // then, and the next activation tries the file again.
    library.active = true;
    library.icon = icon;
    if (library.loaded)
        return;
    auto loaded = std::make_unique<CACLibrary>();
    std::wstring error;
    if (loaded->Load(library.path, error)) {
        library.loaded = std::move(loaded);
    } else if (m_report) {
        m_report(L"Completion library \"" + name + L"\" (" + library.path + L") " + error
                 + L"; it offers no items.");
    }
}

// The parsed content stays, so switching on again needs no read.
void CACLibraries::DeactivateLibrary(const std::wstring &name)
{
    const auto found = m_libraries.find(name);
    if (found != m_libraries.end())
        found->second.active = false;
}

bool CACLibraries::IsActive(const std::wstring &name)
{
    const auto found = m_libraries.find(name);
    return found != m_libraries.end() && found->second.active;
}

void CACLibraries::AppendItems(ACItems &items)
{
    for (auto &entry : m_libraries) {
        SLibrary &library = entry.second;
        if (!library.active || !library.loaded)
            continue;
        const ACItems &offered = library.loaded->GetItems(library.icon);
        items.insert(items.end(), offered.begin(), offered.end());
    }
}

// The pointers stay owned by the registry; AddLibrary with the same name destroys the library
// behind one.
std::vector<CACLibrary *> CACLibraries::ActiveLibraries()
{
    std::vector<CACLibrary *> active;
    for (auto &entry : m_libraries) {
        if (entry.second.active && entry.second.loaded)
            active.push_back(entry.second.loaded.get());
    }
    return active;
}

} // namespace SyntaxParser
} // namespace TE
