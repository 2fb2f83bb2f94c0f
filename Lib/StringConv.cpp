#include "Lib/StringConv.h"

#include <QString>
#include <QTextCodec>

namespace TE {
namespace Base {

namespace {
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
    return std::string(bytes.constData(), size_t(bytes.size()));
}

std::wstring StringToWString(const std::string &text, int codecMib)
{
    return codecFor(codecMib)->toUnicode(text.data(), int(text.size())).toStdWString();
}

std::wstring NumberToWString(long long number)
{
    return std::to_wstring(number);
}

} // namespace Base
} // namespace TE
