/*
 * Builds the find and replace dialog and moves its state to and from the component's find data.
 * Showing it loads flags and scope; the search and replace buttons first store the widgets back
 * through ExchangeFindData() and then hand text, flags and scope to the component. Scopes are
 * numbers shared by the radio buttons, the find data and SetWhere(): 0 current document, 1 all
 * open documents, 2 selected text, 3 custom folders, 4 current project. Closing only hides the
 * window after storing flags and scope, and the size is written to the settings by the destructor.
 */
#include "Components/FindReplComponent/UI/FindReplaceDlg.h"

#include "Components/FindReplComponent/FindReplCmp.h"
#include "Components/FindReplComponent/Finder/Search.h"
#include "Components/FindReplComponent/UI/FRDlgHandlers.h"
#include "Components/FindReplComponent/UI/FindComboBox.h"
#include "Components/FindReplComponent/UI/FindSettings.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IStatusBarHandler.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/MessageBox.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

using namespace TE::SDK;

namespace {
const char kHelpAddress[] = "https://tessel-ide.org/help/find-and-replace";
const char kPatternHelpAddress[] = "https://tessel-ide.org/help/pattern-matching";
// The same key serves loading and saving, so a change of its spelling loses the sizes already
// stored.
const wchar_t kSizeName[] = L"FindnReplace";

// Option bits of the find data.
constexpr int kWholeWord = TE::Find::FF_WHOLE_WORD;
constexpr int kMatchCase = TE::Find::FF_MATCH_CASE;
constexpr int kBackwards = TE::Find::FF_BACKWARDS;
constexpr int kRegExp = TE::Find::FF_REGEX;
constexpr int kOpenReplaced = TE::Find::FF_OPEN_REPLACED;
constexpr int kSubFolders = TE::Find::FF_SUBFOLDERS;
// Mask for flags read from the find data: bits outside these six are dropped on loading and so do
// not come back with the next store.
constexpr int kAllOptions
    = kWholeWord | kMatchCase | kBackwards | kRegExp | kOpenReplaced | kSubFolders;

// Each text up to its first blank is what a click inserts into the find box, so the blank after
// the token must stay. A null entry becomes a separator line in the menu.
const char *const kRegExpEntries[] = {
    ".  Any character",
    "*  0 or more matches",
    "+  1 or more matches",
    nullptr,
    "^  Beginning of line",
    "$  End of line",
    "\\<  Beginning of word",
    "\\>  End of word",
    "\\b Word boundry",
    "\\B Not a word boundry",
    "\\n  Line break",
    nullptr,
    "[]  Character in range",
    "[^ ]  Character not in range",
    "|  Or",
    "()  Group",
    nullptr,
    "\\w  Any word character",
    "\\W  Any non-word character",
    "\\d  Any decimal digit",
    "\\D  Any character that is not a decimal digit",
    "\\s  Any whitespace character",
    "\\S  Any character that is not a whitespace character",
    "\".*\"  Double quoted string",
    "'.*'  Single quoted string",
    nullptr,
    "Help on Pattern Matching",
};
// Recognised by comparing texts, so it has to match the last entry of the table character for
// character.
const char kHelpEntry[] = "Help on Pattern Matching";
// The one entry whose token itself contains a blank. Cutting it at the first blank would give
// "[^", so the click handler tests for it by its full text.
const char kNotInRange[] = "[^ ]  Character not in range";

// Releases a status-bar layer when the action ends, however it ends.
class CStatusLayer
{
public:
    CStatusLayer(IApplication *app, int tag, const wchar_t *text)
    {
        // Without an application, main frame or status bar handler no layer is pushed, and the
        // action simply runs without a message.
        IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
        IStatusBarHandler *handler = frame ? frame->GetStatusBarHandler() : nullptr;
        m_pLayer = handler ? handler->PushLayer(tag, text) : nullptr;
    }
    ~CStatusLayer()
    {
        if (m_pLayer)
            m_pLayer->Release();
    }
    // A copy would hold the same layer pointer and release it a second time.
    CStatusLayer(const CStatusLayer &) = delete;
    CStatusLayer &operator=(const CStatusLayer &) = delete;

private:
    IStatusBarLayer *m_pLayer = nullptr;
};
} // namespace

