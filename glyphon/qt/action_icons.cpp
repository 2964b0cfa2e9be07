/*
 * Builds an action's toolbar icon from the core's pixel array for its icon index. The icon is
 * built only once per index and kept in a function-local cache. The first call copies IconSize by
 * IconSize ARGB pixels row by row into an image, and later calls return the cached QIcon.
 */
#include "glyphon/qt/action_icons.h"

#include <QImage>
#include <QPixmap>

#include <array>
#include <optional>

namespace glyphon {

QIcon ActionIcon(int index)
{
    static std::array<std::optional<QIcon>, LastIconIndex + 1> cache;
    if (index < 0 || index > LastIconIndex) {
        return QIcon();
    }
    std::optional<QIcon>& icon = cache[static_cast<std::size_t>(index)];
    // An index with no pixels caches a null icon too, so the pixel lookup is not repeated for it.
    if (!icon) {
        const std::optional<TIconPixels> pixels = ActionIconPixels(index);
        if (pixels) {
            QImage image(IconSize, IconSize, QImage::Format_ARGB32);
            for (int y = 0; y < IconSize; ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < IconSize; ++x) {
                    row[x] = (*pixels)[static_cast<std::size_t>(y * IconSize + x)];
                }
            }
            icon = QIcon(QPixmap::fromImage(image));
        } else {
            icon = QIcon();
        }
    }
    return *icon;
}

} // namespace glyphon
