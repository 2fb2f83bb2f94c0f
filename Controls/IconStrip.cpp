/*
 * Cuts the top row of a picture into icons held by index. Load fills the list from left to right,
 * and GetIcon reads from it. A failed load leaves the list empty, so lookups then give null icons.
 */
#include "Controls/IconStrip.h"

#include "Interface/IApplication.h"

#include <QImage>
#include <QPixmap>

namespace Controls {

void CIconStrip::Load(const QString &path, int cellWidth, int cellHeight, QRgb transparent)
{
    m_icons.clear();
    QImage image(path);
    if (image.isNull() || cellWidth <= 0 || cellHeight <= 0)
        return;
    if (!path.contains(QLatin1String(".png"))) {
        // Four bytes per pixel are needed for the QRgb access below.
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Alpha is forced equal on both sides, so only the colour decides.
                if ((line[x] | 0xff000000u) == (transparent | 0xff000000u))
                    line[x] = 0;
            }
        }
    }
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    const float factor = app ? app->GetScaleFactor() : 1.0f;
    // A partial last cell is dropped: width 50 with 16-pixel cells gives three icons.
    for (int x = 0; x + cellWidth <= image.width(); x += cellWidth) {
        QIcon icon(QPixmap::fromImage(image.copy(x, 0, cellWidth, cellHeight)));
        if (factor > 1.0f) {
            // A factor of 1.5 adds a 24-pixel version beside the original.
            const int side = int(16 * factor);
            icon.addPixmap(icon.pixmap(16, 16, QIcon::Normal, QIcon::Off)
                               .scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation),
                           QIcon::Normal, QIcon::Off);
        }
        m_icons.push_back(icon);
    }
}

QIcon CIconStrip::GetIcon(int index) const
{
    if (index < 0 || size_t(index) >= m_icons.size())
        return QIcon();
    return m_icons[size_t(index)];
}

} // namespace Controls
