#pragma once

#include "glyphon/core/view_render.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QMouseEvent;

namespace glyphon {

// A view that paints a picture the editor computed, unscaled at its top-left corner, and hands
// its mouse events on. What the picture does not cover shows the window's background.
class TImageView : public QWidget {
public:
    explicit TImageView(QWidget* parent = nullptr);

    void SetImage(const TRgbImage& image);
    const QImage& Image() const { return FImage; }

    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void(QMouseEvent*)> OnMouseMove;
    std::function<void(QMouseEvent*)> OnMouseUp;
    // When unset, a double click counts as a second press.
    std::function<void(QMouseEvent*)> OnDoubleClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage FImage;
};

} // namespace glyphon
