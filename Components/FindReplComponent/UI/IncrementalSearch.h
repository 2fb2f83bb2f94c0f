#pragma once
// Incremental search: a find bar under every document view that selects the next
// occurrence as the user types and counts them, k/N.

#include "Interface/SDKImpl.h"

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QString>

#include <boost/signals2/connection.hpp>

#include <map>
#include <vector>

class QLabel;
class CFindReplCmp;

namespace TE {
namespace SDK {
class IApplication;
class IChildFrame;
class IMainFrame;
class IMenu;
class IStandartView;
class IView;
} // namespace SDK

namespace Find {

class CIncrementalSearchManager;

// Where an incremental search lands in a text: the occurrence's start and the counter.
struct SIncrementalHit
{
    bool found = false;
    int start = 0;
    QString counter;
};

// Searches text (lines joined by "\n") for what from position pos, forward or backward,
// wrapping round; occurrences are counted without overlap on each side of pos. Without
// matchCase both are folded one UTF-16 unit at a time, as the find engine does.
SIncrementalHit IncrementalFind(const QString &text, const QString &what, int pos, bool forward, bool matchCase);

class CISLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;
    // The modifiers of the last key that raised sigOnKeyPress.
    Qt::KeyboardModifiers LastModifiers() const { return m_modifiers; }

signals:
    void sigOnKeyPress(int key);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    Qt::KeyboardModifiers m_modifiers;
};

class CISBar : public QFrame
{
    Q_OBJECT

public:
    CISBar(CIncrementalSearchManager *manager, QWidget *parent);

    void Show();
    void Close();
    void SetCounterText(const QString &text);
    CISLineEdit *GetLineEdit() const { return m_pEdit; }

public slots:
    void OnFindWhatKeyPressed(int key);
    void OnFindWhatTextEdited(const QString &text);
    void OnBtnNext();
    void OnBtnPrev();
    void OnBtnClose();

private:
    void NotFoundMessage();

    CIncrementalSearchManager *m_pManager;
    CISLineEdit *m_pEdit = nullptr;
    QLabel *m_pCounter = nullptr;
};

class CIncrementalSearchManager
{
public:
    CIncrementalSearchManager() = default;
    virtual ~CIncrementalSearchManager();
    CIncrementalSearchManager(const CIncrementalSearchManager &) = delete;
    CIncrementalSearchManager &operator=(const CIncrementalSearchManager &) = delete;

    virtual void FillMenu(TE::SDK::IMenu *menu);
    virtual void OnMainFrameCreated(TE::SDK::IMainFrame *frame);
    virtual void OnViewCreate(TE::SDK::IView *view);
    virtual void CloseViewBar(TE::SDK::IView *view);
    virtual void OnChildFrameGone(TE::SDK::IChildFrame *frame);
    virtual void Init(TE::SDK::IApplication *app, CFindReplCmp *finder);
    virtual void ShowBar();
    virtual int OnTextChanged(const QString &text);
    virtual bool SearchNext(bool forward);
    virtual void Reserved() {}

    // Closes the bar of the active view.
    void CloseBar();
    void SetCounter(const QString &text);
    TE::SDK::IApplication *GetApplication() const { return m_pApp; }
    // The bar of a view; null when it has none.
    CISBar *GetBar(TE::SDK::IView *view) const;

private:
    TE::SDK::IStandartView *ActiveStandardView() const;
    bool MatchCase() const;
    // Searches the view from its selection; selects what it finds.
    bool Search(TE::SDK::IStandartView *view, bool fromStart, bool forward);

    TE::SDK::IApplication *m_pApp = nullptr;
    TE::SDK::IStandartView *m_pLastView = nullptr;
    std::map<TE::SDK::IView *, QPointer<CISBar>> m_bars;
    CFindReplCmp *m_pFinder = nullptr;
    QString m_sSearchText;
    std::map<TE::SDK::IChildFrame *, boost::signals2::scoped_connection> m_frameConnections;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

// "Incremental Find" (Ctrl+I): shows the bar of the active view.
class CShowIncSearchToolbarCmd : public TE::SDK::CEmptyCmd
{
public:
    explicit CShowIncSearchToolbarCmd(CIncrementalSearchManager *manager);
    std::wstring GetName() override { return L"CShowIncSearchToolbarCmd"; }
    std::wstring GetCategory() override { return L"Find/Replace"; }
    TE::SDK::HotKeys GetDefaultHotKeys() override;
    void Execute(int) override;

private:
    CIncrementalSearchManager *m_pManager;
};

} // namespace Find
} // namespace TE
