/*
 * Collects colour groups and sample texts, then builds and runs the page that edits them. A choice
 * in the group combo, the item list or the preview ends in OnItemSelected, which points both
 * colour combos and the font boxes at one variable. m_bPageBuilt tells those steps whether the
 * controls already hold values worth storing, so it is off while the page is filled or a scheme is
 * loaded. Control pointers last only as long as the parent widget, and ForgetControls nulls them
 * together. Schemes are saved, selected and deleted through the scheme manager, while
 * m_sPageScheme remembers where Cancel returns to.
 */
#include "Components/TEPreferences/ColorTab.h"

#include "Components/TEPreferences/ColorSchemes/ColorPreview.h"
#include "Components/TEPreferences/ColorSchemes/ColorTabControls.h"
#include "Components/TEPreferences/ColorSettings.h"
#include "Controls/PFControls.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Lib/MessageBox.h"
#include "Lib/Trace.h"
#include "Lib/XML/XMLParser.h"
#include "Polyglot/Polyglot.h"

#include <QBoxLayout>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QScrollArea>
#include <QString>

#include <algorithm>

namespace TE {
namespace SDK {

CColorTab::CColorTab(IASManager *manager, CColorSettings *settings)
    : m_pSettings(settings)
    , m_pManager(manager)
{}

CColorTab::~CColorTab()
{
    // Cut this link first: its lambda captures this, and the parent widget may be destroyed after
    // the page object.
    QObject::disconnect(m_pageGone);
    ForgetControls();
    DestroyPage();
    m_nValid = TE::Base::IBase::Dead;
}

std::wstring CColorTab::GetName()
{
    return TE::Polyglot::CPolyglot::LoadStr(L"Editor/Colors");
}

// The page is laid out by hand: generic rows are not taken.
int CColorTab::AddGroup(int, int)
{
    return -1;
}

// The row calls are ignored silently, unlike AddItem and Reserved, which throw.
void CColorTab::AddVariable(IPreferenceVariable *, int, int, int) {}

void CColorTab::AddText(int, const std::wstring &) {}

void CColorTab::AddCustomControl(IPFCustomControlCreator *, int, int, int) {}

void CColorTab::AddItem(const QRect &, const std::wstring &, int)
{
    throw TE::Base::CNotImplementedYetError(__LINE__, __FILE__);
}

void CColorTab::Reserved()
{
    throw TE::Base::CNotImplementedYetError(__LINE__, __FILE__);
}

namespace {

QString Tr(const wchar_t *english)
{
    return QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(english));
}

// The label has no parent yet; it gets one when the finished layouts are attached to the page's
// layout in CreatePage.
CColorTabLabel *Label(const wchar_t *english)
{
    return new CColorTabLabel(Tr(english) + QLatin1Char(':'));
}

// Masks of the font flags, in the order of the boxes Bold, Italic, Underline. Flags of 5 (1 + 4)
// therefore check Bold and Underline and leave Italic clear.
const int kFontBits[3] = {1, 2, 4};

} // namespace

// Null if any link of the chain is missing, in which case the dialogs opened from here simply have
// no parent.
QWidget *CColorTab::MainWindow() const
{
    IApplication *app = m_pSettings ? m_pSettings->GetSchemeManager().GetApplication() : nullptr;
    IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetMainWindow() : nullptr;
}

float CColorTab::ScaleFactor() const
{
    IApplication *app = m_pSettings ? m_pSettings->GetSchemeManager().GetApplication() : nullptr;
    return app ? app->GetScaleFactor() : 1.0f;
}

std::wstring CColorTab::GetSelectedSchemeName() const
{
    return m_pSettings ? m_pSettings->GetSchemeManager().GetSelectedSchemeName() : std::wstring();
}

// Order matters here: controls are created, filled with m_bPageBuilt off, and only then connected
// and laid out. The widgets start without a parent and pass to the given one through its layout,
// so that parent's destruction deletes them.
void CColorTab::CreatePage(QWidget *parent, std::vector<QWidget *> &)
{
    ForgetControls();
    m_bPageBuilt = false;
    CCSManager &schemes = m_pSettings->GetSchemeManager();

    CColorTabLabel *groupLabel = Label(L"Show settings for");
    m_pSchemeLabel = Label(L"Color scheme");
    CColorTabLabel *itemsLabel = Label(L"Display items");
    CColorTabLabel *foreLabel = Label(L"Fore color");
    CColorTabLabel *backLabel = Label(L"Back color");
    m_pGroupCombo = new CGroupCombo;
    for (const CColorGroup &group : m_aGroups)
        m_pGroupCombo->addItem(QString::fromStdWString(group.sCaption));
    m_pGroupCombo->setCurrentIndex(0);

    m_pSchemeCombo = new CSchemeCombo;
    for (CColorScheme *scheme : schemes.GetSchemes())
        m_pSchemeCombo->addItem(QString::fromStdWString(scheme->GetName()));
    // Remembered so that Cancel can return to the scheme that was selected when the page opened.
    m_sPageScheme = GetSelectedSchemeName();
    m_bPageSchemeKnown = true;
    const int selected = m_pSchemeCombo->findText(QString::fromStdWString(m_sPageScheme), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Colours that belong to no listed scheme show no scheme: Apply would otherwise write
    // them over the first scheme's file.
    m_pSchemeCombo->setCurrentIndex(selected);

    m_pSaveAs = new CSaveAsButton(Tr(L"Save As..."));
    m_pDelete = new CSaveAsButton(Tr(L"Delete"));
    EnableDelete();

    m_pItems = new CVarsListBox;
    m_pItems->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_pForeCombo = new CPFColorCombo(nullptr);
    m_pBackCombo = new CPFColorCombo(nullptr);

    auto *scroll = new QScrollArea;
    m_pPreview = new CColorPreview(m_pManager);
    scroll->setWidget(m_pPreview);
    scroll->setWidgetResizable(true);
    m_pPreview->SetScrollArea(scroll);
    // One try covers both steps: if LoadFont throws, no group is added. GetSamples also reads the
    // registered sample files that are still pending.
    try {
        m_pPreview->LoadFont();
        for (const auto &sample : GetSamples())
            m_pPreview->AddGroup(sample.second, sample.first);
    } catch (const TE::Base::CException &error) {
        // Without the editor's font variables the preview stays empty; the page still works.
        TE::Base::Trace(QStringLiteral("colour preview: ") + error.GetQText());
    }
    if (const CColorGroup *group = GroupOfCaption(m_pGroupCombo->currentText()))
        m_pPreview->SetCurrentGroup(group->sName);
    for (CPFColorCombo *combo : {m_pForeCombo, m_pBackCombo})
        m_aConnections.emplace_back(combo->sigColorChanged.connect([this] {
            OnColorChanged();
            if (m_pPreview)
                m_pPreview->Refresh();
        }));

    const char *const captions[3] = {"Bold", "Italic", "Underline"};
    for (int i = 0; i < 3; ++i)
        m_aFontBoxes[i] = new CFontCheckBox(QString::fromLatin1(captions[i]));

    // With m_bPageBuilt still off, OnItemSelected stores nothing from combos that have no variable
    // yet, and UpdateFontBoxes reads the flags without touching the boxes. That is why
    // UpdateFontBoxes runs once more after the flag is set.
    FillItemsList();
    ShowComboValues();
    m_bPageBuilt = true;
    UpdateFontBoxes();

    // Connected only after the first fill, so setting the initial group, scheme and item does not
    // run these handlers.
    m_aConnections.emplace_back(m_pSchemeCombo->sigChanged.connect([this] { OnSchemeChanged(); }));
    m_aConnections.emplace_back(m_pDelete->sigClicked.connect([this] { OnDeleteScheme(); }));
    m_aConnections.emplace_back(m_pGroupCombo->sigChanged.connect([this] { OnGroupChanged(); }));
    m_aConnections.emplace_back(m_pItems->sigActivated.connect([this] { OnItemActivated(); }));
    m_aConnections.emplace_back(m_pSaveAs->sigClicked.connect([this] { OnSaveAs(); }));
    m_aConnections.emplace_back(
        m_pPreview->sigItemClicked.connect([this](IPreferenceVariable *variable) { OnPreviewClicked(variable); }));
    for (int i = 0; i < 3; ++i) {
        const int bit = kFontBits[i];
        m_aConnections.emplace_back(m_aFontBoxes[i]->sigClicked.connect([this, bit] {
            // A click flips one bit of the flags last read by UpdateFontBoxes, which also set the
            // check marks, so the two stay in step. From flags 5, a click on Italic gives 5 ^ 2 =
            // 7, and a further click on Bold gives 7 ^ 1 = 6.
            m_nFontFlags ^= bit;
            WriteFontFlags();
        }));
    }

    // A box layout the parent already has is reused, because a widget can have only one top-level
    // layout.
    auto *pageLayout = qobject_cast<QBoxLayout *>(parent->layout());
    if (!pageLayout)
        pageLayout = new QVBoxLayout(parent);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(groupLabel);
    left->addWidget(m_pGroupCombo);
    left->addWidget(itemsLabel);
    left->addWidget(m_pItems);
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_pSchemeLabel);
    right->addWidget(m_pSchemeCombo);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_pSaveAs);
    buttons->addWidget(m_pDelete);
    right->addLayout(buttons);
    right->addWidget(foreLabel);
    right->addWidget(m_pForeCombo);
    right->addWidget(backLabel);
    right->addWidget(m_pBackCombo);
    auto *boxes = new QHBoxLayout;
    boxes->setContentsMargins(0, 0, 0, 0);
    for (CFontCheckBox *box : m_aFontBoxes)
        boxes->addWidget(box);
    right->addLayout(boxes);
    top->addLayout(left);
    top->addLayout(right);
    // Stretch factors 1 and 10 give the preview most of the spare height. Attaching these layouts
    // is also what makes the controls children of the parent widget.
    pageLayout->addLayout(top, 1);
    pageLayout->addWidget(scroll, 10);

