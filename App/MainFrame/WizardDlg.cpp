/*
 * Builds a modal wizard dialog from an XML description and reports what the user enters to a
 * handler. The constructor turns the page elements into scrollable pages in a stacked layout, next
 * to a side bar with one button per page. Previous, Next and the side bar change the stack's index
 * and then call RefreshNavigation, which derives the visible state from it. The handler hears of
 * edits and radio buttons along the way, may change the pages through SetInfoText and ReplacePage,
 * and receives the collected values on Finish. While it works on Finish, a busy flag holds off
 * navigation and closing.
 */
#include "App/MainFrame/WizardDlg.h"

#include "App/App/PortableFile.h"
#include "App/App/SplashDlg.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Lib/Choosers.h"
#include "Lib/MessageBox.h"
#include "Lib/Trace.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDomDocument>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace TE::SDK;

namespace {

// A flag attribute counts only when it is exactly "true".
bool Flag(const QDomElement &element, const char *name)
{
    return element.attribute(QLatin1String(name)) == QLatin1String("true");
}

// The property that marks a masked edit (password='true'): its text goes into the result
// XML and nowhere else.
const char kMasked[] = "teMaskedEdit";

bool IsMasked(const QLineEdit *edit)
{
    // An edit without the mark has no such property; the invalid variant reads as false.
    return edit->property(kMasked).toBool();
}

QString ImageButtonStyle(const QString &image)
{
    // The three button states use three pictures with a common stem: for "next" these are
    // next.png, next_h.png under the mouse and next_p.png while pressed.
    return QStringLiteral("QPushButton { border-radius: 0px;border-width: 0px; border-image: url(':res/Wizard/%1.png');} "
                          "QPushButton:hover { border-radius: 0px;border-width: 0px; border-image: url(':res/Wizard/%1_h.png');} "
                          "QPushButton:pressed {border-radius: 0px;border-width: 0px; border-image: url(':res/Wizard/%1_p.png');}")
        .arg(image);
}

QPushButton *ImageButton(const QString &image, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setAutoFillBackground(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(112, 30);
    button->setStyleSheet(ImageButtonStyle(image));
    return button;
}

QString SideButtonStyle(bool current, int points)
{
    const QString size = QString::number(points);
    if (current)
        return QStringLiteral("QPushButton {padding:3px 6px;background-color: #1A3C63; color: #FFEA00;border:none ;"
                              "text-decoration: underline; font-weight:bold; font-size: %1pt;} "
                              "QPushButton:hover {color: #FFEA00;border:0; font-weight:bold; text-decoration: none; "
                              "font-size: %1pt;}")
            .arg(size);
    return QStringLiteral("QPushButton {padding:3px 6px;background-color: #1A3C63; color: #90AED0;border:none; "
                          "text-decoration: underline; font-weight:bold; font-size: %1pt;} "
                          "QPushButton:hover {color: #FFEA00;border:0; font-weight:bold; text-decoration: none; "
                          "font-size: %1pt;}")
        .arg(size);
}

// The "page" elements of a wizard, or the one page of a page XML; none when the text is
// no XML.
QList<QDomElement> Pages(const std::wstring &xml, bool wholeWizard)
{
    QList<QDomElement> pages;
    if (xml.empty())
        return pages;
    QDomDocument document;
    if (!document.setContent(QString::fromStdWString(xml)))
        return pages;
    QDomElement root = document.documentElement();
    if (!wholeWizard) {
        if (root.tagName() == QLatin1String("page"))
            pages << root;
        return pages;
    }
    if (root.tagName() != QLatin1String("plugin"))
        return pages;
    for (QDomElement page = root.firstChildElement(QStringLiteral("page")); !page.isNull();
         page = page.nextSiblingElement(QStringLiteral("page")))
        pages << page;
    return pages;
}

} // namespace

CWizardDlg::CWizardDlg(IApplication *app, const std::wstring &xml, IWizardHandler *handler, QWidget *parent)
    : QDialog(parent)
    , m_pApp(app)
    , m_pHandler(handler)
{
    InitArtworkResources();
    m_nBusy = 0;

    // The header and the page lists.
    QList<QDomElement> pages = Pages(xml, true);
    // The title is read from under whatever root the text has, so a description that yields no
    // pages can still set the window title and the header image.
    if (!xml.empty()) {
        QDomDocument document;
        if (document.setContent(QString::fromStdWString(xml))) {
            const QDomElement title = document.documentElement().firstChildElement(QStringLiteral("title"));
            m_sTitle = title.attribute(QStringLiteral("text")).toStdWString();
            m_sTitleImage = title.attribute(QStringLiteral("image")).toStdWString();
        }
    }
    // The markers and side buttons live in arrays of kMaxPages entries that are indexed by page,
    // so surplus pages must go before the lists are filled. They are dropped from the end, and
    // each one is traced.
    while (pages.size() > kMaxPages) {
        TE::Base::Trace(QStringLiteral("wizard page left out: ") + pages.last().attribute(QStringLiteral("name")));
        pages.removeLast();
    }
    // The three lists run in page order, and RefreshNavigation reads them with the stack's index.
    // ReplacePage does not touch them, so a replaced page keeps its tab, its heading and its
    // description.
    for (const QDomElement &page : pages) {
        m_tabs << page.attribute(QStringLiteral("tab"));
        m_names << page.attribute(QStringLiteral("name"));
        QString description = page.attribute(QStringLiteral("desc"));
        // Puts the version on a line of its own in a plain text description: "Tool Version: 2" is
        // shown as "Tool" above "Version: 2".
        description.replace(QStringLiteral(" Version:"), QStringLiteral("\nVersion:"));
        m_descriptions << description;
    }
    setWindowTitle(QString::fromStdWString(m_sTitle));

    // Header row.
    auto *header = new QFrame(this);
    header->setFrameShape(QFrame::StyledPanel);
    auto *headerTexts = new QVBoxLayout(header);
    headerTexts->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_pHeaderTitle = new QLabel(header);
    m_pHeaderDesc = new QLabel(header);
    m_pHeaderDesc->setWordWrap(true);
    m_pHeaderDesc->setFixedWidth(300);
    headerTexts->addWidget(m_pHeaderTitle, 0, Qt::AlignTop | Qt::AlignLeft);
    headerTexts->addWidget(m_pHeaderDesc, 0, Qt::AlignTop | Qt::AlignLeft);
    auto *headerImage = new QLabel(ImageHtml(QString::fromStdWString(m_sTitleImage)), this);
    auto *headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(5, 10, 5, 5);
    headerRow->addWidget(header, 0, Qt::AlignTop | Qt::AlignLeft);
    headerRow->addWidget(headerImage, 0, Qt::AlignRight);

    // Side bar.
    auto *outerSide = new QGroupBox(this);
    outerSide->setStyleSheet(QStringLiteral("QGroupBox{background-color:#CCEBFF; border:0}"));
    outerSide->setMinimumSize(107, 133);
    auto *outerLayout = new QVBoxLayout(outerSide);
    outerLayout->setContentsMargins(5, 5, 5, 5);
    auto *side = new QGroupBox(outerSide);
    side->setStyleSheet(QStringLiteral("QGroupBox{background-color:#1A3C63; border:0}"));
    auto *sideLayout = new QVBoxLayout(side);
    for (int i = 0; i < m_tabs.size(); ++i) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 2, 0, 2);
        m_aMarkers[i] = new QLabel(side);
        m_aSideButtons[i] = new QPushButton(m_tabs.at(i), side);
        m_aSideButtons[i]->setCursor(Qt::PointingHandCursor);
        // The buttons share one slot, which finds the page by comparing sender() with the array.
        connect(m_aSideButtons[i], &QPushButton::clicked, this, &CWizardDlg::changePage);
        row->addWidget(m_aMarkers[i], 0, Qt::AlignLeft | Qt::AlignVCenter);
        row->addWidget(m_aSideButtons[i], 0, Qt::AlignLeft);
        row->setAlignment(Qt::AlignLeft);
        sideLayout->addLayout(row);
    }
    sideLayout->addStretch();
    outerLayout->addWidget(side);
    outerLayout->addStretch();

    // Page area.
    auto *pageArea = new QGroupBox(this);
    pageArea->setStyleSheet(QStringLiteral("QGroupBox{background-color:#F2F2F2; border:0}"));
    // Must exist before the first BuildPage call, which adds to it. Qt makes the first page added
    // the current one, so the wizard opens at index 0, or at -1 when there are no pages.
    m_pStack = new QStackedLayout(pageArea);
    for (const QDomElement &page : pages)
        BuildPage(page, -1);

    auto *middleRow = new QHBoxLayout;
    middleRow->setSpacing(0);
    middleRow->setContentsMargins(5, 0, 5, 0);
    middleRow->setAlignment(Qt::AlignTop);
    middleRow->addWidget(outerSide, 0, Qt::AlignTop);
    middleRow->addWidget(pageArea, 1, Qt::AlignLeft);

    // Buttons.
    m_pCancel = ImageButton(QStringLiteral("cancel"), this);
    m_pPrev = ImageButton(QStringLiteral("previous"), this);
    m_pNext = ImageButton(QStringLiteral("next"), this);
    m_pFinish = ImageButton(QStringLiteral("finish"), this);
    m_pCancel->setAccessibleName(QStringLiteral("Cancel"));
    m_pPrev->setAccessibleName(QStringLiteral("Previous"));
    m_pNext->setAccessibleName(QStringLiteral("Next"));
    m_pFinish->setAccessibleName(QStringLiteral("Finish"));
    connect(m_pCancel, &QPushButton::clicked, this, &CWizardDlg::cancel);
    connect(m_pPrev, &QPushButton::clicked, this, &CWizardDlg::prev);
    connect(m_pNext, &QPushButton::clicked, this, &CWizardDlg::next);
    connect(m_pFinish, &QPushButton::clicked, this, &CWizardDlg::finish);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 10, 0);
    buttonRow->setAlignment(Qt::AlignRight);
    buttonRow->addWidget(m_pCancel);
    buttonRow->addWidget(m_pPrev);
    buttonRow->addWidget(m_pNext);
    buttonRow->addWidget(m_pFinish);

    // Needs the header labels, the side bar, the stack and the four buttons, so it cannot run
    // earlier in the constructor.
    RefreshNavigation();

    // Footer.
    auto *footerRow = new QHBoxLayout;
    footerRow->setSpacing(0);
    footerRow->addWidget(new QLabel(ImageHtml(QStringLiteral("Data/Wizard/footer.jpg")), this), 0, Qt::AlignLeft);
    auto *footerFill = new QWidget(this);
    footerFill->setStyleSheet(QStringLiteral("background-color: #FFFFFF"));
    footerRow->addWidget(footerFill, 1);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addLayout(headerRow);
    main->addLayout(middleRow);
    main->addStretch();
    main->addLayout(buttonRow);
    main->addLayout(footerRow);
    setAutoFillBackground(true);
    setMinimumHeight(500);
    setMaximumWidth(1050);
    setModal(true);
}

