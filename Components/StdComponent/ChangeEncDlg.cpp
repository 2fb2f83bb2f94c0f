/*
 * Lets the user choose a text encoding while looking at the text decoded in it. The constructor
 * builds the widgets, selects the first encoding and fills the preview; each later change in the
 * list decodes again from the same source, the caller's bytes or the file, and not from text
 * already shown. m_nSelected carries the choice: it drives the preview, is what accept stores and
 * is what the caller reads afterwards.
 */
#include "Components/StdComponent/ChangeEncDlg.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IRecentFiles.h"
#include "Interface/ITERegistryManager.h"
#include "nativedlg/TextFile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCodec>
#include <QVBoxLayout>

using TE::Encoding::IEnc;
using TE::Encoding::IEncoding;
using namespace TE::SDK;

namespace {

// The constructor loads the size under this name and the destructor saves it there, so both must
// use the same one.
const wchar_t kDialogName[] = L"ChangeEnc";
const int kDefaultWidth = 400;
const int kDefaultHeight = 600;

// Without an application or a main frame the result is null, and the dialog then simply has no
// parent.
QWidget *MainWindow(IApplication *app)
{
    IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetMainWindow() : nullptr;
}

ITERegistryManager *Registry(IApplication *app)
{
    return app ? app->GetRegistryManager() : nullptr;
}

} // namespace

// ---- CPreview

CPreview::CPreview(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("preview"));
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setMinimumSize(300, 100);
}

CPreview::~CPreview() = default;

int CPreview::LoadFile(const std::wstring &path, int encoding)
{
    const QString file = QString::fromStdWString(path);
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists() || info.isDir())
        return encoding;
    m_pReader.reset();
    // The reader is handed this copy, so the number returned at the end is the caller's own,
    // whatever the reader does with its argument.
    int number = encoding;
    m_pReader = std::make_unique<CTextFileRead>(file, number);
    if (m_pReader->IsOpen()) {
        QString text;
        QString line;
        // The count is tested before ReadLine, so no line beyond the limit is read from a long
        // file.
        for (int count = 0; count < kMaxLines && m_pReader->ReadLine(line); ++count) {
            // A file that ends with a line end has no line after it.
            if (line.isEmpty() && m_pReader->Eof() && m_pReader->GetLastLineEnd().empty())
                break;
            text += line;
            text += QLatin1Char('\n');
        }
        // Reached only when the file was opened; otherwise the earlier text stays.
        setPlainText(text);
    }
    // The reader is needed only for this call and does not live on with the dialog.
    m_pReader.reset();
    return encoding;
}

void CPreview::ShowBytes(const IEnc::StringBuffer &bytes, int encoding)
{
    // codecForMib returns null for a number Qt does not know; the preview is then emptied, so no
    // text from the previous encoding remains.
    QTextCodec *codec = QTextCodec::codecForMib(encoding);
    setPlainText(codec ? codec->toUnicode(bytes.GetData(), bytes.GetSize()) : QString());
}

// ---- CChangeEncDlg

