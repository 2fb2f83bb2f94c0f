#pragma once
// Completion inside a template's include tags (<jdoc:include type="..." name="..." />).
//
// - CKesmicJDocSP, a region handler of each PHP document of a site, records every closed
//   include tag of a whole pass (its range and its attributes' value ranges) and hands
//   the list to the shared store, per document path, when the pass ends;
// - CKesmicJDocElementsGetter holds what can be written there: the attribute names, the
//   include types, the module styles, and the module positions the project's
//   templateDetails.xml files declare (read again at each project opening);
// - CKesmicJDocACHandler answers an explicit completion request inside a recorded tag:
//   the attribute names between attributes, the types, positions or styles inside the
//   value of "type", "name" or "style"; its items (CJDocACItem) replace the word at
//   the caret.
//
// Positions are (column, line), compared line first. A tag still being typed (no ">"
// yet) is not recorded: no completion in it until it is closed and parsed again.

#include "Lib/buffer/TextPoint.h"
#include "PluginLib/Framework/LockedStore.h"
#include "PluginLib/Framework/StateRegionHandlerBase.h"
#include "PluginLib/Framework/WordReplaceACItem.h"

#include "Interface/IACManager.h"
#include "PluginLib/Framework/ForwardingACHandler.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IDocument;
class IPlugin;
} // namespace SDK
namespace Portfolio {
class IPortfolio;
}
namespace SyntaxParser {
class IGRDocument;
class IRegionKinds;
} // namespace SyntaxParser

namespace Kesmic {

struct SJDocAttribute
{
    // The opening quote (or an unquoted value's start) and the end of the closing quote
    // (or of the unquoted value).
    Base::CTextPoint valueStart;
    Base::CTextPoint valueEnd;
    // Both trimmed.
    std::wstring name;
    std::wstring value;
};

struct SJDocTag
{
    // The "<", the end of the tag's name, the end of what closes the tag.
    Base::CTextPoint start;
    Base::CTextPoint nameEnd;
    Base::CTextPoint end;
    // By name as written; the first of a name stays.
    std::map<std::wstring, SJDocAttribute> attributes;

    // Start strictly before the position, end strictly after it.
    bool Contains(const Base::CTextPoint &at) const { return start < at && at < end; }
};

using JDocTags = std::vector<SJDocTag>;

// The include tags of every document, by document path, as the last whole pass over a
// document of that path found them. Every access locks; tags go in and out as copies.
class CKesmicJDocStore
{
public:
    // Replaces the path's list.
    void PutTags(const std::wstring &path, const JDocTags &tags);
    // The first tag of the path's list that contains the position; an empty record
    // (all zero, no attributes) when there is none.
    SJDocTag FindTag(const std::wstring &path, const Base::CTextPoint &at) const;

private:
    PluginLib::CLockedStore<std::map<std::wstring, JDocTags>> m_tags;
};

class CKesmicJDocElementsGetter
{
public:
    // Follows the openings of the application's project model ("IPMComponent"); none
    // leaves the positions empty.
    explicit CKesmicJDocElementsGetter(SDK::IApplication *app);
    CKesmicJDocElementsGetter(const CKesmicJDocElementsGetter &) = delete;
    CKesmicJDocElementsGetter &operator=(const CKesmicJDocElementsGetter &) = delete;

    // The positions of every project file whose path holds "templateDetails.xml", in the
    // project's order: those of an "install" manifest, then of an "extension" one. A file
    // that cannot be read is skipped; duplicates stay.
    void OnProjectOpened(Portfolio::IPortfolio *project);

    // What to offer in the tag at the caret: the list of the attribute whose value holds
    // the caret (start at or before it, end after it; the first such by name), or the
    // attribute names when the caret is in no value.
    std::vector<std::wstring> GetCompletions(const SJDocTag &tag, const Base::CTextPoint &caret) const;

    const std::vector<std::wstring> &GetAttributeNames() const { return m_names; }
    const std::vector<std::wstring> &GetTypes() const { return m_types; }
    const std::vector<std::wstring> &GetStyles() const { return m_styles; }
    const std::vector<std::wstring> &GetPositions() const { return m_positions; }

private:
    std::vector<std::wstring> m_names;
    std::vector<std::wstring> m_types;
    std::vector<std::wstring> m_styles;
    std::vector<std::wstring> m_positions;
    boost::signals2::scoped_connection m_opened;
};

// Records the include tags of a document's whole passes into the store.
class CKesmicJDocSP : public PluginLib::CStateRegionHandlerBase
{
public:
    // The store is shared: a document may outlive the plug-in's document manager.
    CKesmicJDocSP(SyntaxParser::IRegionKinds *kinds, const boost::shared_ptr<CKesmicJDocStore> &store);

    // Every pass rebuilds the list: the parser hands the regions of the whole document to
    // each handler that takes part, and a pass after a single insertion or deletion is
    // no whole-document one. Declining it would publish the last list again at End, with
    // the positions from before the edit.
    bool Begin(const SyntaxParser::SDocChange &change,
               const boost::shared_ptr<SyntaxParser::IReader> &reader) override;
    // The tags of the pass, under the document's path.
    void End() override;
    int OnRegion(const SyntaxParser::SRegion &region) override;

    // The tags closed so far in the current pass.
    const JDocTags &PassTags() const { return m_tags; }

protected:
    void BeginPass() override;

private:
    enum class EState { Outside, InTag, AfterName };

    bool Is(const SyntaxParser::SRegion &region, int role) const;
    void InTag(const SyntaxParser::SRegion &region);
    void AddAttribute();

    SyntaxParser::IRegionKinds *m_pKinds;
    boost::shared_ptr<CKesmicJDocStore> m_pStore;

    EState m_state = EState::Outside;
    JDocTags m_tags;
    SJDocTag m_tag;
    Base::CTextPoint m_lastOpen;
    SJDocAttribute m_attribute;
    bool m_bValueStarted = false;
};

class CKesmicJDocACHandler : public PluginLib::CForwardingACHandler, public Base::IBase
{
public:
    CKesmicJDocACHandler(SyntaxParser::IGRDocument *document,
                         const boost::shared_ptr<const CKesmicJDocStore> &store,
                         const boost::shared_ptr<const CKesmicJDocElementsGetter> &elements,
                         SDK::IPlugin *component);

    // Only the explicit request ("Complete Word") asks it.
    bool IsTriggerChar(const wchar_t *) override { return false; }
    int Reserved3() override { return 10; }
    int Reserved4() override { return 0; }
    // Takes the recorded tag at the caret; false when there is none.
    bool FillItems(int column, int line) override;
    // One item per text the vocabulary offers for the tag FillItems took.
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    std::wstring GetName() override { return L"CKesmicJDocACHandler"; }

private:
    SyntaxParser::IGRDocument *m_pDocument;
    boost::shared_ptr<const CKesmicJDocStore> m_pStore;
    boost::shared_ptr<const CKesmicJDocElementsGetter> m_pElements;
    SDK::IPlugin *m_pComponent;
    SJDocTag m_tag;
};

// Writes its text in place of the word at the selection of the document's active view.
class CJDocACItem : public PluginLib::CWordReplaceACItem
{
public:
    CJDocACItem(const QIcon &icon, const std::wstring &text, SDK::IDocument *document);

    // The text equals the other's lower-case text.
    bool IsEqual(const SyntaxParser::ACItemPtr &other) override;

protected:
    Editor::IViewEdit *TargetEdit() override;

private:
    SDK::IDocument *m_pDocument;
};

} // namespace Kesmic
} // namespace TE
