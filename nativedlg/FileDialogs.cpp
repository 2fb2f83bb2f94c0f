/*
 * Qt's own file dialog is extended here with extra rows in its grid layout: an encoding list for
 * both dialogs, a preview for opening and a line-end choice for saving. A caller constructs a
 * dialog and calls Run, which blocks in exec; the accept overrides check the chosen files and copy
 * the choices from the widgets into members, and Run hands those members out once exec reports OK.
 * In the open dialog a new file selection picks an encoding and loads the preview, while a new
 * encoding reloads the preview of the same file. The m_bSelecting flag keeps the first path from
 * setting off the second.
 */
#include "nativedlg/FileDialogs.h"

#include "Lib/MessageBox.h"
#include "nativedlg/IEncodingsHelper.h"
#include "nativedlg/Preview.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>

namespace TE {
namespace NativeDlg {

namespace {

// Each entry carries the helper's second value as item data, while the selection goes by exact,
// case-sensitive name. Without a helper the list stays empty, and its currentText is then an empty
// string. The parent owns the combo.
QComboBox *
MakeEncodingCombo(QWidget *parent, TE::SDK::IEncodingsHelper *encodings, const QString &selected)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("encodingCombo"));
    combo->setFocusPolicy(Qt::StrongFocus);
    if (encodings) {
        for (const auto &entry : encodings->GetEncodingNames())
            combo->addItem(QString::fromStdWString(entry.first), entry.second);
    }
    // Nothing is selected when the given encoding is not in the list.
    combo->setCurrentIndex(-1);
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == selected) {
            combo->setCurrentIndex(i);
            break;
        }
    }
    return combo;
}

// Selects the entry of exactly that name; an unknown name leaves the selection alone.
void SelectEncoding(QComboBox *combo, const QString &name)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == name) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

// Adds a labelled row under the file-type row of Qt's dialog.
void AddRow(QFileDialog *dialog, const QString &label, QWidget *field)
{
    // Qt builds this grid only for its widget dialog, so DontUseNativeDialog has to be set before
    // a row is added. With another layout no row is made.
    auto *grid = qobject_cast<QGridLayout *>(dialog->layout());
    if (!grid)
        return;
    // The row number is read once, before the caption goes in: adding the caption raises rowCount
    // by one, and the field has to land beside it, not below.
    const int row = grid->rowCount();
    auto *caption = new QLabel(label, dialog);
    caption->setBuddy(field);
    grid->addWidget(caption, row, 0);
    grid->addWidget(field, row, 1);
}

// Remembered paths may be written with backslashes while Qt reports slashes, so both sides are
// brought to one form before they are compared: "C:\a\b.txt" becomes "C:/a/b.txt".
QString NormalisedPath(const QString &path)
{
    QString normal = path;
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return normal;
}

} // namespace

