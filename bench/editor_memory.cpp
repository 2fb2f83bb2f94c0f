// Memory and typing figures of the editor on a large text: a generated 20 MB PHP text in
// one buffer with one view. Reports the resident memory over an empty editor (VmRSS of
// /proc/self/status) as a multiple of the text size, the same once every word and
// punctuation run is painted in one of a dozen colours as a colouriser paints its
// regions, and the time of typing 100 characters at the end of the text. Target: at
// most 4 x the text size.
//
// With --documents N: N buffers of a small generated text each (kilobytes, 20 by
// default), none shown, as many files open in tabs: the resident memory each holds over
// its text, and the time to read every line of all of them in turns (one line of each
// document after the other) and to paint them all.
//
// Run: build/bench_editor_memory [megabytes]   (QT_QPA_PLATFORM=offscreen by default)
//      build/bench_editor_memory --documents 100 [kilobytes]

#include "Interface/IDocBuffer.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IViewEdit.h"
#include "Interface/IWnd.h"
#include "Outside/Editor/Editor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QWidget>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

namespace {

class CBenchWnd : public QWidget, public TE::Editor::IWnd
{
public:
    CBenchWnd() { resize(1000, 700); }
    QRect GetClientRect() override { return rect(); }
    QWidget *GetWidget() override { return this; }
    void ShowCaret(int, int, int, int) override {}
    void HideCaret() override {}
    void Invalidate() override { update(); }
    TE::Editor::IScrollBar *GetVertScrollBar() override { return nullptr; }
    TE::Editor::IScrollBar *GetHorzScrollBar() override { return nullptr; }
    QPoint ClientToScreen(const QPoint &point) override { return mapToGlobal(point); }
    QPoint ScreenToClient(const QPoint &point) override { return mapFromGlobal(point); }
};

long ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Freed memory goes back to the system before each reading.
long SettledResidentKb()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    malloc_trim(0);
    return ResidentKb();
}

std::wstring GeneratePhp(size_t bytes)
{
    static const wchar_t *const lines[] = {
        L"<?php",
        L"namespace App\\Models;",
        L"",
        L"/**",
        L" * Invoice line with a price, a quantity and a discount in per cent.",
        L" */",
        L"class InvoiceLine%1 extends Model implements \\JsonSerializable",
        L"{",
        L"    private float $price = 0.0;",
        L"    private int $quantity = 1;",
        L"    protected array $tags = ['net', 'gross', 'caf\u00e9'];",
        L"",
        L"    public function __construct(float $price, int $quantity = 1)",
        L"    {",
        L"        $this->price = $price;",
        L"        $this->quantity = max(1, $quantity);",
        L"    }",
        L"",
        L"    public function total(float $discount = 0.0): float",
        L"    {",
        L"        $sum = $this->price * $this->quantity;",
        L"        return round($sum - $sum * $discount / 100, 2); // rounded to cents",
        L"    }",
        L"",
        L"    public function jsonSerialize(): array",
        L"    {",
        L"        return ['price' => $this->price, 'quantity' => $this->quantity];",
        L"    }",
        L"}",
        L"?>",
        L"<div class=\"invoice\"><?= htmlspecialchars($line->total()) ?></div>",
    };
    std::wstring text;
    text.reserve(bytes + 200);
    size_t utf8 = 0;
    for (int block = 0; utf8 < bytes; ++block) {
        for (const wchar_t *line : lines) {
            std::wstring row = line;
            const size_t mark = row.find(L"%1");
            if (mark != std::wstring::npos)
                row.replace(mark, 2, std::to_wstring(block));
            text += row;
            text += L'\n';
            utf8 += row.size() + 1 + (row.find(L'\u00e9') != std::wstring::npos ? 1 : 0);
        }
    }
    return text;
}

// Paints the text region by region: each run of word characters, and each run of other
// non-blank characters, in a colour of its own kind, blanks left unpainted.
void PaintLikeAColouriser(TE::Editor::IEditorBuffer &buffer)
{
    static const std::uint32_t colours[] = {0x0000C0,
                                            0x008000,
                                            0x800000,
                                            0x808000,
                                            0x800080,
                                            0x008080,
                                            0xC00000,
                                            0x00C000,
                                            0x404040,
                                            0x4040C0,
                                            0xC04040,
                                            0x40C040};
    TE::Editor::IColouring *colouring = buffer.GetColouring();
    const int lines = buffer.GetLinesCount();
    for (int line = 0; line < lines; ++line) {
        const std::wstring text = buffer.GetLineText(line);
        size_t x = 0;
        while (x < text.size()) {
            if (text[x] == L' ' || text[x] == L'\t') {
                ++x;
                continue;
            }
            const auto word
                = [](wchar_t ch) { return std::iswalnum(wint_t(ch)) || ch == L'_' || ch == L'$'; };
            const bool isWord = word(text[x]);
            size_t end = x + 1;
            while (end < text.size() && text[end] != L' ' && text[end] != L'\t'
                   && word(text[end]) == isWord)
                ++end;
            const std::uint32_t colour = colours[(text[x] + (end - x)) % 12];
            // As the colouriser paints a region: colours with the background taken as
            // transparent, then the region's font style.
            colouring->SetColors(int(x), line, int(end), line, colour, TE::Editor::kNoColor, 2);
            colouring->SetFontStyle(int(x), line, int(end), line, 0);
            x = end;
        }
    }
}