CWizardDlg::~CWizardDlg()
{
    // Replaced pages have no parent, so the dialog's own clean-up does not reach them. Those that
    // deleteLater() has already removed read as null here, and deleting null does nothing; the
    // others are freed now.
    for (const QPointer<QWidget> &page : m_removedPages)
        delete page.data();
}

QString CWizardDlg::ImageHtml(const QString &relativePath) const
{
    // Folder and path are joined without a separator, so the application path has to bring its
    // own. Without an application the path stays relative.
    const QString folder = m_pApp ? QString::fromStdWString(m_pApp->GetAppPath()) : QString();
    return QStringLiteral("<img src='") + folder + relativePath + QStringLiteral("'/>");
}

int CWizardDlg::PageCount() const
{
    return m_pStack ? m_pStack->count() : 0;
}

int CWizardDlg::CurrentPage() const
{
    return m_pStack ? m_pStack->currentIndex() : -1;
}

QPushButton *CWizardDlg::SideBarButton(int page) const
{
    return page >= 0 && page < kMaxPages ? m_aSideButtons[page] : nullptr;
}

QString CWizardDlg::HeaderTitle() const
{
    // Returns the text with the bold tags that RefreshNavigation puts around the page name.
    return m_pHeaderTitle->text();
}

QString CWizardDlg::HeaderDescription() const
{
    return m_pHeaderDesc->text();
}

