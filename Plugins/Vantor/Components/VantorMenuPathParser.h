#pragma once
// Reads the menu hooks of a document (functions whose name ends in "_menu") and collects
// the menu paths they declare, each with the function serving it and where the path is
// written. Two ways of declaring are understood: the path as the index of the items
// array with "page callback" and "page arguments", and the path as the value of a
// "path" key with "callback" and "callback arguments". Only whole-document passes read
// anything; at the end of every pass the findings go to the menu data keeper.

#include "Plugins/Vantor/Components/VantorMenuDataKeeper.h"
#include "Plugins/Vantor/Components/VantorRegionParser.h"

namespace TE {
namespace Vantor {

class CVantorMenuPathParser : public CVantorRegionParserBase
{
public:
    CVantorMenuPathParser(SDK::IApplication *app, CVantorMenuDataKeeper *keeper);

    // A whole-document pass empties the findings and takes part; any other change
    // leaves them as they are and takes no part.
    bool Begin(const SyntaxParser::SDocChange &change,
               const boost::shared_ptr<SyntaxParser::IReader> &reader) override;
    // Merges the findings into the keeper; they stay.
    void End() override;
    int OnRegion(const SyntaxParser::SRegion &region) override;

    const MenuPathMap &GetPaths() const { return m_paths; }

    // The findings as records, in the order of their paths. Begin never moves or drops
    // them: they change with whole passes only.
    std::size_t RecordCount() const override { return m_paths.size(); }
    Base::CTextPoint RecordStart(std::size_t index) const override;
    Base::CTextPoint RecordEnd(std::size_t index) const override;
    void KeepRecords(const std::vector<bool> &) override {}
    void VisitPositions(std::size_t index,
                        const std::function<void(Base::CTextPoint &)> &visit) override;

protected:
    void ResetState() override;

private:
    // A function declaration name ending in its first "_menu".
    bool IsMenuHook(const SyntaxParser::SRegion &region) const;
    bool IsString(const SyntaxParser::SRegion &region, const wchar_t *text) const;
    void Step(const SyntaxParser::SRegion &region);
    // The value after a key: a string is taken and the item's keys follow; in arguments
    // a comma (a first argument that is no string) ends the value too; a semicolon
    // ends the item.
    void TakeValue(const SyntaxParser::SRegion &region, std::wstring &value, bool arguments);
    // At the semicolon that ends an item statement: records what the item declared.
    void Commit();
    void Record(const std::wstring &path,
                const std::wstring &callback,
                const std::wstring &argument,
                const STextRange &range);

    MenuPathMap m_paths;
    CVantorMenuDataKeeper *m_pKeeper;
    bool m_bInHook = false;
    int m_nState = 0;
    int m_nBraces = 0;
    std::wstring m_sKeyPath;
    std::wstring m_sIndexPath;
    std::wstring m_sPageCallback;
    std::wstring m_sPageArgument;
    std::wstring m_sCallback;
    std::wstring m_sCallbackArgument;
    STextRange m_keyRange;
    STextRange m_indexRange;
};

} // namespace Vantor
} // namespace TE