CChangeEncDlg::CChangeEncDlg(const std::wstring &path,
                             const IEnc::StringBuffer *bytes,
                             IEnc *encoding,
                             IApplication *app)
    : QDialog(MainWindow(app))
    , m_sPath(path)
    , m_pBytes(bytes)
    , m_pApp(app)
{
    setObjectName(QStringLiteral("ChangeEncDlg"));
    IEncoding *encodings = app ? app->GetEncoding() : nullptr;
    // The order of choice is the caller's encoding, then the program's default, then the number 0
    // when neither exists.
    if (!encoding && encodings)
        encoding = encodings->GetDefaultEncoding();
    m_nSelected = encoding ? encoding->GetMib() : 0;

    auto *layout = new QVBoxLayout(this);
    // Only the pointer to the bytes is kept, and every change of encoding reads them again, so the
    // buffer must outlive the dialog.
    if (m_pBytes) {
        auto *notice = new QLabel(this);
        notice->setObjectName(QStringLiteral("notice"));
        notice->setTextFormat(Qt::RichText);
        notice->setText(QStringLiteral("<font size=\"+1\"><b>Could not detect file encoding. "
                                       "Please, choose the right encoding.</b></font>"));
        notice->setAlignment(Qt::AlignCenter);
        layout->addSpacing(10);
        layout->addWidget(notice);
        layout->addSpacing(10);
    }
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Encoding:"), this));
    m_pEncodings = new QComboBox(this);
    m_pEncodings->setObjectName(QStringLiteral("encodings"));
    row->addWidget(m_pEncodings, 10);
    layout->addLayout(row);
    m_pPreview = new CPreview(this);
    layout->addWidget(m_pPreview, 10);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(app ? app->LoadQString(L"&OK") : QStringLiteral("&OK"),
                       QDialogButtonBox::AcceptRole);
    if (!m_pBytes)
        buttons->addButton(app ? app->LoadQString(L"&Cancel") : QStringLiteral("&Cancel"),
                           QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CChangeEncDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CChangeEncDlg::reject);
    layout->addWidget(buttons);

    if (encodings) {
        for (IEnc *known : encodings->GetEncodings())
            m_pEncodings->addItem(known->GetName(), known->GetMib());
    }
    if (encoding) {
        // The match is by displayed name, exact and case-sensitive, while the number travels as
        // the item's data.
        const int index = m_pEncodings->findText(encoding->GetName(),
                                                 Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            m_pEncodings->setCurrentIndex(index);
    }
    // Connected only after the list is filled and the first entry selected; otherwise those steps
    // would each decode the preview. The single call to FillPreview below does it once.
    connect(m_pEncodings,
            QOverload<int>::of(&QComboBox::currentIndexChanged),
            this,
            &CChangeEncDlg::OnEncodingChange);
    setModal(true);

    QSize size = Registry(app) ? Registry(app)->LoadDialogSize(kDialogName) : QSize();
    // A missing size is an invalid QSize of -1 by -1 and falls under this limit too. At a scale of
    // 1.5 the default becomes 600 by 900.
    if (size.width() < 20 || size.height() < 20) {
        const float scale = app ? app->GetScaleFactor() : 1.0f;
        size = QSize(int(float(kDefaultWidth) * scale), int(float(kDefaultHeight) * scale));
    }
    resize(size);

    FillPreview();
    setWindowTitle(QStringLiteral("Select encoding"));
}

CChangeEncDlg::~CChangeEncDlg()
{
    // Runs however the dialog was closed, so a cancelled dialog keeps its new size as well.
    if (ITERegistryManager *registry = Registry(m_pApp))
        registry->SaveDialogSize(kDialogName, size());
}

void CChangeEncDlg::FillPreview()
{
    if (m_pBytes)
        m_pPreview->ShowBytes(*m_pBytes, m_nSelected);
    else
        m_pPreview->LoadFile(m_sPath, m_nSelected);
}

void CChangeEncDlg::OnEncodingChange(int index)
{
    // The combo box reports -1 when it has no current item.
    if (index < 0)
        return;
    QScrollBar *bar = m_pPreview->verticalScrollBar();
    // Refilling the preview sends it back to the top, so the position is kept and restored to let
    // the user compare the same lines. A value past the end of a shorter text is clamped by the
    // scroll bar.
    const int position = bar->value();
    const int number = m_pEncodings->itemData(index).toInt();
    IEncoding *encodings = m_pApp ? m_pApp->GetEncoding() : nullptr;
    IEnc *encoding = encodings ? encodings->FindByMib(number) : nullptr;
    m_nSelected = encoding ? encoding->GetMib() : number;
    FillPreview();
    bar->setValue(position);
}

void CChangeEncDlg::accept()
{
    ITERegistryManager *registry = Registry(m_pApp);
    // Only accepting gets here; cancelling leaves the remembered encoding as it was.
    if (IRecentFilesManager *recent = registry ? registry->GetRecentFilesManager() : nullptr)
        recent->SetLastEncoding(m_nSelected);
    QDialog::accept();
}
