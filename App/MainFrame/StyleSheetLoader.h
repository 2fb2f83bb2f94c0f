#pragma once
// Reads a visual style's "style.qss" and prepares it for Qt: the style variables block
// is taken out and substituted, pixel sizes follow the screen's scale, and relative
// url(...) references become absolute paths.

#include "Interface/IAppLookManager.h"

#include <QString>

#include <map>

namespace TE {
namespace SDK {
class IApplication;
} // namespace SDK
} // namespace TE

class CStyleSheetLoader
{
public:
    using Variables = std::map<QString, QString>;
    using SStyleParams = TE::SDK::IAppLookManager::SStyleParams;

    explicit CStyleSheetLoader(TE::SDK::IApplication *app);

    // The prepared style sheet; empty when the file cannot be opened.
    QString LoadStyleSheet(const QString &path, SStyleParams &params);
    void PrepareStyleSheet(QString &text, const QString &path, SStyleParams &params);
    // Takes the first "testylevars { ... }" block out of text and returns its variables.
    Variables ParseStyleVariables(QString &text, SStyleParams &params);
    QString ScaleNumber(const QString &number);
    void ScaleSizes(QString &text);
    void ScaleBoxShorthands(QString &text);
    void ResolveUrls(QString &text, const QString &stylePath);

private:
    float ScaleFactor() const;

    TE::SDK::IApplication *m_pApp = nullptr;
};
