/*
 * Prompts for a line number, shows the range from 1 to the line count in its label, and converts
 * the typed text only when the dialog is accepted.
 */
#include "Components/StdComponent/GoToLineDlg.h"

#include "Interface/IApplication.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace TE::SDK;

namespace {
// Without an application the English text is shown untranslated.
QString Text(IApplication *app, const wchar_t *english)
{
    return app ? app->LoadQString(english) : QString::fromWCharArray(english);
}
} // namespace

CGoToLineDlg::CGoToLineDlg(int lineCount, QWidget *parent)
    : QDialog(parent)
{
    IApplication *app = GetApplication();
    auto *label = new QLabel(Text(app, L"Line number") + QStringLiteral(" (1 - ") + QString::number(lineCount)
                                 + QLatin1Char(')'),
                             this);
    m_pEdit = new QLineEdit(this);
    // Only a hint for on-screen keyboards; it does not stop other characters from being typed, so
    // accept still has to check the conversion.
    m_pEdit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(Text(app, L"&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Text(app, L"&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGoToLineDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CGoToLineDlg::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_pEdit);
    layout->addStretch(10);
    layout->addWidget(buttons);

    setModal(true);
    const float scale = app ? app->GetScaleFactor() : 1.0f;
    resize(static_cast<int>(300 * scale), static_cast<int>(100 * scale));
    setWindowTitle(Text(app, L"Go to line"));
}

void CGoToLineDlg::accept()
{
    bool ok = false;
    // "12" gives 12; an empty field, "abc" or a number too large for int fails and gives 0. The
    // dialog closes either way.
    const int line = m_pEdit->text().toInt(&ok, 10);
    m_nLine = ok ? line : 0;
    QDialog::accept();
}
