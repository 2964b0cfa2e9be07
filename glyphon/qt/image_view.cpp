/*
 * Widget that copies a picture computed by the editor into a QImage and paints it, and passes its
 * mouse events to callbacks set by its owner. SetImage stores the picture and schedules a repaint;
 * painting only reads the stored image.
 */
#include "glyphon/qt/image_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstring>

namespace glyphon {

TImageView::TImageView(QWidget* parent)
    : QWidget(parent)
{
}

void TImageView::SetImage(const TRgbImage& image)
{
    // The QImage is reallocated only when the size changes, so updates of the same size reuse its
    // buffer.
    if (FImage.width() != image.Width || FImage.height() != image.Height) {
        FImage = QImage(image.Width, image.Height, QImage::Format_RGB32);
    }
    const auto rowBytes = static_cast<std::size_t>(image.Width) * sizeof(std::uint32_t);
    for (int y = 0; y < image.Height; ++y) {
        std::memcpy(FImage.scanLine(y),
                    image.Pixels.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width),
                    rowBytes);
    }
    update();
}

void TImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, FImage);
}

void TImageView::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown) {
        OnMouseDown(event);
    }
}

void TImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove) {
        OnMouseMove(event);
    }
}

void TImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp) {
        OnMouseUp(event);
    }
}

void TImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (OnDoubleClick) {
        OnDoubleClick(event);
    } else {
        // Without a double-click handler, the second click of a pair is passed to the press
        // handler, so it still counts as a press.
        mousePressEvent(event);
    }
}

} // namespace glyphon