CFindReplaceDlg::CFindReplaceDlg(CFindReplCmp *component, QWidget *parent)
    : CDialogWithOnlineHelp(parent, QString::fromLatin1(kHelpAddress))
    , m_pComponent(component)
{
    TE::Base::CheckValidity(component ? TE::Base::IBase::Alive : 0, __LINE__, __FILE__);
    // Set before the menu, tabs and buttons are made, because Tr() and the later size and layout
    // code read it.
    m_pApp = GetApplication();
    m_nFlags = 0;

    BuildRegExpMenu();
    connect(m_pRegExpMenu, &QMenu::triggered, this, &CFindReplaceDlg::OnHelpFindRegExpTriggered);

    TE::Find::CFindData &data = component->GetFinder().GetFindData();
    // Each box gets the address of a history inside the component's find data. These are the lists
    // ExchangeFindData() adds to, so the boxes and the searches work from the same texts.
    m_pFindWhat = new CFindComboBox(&data.FindHistory(), L"what", this);
    m_pReplaceWith = new CFindComboBox(&data.ReplaceHistory(), L"replace", this);
    m_pWhere = new CFindComboBox(&data.LookInHistory(), L"where", this);
    m_pFileTypes = new CFindComboBox(&data.MaskHistory(), L"filetypes", this);
    m_pFocusWidget = m_pFindWhat;
    connect(m_pFindWhat, &QComboBox::currentTextChanged, this, &CFindReplaceDlg::OnFindWhatChange);
    connect(
        m_pFindWhat, &CFindComboBox::sigOnEnter, this, &CFindReplaceDlg::OnBnClickedFifFindNext);
    connect(
        m_pReplaceWith, &CFindComboBox::sigOnEnter, this, &CFindReplaceDlg::OnBnClickedFifReplace);

    m_pTabs = new QTabBar(this);
    m_pTabs->setDocumentMode(true);
    m_pTabs->setDrawBase(false);
    m_pTabs->addTab(Tr(L"Find"));
    m_pTabs->addTab(Tr(L"Replace"));

    auto button = [this](const wchar_t *text) {
        auto *made = new QPushButton(Tr(text), this);
        // QDialog gives Enter to an auto-default button. With this off, Enter reaches
        // keyPressEvent() and means find next, whichever button was used last.
        made->setAutoDefault(false);
        return made;
    };
    m_pFindNext = button(L"&Find next");
    m_pFindPrev = button(L"Find &Previous");
    m_pFindAll = button(L"Find &All");
    m_pReplace = button(L"R&eplace");
    m_pReplaceAll = button(L"Replace A&ll");
    m_pStop = button(L"Sto&p");
    m_pClose = button(L"&Close");
    m_pSelectFolder = new CFRDDottsButton(QStringLiteral("..."), this);
    m_pSelectFolder->setObjectName(QStringLiteral("SelectFolderBtn"));
    m_pSelectFolder->setAutoDefault(false);
    m_pRegExpHelp = new CFRDDottsButton(QStringLiteral("..."), this);
    m_pRegExpHelp->setObjectName(QStringLiteral("RegExpHelpBtn"));
    m_pRegExpHelp->setAutoDefault(false);

    m_pMatchCase = new QCheckBox(Tr(L"&Match case"), this);
    m_pWholeWords = new QCheckBox(Tr(L"Match whole &words"), this);
    m_pUseRegExp = new QCheckBox(Tr(L"Use regular expressions"), this);
    m_pOpenReplaced = new QCheckBox(Tr(L"Open &replaced document"), this);
    m_pSubFolders = new QCheckBox(Tr(L"&Search in subfolders"), this);

    auto *where = new QGroupBox(Tr(L"Where"), this);
    where->setObjectName(QStringLiteral("Where"));
    // The radio buttons share the group box as parent, which makes Qt treat them as exclusive:
    // checking one unchecks the others. BuildLayout() also relies on this parent.
    m_pCurrentDoc = new QRadioButton(Tr(L"Current &document"), where);
    m_pAllOpen = new QRadioButton(Tr(L"All &open documents"), where);
    m_pSelectedText = new QRadioButton(Tr(L"Selected te&xt"), where);
    m_pCustom = new QRadioButton(Tr(L"Cus&tom"), where);
    m_pCurProject = new QRadioButton(Tr(L"Current pro&ject"), where);

    m_pFindLabel = new QLabel(Tr(L"Find what:") + QStringLiteral("     "), this);
    m_pReplaceLabel = new QLabel(Tr(L"Replace with:"), this);
    m_pWhereLabel = new QLabel(Tr(L"Where:"), this);
    m_pTypesLabel = new QLabel(Tr(L"File types:"), this);

    connect(m_pFindNext, &QPushButton::clicked, this, &CFindReplaceDlg::OnBnClickedFifFindNext);
    connect(m_pFindPrev, &QPushButton::clicked, this, &CFindReplaceDlg::OnBnClickedFifFindPrev);
    connect(m_pFindAll, &QPushButton::clicked, this, &CFindReplaceDlg::OnBnClickedFifFindAll);
    connect(m_pReplace, &QPushButton::clicked, this, &CFindReplaceDlg::OnBnClickedFifReplace);
    connect(m_pReplaceAll, &QPushButton::clicked, this, &CFindReplaceDlg::OnBnClickedFifReplaceAll);
    connect(m_pStop, &QPushButton::clicked, this, &CFindReplaceDlg::OnBnClickedFifStopFindAll);
    connect(m_pClose, &QPushButton::clicked, this, &CFindReplaceDlg::OnBnClickedClose);
    connect(
        m_pSelectFolder, &QPushButton::clicked, this, &CFindReplaceDlg::OnBnClickedOpenFolderDlg);
    connect(
        m_pRegExpHelp, &QPushButton::clicked, this, &CFindReplaceDlg::OnBnClickedFifHelpFindRegExp);
    connect(
        m_pUseRegExp, &QCheckBox::stateChanged, this, &CFindReplaceDlg::OnBnClickedFifUseRegExp);
    connect(
        m_pMatchCase, &QCheckBox::stateChanged, this, &CFindReplaceDlg::OnBnClickedCaseSensitive);
    connect(m_pWholeWords, &QCheckBox::stateChanged, this, &CFindReplaceDlg::OnBnClickedWholeWord);
    connect(m_pSubFolders,
            &QCheckBox::stateChanged,
            this,
            &CFindReplaceDlg::OnBnClickedSearchInSubFolders);
    connect(m_pOpenReplaced,
            &QCheckBox::stateChanged,
            this,
            &CFindReplaceDlg::OnBnClickedOpenModifiedDoc);
    connect(m_pCurrentDoc, &QRadioButton::toggled, this, &CFindReplaceDlg::OnBnClickedFifCurrent);
    connect(m_pAllOpen, &QRadioButton::toggled, this, &CFindReplaceDlg::OnBnClickedFifAllOpen);
    connect(m_pSelectedText,
            &QRadioButton::toggled,
            this,
            &CFindReplaceDlg::OnBnClickedFifSelectedText);
    connect(m_pCustom, &QRadioButton::toggled, this, &CFindReplaceDlg::OnBnClickedFifCustom);
    connect(
        m_pCurProject, &QRadioButton::toggled, this, &CFindReplaceDlg::OnBnClickedFifCurProject);
    connect(m_pTabs, &QTabBar::currentChanged, this, &CFindReplaceDlg::OnTabChanged);

    // The layout and the calls after it use the widgets without null tests, so they have to come
    // after all of them are made.
    BuildLayout();
    m_pCurrentDoc->setChecked(true);
    SetWhere(0);
    m_pStop->setEnabled(false);
    SetReplaceMode(false);

    LoadSize();
    setWindowTitle(Tr(L"Find and Replace"));
    hide();
}