// Walks the parts in pairs. "PHP files|*.php;*.inc|All files|*.*|" splits into five parts, the
// last one empty; the loop takes parts 0 and 1, then 2 and 3, and stops at 4 because no partner
// follows. The result is "PHP files (*.php *.inc)" and "All files (*)".
QStringList FilterToNameFilters(const std::wstring &filter)
{
    QStringList filters;
    const QStringList parts = QString::fromStdWString(filter).split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QStringList patterns;
        for (QString pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            // "*.*" means every file, also those without a dot.
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
            if (!pattern.isEmpty())
                patterns << pattern;
        }
        // A description without a usable pattern is dropped. The opposite case is kept: patterns
        // without a description stand in for it, so "|*.txt|" gives "*.txt (*.txt)".
        if (patterns.isEmpty())
            continue;
        filters << (description.isEmpty() ? patterns.join(QLatin1Char(' ')) : description)
                       + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

// ---------------------------------------------------------------------------------------
// COpenFileDlg

COpenFileDlg::COpenFileDlg(const std::map<std::wstring, int> &rememberedEncodings,
                           const std::wstring &filter,
                           TE::SDK::IEncodingsHelper *encodings,
                           const std::wstring &encoding,
                           QWidget *parent)
    : QFileDialog(parent)
    , m_remembered(rememberedEncodings)
    , m_pEncodings(encodings)
    , m_sEncoding(QString::fromStdWString(encoding))
{
    setObjectName(QStringLiteral("openFileDialog"));
    // Comes before the rows and the preview are added, as they need the grid of Qt's widget
    // dialog.
    setOption(QFileDialog::DontUseNativeDialog, true);
    // The descriptions are shown as given: they often name their patterns already.
    setOption(QFileDialog::HideNameFilterDetails, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    const QStringList filters = FilterToNameFilters(filter);
    if (!filters.isEmpty())
        setNameFilters(filters);

    // The combo is filled and preselected before its signal is connected below, so the starting
    // encoding does not trigger a preview load.
    m_pCombo = MakeEncodingCombo(this, encodings, m_sEncoding);
    AddRow(this, QStringLiteral("Encoding: "), m_pCombo);
    m_pPreview = new CPreview(encodings, this);
    // The preview takes a new column to the right and spans all rows. rowCount is read after
    // AddRow, so the encoding row is included.
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(m_pPreview, 0, grid->columnCount(), grid->rowCount(), 1);

    // With several files selected, the encoding and preview follow the first of them, not the one
    // that was clicked last; the signal's path serves only when nothing is selected.
    connect(this, &QFileDialog::currentChanged, this, [this](const QString &path) {
        const QStringList selected = selectedFiles();
        OnFileNameChange(selected.isEmpty() ? path : selected.first());
    });
    connect(m_pCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        if (!m_bSelecting)
            OnEncodingChange();
    });
}

// A linear scan, because the map's keys have to be normalised before they can match. The caller
// must look at found: the 0 returned without a match says nothing by itself.
int COpenFileDlg::FindRemembered(const QString &path, bool &found) const
{
    found = false;
    const QString wanted = NormalisedPath(path);
    for (const auto &entry : m_remembered) {
        if (NormalisedPath(QString::fromStdWString(entry.first)) == wanted) {
            found = true;
            return entry.second;
        }
    }
    // Names that differ in case only are other files: no match without regard to case.
    return 0;
}

void COpenFileDlg::OnFileNameChange(const QString &path)
{
    try {
        // Stored before the checks, so that a later change of encoding loads this path and not the
        // previous one.
        m_sCurrentPath = path;
        // A folder or a name that does not exist empties the preview and leaves the encoding list
        // as it is.
        if (!QFileInfo(path).isFile()) {
            m_pPreview->Load(QString(), QString());
            return;
        }
        // Stays empty when there is no helper or the helper gives no name; the preview then uses
        // the encoding currently shown in the list.
        std::wstring name;
        if (m_pEncodings) {
            bool remembered = false;
            const int mib = FindRemembered(path, remembered);
            if (remembered)
                m_pEncodings->GetEncodingName(name, mib);
            else
                m_pEncodings->DetectFileEncoding(name,
                                                 QDir::toNativeSeparators(path).toStdWString());
        }
        if (!name.empty()) {
            // The combo emits its signal during the selection itself, so the flag needs to span
            // just this call. Without it the preview would be loaded twice for one file.
            m_bSelecting = true;
            SelectEncoding(m_pCombo, QString::fromStdWString(name));
            m_bSelecting = false;
        }
        m_pPreview->Load(path,
                         name.empty() ? m_pCombo->currentText() : QString::fromStdWString(name));
    } catch (...) {
        // A helper that fails leaves the encoding and the preview as they were.
        m_bSelecting = false;
    }
}

void COpenFileDlg::OnEncodingChange()
{
    // Reloading the text may move the view, so the scroll position is read first and put back
    // afterwards; Qt limits it to the new range if the text became shorter.
    QScrollBar *bar = m_pPreview->verticalScrollBar();
    const int position = bar->value();
    m_pPreview->Load(m_sCurrentPath, m_pCombo->currentText());
    bar->setValue(position);
}

void COpenFileDlg::accept()
{
    // Qt would show its own box for a missing file; ours goes through the program's
    // message service.
    for (const QString &file : selectedFiles()) {
        // The first missing file ends the attempt: Qt's accept is not reached, so the dialog stays
        // open and the stored encoding is unchanged.
        if (!QFileInfo::exists(file)) {
            TE::Base::ShowMessage(
                this,
                QMessageBox::Warning,
                windowTitle(),
                QStringLiteral(
                    "%1\nFile not found.\nPlease verify the correct file name was given.")
                    .arg(QFileInfo(file).fileName()),
                QMessageBox::Ok,
                QMessageBox::Ok);
            return;
        }
    }
    // Has to be stored before Qt's accept, which can end the exec that Run is waiting in.
    m_sEncoding = m_pCombo->currentText();
    QFileDialog::accept();
}

int COpenFileDlg::Run(std::wstring &encoding, std::vector<std::wstring> &files)
{
    if (exec() != QDialog::Accepted)
        return 0;
    // The output arguments are touched only after OK. Files are appended, so entries already in
    // the vector remain.
    encoding = m_sEncoding.toStdWString();
    for (const QString &file : selectedFiles())
        files.push_back(QDir::toNativeSeparators(file).toStdWString());
    return 1;
}

// ---------------------------------------------------------------------------------------
// CSaveFileDlg

CSaveFileDlg::CSaveFileDlg(TE::SDK::IEncodingsHelper *encodings,
                           const std::wstring &defaultExtension,
                           const std::wstring &fileName,
                           const std::wstring &filter,
                           const std::wstring &encoding,
                           const std::wstring &lineEnd,
                           QWidget *parent)
    : QFileDialog(parent)
    , m_pEncodings(encodings)
    , m_sEncoding(QString::fromStdWString(encoding))
    , m_sLineEnd(lineEnd)
{
    setObjectName(QStringLiteral("saveFileDialog"));
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::HideNameFilterDetails, true);
    // The question goes through the program's message service (see accept).
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // Leading dots are stripped so that ".php" and "php" both give the suffix "php".
    QString suffix = QString::fromStdWString(defaultExtension);
    while (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    setDefaultSuffix(suffix);
    const QStringList filters = FilterToNameFilters(filter);
    if (!filters.isEmpty())
        setNameFilters(filters);
    if (!fileName.empty())
        selectFile(QString::fromStdWString(fileName));

    m_pCombo = MakeEncodingCombo(this, encodings, m_sEncoding);
    AddRow(this, QStringLiteral("Encoding: "), m_pCombo);

    // Radio buttons exclude each other among siblings, so the pair gets a parent widget of its
    // own, which also lets both fit into one grid cell.
    auto *lineEnds = new QWidget(this);
    auto *row = new QHBoxLayout(lineEnds);
    row->setContentsMargins(0, 0, 0, 0);
    // The texts name the line ends with a backslash and a letter, as written.
    m_pWin = new QRadioButton(QStringLiteral("Win (\\r\\n)"), lineEnds);
    m_pWin->setObjectName(QStringLiteral("winLineEnd"));
    m_pUnix = new QRadioButton(QStringLiteral("Unix (\\n)"), lineEnds);
    m_pUnix->setObjectName(QStringLiteral("unixLineEnd"));
    row->addWidget(m_pWin);
    row->addWidget(m_pUnix);
    row->addStretch(1);
    // After the row is added, any line end other than "\r\n", an empty one included, checks the
    // Unix button.
    AddRow(this, QStringLiteral("New line marker: "), lineEnds);
    (lineEnd == L"\r\n" ? m_pWin : m_pUnix)->setChecked(true);
}

void CSaveFileDlg::accept()
{
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        const QFileInfo target(files.first());
        // The folder is checked first, since the question about replacing makes no sense without
        // one. Returning here keeps the dialog open for another try.
        if (!target.absoluteDir().exists()) {
            TE::Base::ShowMessage(
                this,
                QMessageBox::Warning,
                windowTitle(),
                QStringLiteral(
                    "%1\nDirectory not found.\nPlease verify the correct directory name was given.")
                    .arg(QDir::toNativeSeparators(target.absolutePath())),
                QMessageBox::Ok,
                QMessageBox::Ok);
            return;
        }
        // An existing folder is not asked about; it is left to Qt's own handling below.
        if (target.exists() && !target.isDir()) {
            const int answer = TE::Base::ShowMessage(
                this,
                QMessageBox::Warning,
                QStringLiteral("Confirm Save As"),
                QStringLiteral("%1 already exists.\nDo you want to replace it?")
                    .arg(target.fileName()),
                QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No);
            // Any answer but Yes counts as a refusal and returns to the open dialog with the
            // stored choices unchanged.
            if (answer != QMessageBox::Yes)
                return;
        }
    }
    m_sEncoding = m_pCombo->currentText();
    m_sLineEnd = m_pWin->isChecked() ? L"\r\n" : L"\n";
    QFileDialog::accept();
}

int CSaveFileDlg::Run(std::wstring &encoding,
                      std::wstring &lineEnd,
                      std::vector<std::wstring> &paths)
{
    if (exec() != QDialog::Accepted)
        return 0;
    // Checked before the outputs are written, so that a return of 0 leaves all three untouched.
    // Only the first path is used.
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return 0;
    encoding = m_sEncoding.toStdWString();
    lineEnd = m_sLineEnd;
    paths.push_back(QDir::toNativeSeparators(files.first()).toStdWString());
    return 1;
}

} // namespace NativeDlg
} // namespace TE
