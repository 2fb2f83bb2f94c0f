#pragma once
// Shows what an install script answered instead of "all ok": the HTML, read-only, with
// links that can be followed, and one "&OK" button.

#include <QDialog>

class QTextBrowser;

namespace TE {
namespace Vantor {

class CHtmlErrorDlg : public QDialog
{
    Q_OBJECT

public:
    CHtmlErrorDlg(const QString &html, QWidget *parent);

    QTextBrowser *View() const { return m_pView; }

private:
    QTextBrowser *m_pView;
};

} // namespace Vantor
} // namespace TE