// The remembered size is kept without scaling and multiplied on saving; LoadSize() divides again.
// At scale 1.5 a remembered 450 x 200 is stored as 675 x 300.
CFindReplaceDlg::~CFindReplaceDlg()
{
    if (ITERegistryManager *settings = m_pApp ? m_pApp->GetRegistryManager() : nullptr) {
        const float scale = m_pApp->GetScaleFactor();
        settings->SaveDialogSize(kSizeName,
                                 QSize(static_cast<int>(m_rememberedSize.width() * scale),
                                       static_cast<int>(m_rememberedSize.height() * scale)));
    }
}

// Falls back to the English text itself when there is no application to translate it.
QString CFindReplaceDlg::Tr(const wchar_t *english) const
{
    return m_pApp ? m_pApp->LoadQString(english) : QString::fromWCharArray(english);
}

void CFindReplaceDlg::BuildRegExpMenu()
{
    m_pRegExpMenu = new QMenu(this);
    for (const char *entry : kRegExpEntries) {
        if (entry)
            m_pRegExpMenu->addAction(QString::fromUtf8(entry));
        else
            m_pRegExpMenu->addSeparator();
    }
}

void CFindReplaceDlg::BuildLayout()
{
    const float scale = m_pApp ? m_pApp->GetScaleFactor() : 1.0f;
    // Passing the dialog to the constructor installs this as its top layout; the nested layouts
    // and their widgets are then placed and resized with it.
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(5, 0, 5, 5);
    top->addWidget(m_pTabs);
    auto *body = new QHBoxLayout;
    top->addLayout(body);

    auto *left = new QVBoxLayout;
    auto *texts = new QGridLayout;
    texts->addWidget(m_pFindLabel, 0, 0);
    texts->addWidget(m_pFindWhat, 0, 1);
    texts->addWidget(m_pRegExpHelp, 0, 2);
    texts->addWidget(m_pReplaceLabel, 1, 0);
    // Spans two columns, since only the find row has a small button at its right end.
    texts->addWidget(m_pReplaceWith, 1, 1, 1, 2);
    // The other columns have no stretch, so extra width goes to the text boxes and not to the
    // labels.
    texts->setColumnStretch(1, 100);
    left->addLayout(texts);
    left->addStretch(10);
    auto *options = new QHBoxLayout;
    options->addSpacing(static_cast<int>(20 * scale));
    auto *checks = new QVBoxLayout;
    checks->setContentsMargins(0, 0, 0, 0);
    checks->setSpacing(0);
    for (QCheckBox *box :
         {m_pMatchCase, m_pWholeWords, m_pUseRegExp, m_pOpenReplaced, m_pSubFolders})
        checks->addWidget(box);
    options->addLayout(checks);
    // The group box was a local of the constructor, so it is found again as the parent of its
    // radio buttons. Giving them another parent would break this cast.
    auto *group = qobject_cast<QGroupBox *>(m_pCurrentDoc->parentWidget());
    auto *scopes = new QVBoxLayout(group);
    for (QRadioButton *radio :
         {m_pCurrentDoc, m_pAllOpen, m_pSelectedText, m_pCustom, m_pCurProject})
        scopes->addWidget(radio);
    options->addWidget(group);
    left->addLayout(options);
    left->addSpacing(static_cast<int>(5 * scale));
    auto *places = new QGridLayout;
    places->addWidget(m_pWhereLabel, 0, 0);
    places->addWidget(m_pWhere, 0, 1);
    places->addWidget(m_pSelectFolder, 0, 2);
    places->addWidget(m_pTypesLabel, 1, 0);
    places->addWidget(m_pFileTypes, 1, 1, 1, 2);
    places->setColumnStretch(1, 100);
    left->addLayout(places);
    // With stretch 10 here against 0 for the button column, widening the dialog widens the boxes
    // while the buttons keep their width.
    body->addLayout(left, 10);

    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    for (QPushButton *item : {m_pFindNext, m_pFindPrev, m_pFindAll, m_pReplace, m_pReplaceAll})
        buttons->addWidget(item);
    buttons->addStretch(10);
    buttons->addWidget(m_pStop);
    buttons->addWidget(m_pClose);
    body->addLayout(buttons, 0);
}