    // The link to an earlier parent has to go first; otherwise that parent's later destruction
    // would null the pointers to the new controls.
    QObject::disconnect(m_pageGone);
    m_pageGone = QObject::connect(parent, &QObject::destroyed, [this] { ForgetControls(); });
}

// Deletes no widget, since the controls belong to the page's parent. Clearing the scoped
// connections disconnects the handlers, so a control that outlives this call no longer reaches the
// page. It runs before a rebuild, when the parent is destroyed and in the destructor.
void CColorTab::ForgetControls()
{
    m_aConnections.clear();
    m_bPageBuilt = false;
    m_pSchemeCombo = nullptr;
    m_pSchemeLabel = nullptr;
    m_pSaveAs = nullptr;
    m_pDelete = nullptr;
    m_pGroupCombo = nullptr;
    m_pItems = nullptr;
    m_pForeCombo = nullptr;
    m_pBackCombo = nullptr;
    m_pPreview = nullptr;
    for (CFontCheckBox *&box : m_aFontBoxes)
        box = nullptr;
}

// The combo's text is the key back to the group. The loop does not stop at a match, so of two
// groups with the same caption the last wins. The pointer refers into m_aGroups and does not
// survive the adding of a new group.
const CColorGroup *CColorTab::GroupOfCaption(const QString &caption) const
{
    const CColorGroup *found = nullptr;
    for (const CColorGroup &group : m_aGroups) {
        if (QString::fromStdWString(group.sCaption) == caption)
            found = &group;
    }
    return found;
}

