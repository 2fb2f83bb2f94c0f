#pragma once
// Cuts a horizontal strip of equal cells into icons.

#include <QIcon>
#include <QRgb>
#include <QString>
#include <vector>

namespace Controls {

class CIconStrip
{
public:
    // Replaces the icons; a picture that is not PNG gets the colour made transparent.
    void Load(const QString &path, int cellWidth, int cellHeight, QRgb transparent);
    QIcon GetIcon(int index) const;
    int GetCount() const { return int(m_icons.size()); }

private:
    std::vector<QIcon> m_icons;
};

} // namespace Controls
