#pragma once
// Asks for a line number; the caller checks the range.

#include <QDialog>

class QLineEdit;

class CGoToLineDlg : public QDialog
{
    Q_OBJECT

public:
    CGoToLineDlg(int lineCount, QWidget *parent);

    // The number entered when the dialog was accepted; 0 for text that is not a number.
    int GetLine() const { return m_nLine; }

public slots:
    void accept() override;

private:
    QLineEdit *m_pEdit = nullptr;
    int m_nLine = 0;
};