// Null when there is no page or no current row; callers rely on that to do nothing for an empty
// group.
IPreferenceVariable *CColorTab::CurrentVariable() const
{
    auto *item = m_pItems ? dynamic_cast<CVarsListBoxItem *>(m_pItems->currentItem()) : nullptr;
    return item ? item->GetVariable() : nullptr;
}

void CColorTab::EnableDelete()
{
    // The last remaining scheme cannot be deleted: two entries enable the button, one disables it.
    // Call this after each change to the combo's entries.
    if (m_pDelete && m_pSchemeCombo)
        m_pDelete->setEnabled(m_pSchemeCombo->count() > 1);
}

void CColorTab::ShowComboValues()
{
    if (m_pForeCombo)
        m_pForeCombo->ShowEditValue();
    if (m_pBackCombo)
        m_pBackCombo->ShowEditValue();
}

void CColorTab::FillItemsList()
{
    if (!m_pItems)
        return;
    // Clearing deletes the list items, but not the variables they point to, which the list does
    // not own.
    m_pItems->clear();
    if (const CColorGroup *group = GroupOfCaption(m_pGroupCombo->currentText())) {
        for (IPreferenceVariable *variable : group->aVariables) {
            const QString name = QString::fromStdWString(variable->GetName());
            // Shows everything after the first colon: "Editor:Text" is listed as "Text", and
            // "Editor:Text:Old" as "Text:Old". A name without a colon would give an empty row.
            m_pItems->addItem(new CVarsListBoxItem(name.section(QLatin1Char(':'), 1), variable));
        }
    }
    if (m_pItems->count() > 0)
        m_pItems->setCurrentRow(0);
    OnItemSelected();
}