// Builds one page row by row and puts it into the stack: a negative position appends it, any other
// inserts it there. The page has no parent until the scroll area takes it over.
void CWizardDlg::BuildPage(const QDomElement &pageElement, int position)
{
    m_pPageBuilt = new QWidget;
    m_pPageBuilt->setObjectName(pageElement.attribute(QStringLiteral("name")));
    auto *pageLayout = new QVBoxLayout(m_pPageBuilt);
    for (QDomElement line = pageElement.firstChildElement(QStringLiteral("line")); !line.isNull();
         line = line.nextSiblingElement(QStringLiteral("line"))) {
        auto *row = new QHBoxLayout;
        for (QDomElement element = line.firstChildElement(QStringLiteral("element")); !element.isNull();
             element = element.nextSiblingElement(QStringLiteral("element"))) {
            // An element of an unknown type yields no control and is skipped, while the rest of
            // its row is still built.
            if (QWidget *control = CreateControl(element, m_pPageBuilt))
                row->addWidget(control);
        }
        row->setAlignment(Qt::AlignLeft);
        pageLayout->addLayout(row);
    }
    pageLayout->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(250);
    // The stack holds the scroll area, not the page inside it, and ReplacePage compares names on
    // the stack's widgets. Without this copy it would not find the page.
    scroll->setObjectName(m_pPageBuilt->objectName());
    scroll->setWidget(m_pPageBuilt);
    if (position < 0)
        m_pStack->addWidget(scroll);
    else
        m_pStack->insertWidget(position, scroll);
    m_pPageBuilt = nullptr;
}

