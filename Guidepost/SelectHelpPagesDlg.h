#pragma once
// "Resolving sources ambiguity": opens the one help page found, or lets the user pick
// one when several help sources answer.

#include "Interface/IGuidepost.h"

#include <QDialog>
#include <QListWidget>

namespace TE {
namespace DynHelp {

class CSelectHelpPagesDlg;

class CSymbolsListItem final : public QListWidgetItem
{
public:
    CSymbolsListItem(const HelpTopic &topic, QListWidget *list);
    const QString &GetLink() const { return m_sLink; }

private:
    QString m_sLink;
};

class CSymbolsList final : public QListWidget
{
    Q_OBJECT
public:
    explicit CSymbolsList(CSelectHelpPagesDlg *dialog);

private:
    CSelectHelpPagesDlg *m_pDialog;
};

class CSelectHelpPagesDlg final : public QDialog
{
    Q_OBJECT
public:
    // Builds the dialog; scale is the screen's scale factor.
    CSelectHelpPagesDlg(QWidget *parent, const HelpTopics &topics, float scale);

    // No topic: nothing. One: its page opens at once. More: the user chooses.
    void Run();

    void accept() override;
    void OpenItem(QListWidgetItem *item);

    // Opens the link; an empty link gets the "Cannot get help link" warning.
    static void OpenLink(QWidget *parent, const QString &link);

private:
    HelpTopics m_topics;
    CSymbolsList *m_pList = nullptr;
};

} // namespace DynHelp
} // namespace TE
