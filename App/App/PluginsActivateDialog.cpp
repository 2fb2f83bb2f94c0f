/*
 * Shows the switchable parts of the plug-ins in a table and applies the user's choice when the
 * dialog is accepted. The table asks each plug-in for its activate handlers and builds a row for
 * each, with a check box widget that remembers its handler and plug-in. Ticking a box sends a
 * signal through that widget to the table, which unticks the other boxes of the same plug-in.
 * Handlers are not switched until accept compares the boxes with them, so cancelling leaves the
 * parts as they were.
 */
#include "App/App/PluginsActivateDialog.h"

#include "App/App/PluginManager.h"
#include "Interface/IApplication.h"
#include "Interface/IPlugin.h"
#include "Lib/Trace.h"
#include "Polyglot/Polyglot.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace TE::SDK;

namespace {
// The plug-ins manager page of the product's online help.
const char kHelpAddress[] = "https://tessel-ide.org/help/#plugins_manager.html";

QString Text(const wchar_t *english)
{
    return QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(std::wstring(english)));
}

// A plug-in part that fails is reported and the other rows go on.
template<typename Step> void Guarded(const char *what, Step step)
{
    // Callers go on after a failure, so a step must leave its data usable if it stops halfway.
    try {
        step();
    } catch (const std::exception &e) {
        TE::Base::Trace(QStringLiteral("plugins dialog: %1 failed: %2")
                            .arg(QLatin1String(what), QString::fromUtf8(e.what())));
    } catch (...) {
        TE::Base::Trace(QStringLiteral("plugins dialog: %1 failed").arg(QLatin1String(what)));
    }
}
} // namespace

// ---------------------------------------------------------------------------------------

CPluginCheckBox::CPluginCheckBox(QWidget *parent, IPluginActivateHandler *handler, IPlugin *plugin)
    : QWidget(parent)
    , m_pHandler(handler)
    , m_pPlugin(plugin)
{
    m_pCheckBox = new QCheckBox(this);
    // The box takes no keyboard focus, neither by Tab nor by click.
    m_pCheckBox->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_pCheckBox);
    layout->addStretch();
    connect(m_pCheckBox, &QCheckBox::stateChanged, this, &CPluginCheckBox::onCheckBoxStateChanged);
}

bool CPluginCheckBox::IsChecked() const
{
    return m_pCheckBox->isChecked();
}

void CPluginCheckBox::SetChecked(bool checked)
{
    // QCheckBox signals only a real change, so setting the value it already has does not reach the
    // table.
    m_pCheckBox->setChecked(checked);
}

void CPluginCheckBox::onCheckBoxStateChanged(int)
{
    // Passes the widget itself rather than the state, since the table needs its plug-in to find
    // the sibling boxes.
    emit sigStateChanged(this);
}

// ---------------------------------------------------------------------------------------