// Makes the widget for one element, owned by the page, or returns null for an unknown type. For
// input controls and browse buttons the XML name becomes the object name, by which the result, the
// handler and the browse slot tell them apart. Labels, links and images take no input and get no
// name.
QWidget *CWizardDlg::CreateControl(const QDomElement &element, QWidget *page)
{
    const QString type = element.attribute(QStringLiteral("type"));
    const QString name = element.attribute(QStringLiteral("name"));
    const QString value = element.attribute(QStringLiteral("value"));
    if (type == QLatin1String("label")) {
        QString text = value;
        if (Flag(element, "requare"))
            text = QStringLiteral("<font color='red'>*</font>") + text;
        auto *label = new QLabel(text, page);
        if (Flag(element, "fixwidth"))
            label->setFixedWidth(375);
        // Applied after "fixwidth", so with both flags set the width ends at 250, not 375.
        if (Flag(element, "multiline")) {
            label->setFixedWidth(250);
            label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
            label->setWordWrap(true);
        }
        return label;
    }
    if (type == QLatin1String("edit")) {
        auto *edit = new QLineEdit(page);
        edit->setObjectName(name);
        if (Flag(element, "password")) {
            // Masked, and never filled from the page text.
            edit->setEchoMode(QLineEdit::Password);
            edit->setProperty(kMasked, true);
        } else {
            edit->setText(value);
        }
        return edit;
    }
    if (type == QLatin1String("browse")) {
        QPushButton *button = ImageButton(QStringLiteral("browse"), page);
        // The name of a browse button is the name of the edit that receives the chosen folder.
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, &CWizardDlg::browse);
        return button;
    }
    if (type == QLatin1String("checkbox")) {
        auto *box = new QCheckBox(value, page);
        box->setObjectName(name);
        box->setChecked(Flag(element, "checked"));
        return box;
    }
    if (type == QLatin1String("radiobutton")) {
        // Qt makes radio buttons with the same parent exclusive, so those of one page form a
        // single group even when they stand in different lines. The initial check does not emit
        // clicked, so the handler is not told about a preset choice.
        auto *radio = new QRadioButton(value, page);
        radio->setObjectName(name);
        radio->setChecked(Flag(element, "checked"));
        connect(radio, &QRadioButton::clicked, this, &CWizardDlg::toggledBtn);
        return radio;
    }
    if (type == QLatin1String("link")) {
        const QString url = element.attribute(QStringLiteral("url"));
        auto *link = new QLabel(QStringLiteral("<b><div style='background-color: #1A3C63;' align='center'><a href='")
                                    + url + QStringLiteral("' style='color: #90AED0;'>") + value
                                    + QStringLiteral("</a></div></b><br>"),
                                page);
        link->setStyleSheet(QStringLiteral("QLabel {background-color: #1A3C63; color: #90AED0; border: 1px;"
                                           "border-style:solid;border-color: #CCEBFF;}"));
        link->setTextInteractionFlags(Qt::TextBrowserInteraction);
        link->setOpenExternalLinks(true);
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() + 2);
        link->setFont(font);
        link->setFixedSize(425, 23);
        return link;
    }
    // The source is used as written; unlike the pictures from ImageHtml it is not put under the
    // application folder.
    if (type == QLatin1String("image"))
        return new QLabel(QStringLiteral("<img src='") + element.attribute(QStringLiteral("src")) + QStringLiteral("'/>"),
                          page);
    return nullptr;
}