// Reads the stored size back to unscaled units. At scale 1.5 a stored 675 x 300 becomes 450 x 200,
// while a stored 15 x 300 becomes 10 wide, falls below the limit of 20 and is ignored.
void CFindReplaceDlg::LoadSize()
{
    const QSize fallback(450, 200);
    // Set first, so that each early return below leaves a usable size. That also covers a stored
    // size of zero, which fails the lower limit.
    m_rememberedSize = fallback;
    ITERegistryManager *settings = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    if (!settings)
        return;
    const QSize stored = settings->LoadDialogSize(kSizeName);
    QScreen *screen = parentWidget() ? parentWidget()->screen() : nullptr;
    const QSize room = screen ? screen->size() : (m_pApp ? m_pApp->GetScreenSize() : QSize());
    // Guards the division below: a scale of zero or less counts as 1.
    const float scale = m_pApp->GetScaleFactor() > 0 ? m_pApp->GetScaleFactor() : 1.0f;
    // Compared while still scaled. A size larger than the screen, perhaps stored on a bigger one,
    // is dropped as a whole and not trimmed.
    if (stored.width() > room.width() || stored.height() > room.height())
        return;
    const QSize unscaled(static_cast<int>(stored.width() / scale),
                         static_cast<int>(stored.height() / scale));
    if (unscaled.width() < 20 || unscaled.height() < 20)
        return;
    m_rememberedSize = unscaled;
}

// Brings the dialog up on the wanted page. The find data is loaded before the boxes refill, and a
// given text is set after that, so that refilling cannot replace it.
void CFindReplaceDlg::ShowWithText(const QString &text, bool findPage)
{
    ExchangeFindData(false, false);
    for (CFindComboBox *box : {m_pFindWhat, m_pReplaceWith, m_pWhere, m_pFileTypes})
        box->Refill();
    m_pRegExpHelp->setEnabled(m_pUseRegExp->isChecked());
    m_pTabs->setCurrentIndex(findPage ? 0 : 1);
    // Called directly because the tab bar sends currentChanged only when the index really changes;
    // opening on the page already current would otherwise skip it.
    SetReplaceMode(!findPage);
    show();
    const float scale = m_pApp ? m_pApp->GetScaleFactor() : 1.0f;
    resize(static_cast<int>(m_rememberedSize.width() * scale),
           static_cast<int>(m_rememberedSize.height() * scale));
    raise();
    activateWindow();
    // An empty text, such as when nothing is selected, leaves whatever the find box holds after
    // its refill.
    if (!text.isEmpty())
        SetFindText(text);
    m_pComponent->GetSearchState().StartTracking();
    m_pFindWhat->setFocus(Qt::OtherFocusReason);
    // Selecting the whole text lets the user type a new one straight over it.
    if (QLineEdit *edit = m_pFindWhat->lineEdit())
        edit->selectAll();
}

void CFindReplaceDlg::SetFindText(const QString &text)
{
    m_pFindWhat->setCurrentText(text);
    // Changing the box already sets the marker text through OnFindWhatChange(), but no signal
    // comes when the text stays the same. Closing empties the marker while the box keeps its text,
    // so reopening with that text depends on this call.
    CFindSettings::SetMarkerText(m_pApp, text);
    m_pFindWhat->setFocus();
}

void CFindReplaceDlg::ExchangeChecks(bool store)
{
    // One table ties each box to its bit for both directions. The backwards bit has no box, so
    // storing leaves it as the last search set it: with whole word and backwards set and the box
    // unticked, backwards alone remains.
    const std::pair<QCheckBox *, int> boxes[] = {{m_pWholeWords, kWholeWord},
                                                 {m_pMatchCase, kMatchCase},
                                                 {m_pUseRegExp, kRegExp},
                                                 {m_pOpenReplaced, kOpenReplaced},
                                                 {m_pSubFolders, kSubFolders}};
    for (const auto &box : boxes) {
        if (store)
            m_nFlags = box.first->isChecked() ? (m_nFlags | box.second) : (m_nFlags & ~box.second);
        else
            // Every box shows its bit, so a bit cleared elsewhere (find next clears the
            // regular expressions) is not put back by the next store.
            box.first->setChecked((m_nFlags & box.second) != 0);
    }
}

