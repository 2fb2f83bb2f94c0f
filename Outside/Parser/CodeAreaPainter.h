#pragma once
// Paints the code areas that template languages publish: every range of an area gets
// the area's background, under the text colours and styles of the regions in it (the
// text between regions takes the area's own text colour). A range that left the area
// since the last painting gets its regions' own colours back. After a pass that
// repainted only some lines, and left the areas elsewhere as they were (moved with the
// text), only those lines are painted again.

#include "Lib/GRBase/ICodeArea.h"

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace Editor {
class IColouring;
}

namespace SyntaxParser {

class CParseDriver;

class CCodeAreaPainter
{
public:
    using Areas = std::map<std::wstring, ICodeArea *>;

    // Paints the areas over the driver's regions of this pass; true when anything was
    // painted. A null colouring paints nothing and forgets what was painted.
    bool Paint(const CParseDriver &driver, const Areas &areas, Editor::IColouring *colouring);
    // The ranges painted last, by language.
    const std::map<std::wstring, std::vector<SCodeRange>> &GetPainted() const { return m_painted; }
    void Forget()
    {
        m_painted.clear();
        m_nLines = -1;
    }

private:
    std::map<std::wstring, std::vector<SCodeRange>> m_painted;
    // The text's lines when last painted.
    int m_nLines = -1;
};

} // namespace SyntaxParser
} // namespace TE