// Brings the buttons, the header and the side bar in line with the stack. It keeps no state of its
// own, so it must be called after every change of the current page or of the page count.
void CWizardDlg::RefreshNavigation()
{
    const int count = PageCount();
    if (count == 0) {
        m_pPrev->hide();
        m_pNext->hide();
        return;
    }
    const int current = CurrentPage();
    // An unusable button is squeezed to height 0 instead of being hidden, so it keeps its width
    // and the other buttons do not move. With three pages, Previous has height 0 on index 0 and
    // Next has height 0 on index 2; with a single page both have.
    const int height = m_pCancel->height();
    m_pPrev->setEnabled(current > 0);
    m_pPrev->setFixedHeight(current > 0 ? height : 0);
    m_pNext->setEnabled(current < count - 1);
    m_pNext->setFixedHeight(current < count - 1 ? height : 0);

    const QFont appFont = QApplication::font();
    // The side bar text is two points larger than the application font: 9 gives 11.
    const int points = appFont.pointSize() + 2;
    const QString folder = m_pApp ? QString::fromStdWString(m_pApp->GetAppPath()) : QString();
    for (int i = 0; i < m_tabs.size(); ++i) {
        const bool isCurrent = i == current;
        if (isCurrent) {
            m_pHeaderTitle->setText(QStringLiteral("<b>") + m_names.value(i) + QStringLiteral("</b>"));
            m_pHeaderDesc->setFont(appFont);
            m_pHeaderDesc->setText(m_descriptions.value(i));
        }
        m_aMarkers[i]->setText(ImageHtml(isCurrent ? QStringLiteral("Data/Wizard/ms.gif")
                                                   : QStringLiteral("Data/Wizard/m.gif")));
        m_aMarkers[i]->setAlignment(Qt::AlignVCenter);
        m_aSideButtons[i]->setStyleSheet(SideButtonStyle(isCurrent, points));
    }
}

void CWizardDlg::NotifyLineEdits()
{
    if (!m_pHandler)
        return;
    // A handler may replace pages meanwhile: the edits of a page taken out stay alive
    // until the event loop runs, and are skipped once they left the dialog.
    const QList<QLineEdit *> edits = PageControls<QLineEdit>();
    for (QLineEdit *edit : edits) {
        // ReplacePage clears the parent of the page it takes out, which is what makes
        // isAncestorOf() false for that page's edits. Masked edits are left out because their text
        // is meant for the result only.
        if (!isAncestorOf(edit) || IsMasked(edit))
            continue;
        m_pHandler->OnControlChanged(edit->objectName().toStdWString(), edit->text().toStdWString(), this);
    }
}