// Moves state between the widgets and the component's find data: store writes to the data,
// otherwise the widgets are loaded from it. The texts are not loaded here, since the boxes take
// them from their histories in ShowWithText(). With closing set, flags and scope are kept but the
// histories are not touched, so a text that was typed and not searched for is not recorded.
void CFindReplaceDlg::ExchangeFindData(bool store, bool closing)
{
    TE::Find::CFindData &data = m_pComponent->GetFinder().GetFindData();
    if (store) {
        ExchangeChecks(true);
        m_nScope = GetCheckedScope();
        data.SetFlags(m_nFlags);
        data.SetScope(m_nScope);
        if (!closing) {
            // Each box refills itself from its history: read all texts first.
            const QString find = m_pFindWhat->currentText();
            const QString replace = m_pReplaceWith->currentText();
            const QString where = m_pWhere->currentText();
            const QString types = m_pFileTypes->currentText();
            data.FindHistory().Add(find);
            // On the find page the replace box is hidden, so its text is not part of this search
            // and stays out of the history.
            if (m_bReplaceMode)
                data.ReplaceHistory().Add(replace);
            data.LookInHistory().Add(where);
            data.MaskHistory().Add(types);
        }
    } else {
        m_nFlags = data.GetFlags() & kAllOptions;
        int scope = data.GetScope();
        // The scope is used as an array index below, so a value outside 0 to 4 must not get
        // through. A stored 7, for example, makes CheckScope() throw and becomes 0.
        try {
            CheckScope(scope);
        } catch (const TE::Base::CWorkError &) {
            // A damaged stored scope reads as the current document.
            scope = 0;
        }
        // Needed besides setChecked() below, because a radio button that is already checked sends
        // no toggled signal and the dependent widgets would keep their old state.
        SetWhere(scope);
        // The order has to follow the scope numbers that GetCheckedScope() returns.
        QRadioButton *radios[]
            = {m_pCurrentDoc, m_pAllOpen, m_pSelectedText, m_pCustom, m_pCurProject};
        radios[scope]->setChecked(true);
        // The callback may disable radio buttons and so move the choice, for example from 0 to 3.
        // The scope is therefore read back from the buttons and written to the data again, instead
        // of keeping the loaded number.
        RefreshScopes();
        m_nScope = GetCheckedScope();
        data.SetScope(m_nScope);
        ExchangeChecks(false);
    }
    if (closing)
        CFindSettings::SetMarkerText(m_pApp, QString());
}

// Shared by the Close button, accept() and reject(). QDialog calls reject() for Escape and for the
// window's close button, so these ways out also store the options and stop the search. The dialog
// is hidden and not deleted.
void CFindReplaceDlg::CloseRoutine()
{
    // A search still running for find next ends with the dialog.
    m_pComponent->StopIterSearch();
    ExchangeFindData(true, true);
    // Find next keeps following the views' edits; only the started search ends here.
    m_pComponent->GetSearchState().ClearStarted();
    HideAndRememberSize();
}

// Stores the size in units of 96 dots per inch: a width of 675 at 144 dots per inch gives a ratio
// of 1.5 and is remembered as 450. A dialog that is already hidden keeps the size remembered
// before, so a second call changes nothing.
void CFindReplaceDlg::HideAndRememberSize()
{
    if (isVisible()) {
        QScreen *here = screen();
        const double ratio = here ? here->logicalDotsPerInch() / 96.0 : 1.0;
        if (ratio > 0)
            m_rememberedSize
                = QSize(static_cast<int>(width() / ratio), static_cast<int>(height() / ratio));
    }
    hide();
}

void CFindReplaceDlg::EnableFindAll(bool enable)
{
    m_pFindAll->setEnabled(enable);
}

void CFindReplaceDlg::SetSearchRunning(bool running)
{
    for (QPushButton *button : {m_pFindNext, m_pFindPrev, m_pReplace, m_pReplaceAll})
        button->setEnabled(!running);
    // Stop serves the find-all worker too, so the end of a find next must not switch it off while
    // that worker is still running.
    m_pStop->setEnabled(running || m_pComponent->IsFindAllRunning());
}

// Enables the widgets that have a meaning in the given scope. Scope 3 uses folders, subfolders and
// file types, scope 4 only the file types, and scope 2 has no find all. It neither checks a radio
// button nor changes m_nScope, and it ignores numbers outside 0 to 4.
void CFindReplaceDlg::SetWhere(int scope)
{
    if (scope < 0 || scope > 4)
        return;
    const bool folders = scope == 3;
    const bool types = scope == 3 || scope == 4;
    for (QWidget *widget : {static_cast<QWidget *>(m_pWhereLabel),
                            static_cast<QWidget *>(m_pWhere),
                            static_cast<QWidget *>(m_pSelectFolder)})
        widget->setEnabled(folders);
    m_pSubFolders->setEnabled(folders);
    m_pTypesLabel->setEnabled(types);
    m_pFileTypes->setEnabled(types);
    m_pFindAll->setEnabled(scope != 2);
}

