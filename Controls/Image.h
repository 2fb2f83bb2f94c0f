#pragma once
// A picture from a local file or a web address (downloaded once into the user cache).

#include "Interface/IControlService.h"

#include <QIcon>
#include <QImage>
#include <QString>
#include <memory>

class QSvgRenderer;

namespace Controls {

class CImage : public IImage
{
public:
    enum Kind { Raster = 0, Icon = 1, Svg = 2 };

    CImage();
    ~CImage() override;

    bool Load(const std::wstring &pathOrAddress) override;
    bool Draw(QPainter *painter, const QRect &rect) override;
    std::wstring GetPath() override { return m_sPath; }
    bool IsLoaded() override { return m_nLoaded != 0; }
    QSize GetSize() override;
    void Release() override;
    void Reset() override { m_nLoaded = 0; }

    int GetKind() const { return m_nKind; }

    // Where a web address is kept: the cache folder, a name from a hash of the address
    // and the extension of its last part.
    static QString CachePath(const QString &address);
    // Largest file accepted, in bytes ("ImageMaxMB" under "Controls", 20 MB when unset).
    static qint64 MaxFileSize();
    // Most pixels decoded ("ImageMaxMegapixels" under "Controls", 40 million when unset).
    static qint64 MaxPixels();
    // The natural size of the picture the last Load refused as too large; invalid when
    // the last Load did not refuse one for its size.
    QSize GetTooLargeSize() const { return m_tooLarge; }
    // A raster picture larger than bound is decoded scaled down to fit it (its size stays
    // the natural one); an invalid bound decodes it whole.
    void SetDecodeBound(const QSize &bound) { m_decodeBound = bound; }
    QSize GetDecodedSize() const { return m_image.size(); }

private:
    bool Download(const QString &address, const QString &target);
    bool LoadLocal(const QString &path);

    int m_nKind = Raster;
    int m_nLoaded = 0;
    std::wstring m_sPath;
    QImage m_image;
    QIcon m_icon;
    std::unique_ptr<QSvgRenderer> m_pSvg;
    QSize m_tooLarge;
    QSize m_decodeBound;
    QSize m_natural; // of the raster picture held
};

} // namespace Controls