// Collects the input by kind, not by position: the edits first, then the checked boxes, then the
// checked radio buttons. An unchecked control leaves no entry, so its absence means "off". A
// checked box named "opt" with the text "Use it" is written as the name "opt" and the value "Use
// it". Masked edits are included here.
QString CWizardDlg::BuildResult() const
{
    QString result = QStringLiteral("<root>\n<page>\n");
    const auto add = [&result](const QString &name, const QString &value) {
        // Both strings end up inside single-quoted attributes, so they are escaped before they are
        // joined to the markup.
        result += QStringLiteral("<control name='") + QString::fromStdWString(XmlEscape(name.toStdWString()))
                  + QStringLiteral("' value='") + QString::fromStdWString(XmlEscape(value.toStdWString()))
                  + QStringLiteral("'/>\n");
    };
    for (QLineEdit *edit : PageControls<QLineEdit>())
        add(edit->objectName(), edit->text());
    for (QCheckBox *box : PageControls<QCheckBox>()) {
        if (box->isChecked())
            add(box->objectName(), box->text());
    }
    for (QRadioButton *radio : PageControls<QRadioButton>()) {
        if (radio->isChecked())
            add(radio->objectName(), radio->text());
    }
    result += QStringLiteral("</page>\n</root>");
    return result;
}

void CWizardDlg::SetInfoText(std::wstring name, std::wstring text)
{
    Q_UNUSED(name) // the plug-ins always mean "infoname"
    for (QLineEdit *edit : PageControls<QLineEdit>()) {
        if (edit->objectName() == QLatin1String("infoname") && !IsMasked(edit))
            edit->setText(QString::fromStdWString(text));
    }
}

// Swaps the first page with this name for one built from pageXml; an unknown name changes nothing.
// The new controls start from the XML, so what the user typed on the old page is lost. If the text
// holds no page element, the old page is removed without a successor.
void CWizardDlg::ReplacePage(std::wstring pageName, std::wstring pageXml)
{
    const QString name = QString::fromStdWString(pageName);
    for (int i = 0; i < PageCount(); ++i) {
        QWidget *page = m_pStack->widget(i);
        if (page->objectName() != name)
            continue;
        // Asked before the removal, because Qt then picks another current page by itself.
        const bool wasCurrent = i == CurrentPage();
        m_pStack->removeWidget(page);
        page->hide();
        page->setParent(nullptr);
        // A notification pass may still hold its controls.
        page->deleteLater();
        // Remembered for the destructor, in case the dialog goes away before the event loop
        // carries out the deferred deletion.
        m_removedPages << page;
        const QList<QDomElement> pages = Pages(pageXml, false);
        if (!pages.isEmpty())
            BuildPage(pages.first(), i);
        // When page 1 of 0 to 2 is replaced while current, its removal makes the following page
        // current at index 1, and the insertion pushes that one to 2. Setting 1 again shows the
        // new page. The bound covers a last page that was removed without a successor; Qt has then
        // already moved to the one before it.
        if (wasCurrent && i < PageCount())
            m_pStack->setCurrentIndex(i);
        RefreshNavigation();
        return;
    }
}

void CWizardDlg::browse()
{
    if (m_nBusy)
        return;
    const QString chosen = TE::Base::ChooseFolder(this, tr("Select Directory"), QDir::currentPath());
    if (chosen.isEmpty())
        return;
    QString target = sender() ? sender()->objectName() : QString();
    // A browse button without a name fills the edit called "loaddir".
    if (target.isEmpty())
        target = QStringLiteral("loaddir");
    for (QLineEdit *edit : PageControls<QLineEdit>()) {
        // Only the first matching edit is filled. The handler is not told at this point; it gets
        // the folder with the next pass of NotifyLineEdits.
        if (edit->objectName() == target && !IsMasked(edit)) {
            edit->setText(chosen);
            return;
        }
    }
}

