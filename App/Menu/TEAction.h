#pragma once
// A QAction bound to a command by its id, with an icon named by a resource key; the
// command enables and checks it through ICommandUI.

#include "Interface/Command.h"

#include <QAction>
#include <QIcon>

#include <string>

class CTEAction : public QAction, public TE::SDK::ICommandUI
{
    Q_OBJECT

public:
    CTEAction(const QString &text, const std::wstring &iconName, QObject *parent);
    CTEAction(const QString &text, QObject *parent);
    explicit CTEAction(QObject *parent);

    int GetCommandId() const { return m_nCommandId; }
    void SetCommandId(int id) { m_nCommandId = id; }
    const std::wstring &GetIconName() const { return m_sIconName; }
    void SetIconName(const std::wstring &name);
    void ReloadIcon();
    void SetMenu(QMenu *menu) { setMenu(menu); }

    void Enable(int enable) override;
    void SetCheck(int check) override;
    void SetRadio(int check) override;

    // The resource manager's icon for the key, its normal pixmap sized to 16 times the
    // screen scale; a null icon for an empty or unknown key.
    static QIcon LoadScaledIcon(const std::wstring &iconName);

public slots:
    void OnPopupMenuAboutToShow();

private:
    int m_nCommandId = -1;
    std::wstring m_sIconName;
};
