#pragma once
// The "Plugins Manager" dialog: one row per switchable part of every loaded plug-in,
// ticked when that part is on. Accepting switches exactly the changed parts.

#include "Lib/DialogWithOnlineHelp.h"

#include <QDialog>
#include <QString>
#include <QTableWidget>
#include <QWidget>

#include <vector>

class QCheckBox;
class CPluginManager;

namespace TE {
namespace SDK {
class IPlugin;
class IPluginActivateHandler;
} // namespace SDK
} // namespace TE

// The centred check box of one row; knows the part it switches and its plug-in.
class CPluginCheckBox : public QWidget
{
    Q_OBJECT

public:
    CPluginCheckBox(QWidget *parent,
                    TE::SDK::IPluginActivateHandler *handler,
                    TE::SDK::IPlugin *plugin);

    TE::SDK::IPluginActivateHandler *GetHandler() const { return m_pHandler; }
    TE::SDK::IPlugin *GetPlugin() const { return m_pPlugin; }
    QCheckBox *GetCheckBox() const { return m_pCheckBox; }
    bool IsChecked() const;
    void SetChecked(bool checked);

signals:
    void sigStateChanged(CPluginCheckBox *box);

public slots:
    void onCheckBoxStateChanged(int state);

private:
    QCheckBox *m_pCheckBox = nullptr;
    TE::SDK::IPluginActivateHandler *m_pHandler = nullptr;
    TE::SDK::IPlugin *m_pPlugin = nullptr;
};

class CPluginsTable : public QTableWidget
{
    Q_OBJECT

public:
    explicit CPluginsTable(QWidget *parent = nullptr);

    // One row per activate handler, plug-ins in the given order.
    void Fill(const std::vector<TE::SDK::IPlugin *> &plugins);
    CPluginCheckBox *GetCheckBox(int row) const;

public slots:
    // At most one part of a plug-in is ticked: ticking one unticks its siblings.
    void onCheckBoxStateChanged(CPluginCheckBox *box);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void AddRow(TE::SDK::IPlugin *plugin, TE::SDK::IPluginActivateHandler *handler);
};

class CPluginsActivateDialog : public CDialogWithOnlineHelp
{
    Q_OBJECT

public:
    CPluginsActivateDialog(QWidget *parent, CPluginManager *manager);

    CPluginsTable *GetTable() const { return m_pTable; }

public slots:
    void accept() override;

private:
    CPluginsTable *m_pTable = nullptr;
    CPluginManager *m_pManager = nullptr;
};