void CWizardDlg::toggledBtn()
{
    if (m_nBusy)
        return;
    // Reports the radio button that was clicked, by its name and text. The buttons that lose their
    // check are not reported.
    auto *radio = qobject_cast<QRadioButton *>(sender());
    if (radio && radio->isChecked() && m_pHandler)
        m_pHandler->OnControlChanged(radio->objectName().toStdWString(), radio->text().toStdWString(), this);
}

void CWizardDlg::cancel()
{
    if (m_nBusy)
        return;
    reject();
}

void CWizardDlg::reject()
{
    // Escape and the window's close button come here too: nothing closes the dialog
    // while the handler works on Finish.
    if (m_nBusy)
        return;
    QDialog::reject();
}

void CWizardDlg::closeEvent(QCloseEvent *event)
{
    if (m_nBusy) {
        // A close event arrives accepted, so returning without ignore() would let the window
        // close.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CWizardDlg::SetBusy(bool busy)
{
    // The flag stops the slots, while the disabled buttons and the wait cursor show the state to
    // the user.
    m_nBusy = busy ? 1 : 0;
    setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
    for (QPushButton *button : {m_pCancel, m_pFinish, m_pPrev, m_pNext})
        button->setEnabled(!busy);
    // The loop above has enabled Previous and Next regardless of the page. This puts them right
    // again, so on the first page Previous is disabled once more.
    if (!busy)
        RefreshNavigation();
}

void CWizardDlg::finish()
{
    if (m_nBusy)
        return;
    // The handler may wait in local event loops (downloads, requests) while the user's
    // input is delivered: Finish, Previous, Next, Cancel and closing are held off until it
    // answers, also when it throws.
    struct SBusy
    {
        CWizardDlg *dialog;
        ~SBusy() { dialog->SetBusy(false); }
    } busy{this};
    SetBusy(true);
    // Collected before the handler is asked, so the text that is checked is also the text that
    // SetResult receives.
    m_sResult = BuildResult().toStdWString();
    const std::wstring complaint = m_pHandler ? m_pHandler->OnFinish(m_sResult) : std::wstring();
    // A non-empty answer keeps the dialog open: the message is shown while still busy, then the
    // guard object releases the buttons and the user can correct the input and finish again.
    // Without a handler there is no complaint and the dialog is accepted directly.
    if (!complaint.empty()) {
        IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
        QWidget *parent = frame ? static_cast<QWidget *>(frame->GetMainWindow()) : static_cast<QWidget *>(this);
        TE::Base::ShowMessage(parent, QMessageBox::Warning, QStringLiteral("Warning"), QString::fromStdWString(complaint),
                              QMessageBox::Ok, QMessageBox::Ok);
    } else {
        if (m_pHandler)
            m_pHandler->SetResult(m_sResult);
        // Cleared by hand because the guard object acts only when this method returns, which is
        // after accept() has closed the dialog.
        m_nBusy = 0;
        accept();
    }
}

void CWizardDlg::prev()
{
    // Covers the first page and, with index -1, a wizard without pages. Going back does not send
    // the edits to the handler, unlike Next and the side bar.
    if (m_nBusy || CurrentPage() <= 0)
        return;
    m_pStack->setCurrentIndex(CurrentPage() - 1);
    RefreshNavigation();
}

void CWizardDlg::next()
{
    // With three pages this stops at index 2; without pages it compares -1 with -1 and stops as
    // well.
    if (m_nBusy || CurrentPage() >= PageCount() - 1)
        return;
    m_pStack->setCurrentIndex(CurrentPage() + 1);
    // Runs after the switch and before the refresh: the handler may replace pages during this
    // call, the one just opened included, and the refresh then shows the outcome.
    NotifyLineEdits();
    RefreshNavigation();
}

void CWizardDlg::changePage()
{
    if (m_nBusy)
        return;
    for (int i = 0; i < kMaxPages; ++i) {
        if (m_aSideButtons[i] && m_aSideButtons[i] == sender()) {
            // ReplacePage can leave fewer pages than side buttons. A button beyond the last page
            // keeps the current one, but the edits are still reported.
            if (i < PageCount())
                m_pStack->setCurrentIndex(i);
            NotifyLineEdits();
            RefreshNavigation();
            return;
        }
    }
}
