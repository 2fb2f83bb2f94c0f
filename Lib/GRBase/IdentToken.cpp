#include "Lib/GRBase/IdentToken.h"

#include "Lib/GRBase/GRBaseTypes.h"

#include <QChar>

namespace TE {
namespace SyntaxParser {

bool CIdentToken::Accept(wchar_t c)
{
    // Letters as the toolkit classifies them; a surrogate unit is no letter by itself.
    const auto code = static_cast<uint>(c);
    if (QChar::isLetter(code) || c == L'_')
        return true;
    return QChar::isDigit(code) && !m_sText.empty();
}

int CIdentToken::GetType() const
{
    return Identifier;
}

} // namespace SyntaxParser
} // namespace TE
