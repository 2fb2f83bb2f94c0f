#include "Controls/Image.h"

#include "Interface/IApplication.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/Exceptions.h"
#include "Lib/FileLink.h"
#include "Lib/HttpHelper.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QUrl>

namespace Controls {

namespace {

constexpr qint64 DefaultMaxMB = 20;
constexpr qint64 DefaultMaxMegapixels = 40;

qint64 RegistryNumber(const wchar_t *name, qint64 fallback)
{
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    TE::SDK::ITERegistryManager *registry = app ? app->GetRegistryManager() : nullptr;
    if (registry) {
        bool ok = false;
        const qint64 value = QString::fromStdWString(registry->GetValue(L"Controls", name)).trimmed().toLongLong(&ok);
        if (ok && value > 0 && value < (qint64(1) << 20))
            return value;
    }
    return fallback;
}

qint64 PixelsOf(const QSize &size)
{
    return qint64(size.width()) * qint64(size.height());
}

bool IsWebAddress(const QString &text)
{
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

} // namespace

CImage::CImage() = default;
CImage::~CImage() = default;

void CImage::Release()
{
    Reset();
    delete this;
}

qint64 CImage::MaxFileSize()
{
    return RegistryNumber(L"ImageMaxMB", DefaultMaxMB) * 1024 * 1024;
}

qint64 CImage::MaxPixels()
{
    return RegistryNumber(L"ImageMaxMegapixels", DefaultMaxMegapixels) * 1000 * 1000;
}

QString CImage::CachePath(const QString &address)
{
    const QString last = QUrl(address).path().section(QLatin1Char('/'), -1);
    QString ext = QFileInfo(last).suffix();
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    if (!plain.match(ext).hasMatch())
        ext.clear();
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex());
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
           + QStringLiteral("/images/") + hash + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
}

bool CImage::Download(const QString &address, const QString &target)
{
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    // Into a side file first, so that a broken transfer never leaves a cached copy.
    const QString part = target + QStringLiteral(".part");
    CHttpHelper helper;
    helper.DownloadFile(part.toStdWString(), address.toStdWString(), true);
    if (!helper.IsSuccess()) {
        QFile::remove(part);
        return false;
    }
    if (QFileInfo(part).size() > MaxFileSize()) {
        QFile::remove(part);
        return false;
    }
    QFile::remove(target);
    return QFile::rename(part, target);
}

bool CImage::LoadLocal(const QString &path)
{
    // Regular files only, and only up to the size limit: a pipe or a device would block
    // the reader, a huge file would fill the memory.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaxFileSize())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.read(MaxFileSize() + 1);
    if (data.size() > MaxFileSize())
        return false;

    // The kind goes by the last four characters of the name, as written.
    if (path.endsWith(QLatin1String(".ico"))) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "ico");
        QIcon icon;
        QImage frame;
        do {
            // Each frame's size is read before it is decoded.
            const QSize size = reader.size();
            if (!size.isValid() || PixelsOf(size) > MaxPixels()) {
                if (size.isValid())
                    m_tooLarge = size;
                continue;
            }
            if (reader.read(&frame))
                icon.addPixmap(QPixmap::fromImage(frame));
        } while (reader.jumpToNextImage());
        if (icon.availableSizes().isEmpty())
            return false;
        m_icon = icon;
        m_nKind = Icon;
        return true;
    }
    if (path.endsWith(QLatin1String(".svg"))) {
        auto svg = std::make_unique<QSvgRenderer>();
        if (!svg->load(data))
            return false;
        m_pSvg = std::move(svg);
        m_nKind = Svg;
        return true;
    }
    // The size first: a small file can ask for gigabytes once decoded, and the decoders
    // (PNG among them) decode the whole picture even when asked for a smaller one. A
    // picture whose size cannot be read up front is not decoded either.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize natural = reader.size();
    if (!natural.isValid())
        return false;
    if (PixelsOf(natural) > MaxPixels()) {
        m_tooLarge = natural;
        return false;
    }
    // Bigger than its user shows it: scaled on the way (the JPEG decoder then decodes
    // less; others scale after decoding).
    if (m_decodeBound.isValid() && (natural.width() > m_decodeBound.width() || natural.height() > m_decodeBound.height()))
        reader.setScaledSize(natural.scaled(m_decodeBound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image;
    if (!reader.read(&image))
        return false;
    m_image = image;
    m_natural = natural;
    m_nKind = Raster;
    return true;
}

bool CImage::Load(const std::wstring &pathOrAddress)
{
    QString path = QString::fromStdWString(pathOrAddress);
    if (!QFileInfo(path).isFile() && !IsWebAddress(path)) {
        // A link as a document writes it: escapes decoded, relative to the active document.
        try {
            CFileLink link(pathOrAddress, CFileLink::DocLink, std::wstring());
            path = QString::fromStdWString(link.m_sPath);
        } catch (const TE::Base::CException &) {
            m_nLoaded = 0;
            return false;
        }
    }
    if (IsWebAddress(path)) {
        const QString cached = CachePath(path);
        if (!QFileInfo(cached).isFile() && !Download(path, cached)) {
            m_nLoaded = 0;
            return false;
        }
        path = cached;
    }
    // A failure keeps the picture already held.
    m_tooLarge = QSize();
    if (!LoadLocal(path)) {
        m_nLoaded = 0;
        return false;
    }
    m_sPath = path.toStdWString();
    m_nLoaded = 1;
    return true;
}

bool CImage::Draw(QPainter *painter, const QRect &rect)
{
    if (!painter)
        return false;
    switch (m_nKind) {
    case Icon:
        painter->drawPixmap(rect.topLeft(), m_icon.pixmap(32, 32, QIcon::Normal, QIcon::Off));
        return true;
    case Svg:
        if (m_pSvg)
            m_pSvg->render(painter, rect);
        return false;
    default:
        if (m_image.isNull())
            return false;
        painter->drawImage(rect.topLeft(),
                           m_image.scaled(rect.size(), Qt::KeepAspectRatio, Qt::FastTransformation));
        return true;
    }
}

QSize CImage::GetSize()
{
    switch (m_nKind) {
    case Icon: {
        QSize largest;
        for (const QSize &size : m_icon.availableSizes(QIcon::Normal, QIcon::Off)) {
            if (size.width() > largest.width())
                largest = size;
        }
        return largest;
    }
    case Svg:
        return m_pSvg ? m_pSvg->defaultSize() : QSize();
    default:
        return m_natural.isValid() ? m_natural : m_image.size();
    }
}

} // namespace Controls