// Moves the colour combos and font boxes to the current item. With no current item it returns
// early, leaving the combos on the variable they had.
void CColorTab::OnItemSelected()
{
    IPreferenceVariable *variable = CurrentVariable();
    if (!variable || !m_pForeCombo)
        return;
    // The combos still refer to the previous variable here, so a pending edit has to be stored
    // before SetVariable redirects them.
    if (m_bPageBuilt) {
        m_pForeCombo->StoreEditValue();
        m_pBackCombo->StoreEditValue();
    }
    m_pForeCombo->SetVariable(variable, 1);
    m_pBackCombo->SetVariable(variable, 0);
    // Bit 2 of the user data allows a fore colour and bit 1 a back colour: a value of 3 enables
    // both combos, a value of 1 only the back one.
    m_pForeCombo->setEnabled((variable->GetUserData() & 2) != 0);
    m_pBackCombo->setEnabled((variable->GetUserData() & 1) != 0);
    UpdateFontBoxes();
}

// The font flags live in a companion variable named after the colour, so "Editor:Text" pairs with
// "Editor:Text_fnt". Where there is no companion the boxes are disabled, and WriteFontFlags finds
// nothing to write either.
void CColorTab::UpdateFontBoxes()
{
    IPreferenceVariable *variable = CurrentVariable();
    IPreferenceVariable *font = variable && m_pManager ? m_pManager->FindVariable(variable->GetName() + L"_fnt") : nullptr;
    if (font) {
        m_nFontFlags = font->GetInt(1);
        if (m_bPageBuilt) {
            for (int i = 0; i < 3; ++i) {
                m_aFontBoxes[i]->setEnabled(true);
                m_aFontBoxes[i]->setChecked((m_nFontFlags & kFontBits[i]) != 0);
            }
        }
    } else if (m_bPageBuilt) {
        for (CFontCheckBox *box : m_aFontBoxes)
            box->setEnabled(false);
    }
}

// Looks the companion variable up again instead of keeping a pointer, so it writes to the item
// that is current at the time of the click.
void CColorTab::WriteFontFlags()
{
    IPreferenceVariable *variable = CurrentVariable();
    IPreferenceVariable *font = variable && m_pManager ? m_pManager->FindVariable(variable->GetName() + L"_fnt") : nullptr;
    if (font)
        font->SetInt(m_nFontFlags, 0, 1);
    if (m_pPreview)
        m_pPreview->Refresh();
}

