#pragma once
// What the plug-in tests read of the Plugins Manager and the help manager: a row of the
// Plugins Manager by its name, and the help handlers of one plug-in by class name.

#include "App/App/PluginsActivateDialog.h"
#include "Interface/IGuidepost.h"
#include "Interface/IPlugin.h"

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
