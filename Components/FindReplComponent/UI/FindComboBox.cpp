/*
 * The box mirrors one history: it installs itself as the history's onChange callback, and each
 * call rebuilds the list, selects the first entry and announces the text once. There is room for
 * one callback, so a history serves one box at a time, and it must outlive the box, whose
 * destructor clears the callback.
 */
#include "Components/FindReplComponent/UI/FindComboBox.h"

#include "Components/FindReplComponent/Finder/FindData.h"
#include "Lib/Exceptions.h"

#include <QKeyEvent>

CFindComboBox::CFindComboBox(TE::Find::CFDStringArray *history, const std::wstring &name, QWidget *dialog)
    : QComboBox(dialog)
    , m_pHistory(history)
    , m_sName(name)
{
    TE::Base::CheckValidity(history ? TE::Base::IBase::Alive : 0, __LINE__, __FILE__);
    setObjectName(QString::fromStdWString(name));
    setEditable(true);
    // An editable combo box gets a completer of its own, so it is removed after setEditable.
    // NoInsert keeps typed text out of the list, which is filled from the history alone.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    m_pHistory->onChange = [this] { Refill(); };
    Refill();
}

CFindComboBox::~CFindComboBox()
{
    m_pHistory->onChange = nullptr;
}

void CFindComboBox::Refill()
{
    // Clearing and adding would otherwise signal passing states to listeners.
    QSignalBlocker blocker(this);
    clear();
    for (const QString &item : m_pHistory->Items())
        addItem(item);
    if (count() > 0)
        setCurrentIndex(0);
    // The edit text follows without the change signal: tell listeners once.
    blocker.unblock();
    emit currentTextChanged(currentText());
}

void CFindComboBox::OnTextChanged(const QString &)
{
}

QSize CFindComboBox::minimumSizeHint() const
{
    // A small fixed width keeps long history entries from widening the dialog.
    return QSize(50, QComboBox::minimumSizeHint().height());
}

QSize CFindComboBox::sizeHint() const
{
    return minimumSizeHint();
}

void CFindComboBox::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Shift+Return belongs to the dialog: it searches backwards.
        if (e->modifiers() & Qt::ShiftModifier) {
            // An ignored key event goes on to the parent widget.
            e->ignore();
            return;
        }
        e->accept();
        emit sigOnEnter();
        return;
    }
    QComboBox::keyPressEvent(e);
}

bool CFindComboBox::event(QEvent *e)
{
    // Alt+Down opens the list rather than firing a shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(e);
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
            // Accepting the override makes Qt send the key on as a normal key press.
            e->accept();
            return true;
        }
    }
    return QComboBox::event(e);
}
