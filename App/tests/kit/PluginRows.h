#pragma once
// What the plug-in tests read of the Plugins Manager and the help manager: a row of the
// Plugins Manager by its name, the help handlers of one plug-in by class name, one help
// query on a fresh handler, and the message boxes a handler shows.

#include "App/App/PluginsActivateDialog.h"
#include "Interface/IGuidepost.h"
#include "Interface/IPlugin.h"
#include "Lib/MessageBox.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <vector>

// The Plugins Manager's row of that name, or null.
inline CPluginCheckBox *FindPluginRow(CPluginsActivateDialog &dialog, const QString &name)
{
    CPluginsTable *table = dialog.GetTable();
    for (int i = 0; i < table->rowCount(); ++i) {
        CPluginCheckBox *box = table->GetCheckBox(i);
        if (box && QString::fromStdWString(box->GetHandler()->GetName()) == name)
            return box;
    }
    return nullptr;
}

// The class names that start with prefix, in the handlers' order.
inline QStringList HelpHandlerNames(const std::vector<TE::DynHelp::GuidepostHandlerPtr> &handlers,
                                    const QString &prefix)
{
    QStringList names;
    for (const TE::DynHelp::GuidepostHandlerPtr &handler : handlers) {
        const QString name = QString::fromStdWString(handler->GetClassName());
        if (name.startsWith(prefix))
            names << name;
    }
    return names;
}

// The titles of the topics, joined by "|".
inline QString JoinTopicTitles(const TE::DynHelp::HelpTopics &topics)
{
    QStringList texts;
    for (const auto &topic : topics)
        texts << QString::fromStdWString(topic.first);
    return texts.join(QLatin1Char('|'));
}

// One query as the help bar asks it, on a fresh handler (its visited classes empty) that
// has read its index: the caret's test, then the topics of the symbol in the context.
template<typename THandler>
TE::DynHelp::HelpTopics SearchHelpTopics(TE::SDK::IApplication *app, const QString &symbol, const QString &context)
{
    THandler handler(app);
    handler.Reload(app);
    TE::DynHelp::HelpTopics topics;
    handler.FindSymbolAtCaret();
    handler.GetTopics(symbol.toStdWString(), topics, context.toStdWString());
    return topics;
}

// From now on every message box is answered "Ok" and noted in texts as "title: text".
inline void RecordMessageBoxes(QStringList *texts)
{
    texts->clear();
    TE::Base::SetMessageBoxAnswerer([texts](const QString &title, const QString &text, int) {
        *texts << title + QStringLiteral(": ") + text;
        return int(QMessageBox::Ok);
    });
}
