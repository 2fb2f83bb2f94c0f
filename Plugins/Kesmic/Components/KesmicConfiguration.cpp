#include "KesmicConfiguration.h"

#include <QRegularExpression>

namespace TE {
namespace Kesmic {

namespace {

// The declaration of one property: the value is what lies between its opening quote and
// the next quote of either kind.
QString DeclaredValue(const QString &text, const QString &property)
{
    const QRegularExpression pattern(QStringLiteral("(?:public|var)\\s*\\$") + property
                                     + QStringLiteral("\\s*=\\s*('|\")([^'\"]*)"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(2) : QString();
}

} // namespace

SKesmicDatabaseSettings ParseKesmicConfiguration(const QString &text)
{
    SKesmicDatabaseSettings settings;
    static const QRegularExpression configClass(QStringLiteral("class\\s*JConfig"));
    if (!configClass.match(text).hasMatch())
        return settings;
    settings.isConfiguration = true;
    settings.host = DeclaredValue(text, QStringLiteral("host"));
    settings.user = DeclaredValue(text, QStringLiteral("user"));
    settings.password = DeclaredValue(text, QStringLiteral("password"));
    settings.database = DeclaredValue(text, QStringLiteral("db"));
    return settings;
}

} // namespace Kesmic
} // namespace TE