// The replace row and buttons disappear on the find page, while the box for opening replaced
// documents stays visible but disabled. The remembered mode later decides whether the replace text
// enters its history.
void CFindReplaceDlg::SetReplaceMode(bool on)
{
    m_bReplaceMode = on;
    m_pReplaceLabel->setVisible(on);
    m_pReplaceWith->setVisible(on);
    m_pReplace->setVisible(on);
    m_pReplaceAll->setVisible(on);
    m_pOpenReplaced->setEnabled(on);
}

int CFindReplaceDlg::GetCheckedScope() const
{
    if (m_pCurProject->isChecked())
        return 4;
    if (m_pCustom->isChecked())
        return 3;
    if (m_pSelectedText->isChecked())
        return 2;
    if (m_pAllOpen->isChecked())
        return 1;
    // Also the answer when no button is checked, so callers get a number from 0 to 4 in every
    // case.
    return 0;
}

// Throws where SetWhere() silently returns, so that loading can notice a bad number and choose a
// replacement.
void CFindReplaceDlg::CheckScope(int scope)
{
    if (scope < 0 || scope > 4)
        throw TE::Base::CWorkError("Error while set where options", __LINE__, __FILE__);
}

// Custom is the one scope that neither of the two enable methods below switches off, so the choice
// can move here whatever is open.
void CFindReplaceDlg::MoveToScope3()
{
    m_pCustom->setChecked(true);
    SetWhere(3);
}

void CFindReplaceDlg::EnableDocumentScopes(bool enable)
{
    // The choice moves before the buttons are disabled. A disabled radio button stays checked, and
    // GetCheckedScope() would go on returning a scope that has no documents. Enabling the buttons
    // later does not bring the earlier choice back.
    if (!enable
        && (m_pCurrentDoc->isChecked() || m_pAllOpen->isChecked() || m_pSelectedText->isChecked()))
        MoveToScope3();
    for (QRadioButton *radio : {m_pCurrentDoc, m_pAllOpen, m_pSelectedText})
        radio->setEnabled(enable);
}

void CFindReplaceDlg::EnableProjectScope(bool enable)
{
    // Same rule as for the documents: leave the project scope before its button is disabled.
    if (!enable && m_pCurProject->isChecked())
        MoveToScope3();
    m_pCurProject->setEnabled(enable);
}

void CFindReplaceDlg::RefreshScopes()
{
    if (m_refreshScopes)
        m_refreshScopes();
}

void CFindReplaceDlg::OnTabChanged(int nTabID)
{
    // Page 0 is find and page 1 is replace, in the order the constructor adds the tabs.
    SetReplaceMode(nTabID != 0);
}

void CFindReplaceDlg::FindNextOrPrevious(bool backwards)
{
    // Set before storing, so that the find data receives the direction together with the other
    // flags. The bit stays in m_nFlags afterwards and also decides the direction of the next
    // single replace.
    SetBit(kBackwards, backwards);
    ExchangeFindData(true, false);
    TE::Find::CFindData &data = m_pComponent->GetFinder().GetFindData();
    try {
        m_pComponent->FindNextOrPrevious(data.GetFindText().toStdWString(), m_nFlags, backwards);
    } catch (const std::exception &) {
        // The active view went away under the search.
    }
    // Reached after a failed search as well, so the user can go on typing or press Enter again.
    m_pFindWhat->setFocus();
}

void CFindReplaceDlg::SetBit(int bit, bool on)
{
    m_nFlags = on ? (m_nFlags | bit) : (m_nFlags & ~bit);
}

void CFindReplaceDlg::OnBnClickedFifFindNext()
{
    FindNextOrPrevious(false);
}

void CFindReplaceDlg::OnBnClickedFifFindPrev()
{
    FindNextOrPrevious(true);
}

void CFindReplaceDlg::OnBnClickedFifReplace()
{
    // Lives until the method returns, so the message covers the whole replacement and is also
    // removed when something throws.
    CStatusLayer layer(m_pApp, 0, L"Replacing...");
    ExchangeFindData(true, false);
    TE::Find::CFindData &data = m_pComponent->GetFinder().GetFindData();
    try {
        // The direction comes from the last find: after Find Previous a replace goes on backwards.
        // The new text is read from its box, because the history receives it only on the replace
        // page.
        m_pComponent->ReplaceNextOrPrevious(data.GetFindText().toStdWString(),
                                            m_pReplaceWith->currentText().toStdWString(),
                                            m_nFlags,
                                            (m_nFlags & kBackwards) != 0);
    } catch (const std::exception &) {
        // The active view went away under the search.
    }
}

