/*
 * Builds the context-help page and carries values between its controls and the IHelpSettings
 * objects. CreatePage needs the sources from SetHelpSettings beforehand; it fills the list, and a
 * change of the current row then runs ShowSource, which shows the controls that source offers.
 * StoreControls, which Apply and Browse also use, writes the controls back to the current source
 * alone through StoreSource. Save is not called here, so writing a source to the registry is left
 * to the caller.
 */
#include "Components/TEPreferences/Help/HelpTab.h"

#include "Components/TEPreferences/Help/HelpSettings.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IResourceManager.h"
#include "Lib/Choosers.h"
#include "Polyglot/Polyglot.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>

namespace TE {
namespace SDK {

namespace {

QString Tr(const wchar_t *english)
{
    return QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(std::wstring(english)));
}

// Enabling goes along with visibility, so a caller that wants a shown control disabled has to do
// it afterwards, as ShowSource does through EnablePath.
void ShowIf(QWidget *widget, bool shown)
{
    widget->setVisible(shown);
    widget->setEnabled(shown);
}

} // namespace

CHelpTab::CHelpTab(IApplication *app)
    : CCustomPreferenceTab(__FILE__)
    , m_pApp(app)
{}

std::wstring CHelpTab::GetName()
{
    return TE::Polyglot::CPolyglot::LoadStr(std::wstring(L"Context Help/Settings"));
}






void CHelpTab::SetHelpSettings(const std::vector<IHelpSettings *> &settings)
{
    m_aSettings = settings;
}

void CHelpTab::CreatePage(QWidget *parent, std::vector<QWidget *> &controls)
{
    m_pList = new CHelpTopicsLst(parent);
    m_pList->setObjectName(QStringLiteral("HelpSources"));
    m_pList->setMaximumSize(150, 5000);
    m_pList->setFrameShape(QFrame::Box);
    controls.push_back(m_pList);
    for (IHelpSettings *settings : m_aSettings) {
        auto *own = dynamic_cast<CHelpSettings *>(settings);
        // GetKey belongs to CHelpSettings, so a source of another class is listed by its name.
        const QString key = QString::fromStdWString(own ? own->GetKey() : settings->GetName());
        m_pList->addItem(new CHelpTopicsLstItem(key, settings));
    }
    if (m_pList->count()) {
        // Selected before the signal is connected below, because ShowSource needs controls that do
        // not exist yet.
        m_pList->setCurrentRow(0);
        m_pList->item(0)->setSelected(true);
    }

    // All five choices get the same parent, which makes Qt treat them as one exclusive group:
    // checking one unchecks the others.
    const auto choice = [parent](const QString &text, const char *name) {
        auto *button = new CHTGroupBtn(text, parent);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    m_pWeb = choice(Tr(L"Web source") + QStringLiteral(": "), "WebChoice");
    m_pWeb->setChecked(true);
    m_pChm = choice(Tr(L"Use local .chm file") + QStringLiteral(": "), "ChmChoice");
    m_pLocalMsdn = choice(Tr(L"Use local MSDN"), "LocalMsdnChoice");
    m_pOnlineMsdn = choice(Tr(L"Use online MSDN"), "OnlineMsdnChoice");
    m_pSecondWeb = choice(Tr(L"Use MDN Web Docs"), "SecondWebChoice");

    m_pPath = new QLineEdit(parent);
    m_pPath->setObjectName(QStringLiteral("HelpPath"));
    m_pPath->setEnabled(false);
    m_pBrowse = new CHTBrowseBtn(parent);
    m_pBrowse->setObjectName(QStringLiteral("HelpBrowse"));
    if (m_pApp) {
        if (IResourceManager *resources = m_pApp->GetResourceManager())
            m_pBrowse->setIcon(resources->GetIcon(L"explorericons_03"));
    }
    // Scaled by the application's factor and cut to a whole number: 1.5 gives 30, 1.25 gives 25,
    // and without an application it is 20.
    m_pBrowse->setMinimumWidth(int(20 * (m_pApp ? m_pApp->GetScaleFactor() : 1.0f)));

    m_pLangLabel = new QLabel(Tr(L"Language") + QStringLiteral(": "), parent);
    m_pLangLabel->setObjectName(QStringLiteral("LanguageLabel"));
    m_pLanguage = new CLangCombo(parent);
    m_pLanguage->setObjectName(QStringLiteral("Language"));

    auto *row = new QHBoxLayout;
    row->addWidget(m_pList);
    auto *column = new QVBoxLayout;
    column->addWidget(m_pWeb);
    column->addWidget(m_pChm);
    auto *pathRow = new QHBoxLayout;
    pathRow->setContentsMargins(0, 0, 0, 0);
    pathRow->addWidget(m_pPath, 5);
    pathRow->addWidget(m_pBrowse);
    column->addLayout(pathRow);
    column->addWidget(m_pLocalMsdn);
    column->addWidget(m_pOnlineMsdn);
    column->addWidget(m_pLangLabel);
    column->addWidget(m_pLanguage);
    column->addWidget(m_pSecondWeb);
    column->addStretch(10);
    row->addLayout(column, 100);
    row->addStretch(10);
    // A box layout already on the parent takes the row in; a parent with no layout gets the row as
    // its own, since a widget can hold only one.
    if (auto *box = qobject_cast<QBoxLayout *>(parent ? parent->layout() : nullptr))
        box->addLayout(row);
    else if (parent && !parent->layout())
        parent->setLayout(row);

    // Each connection uses its widget as context, so it ends when that widget is destroyed, even
    // if the tab lives on.
    QObject::connect(m_pList, &QListWidget::currentItemChanged, m_pList, [this] { ShowSource(); });
    // The button that loses its check emits toggled too, so the handlers act only for the one that
    // gains it.
    for (CHTGroupBtn *other : {m_pWeb, m_pLocalMsdn, m_pOnlineMsdn, m_pSecondWeb}) {
        QObject::connect(other, &QRadioButton::toggled, other, [this](bool checked) {
            if (checked)
                EnablePath(false);
        });
    }
    QObject::connect(m_pChm, &QRadioButton::toggled, m_pChm, [this](bool checked) {
        if (checked)
            EnablePath(true);
    });
    QObject::connect(m_pBrowse, &QPushButton::released, m_pBrowse, [this] { Browse(); });
    // No handler has run for the row chosen above, so the first source is shown by hand.
    ShowSource();
}

void CHelpTab::EnablePath(bool enable)
{
    m_pPath->setEnabled(enable);
    m_pBrowse->setEnabled(enable);
}

IHelpSettings *CHelpTab::CurrentSource() const
{
    auto *item = m_pList ? dynamic_cast<CHelpTopicsLstItem *>(m_pList->currentItem()) : nullptr;
    return item ? item->GetSettings() : nullptr;
}

void CHelpTab::ShowSource()
{
    IHelpSettings *source = CurrentSource();
    if (!source)
        return;
    m_pPath->setText(QString::fromStdWString(source->GetPath()));
    const int kinds = source->GetKinds();
    auto *own = dynamic_cast<CHelpSettings *>(source);
    // GetLanguages and GetLanguage throw without language options, so this flag guards the calls
    // at the end as well as the two controls.
    const bool languages = own && own->HasLangOptions();
    ShowIf(m_pLocalMsdn, kinds & IHelpSettings::LocalMsdn);
    ShowIf(m_pPath, kinds & IHelpSettings::LocalChm);
    ShowIf(m_pBrowse, kinds & IHelpSettings::LocalChm);
    ShowIf(m_pChm, kinds & IHelpSettings::LocalChm);
    ShowIf(m_pWeb, kinds & IHelpSettings::OwnWeb);
    if (kinds & IHelpSettings::OwnWeb)
        m_pWeb->setText(QString::fromStdWString(source->GetName()));
    ShowIf(m_pSecondWeb, kinds & IHelpSettings::SecondWeb);
    ShowIf(m_pOnlineMsdn, kinds & IHelpSettings::OnlineMsdn);
    ShowIf(m_pLangLabel, languages);
    ShowIf(m_pLanguage, languages);

    const int selected = source->GetSelected();
    // Tested as bits in a fixed order, so the first match wins: LocalChm, OwnWeb, LocalMsdn,
    // SecondWeb, then OnlineMsdn for anything else.
    if (selected & IHelpSettings::LocalChm) {
        m_pChm->setChecked(true);
        EnablePath(true);
    } else {
        if (selected & IHelpSettings::OwnWeb)
            m_pWeb->setChecked(true);
        else if (selected & IHelpSettings::LocalMsdn)
            m_pLocalMsdn->setChecked(true);
        else if (selected & IHelpSettings::SecondWeb)
            m_pSecondWeb->setChecked(true);
        else
            m_pOnlineMsdn->setChecked(true);
        // ShowIf has enabled the path field if the source offers LocalChm, so another choice must
        // disable it again. The signal cannot be relied on for this: a button that was already
        // checked emits none.
        EnablePath(false);
    }
    if (languages) {
        m_pLanguage->clear();
        for (const std::wstring &language : own->GetLanguages())
            m_pLanguage->addItem(QString::fromStdWString(language));
        m_pLanguage->setCurrentText(QString::fromStdWString(own->GetLanguage()));
    }
}

void CHelpTab::StoreSource(IHelpSettings *source)
{
    if (!source)
        return;
    if (m_pWeb->isChecked()) {
        source->SetSelected(IHelpSettings::OwnWeb);
    } else if (m_pChm->isChecked()) {
        source->SetSelected(IHelpSettings::LocalChm);
        // The path is written with this choice only, so storing another kind keeps the path the
        // source had.
        source->SetPath(m_pPath->text().toStdWString());
    } else if (m_pLocalMsdn->isChecked()) {
        source->SetSelected(IHelpSettings::LocalMsdn);
    } else if (m_pSecondWeb->isChecked()) {
        source->SetSelected(IHelpSettings::SecondWeb);
    } else if (m_pOnlineMsdn->isChecked()) {
        source->SetSelected(IHelpSettings::OnlineMsdn);
    } else {
        source->SetSelected(IHelpSettings::OwnWeb);
    }
    auto *own = dynamic_cast<CHelpSettings *>(source);
    if (own && own->HasLangOptions())
        source->SetLanguage(m_pLanguage->currentText().toStdWString());
}

void CHelpTab::RestoreDefaults()
{
    // Resets every source, not just the one shown; the controls are refreshed only if the page was
    // built.
    for (IHelpSettings *settings : m_aSettings)
        settings->Reset();
    if (m_pList)
        ShowSource();
}

void CHelpTab::Apply()
{
    StoreControls();
}

void CHelpTab::StoreControls()
{
    if (m_pList)
        StoreSource(CurrentSource());
}

// Ends the object, so it must have been made with new and must not be used afterwards.
void CHelpTab::Release()
{
    delete this;
}

void CHelpTab::Browse()
{
    if (!m_pChm->isChecked())
        return;
    IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    const QString path = TE::Base::ChooseOpenFile(frame ? frame->GetMainWindow() : nullptr,
                                                  QStringLiteral("CHM"),
                                                  m_pPath->text(),
                                                  QStringLiteral("Help Files (*.chm)"));
    m_pPath->setText(path);
    // Stores at once, so the path reaches the current source without waiting for Apply.
    StoreControls();
}

} // namespace SDK
} // namespace TE
