/*
 * Answers help queries for Python names from a tree of modules, classes and members. Reload only
 * marks the tree stale; the next query reads the file under the load mutex, and the base class's
 * reader feeds StartElement and EndElement, which grow the tree through a stack of open nodes. A
 * topic query turns the word at the caret into a dotted name, by the parser or as a built-in at
 * the tree's root, and walks the tree for its address. The flat index is derived from the same
 * tree on request.
 */
#include "Guidepost/PythonGuidepost.h"

#include "Guidepost/ActiveCaret.h"
#include "Interface/IApplication.h"
#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IGRDocumentParts.h"
#include "Lib/GRBase/reader.h"

#include <QStringList>
#include <QXmlStreamAttributes>
#include <algorithm>

namespace TE {
namespace DynHelp {

namespace {

bool IsWordChar(wchar_t c)
{
    return c == L'_' || QChar(c).isLetterOrNumber();
}

std::string Utf8(const std::wstring &text)
{
    return QString::fromStdWString(text).toStdString();
}

std::wstring Wide(const std::string &text)
{
    return QString::fromStdString(text).toStdWString();
}

// Frees what a vector reserved beyond its nodes, all the way down.
void Shrink(SPythonHelpNode &node)
{
    node.children.shrink_to_fit();
    for (SPythonHelpNode &child : node.children)
        Shrink(child);
}

} // namespace

CPythonGuidepost::CPythonGuidepost(TE::SDK::IApplication *app)
    : CSimpleGuidepost(app)
{
    m_root.name = "root";
    // The root stays at the bottom of the stack, so StartElement has a parent for a top-level
    // element too.
    m_open.push_back(&m_root);
}

CPythonGuidepost::~CPythonGuidepost() = default;

bool CPythonGuidepost::FindSymbolAtCaret()
{
    return FactoryAtCaret(m_pApp) == L"PythonGRDocFactory";
}

std::wstring CPythonGuidepost::MakeLink(const std::wstring &, const SHelpIndexEntry &entry)
{
    // BuildIndex stores the address under the empty link name, so the same name finds it here.
    return GetEntryLink(entry, std::wstring());
}

void CPythonGuidepost::StartElement(const QString &name, const QXmlStreamAttributes &attributes)
{
    const auto attribute = [&attributes](const char *attr) {
        return attributes.value(QLatin1String(attr)).toString().toStdString();
    };
    SPythonHelpNode node;
    node.name = attribute("name");
    const bool module = name == QLatin1String("module");
    const bool opens = module || name == QLatin1String("class");
    // A module's address becomes the base for its members, while a class has a link of its own and
    // may bring a base in "modlink".
    if (module) {
        node.moduleLink = attribute("link");
    } else {
        node.link = attribute("link");
        if (opens)
            node.moduleLink = attribute("modlink");
    }
    // Only the open node's children grow: the open nodes above it stay where they are.
    SPythonHelpNode *parent = m_open.back();
    parent->children.push_back(std::move(node));
    if (opens)
        m_open.push_back(&parent->children.back());
}

void CPythonGuidepost::EndElement(const QString &name)
{
    // Only the kinds of element that StartElement pushed are popped, and never the root.
    if ((name == QLatin1String("module") || name == QLatin1String("class")) && m_open.size() > 1)
        m_open.pop_back();
}

void CPythonGuidepost::Reload(TE::SDK::IApplication *)
{
    std::lock_guard<std::mutex> lock(m_loadMutex);
    m_bStale = true;
}

void CPythonGuidepost::EnsureLoaded() const
{
    // Held through the whole reading, so a second thread waits for the finished tree instead of
    // seeing half of it.
    std::lock_guard<std::mutex> lock(m_loadMutex);
    if (!m_bStale)
        return;
    // Cleared before the reading, so a file that cannot be opened leaves an empty tree and is not
    // tried again until the next Reload.
    m_bStale = false;
    auto *self = const_cast<CPythonGuidepost *>(this);
    self->m_root.children.clear();
    self->m_open.assign(1, &self->m_root);
    // The qualified call skips this class's Reload, which would lock the mutex again and only mark
    // the tree stale.
    self->CSimpleGuidepost::Reload(m_pApp);
    // A file that breaks off leaves nodes open, and Shrink may move nodes to new memory, so the
    // stack must let go of them first.
    self->m_open.assign(1, &self->m_root);
    Shrink(self->m_root);
}

std::wstring CPythonGuidepost::GetHelpLink(const std::wstring &symbol, const std::wstring &title)
{
    EnsureLoaded();
    return CSimpleGuidepost::GetHelpLink(symbol, title);
}

const THelpIndex &CPythonGuidepost::GetIndex()
{
    EnsureLoaded();
    if (FlatIndex().empty()) {
        // The root's own names (the built-in functions, exceptions and classes) take their
        // address from the base link before them, as the members of a module do.
        std::string base;
        for (const SPythonHelpNode &child : m_root.children) {
            if (child.name == BaseLinkNode)
                base = child.link;
            else
                BuildIndex(child, std::wstring(), base);
        }
    }
    return FlatIndex();
}

// Adds the node and its subtree to the flat index, keyed by the lower-case last name and shown by
// the dotted path. For a module "os" with the base "os.html" and a member "getcwd" with the link
// "#getcwd", the key is "getcwd", the display "os.getcwd" and the address "os.html#getcwd". A node
// without a base gets no entry, but its children are still visited, since they may have bases of
// their own.
void CPythonGuidepost::BuildIndex(const SPythonHelpNode &node,
                                  const std::wstring &path,
                                  const std::string &inheritedBase)
{
    const std::wstring name = Wide(node.name);
    const std::wstring dotted = path.empty() ? name : path + L"." + name;
    std::string base = node.moduleLink.empty() ? inheritedBase : node.moduleLink;
    if (!base.empty()) {
        SHelpIndexEntry entry;
        entry.display = dotted;
        entry.links.emplace(std::wstring(), Wide(base + node.link));
        FlatIndex().emplace(Lower(name), std::move(entry));
    }
    for (const SPythonHelpNode &child : node.children) {
        if (child.name == BaseLinkNode)
            base = child.link;
        else
            BuildIndex(child, dotted, base);
    }
}

std::wstring CPythonGuidepost::FindLink(const std::wstring &qualifiedName) const
{
    EnsureLoaded();
    const SPythonHelpNode *current = &m_root;
    std::string base;
    std::string link;
    for (const QString &part : QString::fromStdWString(qualifiedName).split(QLatin1Char('.'))) {
        const std::string name = part.toStdString();
        // A base link counts only for the siblings after it, so the base is collected during the
        // scan and taken over at the match; a child's own module link goes before it.
        std::string candidateBase = base;
        for (const SPythonHelpNode &child : current->children) {
            if (child.name == BaseLinkNode) {
                candidateBase = child.link;
            } else if (child.name == name) {
                current = &child;
                base = child.moduleLink.empty() ? candidateBase : child.moduleLink;
                link = child.link;
                break;
            }
        }
    }
    // A link without a base address leads nowhere.
    return base.empty() ? std::wstring() : Wide(base + link);
}

std::wstring CPythonGuidepost::QualifiedName(const std::wstring &fallback)
{
    EnsureLoaded();
    SActiveCaret at;
    if (!GetActiveCaret(m_pApp, at) || !at.parsed)
        return {};
    TE::SyntaxParser::IStatesInfo *states = at.parsed->GetStatesInfo();
    if (!states || states->GetLanguageAt(at.caret) != L"Python")
        return {};
    // The whole word the caret stands in or before.
    std::wstring word;
    std::wstring owner;
    if (const boost::shared_ptr<TE::SyntaxParser::IReader> reader = at.parsed->GetReader()) {
        const int length = reader->GetLineLength(at.caret.y);
        const std::wstring line = reader->GetText(Base::CTextPoint(0, at.caret.y),
                                                  Base::CTextPoint(length, at.caret.y));
        // The caret may stand past the end of the line, so it is clamped before it indexes the
        // text.
        size_t start = std::min<size_t>(size_t(std::max(at.caret.x, 0)), line.size());
        size_t end = start;
        // With the caret at column 6 of "str.join" the start moves back to 4 and the end on to 8,
        // which gives "join"; the owner then runs from 0 up to the dot at 3, "str".
        while (start > 0 && IsWordChar(line[start - 1]))
            --start;
        while (end < line.size() && IsWordChar(line[end]))
            ++end;
        word = QString::fromStdWString(line.substr(start, end - start)).trimmed().toStdWString();
        // The name before a "." in front of the word: "str" of "str.join".
        if (start > 1 && line[start - 1] == L'.') {
            size_t ownerStart = start - 1;
            while (ownerStart > 0 && IsWordChar(line[ownerStart - 1]))
                --ownerStart;
            owner = line.substr(ownerStart, start - 1 - ownerStart);
        }
    }
    if (word.empty())
        word = fallback;
    if (word.empty() || !m_pApp)
        return {};
    // "str.join": the member of a built-in class, whatever the text binds to "join".
    if (!owner.empty()) {
        const std::wstring member = BuiltinName(owner, word);
        if (!member.empty())
            return member;
    }
    std::vector<std::wstring> chain;
    for (const auto &component : m_pApp->GetComponents(L"IParserComponent")) {
        if (auto *names = dynamic_cast<TE::SyntaxParser::IPythonNames *>(component.get())) {
            chain = names->ResolvePythonName(at.parsed.get(), at.caret, word);
            break;
        }
    }
    if (chain.empty())
        return BuiltinName(owner, word);
    // The chain runs from the innermost name outwards, so each name is put in front: "join",
    // "path", "os" grows to "os.path.join.", and the last dot is cut off.
    std::wstring qualified;
    for (const std::wstring &name : chain)
        qualified = name + L"." + qualified;
    if (!qualified.empty() && qualified.back() == L'.')
        qualified.pop_back();
    // FindLink starts at the tree's root, so the prefix has to go: "__GLOBAL__.len" is looked up
    // as "len".
    const std::wstring global = L"__GLOBAL__.";
    if (qualified.compare(0, global.size(), global) == 0)
        qualified.erase(0, global.size());
    return qualified;
}

const SPythonHelpNode *CPythonGuidepost::Child(const SPythonHelpNode &node, const std::string &name)
{
    for (const SPythonHelpNode &child : node.children) {
        if (child.name == name && child.name != BaseLinkNode)
            return &child;
    }
    return nullptr;
}

std::wstring CPythonGuidepost::BuiltinName(const std::wstring &owner,
                                           const std::wstring &word) const
{
    // A name the text does not bind is a built-in when the tree holds it at its root: a
    // function, an exception or a class, or a method after its class's name ("str.join").
    if (word.empty())
        return {};
    if (!owner.empty()) {
        // After the "." of anything else the word is that object's member, no built-in.
        const SPythonHelpNode *type = Child(m_root, Utf8(owner));
        return type && Child(*type, Utf8(word)) ? owner + L"." + word : std::wstring();
    }
    return Child(m_root, Utf8(word)) ? word : std::wstring();
}

// Adds at most one topic. The symbol passed in serves only when no word is found at the caret, and
// a name without an address adds nothing rather than a topic with an empty link.
void CPythonGuidepost::GetTopics(const std::wstring &symbol,
                                 HelpTopics &topics,
                                 const std::wstring &)
{
    const std::wstring qualified = QualifiedName(symbol);
    if (qualified.empty())
        return;
    const std::wstring link = FindLink(qualified);
    if (!link.empty())
        topics.emplace_back(qualified + L"::Python", link);
}

} // namespace DynHelp
} // namespace TE