void CFindReplaceDlg::OnBnClickedFifFindAll()
{
    ExchangeFindData(true, false);
    TE::Find::CFindData &data = m_pComponent->GetFinder().GetFindData();
    // An empty text ends here with the dialog still open; the options have been stored by then.
    if (data.GetFindText().isEmpty())
        return;
    // Only hides the window and skips CloseRoutine(), so the marker text and the search state stay
    // as they are for the results.
    HideAndRememberSize();
    m_pComponent->FindAll(data.GetFindText().toStdWString(),
                          data.GetFlags(),
                          data.GetScope(),
                          data.GetLookIn().toStdWString(),
                          data.GetMasks().toStdWString());
}

void CFindReplaceDlg::OnBnClickedFifReplaceAll()
{
    ExchangeFindData(true, false);
    TE::Find::CFindData &data = m_pComponent->GetFinder().GetFindData();
    // Scopes 3 and 4 can reach files that are not open and so have no undo, hence the question.
    // m_nScope is current here because the store above has just read it from the radio buttons.
    if (m_nScope == 3 || m_nScope == 4) {
        QWidget *window
            = m_pApp && m_pApp->GetMainFrame() ? m_pApp->GetMainFrame()->GetMainWindow() : nullptr;
        const QString text = Tr(L"Some un-opened files can be changed, and you won't have an "
                                L"ability to undo this changes")
                             + QStringLiteral("\r\n") + Tr(L"Do you want to continue?");
        const int answer = TE::Base::ShowMessage(window,
                                                 QMessageBox::Question,
                                                 QString(),
                                                 text,
                                                 QMessageBox::Yes | QMessageBox::No,
                                                 QMessageBox::NoButton);
        // Any answer but Yes, including a dismissed box, leaves before the first replacement.
        // Options and histories are already stored at this point.
        if (answer != QMessageBox::Yes)
            return;
    }
    // Pushed after the question, so that the status bar does not report replacing while the user
    // is still deciding.
    CStatusLayer layer(m_pApp, 1, L"Replacing...");
    m_pComponent->ReplaceAll(data.GetFindText().toStdWString(),
                             m_pReplaceWith->currentText().toStdWString(),
                             data.GetFlags(),
                             data.GetScope(),
                             data.GetLookIn().toStdWString(),
                             data.GetMasks().toStdWString());
    activateWindow();
    // Focus given to the dialog itself is passed on to the find box by focusInEvent().
    setFocus();
}

void CFindReplaceDlg::OnBnClickedFifCurrent(bool checked)
{
    // The toggled signal is also sent by the button being left, with false. The test here and in
    // the four handlers below lets only the newly checked button set the widgets.
    if (checked)
        SetWhere(0);
}

void CFindReplaceDlg::OnBnClickedFifAllOpen(bool checked)
{
    if (checked)
        SetWhere(1);
}

void CFindReplaceDlg::OnBnClickedFifSelectedText(bool checked)
{
    if (checked)
        SetWhere(2);
}

void CFindReplaceDlg::OnBnClickedFifCustom(bool checked)
{
    if (checked)
        SetWhere(3);
}

void CFindReplaceDlg::OnBnClickedFifCurProject(bool checked)
{
    if (checked)
        SetWhere(4);
}

void CFindReplaceDlg::OnBnClickedFifHelpFindRegExp()
{
    // Returns at once; the chosen entry arrives later in OnHelpFindRegExpTriggered().
    m_pRegExpMenu->popup(QCursor::pos());
}

// Inserts the token of the chosen entry at the cursor of the find box. For the decimal digit entry
// the first blank is at index 2, so the two characters before it, \d, are inserted. The help entry
// is tested first, since it also contains blanks and would otherwise insert "Help".
void CFindReplaceDlg::OnHelpFindRegExpTriggered(QAction *action)
{
    if (!action)
        return;
    const QString entry = action->text();
    if (entry == QLatin1String(kHelpEntry)) {
        QDesktopServices::openUrl(QUrl(QString::fromLatin1(kPatternHelpAddress)));
        return;
    }
    const int blank = entry.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return;
    const QString token
        = entry == QLatin1String(kNotInRange) ? QStringLiteral("[^]") : entry.left(blank);
    QLineEdit *edit = m_pFindWhat->lineEdit();
    if (!edit)
        return;
    edit->insert(token);
    // Steps back over the closing bracket, so that what is typed next lands inside the pair.
    if (token == QLatin1String("[^]") || token == QLatin1String("[]")
        || token == QLatin1String("()"))
        edit->cursorBackward(false, 1);
    edit->setFocus();
}

