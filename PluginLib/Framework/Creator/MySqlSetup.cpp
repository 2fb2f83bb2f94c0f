#include "Framework/Creator/MySqlSetup.h"

#include "Framework/Creator/ProjectException.h"

namespace TE {
namespace PluginLib {

CMySqlSetup::CMySqlSetup() = default;
CMySqlSetup::~CMySqlSetup() = default;

void CMySqlSetup::Connect(const std::wstring &, int, const std::wstring &, const std::wstring &, const std::wstring &)
{
    throw TE_PROJECT_ERROR(L"MySQL connection failed:: ");
}
void CMySqlSetup::Close() {}
bool CMySqlSetup::IsOpen() const { return false; }
std::string CMySqlSetup::Quote(const std::wstring &, EQuote) const { throw TE_PROJECT_ERROR(L"not ready"); }
bool CMySqlSetup::Exec(const std::string &, QSqlError *) { return false; }
bool CMySqlSetup::AccountExists(const std::wstring &, const std::wstring &) { return false; }
void CMySqlSetup::CreateUserAndGrant(const std::wstring &, const std::wstring &, const std::wstring &, const std::wstring &) {}
void CMySqlSetup::CreateDatabase(const std::wstring &) {}
void CMySqlSetup::RunStatements(const std::vector<std::string> &, const std::set<int> &, const std::string &) {}
std::vector<std::string> CMySqlSetup::ReadStatements(const QString &) { return {}; }
int CMySqlSetup::ErrorNumber(const QSqlError &) { return 0; }
std::string CMySqlSetup::AccountText(const std::wstring &, const std::wstring &) const { return {}; }

} // namespace PluginLib
} // namespace TE
