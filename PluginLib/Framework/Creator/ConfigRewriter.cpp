#include "Framework/Creator/ConfigRewriter.h"

namespace TE {
namespace PluginLib {

std::wstring PhpSingleQuoted(const std::wstring &value) { return value; }
QString PhpSingleQuoted(const QString &value) { return value; }

void CConfigRewriter::AddPatternRule(const QRegularExpression &, const QString &) {}
void CConfigRewriter::AddMarkerRule(const QString &, const QString &) {}
QByteArray CConfigRewriter::Apply(const QByteArray &text) const { return text; }
bool CConfigRewriter::Rewrite(const QString &, QString *) const { return false; }
int CConfigRewriter::AppliedCount(int) const { return 0; }

} // namespace PluginLib
} // namespace TE
