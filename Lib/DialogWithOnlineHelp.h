#pragma once
// A dialog base that opens the dialog's page of the online help on F1.

#include <QDialog>
#include <QString>

// A dialog that opens its online-help page on F1 and in What's-This mode. An empty
// address turns the help off.
class CDialogWithOnlineHelp : public QDialog
{
    Q_OBJECT

public:
    CDialogWithOnlineHelp(QWidget *parent, const QString &helpAddress);

    const QString &GetHelpAddress() const { return m_sHelpAddress; }

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QString m_sHelpAddress;
};

namespace TE {
namespace Base {
// The online help site (setting "Help/OnlineHelpAddress" of the settings store, or the
// product's site), ending in "help/".
QString OnlineHelpSite();
} // namespace Base
} // namespace TE
