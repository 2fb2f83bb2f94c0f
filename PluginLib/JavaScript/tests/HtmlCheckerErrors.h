#pragma once
// The real HTML checker over a page in the plug-in test kit (which has the code
// analyzer), with the custom names the plug-ins handed to it.

#include "App/tests/kit/PluginTestKit.h"

#include "Interface/IParserComponent.h"
#include "Lib/GRBase/reader.h"
#include "Linter/CAComponent.h"
#include "Linter/HtmlSyntaxChecker.h"

#include <boost/make_shared.hpp>

#include <QStringList>

// The checker's errors in the text, each "code:covered text".
inline QStringList HtmlCheckerErrors(CPluginTestKit *kit, const QString &text)
{
    auto *analyzer
        = dynamic_cast<TE::Linter::CCAComponent *>(kit->App()->GetComponent(L"ICAComponent").get());
    if (!analyzer)
        return {QStringLiteral("no code analyzer")};
    TE::SyntaxParser::GRDocumentPtr document = kit->Parser()->GetDocManager()->CreateDocument(
        boost::make_shared<TE::SyntaxParser::CSimpleReader>(text.toStdWString()),
        (kit->WorkDir() + QStringLiteral("/page.html")).toStdWString(),
        L"HTMLGRDocFactory");
    if (!document)
        return {QStringLiteral("no document")};
    TE::Linter::CHtmlSyntaxChecker checker(nullptr,
                                           document,
                                           kit->App(),
                                           analyzer->GetCAErrorsManager(),
                                           analyzer->GetCustomItemsKeeper());
    if (auto *part = document->GetLanguagePart(L"HTML"))
        part->SetFlag(1);
    document->Parse(1);
    QStringList found;
    for (const TE::Linter::SCAError &error : checker.GetErrors())
        found << QStringLiteral("%1:%2")
                     .arg(error.nCode)
                     .arg(text.mid(error.nStartCol, error.nEndCol - error.nStartCol));
    return found;
}