int ManyDocuments(int count, double kilobytes)
{
    TE::Editor::CEditor editor;
    const std::wstring text = GeneratePhp(size_t(kilobytes * 1024));
    {
        TE::Editor::IEditorBuffer *warm = editor.CreateBuffer(text);
        PaintLikeAColouriser(*warm);
        warm->Release();
    }
    const long before = SettledResidentKb();
    std::vector<TE::Editor::IEditorBuffer *> buffers;
    for (int i = 0; i < count; ++i)
        buffers.push_back(editor.CreateBuffer(text));
    const long loaded = SettledResidentKb();
    const double textKb = QString::fromStdWString(text).toUtf8().size() / 1024.0;

    QElapsedTimer timer;
    timer.start();
    size_t read = 0;
    const int lines = buffers.front()->GetLinesCount();
    for (int line = 0; line < lines; ++line) {
        for (TE::Editor::IEditorBuffer *buffer : buffers)
            read += buffer->GetLineText(line).size();
    }
    const qint64 readMs = timer.elapsed();
    timer.restart();
    for (TE::Editor::IEditorBuffer *buffer : buffers)
        PaintLikeAColouriser(*buffer);
    const qint64 paintMs = timer.elapsed();
    const long painted = SettledResidentKb();

    const double perDocument = double(loaded - before) / count;
    std::printf("%d documents of %.1f KB, no view\n", count, textKb);
    std::printf("resident per document: %.1f KB = %.1f KB over its text\n", perDocument, perDocument - textKb);
    std::printf("painted: %.1f KB per document\n", double(painted - before) / count);
    std::printf("reading %d lines of each in turns: %lld ms (%zu characters)\n",
                lines,
                static_cast<long long>(readMs),
                read);
    std::printf("painting all: %lld ms\n", static_cast<long long>(paintMs));
    for (TE::Editor::IEditorBuffer *buffer : buffers)
        buffer->Release();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 2 && std::string(argv[1]) == "--documents")
        return ManyDocuments(std::max(1, std::atoi(argv[2])), argc > 3 ? std::atof(argv[3]) : 20.0);
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 20.0;
    const size_t size = size_t(megabytes * 1024 * 1024);

    TE::Editor::CEditor editor;
    {
        // Warm up the editor's code paths and Qt's font caches with an empty buffer.
        TE::Editor::IEditorBuffer *empty = editor.CreateBuffer(L"");
        CBenchWnd wnd;
        TE::Editor::IViewEdit *edit = empty->CreateViewEdit(&wnd, nullptr);
        wnd.show();
        QCoreApplication::processEvents();
        edit->Release();
        empty->Release();
    }
    const long before = SettledResidentKb();

    TE::Editor::IEditorBuffer *buffer = nullptr;
    {
        std::wstring text = GeneratePhp(size);
        buffer = editor.CreateBuffer(text);
    }
    const double textBytes = QString::fromStdWString(buffer->GetText()).toUtf8().size();

    CBenchWnd wnd;
    TE::Editor::IViewEdit *edit = buffer->CreateViewEdit(&wnd, nullptr);
    wnd.show();
    const long loaded = SettledResidentKb();
    QElapsedTimer paintTimer;
    paintTimer.start();
    PaintLikeAColouriser(*buffer);
    const qint64 paintMs = paintTimer.elapsed();
    const long painted = SettledResidentKb();

    const int lastLine = buffer->GetLinesCount() - 1;
    edit->GetPositioning()->GetCaret()->SetDocCaret(TE::CTextPoint(buffer->GetLineLength(lastLine), lastLine));
    QWidget *widget = edit->GetEditWidget();
    widget->setFocus();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 100; ++i) {
        const QChar ch = QLatin1Char(char('a' + i % 26));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + i % 26, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
        QCoreApplication::processEvents();
    }
    const qint64 typingMs = timer.elapsed();
    const long typed = SettledResidentKb();

    const double overKb = double(loaded - before);
    std::printf("text: %.1f MB (%d lines)\n", textBytes / (1024 * 1024), buffer->GetLinesCount());
    std::printf("resident over an empty editor: %.1f MB = %.2f x the text (target <= 4)\n",
                overKb / 1024,
                overKb * 1024 / textBytes);
    std::printf("painted like a colouriser: %.1f MB = %.2f x the text (%lld ms)\n",
                double(painted - before) / 1024,
                double(painted - before) * 1024 / textBytes,
                static_cast<long long>(paintMs));
    std::printf("after typing: %.1f MB over the empty editor\n", double(typed - before) / 1024);
    std::printf("typing 100 characters at the end: %lld ms (%.2f ms per character)\n",
                static_cast<long long>(typingMs),
                typingMs / 100.0);
    edit->Release();
    buffer->Release();
    return double(painted - before) * 1024 / textBytes <= 4.0 ? 0 : 1;
}