CPluginsTable::CPluginsTable(QWidget *parent)
    : QTableWidget(parent)
{
    setColumnCount(3);
    setHorizontalHeaderLabels(
        {QStringLiteral("Status"), QStringLiteral("Plugin"), QStringLiteral("Description")});
    verticalHeader()->hide();
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Names and descriptions are the plug-ins' own: shown, not edited.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CPluginsTable::Fill(const std::vector<IPlugin *> &plugins)
{
    for (IPlugin *plugin : plugins) {
        // Declared outside the guarded step: if the plug-in throws, the list stays empty and the
        // plug-in gets no rows.
        std::vector<IPluginActivateHandler *> handlers;
        Guarded("listing parts", [&] { handlers = plugin->GetActivateHandlers(); });
        for (IPluginActivateHandler *handler : handlers) {
            if (handler)
                Guarded("adding a part", [&] { AddRow(plugin, handler); });
        }
    }
    sortItems(0, Qt::AscendingOrder);
}

void CPluginsTable::AddRow(IPlugin *plugin, IPluginActivateHandler *handler)
{
    // Read everything first: a part that fails leaves no half-built row.
    const bool active = handler->IsActive();
    // The items belong to no table yet, so unique_ptr frees them if a later handler call throws.
    auto name = std::make_unique<QTableWidgetItem>(handler->GetIcon(),
                                                   QString::fromStdWString(handler->GetName()));
    auto description
        = std::make_unique<QTableWidgetItem>(QString::fromStdWString(handler->GetDescription()));

    const int row = rowCount();
    insertRow(row);
    auto *box = new CPluginCheckBox(this, handler, plugin);
    // Set before the signal is connected, so showing the current state does not untick siblings.
    // If a plug-in reports two active parts, both start ticked.
    box->SetChecked(active);
    connect(box, &CPluginCheckBox::sigStateChanged, this, &CPluginsTable::onCheckBoxStateChanged);
    setCellWidget(row, 0, box);
    // setItem takes ownership of the item, hence the release.
    setItem(row, 1, name.release());
    setItem(row, 2, description.release());
}

CPluginCheckBox *CPluginsTable::GetCheckBox(int row) const
{
    // Gives null for a row without such a widget, so callers check the result.
    return qobject_cast<CPluginCheckBox *>(cellWidget(row, 0));
}

void CPluginsTable::onCheckBoxStateChanged(CPluginCheckBox *box)
{
    // Only a tick has an effect, so a plug-in may end up with no part ticked. This also ends the
    // recursion: with A ticked, ticking B unticks A, whose own signal comes back here and returns.
    if (!box || !box->IsChecked())
        return;
    for (int row = 0; row < rowCount(); ++row) {
        CPluginCheckBox *other = GetCheckBox(row);
        if (other && other != box && other->GetPlugin() == box->GetPlugin())
            other->SetChecked(false);
    }
}

void CPluginsTable::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    // The last column takes what the divisions leave, so the three fill the viewport exactly: a
    // width of 701 gives 100, 175 and 426.
    const int width = viewport()->width();
    setColumnWidth(0, width / 7);
    setColumnWidth(1, width / 4);
    setColumnWidth(2, width - width / 4 - width / 7);
    // Done after the widths are set, because the height of wrapped text depends on them.
    resizeRowsToContents();
}

// ---------------------------------------------------------------------------------------

CPluginsActivateDialog::CPluginsActivateDialog(QWidget *parent, CPluginManager *manager)
    : CDialogWithOnlineHelp(parent, QString::fromLatin1(kHelpAddress))
    , m_pManager(manager)
{
    m_pTable = new CPluginsTable(this);
    if (m_pManager)
        m_pTable->Fill(m_pManager->GetPlugins());

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(Text(L"&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Text(L"&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPluginsActivateDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPluginsActivateDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pTable, 100);
    layout->addWidget(buttons);

    setWindowTitle(Text(L"Plugins"));
    setModal(true);
    IApplication *app = m_pManager ? m_pManager->GetApplication() : nullptr;
    // Without an application the size stays at 600 by 800; a factor of 1.5 gives 900 by 1200.
    const float scale = app ? app->GetScaleFactor() : 1.0f;
    resize(int(600 * scale), int(800 * scale));
}

void CPluginsActivateDialog::accept()
{
    for (int row = 0; row < m_pTable->rowCount(); ++row) {
        CPluginCheckBox *box = m_pTable->GetCheckBox(row);
        if (!box)
            continue;
        IPluginActivateHandler *handler = box->GetHandler();
        const bool ticked = box->IsChecked();
        // IsActive is asked just before the switch, not remembered from when the table was filled.
        // If switching an earlier row has already changed this part to match its box, it is not
        // switched again.
        Guarded("switching a part", [&] {
            if (ticked != handler->IsActive())
                handler->Activate(ticked);
        });
    }
    // Raised once after all rows, even if nothing changed or a part failed, so listeners should
    // read the states afresh.
    if (m_pManager)
        m_pManager->sigStatesLoaded();
    QDialog::accept();
}
