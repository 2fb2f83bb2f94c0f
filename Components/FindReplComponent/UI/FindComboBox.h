#pragma once
// An editable combo box over one history of the find data: it refills itself whenever the
// history changes, and Return or Enter raise sigOnEnter instead of reaching the dialog.

#include <QComboBox>

#include <string>

namespace TE {
namespace Find {
class CFDStringArray;
}
} // namespace TE

class CFindComboBox : public QComboBox
{
    Q_OBJECT

public:
    CFindComboBox(TE::Find::CFDStringArray *history, const std::wstring &name, QWidget *dialog);
    ~CFindComboBox() override;

    // Clears the box and lists the history, newest first.
    void Refill();

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    void sigOnEnter();

public slots:
    void OnTextChanged(const QString &qsText);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool event(QEvent *e) override;

private:
    TE::Find::CFDStringArray *m_pHistory;
    std::wstring m_sName;
};
