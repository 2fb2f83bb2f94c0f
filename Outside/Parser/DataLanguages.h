#pragma once
// The built-in data languages, each installed as the host of a parse driver: JSON,
// XML and SQL (MySQL/MariaDB flavour).

namespace TE {
namespace SyntaxParser {

class CParseDriver;

// Installs JSON ("JSON") as the host.
void InstallJsonLanguage(CParseDriver &driver);
// Installs XML ("XML") as the host.
void InstallXmlLanguage(CParseDriver &driver);
// Installs SQL ("SQL") as the host.
void InstallSqlLanguage(CParseDriver &driver);

} // namespace SyntaxParser
} // namespace TE