void CColorTab::OnSchemeChanged()
{
    if (!m_pSchemeCombo)
        return;
    m_pSettings->GetSchemeManager().SelectScheme(m_pSchemeCombo->currentText().toStdWString());
    EnableDelete();
    // The combos still show colours of the scheme just left. With the flag off, OnItemSelected
    // does not store them into variables that now hold the new scheme's values; ShowComboValues
    // then refreshes the display.
    m_bPageBuilt = false;
    OnItemSelected();
    ShowComboValues();
    m_bPageBuilt = true;
    UpdateFontBoxes();
    m_pPreview->Refresh();
}

void CColorTab::OnGroupChanged()
{
    if (!m_bPageBuilt)
        return;
    // Runs with m_bPageBuilt still on, so an edit pending in the combos is stored to the old
    // group's variable before the new group's first item takes over.
    FillItemsList();
    ShowComboValues();
    m_bPageBuilt = false;
    if (const CColorGroup *group = GroupOfCaption(m_pGroupCombo->currentText()))
        m_pPreview->SetCurrentGroup(group->sName);
    m_bPageBuilt = true;
    UpdateFontBoxes();
}

void CColorTab::OnItemActivated()
{
    OnItemSelected();
    ShowComboValues();
}

// Only the current group's items are searched. A variable that is not among them leaves the
// selection alone, and the item already current is shown again.
void CColorTab::OnPreviewClicked(IPreferenceVariable *variable)
{
    if (!m_pItems)
        return;
    m_pItems->setFocus();
    for (int row = 0; row < m_pItems->count(); ++row) {
        auto *item = dynamic_cast<CVarsListBoxItem *>(m_pItems->item(row));
        if (item && item->GetVariable() == variable) {
            m_pItems->setCurrentRow(row);
            break;
        }
    }
    OnItemSelected();
    ShowComboValues();
}