void CFindReplaceDlg::OnBnClickedOpenFolderDlg()
{
    // Several folders are held in one text, separated by semicolons. The chooser starts in the
    // first one: "/src;/doc" opens at "/src".
    QString list = m_pWhere->currentText();
    // Through the one dialog service, so that a run without a user answers it.
    QFileDialog chooser(
        this, QStringLiteral("Open Directory"), list.section(QLatin1Char(';'), 0, 0));
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly, true);
    chooser.setOption(QFileDialog::DontResolveSymlinks, true);
    if (TE::Base::ShowDialog(chooser) != QDialog::Accepted)
        return;
    const QString folder = chooser.selectedFiles().value(0);
    if (folder.isEmpty())
        return;
    // If the chosen path contains an entry as text, or the other way round, ignoring case, it
    // takes the place of the whole list. With "/src;/doc" in the box, choosing "/src/ui" leaves
    // only "/src/ui", while choosing "/lib" gives "/src;/doc;/lib".
    for (const QString &part : list.split(QLatin1Char(';'))) {
        if (part.contains(folder, Qt::CaseInsensitive)
            || folder.contains(part, Qt::CaseInsensitive)) {
            // The loop runs over the separate list made by split(), so clearing the text here does
            // not disturb it.
            list.clear();
            break;
        }
    }
    m_pWhere->setEditText(list.isEmpty() ? folder : list + QLatin1Char(';') + folder);
}

void CFindReplaceDlg::OnBnClickedFifStopFindAll()
{
    m_pComponent->StopFindAll();
}

void CFindReplaceDlg::OnBnClickedClose()
{
    CloseRoutine();
}

void CFindReplaceDlg::OnBnClickedFifUseRegExp(int state)
{
    SetBit(kRegExp, state == Qt::Checked);
    // The token menu is of use only for patterns, so its button follows the box. ShowWithText()
    // sets it too, because an unchanged box sends no signal.
    m_pRegExpHelp->setEnabled(state == Qt::Checked);
}

void CFindReplaceDlg::OnBnClickedCaseSensitive(int state)
{
    SetBit(kMatchCase, state == Qt::Checked);
    // Match case and whole words go to CFindSettings at once, while the other options wait in
    // m_nFlags for the next store. This also runs when loading the find data changes the box.
    CFindSettings::SetFlagBit(m_pApp, kMatchCase, state == Qt::Checked);
}

void CFindReplaceDlg::OnBnClickedWholeWord(int state)
{
    SetBit(kWholeWord, state == Qt::Checked);
    CFindSettings::SetFlagBit(m_pApp, kWholeWord, state == Qt::Checked);
}

void CFindReplaceDlg::OnBnClickedSearchInSubFolders(int state)
{
    SetBit(kSubFolders, state == Qt::Checked);
}

void CFindReplaceDlg::OnBnClickedOpenModifiedDoc(int state)
{
    SetBit(kOpenReplaced, state == Qt::Checked);
}

void CFindReplaceDlg::OnFindWhatChange(QString qsText)
{
    // Keeps the marker text in step with each change in the find box, before any search is
    // started.
    CFindSettings::SetMarkerText(m_pApp, qsText);
}

void CFindReplaceDlg::OnFindWhatChangeSel(QString) {}

void CFindReplaceDlg::OnStartFindAll()
{
    m_pFindAll->setEnabled(false);
    m_pStop->setEnabled(true);
}

void CFindReplaceDlg::OnEndFindAll()
{
    // The scope may have changed during the search, so it is read again; selected text has no find
    // all and leaves the button disabled.
    m_pFindAll->setEnabled(GetCheckedScope() != 2);
    m_pStop->setEnabled(false);
}

void CFindReplaceDlg::accept()
{
    CloseRoutine();
}

void CFindReplaceDlg::reject()
{
    CloseRoutine();
}

bool CFindReplaceDlg::event(QEvent *e)
{
    // Tab belongs to the dialog (Ctrl+Tab switches pages), not to a shortcut.
    if (e->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Tab) {
        // Accepting a ShortcutOverride event makes Qt deliver the key as an ordinary key press
        // instead of triggering a shortcut bound to it.
        e->accept();
        return true;
    }
    return CDialogWithOnlineHelp::event(e);
}

void CFindReplaceDlg::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Shift turns the search backwards. The event is not passed on, because QDialog would look
        // for a default button to click.
        FindNextOrPrevious((e->modifiers() & Qt::ShiftModifier) != 0);
        e->accept();
        return;
    }
    CDialogWithOnlineHelp::keyPressEvent(e);
}

void CFindReplaceDlg::keyReleaseEvent(QKeyEvent *e)
{
    // Both modifiers are accepted because on macOS Qt reports the Control key as Meta and the
    // Command key as Control.
    if (e->key() == Qt::Key_Tab && (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        // With two pages, flipping the index serves both directions. The change sends
        // currentChanged, and OnTabChanged() then shows or hides the replace widgets.
        m_pTabs->setCurrentIndex(m_pTabs->currentIndex() == 0 ? 1 : 0);
        e->accept();
        return;
    }
    CDialogWithOnlineHelp::keyReleaseEvent(e);
}

void CFindReplaceDlg::focusInEvent(QFocusEvent *e)
{
    CDialogWithOnlineHelp::focusInEvent(e);
    // The dialog has no use for the focus itself, so it hands it to the find box, which the
    // constructor stored as the focus widget.
    if (m_pFocusWidget)
        m_pFocusWidget->setFocus();
}
