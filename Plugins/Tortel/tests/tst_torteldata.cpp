// The Tortel plug-in started over damaged data files, in-process through the plug-in
// test kit: edition 3's completion library and help index gone, edition 4's library and
// help index cut short. Each edition still switches on and off and offers nothing of
// its library; the help keeps what came before the cut.

#include "App/tests/kit/PluginTestKit.h"

#include "App/App/PluginManager.h"
#include "Guidepost/GuidepostManager.h"
#include "Interface/IApplication.h"
#include "Interface/IPlugin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

class tst_TortelData : public QObject
{
    Q_OBJECT

private slots:
    void damagedDataFiles();
};

void tst_TortelData::damagedDataFiles()
{
    CPluginTestKit::SOptions options;
    options.project = true;
    options.help = true;
    CPluginTestKit kit(options);
    QVERIFY(kit.IsValid());
    QVERIFY(kit.InstallPlugin(qEnvironmentVariable("TESSEL_BIN_DIR") + QStringLiteral("/Plugins/libTortel.so")));
    const QString data = QString::fromStdWString(kit.App()->GetAppPath()) + QStringLiteral("Plugins/TortelData/");
    QVERIFY(QFile::remove(data + QStringLiteral("tortel_ac.xml")));
    QVERIFY(QFile::remove(data + QStringLiteral("tortel_help.xml")));
    for (const auto &file : {std::make_pair("tortel4_ac.xml", QByteArray("<?xml version=\"1.0\"?>\n<library name=\"Tortel 4\">\n"
                                                                          "  <item kind=\"class\" name=\"Flash")),
                             std::make_pair("tortel4_help.xml", QByteArray("<tortelhelp><class name='Controller' location='c'/><topic name="))}) {
        QFile out(data + QLatin1String(file.first));
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(file.second), qint64(file.second.size()));
    }
    QVERIFY(kit.Start());
    TE::SDK::IPlugin *plugin = kit.Plugins()->GetPlugin(L"Tortel Plugin");
    QVERIFY(plugin);

    const QString text = QStringLiteral("<?php\n$c = FlashComp\n");
    QStringList counts;
    for (int row : {0, 1}) {
        TE::SDK::IPluginActivateHandler *handler = plugin->GetActivateHandlers().at(size_t(row));
        handler->Activate(true);
        QVERIFY(handler->IsActive());
        CTesselDoc *document = kit.Open(QStringLiteral("damaged%1.php").arg(row), text);
        QVERIFY(document);
        QVERIFY(!kit.CompletionTexts(document, PointAfter(text, QStringLiteral("FlashComp")))
                     .contains(QStringLiteral("FlashComponent")));
        kit.Close(document);
        for (const auto &help : kit.HelpManager()->GetActiveHandlers()) {
            if (QString::fromStdWString(help->GetClassName()).startsWith(QLatin1String("CTortel"))) {
                help->Reload(kit.App());
                counts << QString::fromStdWString(help->GetClassName()) + QLatin1Char('=')
                              + QString::number(help->GetIndex().size());
            }
        }
        handler->Activate(false);
        QVERIFY(!handler->IsActive());
    }
    // The missing index is empty; the cut one keeps what came before the cut.
    QCOMPARE(counts, (QStringList{"CTortelDynHelpHandler3=0", "CTortelDynHelpHandler4=1"}));
}

TESSEL_PLUGIN_KIT_MAIN(tst_TortelData)
#include "tst_torteldata.moc"