void CColorTab::OnDeleteScheme()
{
    if (!m_pSchemeCombo)
        return;
    const QString name = m_pSchemeCombo->currentText();
    // No text means no listed scheme is selected, so there is nothing to delete.
    if (name.isEmpty())
        return;
    const int answer = TE::Base::ShowMessage(MainWindow(),
                                             QMessageBox::Question,
                                             Tr(L"Warning"),
                                             Tr(L"Are you sure you want to delete '") + name + Tr(L"' scheme?"),
                                             QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // The scheme the user was asked about: the stored name may differ from it in case.
    m_pSettings->GetSchemeManager().DeleteScheme(name.toStdWString());
    m_pSchemeCombo->removeItem(m_pSchemeCombo->currentIndex());
    // Through the button, an entry always remains to select, because EnableDelete keeps the button
    // off when only one scheme is listed.
    m_pSchemeCombo->setCurrentIndex(0);
    EnableDelete();
}

void CColorTab::OnSaveAs()
{
    CNewSchemeDlg dialog(MainWindow(), ScaleFactor());
    // The combo is tested after the dialog closes, not before: the page may be destroyed while the
    // dialog runs, and ForgetControls has then nulled the pointer.
    if (TE::Base::ShowDialog(dialog) != QDialog::Accepted || !m_pSchemeCombo)
        return;
    const std::wstring name = dialog.GetName();
    CCSManager &schemes = m_pSettings->GetSchemeManager();
    for (CColorScheme *scheme : schemes.GetSchemes()) {
        // Compared without case, so typing "dark" when "Dark" exists asks about replacing it. Any
        // answer but Yes leaves before anything is saved.
        if (QString::compare(QString::fromStdWString(scheme->GetName()), QString::fromStdWString(name), Qt::CaseInsensitive) != 0)
            continue;
        const int answer = TE::Base::ShowMessage(MainWindow(),
                                                 QMessageBox::Question,
                                                 Tr(L"Warning"),
                                                 Tr(L"Scheme ") + QString::fromStdWString(name)
                                                     + Tr(L" already exists.\n Do you want to replace it?"),
                                                 QMessageBox::Yes | QMessageBox::No,
                                                 QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    const bool created = schemes.SaveScheme(name);
    schemes.SelectScheme(name);
    // The name is read back because the manager's spelling may differ from the typed one, and the
    // search below is case-sensitive. An entry is added only for a newly created scheme, so
    // replacing one does not list it twice.
    const QString stored = QString::fromStdWString(GetSelectedSchemeName());
    if (created)
        m_pSchemeCombo->addItem(stored);
    const int index = m_pSchemeCombo->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        m_pSchemeCombo->setCurrentIndex(index);
    EnableDelete();
}

void CColorTab::DestroyPage()
{
    TE::Base::DeleteGuarded(m_aOwned);
}

// Defined in this source file, so the template can be used only by the methods here.
template<typename Visit>
void CColorTab::ForEachVariable(Visit visit)
{
    for (CColorGroup &group : m_aGroups) {
        for (IPreferenceVariable *variable : group.aVariables)
            visit(variable);
    }
}

// Works on variables and display only; no scheme is saved here. The scheme named in the combo
// decides the source: its default record if the manager has one, otherwise each variable's
// declared default.
void CColorTab::RestoreDefaults()
{
    const std::wstring scheme = m_pSchemeCombo ? m_pSchemeCombo->currentText().toStdWString() : std::wstring();
    const CSchemeValues *record = m_pSettings ? m_pSettings->GetSchemeManager().FindDefaults(scheme) : nullptr;
    ForEachVariable([this, record](IPreferenceVariable *variable) {
        if (!record) {
            // A scheme of the user's own: every item shows its declared default.
            variable->DefaultToSaved();
            return;
        }
        const std::wstring name = variable->GetName();
        auto value = record->mapValues.find(name);
        // A record need not cover every variable: one it lacks falls back to its declared default,
        // while a missing font entry leaves the font variable as it is.
        if (value != record->mapValues.end())
            variable->FromRegString(value->second, 1);
        else
            variable->DefaultToSaved();
        auto fontValue = record->mapValues.find(name + L"_fnt");
        IPreferenceVariable *font = m_pManager ? m_pManager->FindVariable(name + L"_fnt") : nullptr;
        if (font && fontValue != record->mapValues.end())
            font->FromRegString(fontValue->second, 1);
    });
    ShowComboValues();
    UpdateFontBoxes();
    if (m_pPreview)
        m_pPreview->Refresh();
}

void CColorTab::Cancel()
{
    ForEachVariable([](IPreferenceVariable *variable) { variable->CurrentToSaved(); });
    // m_bPageSchemeKnown guards the case where no page was ever built: m_sPageScheme is then still
    // empty and would wrongly count as a different scheme to go back to.
    if (m_pSettings && m_bPageSchemeKnown && GetSelectedSchemeName() != m_sPageScheme)
        m_pSettings->GetSchemeManager().SelectScheme(m_sPageScheme);
}

void CColorTab::Apply()
{
    if (!m_pSettings || !m_pSchemeCombo)
        return;
    const std::wstring name = m_pSchemeCombo->currentText().toStdWString();
    // An empty name means the colours belong to no listed scheme, so there is no scheme to save
    // them under.
    if (name.empty())
        return;
    CCSManager &schemes = m_pSettings->GetSchemeManager();
    schemes.SaveScheme(name);
    schemes.SelectScheme(name);
    // From now on Cancel returns to the applied scheme, not to the one the page opened with.
    m_sPageScheme = name;
}

// The page must have been created with new, and nothing may use it after this call. The destructor
// is private, so holders of a CColorTab have to end it this way.
void CColorTab::Release()
{
    delete this;
}

void CColorTab::AddColorVariable(IPreferenceVariable *variable, const std::wstring &group)
{
    for (CColorGroup &known : m_aGroups) {
        if (known.sName == group) {
            known.aVariables.push_back(variable);
            return;
        }
    }
    // A new group is captioned with its own name until SetGroupCaption replaces it. Appending may
    // move the groups in memory, so pointers from GroupOfCaption must not be kept across this
    // call.
    CColorGroup added;
    added.aVariables.push_back(variable);
    added.sName = group;
    added.sCaption = group;
    m_aGroups.push_back(std::move(added));
}

// Call this before the page is built: the combo copies the captions then, and GroupOfCaption later
// matches the combo's text against the stored ones.
void CColorTab::SetGroupCaption(const std::wstring &group, const std::wstring &caption)
{
    for (CColorGroup &known : m_aGroups) {
        if (known.sName == group) {
            known.sCaption = caption;
            return;
        }
    }
}

void CColorTab::RegisterColors(const std::wstring &group, const std::wstring &samplePath)
{
    // Only whether the file opens is settled now; its runs are read when the samples are
    // first wanted (the page is built), which keeps the queries out of start-up.
    QFile file(QString::fromStdWString(samplePath));
    if (!samplePath.empty() && !file.open(QIODevice::ReadOnly))
        throw TE::XML::CXmlError(L"Cannot open xml file", __LINE__, "Components/TEPreferences/ColorTab");
    // A second registration for a group that is still pending replaces the first path, so only the
    // later file is read.
    m_mapPendingSamples[group] = samplePath;
}

void CColorTab::ReadPendingSamples() const
{
    // The pending list is emptied before reading, so each registration is tried once and a failed
    // file is not retried on every call. The maps are mutable because this happens inside the
    // const GetSamples.
    std::map<std::wstring, std::wstring> pending;
    pending.swap(m_mapPendingSamples);
    for (const auto &entry : pending) {
        try {
            m_mapSamples[entry.first] = ReadSample(entry.first, entry.second);
        } catch (const TE::Base::CException &error) {
            // Gone since it was registered: the group keeps the sample it had.
            TE::Base::Trace(QStringLiteral("colour sample not read: ") + error.GetQText());
        }
    }
}

std::vector<CSampleRun> CColorTab::ReadSample(const std::wstring &group, const std::wstring &samplePath) const
{
    TE::XML::CXmlQueryFile file;
    file.Open(samplePath, true);
    std::vector<std::wstring> names;
    std::vector<std::wstring> texts;
    file.GetValues(names, L"/root/var/@name", true);
    file.GetValues(texts, L"/root/var", true);

    std::vector<CSampleRun> runs;
    // Names and texts are separate lists paired by position; the shorter one sets the count, so
    // neither is read past its end.
    const size_t count = std::min(names.size(), texts.size());
    runs.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Builds the full variable name: group "Editor" and name "Text" look up "Editor:Text" for
        // the colours and "Editor:Text_fnt" for the font.
        const std::wstring item = group + L":" + names[i];
        CSampleRun run;
        run.pColor = m_pManager ? m_pManager->FindVariable(item) : nullptr;
        run.pFont = m_pManager ? m_pManager->FindVariable(item + L"_fnt") : nullptr;
        QString text = QString::fromStdWString(UnescapeXmlEntities(texts[i]));
        // Line breaks and spaces are written as markers in the sample file: "if===(a)$$$" becomes
        // "if (a)" followed by a newline. Entities are replaced before the markers.
        text.replace(QStringLiteral("$$$"), QStringLiteral("\n"));
        text.replace(QStringLiteral("==="), QStringLiteral(" "));
        run.sText = text.toStdWString();
        runs.push_back(std::move(run));
    }
    return runs;
}

// Reads whatever is still pending first, so samples registered after an earlier call are included.
// The reference is to the page's own map, which later calls may change.
const std::map<std::wstring, std::vector<CSampleRun>> &CColorTab::GetSamples() const
{
    ReadPendingSamples();
    return m_mapSamples;
}

std::wstring CColorTab::UnescapeXmlEntities(const std::wstring &text)
{
    QString result = QString::fromStdWString(text);
    // Being first, this replacement feeds the ones below: "&amp;lt;" turns into "&lt;" here and
    // into "<" on the next line.
    result.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    result.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    result.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    result.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    result.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    return result.toStdWString();
}

} // namespace SDK
} // namespace TE
