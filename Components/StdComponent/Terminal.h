#pragma once
// A terminal view: shows a shell's output with the escape sequences an xterm-like shell
// sends, and sends the user's keys, pastes and commands to the shell.

#include "Components/StdComponent/TermScreen.h"
#include "Interface/ITerminalsManager.h"

#include <QColor>
#include <QTextCharFormat>
#include <QTextEdit>

#include <array>
#include <memory>
#include <unordered_map>

class QTextCursor;

namespace TE {
namespace SDK {

class CConsoleProcess;

class CTerminal : public QTextEdit, public ITerminal
{
    Q_OBJECT
    Q_PROPERTY(QColor textWhiteColor READ WhiteColor WRITE SetWhiteColor)
    Q_PROPERTY(QColor textBlackColor READ BlackColor WRITE SetBlackColor)
    Q_PROPERTY(QColor textRedColor READ RedColor WRITE SetRedColor)
    Q_PROPERTY(QColor textGreenColor READ GreenColor WRITE SetGreenColor)
    Q_PROPERTY(QColor textBlueColor READ BlueColor WRITE SetBlueColor)
    Q_PROPERTY(QColor textYellowColor READ YellowColor WRITE SetYellowColor)
    Q_PROPERTY(QColor textMagentaColor READ MagentaColor WRITE SetMagentaColor)
    Q_PROPERTY(QColor textCyanColor READ CyanColor WRITE SetCyanColor)
    // The shell's process id while it runs; -1 otherwise.
    Q_PROPERTY(int shellPid READ ShellPid)
    // The size of the terminal the shell sees.
    Q_PROPERTY(int screenRows READ ScreenRows)
    Q_PROPERTY(int screenColumns READ ScreenColumns)
    Q_PROPERTY(bool alternateScreen READ AlternateScreen)

public:

    explicit CTerminal(QWidget *parent = nullptr);
    ~CTerminal() override;

    // ITerminal
    void SendCommand(const std::wstring &command) override;

    // Starts the shell in the folder; false when it could not be started.
    bool StartProcess(const std::wstring &shellPath, const std::wstring &folder);
    // The bar went away: hidden, and no more output is shown.
    void Detach();
    // The bytes a key press sends to the shell (empty for none); applicationCursor: the
    // program asked for the cursor keys' application form (ESC O A rather than ESC [ A).
    static QByteArray KeyBytes(int key, Qt::KeyboardModifiers modifiers, const QString &text,
                               bool applicationCursor = false);

    int ShellPid() const;
    int ScreenRows() const { return m_screen.Rows(); }
    int ScreenColumns() const { return m_screen.Columns(); }
    bool AlternateScreen() const { return m_screen.AlternateScreen(); }
    const CTermScreen &Screen() const { return m_screen; }
    // The rows and columns of characters the view has room for.
    QSize FittingSize() const;

    QColor WhiteColor() const { return m_colours[White]; }
    QColor BlackColor() const { return m_colours[Black]; }
    QColor RedColor() const { return m_colours[Red]; }
    QColor GreenColor() const { return m_colours[Green]; }
    QColor BlueColor() const { return m_colours[Blue]; }
    QColor YellowColor() const { return m_colours[Yellow]; }
    QColor MagentaColor() const { return m_colours[Magenta]; }
    QColor CyanColor() const { return m_colours[Cyan]; }
    void SetWhiteColor(const QColor &colour) { m_colours[White] = colour; }
    void SetBlackColor(const QColor &colour) { m_colours[Black] = colour; }
    void SetRedColor(const QColor &colour) { m_colours[Red] = colour; }
    void SetGreenColor(const QColor &colour) { m_colours[Green] = colour; }
    void SetBlueColor(const QColor &colour) { m_colours[Blue] = colour; }
    void SetYellowColor(const QColor &colour) { m_colours[Yellow] = colour; }
    void SetMagentaColor(const QColor &colour) { m_colours[Magenta] = colour; }
    void SetCyanColor(const QColor &colour) { m_colours[Cyan] = colour; }

public slots:
    void OnDataRead(const QString &sMess);
    void OnCursorPoschanged();
    bool DoCopy();
    bool DoPaste();
    void ShowContextMenu(int x, int y);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum Colour { White, Black, Red, Green, Blue, Yellow, Magenta, Cyan, ColourCount };

    // The screen's size follows the view's; the shell is told of a change.
    void UpdateScreenSize();
    // Shows the lines that scrolled off and the screen as it is now.
    void Render();
    void AppendLine(QTextCursor &cursor, const CTermScreen::Line &line, int caretColumn, int *caret);
    QTextCharFormat FormatFor(const CTermScreen::Attr &attr);
    void UpdatePalette();
    void ShowSelection(int from, int to);
    void WriteToShell(const QByteArray &bytes);
    void SetPointSize(int size);

    std::array<QColor, ColourCount> m_colours;
    std::unique_ptr<CConsoleProcess> m_pProcess;
    // Index 0 to 7 of the ANSI colour codes.
    static constexpr Colour kAnsiColours[8] = {Black, Red, Green, Yellow, Blue, Magenta, Cyan, White};
    bool m_bBusy = false;
    int m_nSelectionAnchor = -1;
    int m_nOutputPos = 0;
    QTextCharFormat m_defaultFormat;
    QTextCharFormat m_currentFormat;
    CTermScreen m_screen;
    // Where the screen starts in the document; the lines before it scrolled off.
    int m_nScreenPos = 0;
    int m_nHistoryLines = 0;
    // The last line that scrolled off goes on in the next one.
    bool m_bHistoryOpen = false;
    std::unordered_map<quint64, QTextCharFormat> m_formats;
};

} // namespace SDK
} // namespace TE
