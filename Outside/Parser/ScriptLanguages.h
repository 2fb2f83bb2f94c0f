#pragma once
// Script languages as hosts of a parse driver: TypeScript ("TS", template literals with
// their interpolations) and Python ("Python", the strings of Python 3.11: prefixes,
// triple quotes and f-strings).

namespace TE {
namespace SyntaxParser {

class CParseDriver;

// Installs TypeScript ("TS") as the host.
void InstallTsLanguage(CParseDriver &driver);
// Installs Python ("Python") as the host.
void InstallPythonLanguage(CParseDriver &driver);

} // namespace SyntaxParser
} // namespace TE
