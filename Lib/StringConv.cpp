#include "Lib/StringConv.h"

#include <QString>
#include <QTextCodec>

namespace TE {
namespace Base {

namespace {
// The codec of the given MIB number, used directly rather than made the locale codec for
// the call: that would change it for every thread meanwhile. An unknown number means the
// locale codec.
QTextCodec *codecFor(int codecMib)
{
    QTextCodec *codec = nullptr;
    if (codecMib != kLocalCodec)
        codec = QTextCodec::codecForMib(codecMib);
    return codec ? codec : QTextCodec::codecForLocale();
}
} // namespace

std::string WStringToString(const std::wstring &text, int codecMib)
{
    const QByteArray bytes = codecFor(codecMib)->fromUnicode(QString::fromStdWString(text));
    return std::string(bytes.constData(), qstrnlen(bytes.constData(), uint(bytes.size())));
}

std::wstring StringToWString(const std::string &text, int codecMib)
{
    return codecFor(codecMib)->toUnicode(text.data(), int(text.size())).toStdWString();
}

std::wstring NumberToWString(int number, int base)
{
    return QString::number(number, base).toStdWString();
}

} // namespace Base
} // namespace TE
