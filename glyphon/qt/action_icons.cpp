#include "glyphon/qt/action_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>

#include <array>
#include <optional>

namespace glyphon {

namespace {

constexpr int IconSize = 16;

const QColor Ink(40, 40, 40);
const QColor Arrow(20, 70, 170);
const QColor Paper(255, 255, 255);
const QColor Sky(110, 170, 230);
const QColor Hill(60, 150, 60);

enum class TDirection { Up, Down, Left, Right };

void DrawPage(QPainter& p, int left, int top, int width, int height)
{
    QPolygon page;
    page << QPoint(left, top) << QPoint(left + width - 4, top) << QPoint(left + width, top + 4)
         << QPoint(left + width, top + height) << QPoint(left, top + height);
    p.setPen(Ink);
    p.setBrush(Paper);
    p.drawPolygon(page);
    p.drawLine(left + width - 4, top, left + width - 4, top + 4);
    p.drawLine(left + width - 4, top + 4, left + width, top + 4);
}

void DrawArrow(QPainter& p, TDirection direction, const QRect& box, const QColor& colour)
{
    const QPoint c = box.center();
    const int hw = box.width() / 2;
    const int hh = box.height() / 2;
    QPolygon head;
    QRect stem;
    switch (direction) {
    case TDirection::Up:
        head << QPoint(c.x(), box.top()) << QPoint(box.left(), c.y()) << QPoint(box.right(), c.y());
        stem = QRect(c.x() - hw / 3, c.y(), 2 * (hw / 3) + 1, hh + 1);
        break;
    case TDirection::Down:
        head << QPoint(c.x(), box.bottom()) << QPoint(box.left(), c.y())
             << QPoint(box.right(), c.y());
        stem = QRect(c.x() - hw / 3, box.top(), 2 * (hw / 3) + 1, hh);
        break;
    case TDirection::Left:
        head << QPoint(box.left(), c.y()) << QPoint(c.x(), box.top())
             << QPoint(c.x(), box.bottom());
        stem = QRect(c.x(), c.y() - hh / 3, hw + 1, 2 * (hh / 3) + 1);
        break;
    case TDirection::Right:
        head << QPoint(box.right(), c.y()) << QPoint(c.x(), box.top())
             << QPoint(c.x(), box.bottom());
        stem = QRect(box.left(), c.y() - hh / 3, hw, 2 * (hh / 3) + 1);
        break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(stem);
    p.drawPolygon(head);
}

void DrawPicture(QPainter& p, const QRect& box)
{
    p.setPen(Ink);
    p.setBrush(Sky);
    p.drawRect(box);
    QPolygon hill;
    hill << QPoint(box.left() + 1, box.bottom())
         << QPoint(box.left() + box.width() / 3, box.center().y())
         << QPoint(box.center().x() + 1, box.bottom() - 2)
         << QPoint(box.right() - 1, box.center().y() - 1) << QPoint(box.right(), box.bottom());
    p.setPen(Qt::NoPen);
    p.setBrush(Hill);
    p.drawPolygon(hill);
    p.setBrush(QColor(250, 220, 60));
    p.drawEllipse(QPoint(box.left() + 3, box.top() + 3), 1, 1);
}

void DrawClipboard(QPainter& p)
{
    p.setPen(Ink);
    p.setBrush(QColor(170, 120, 60));
    p.drawRect(1, 2, 11, 13);
    p.setBrush(Paper);
    p.drawRect(3, 4, 7, 9);
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(4, 1, 5, 2);
}

void DrawFlip(QPainter& p, bool horizontal)
{
    QPolygon first;
    QPolygon second;
    if (horizontal) {
        first << QPoint(6, 3) << QPoint(6, 12) << QPoint(1, 12);
        second << QPoint(9, 3) << QPoint(9, 12) << QPoint(14, 12);
    } else {
        first << QPoint(3, 6) << QPoint(12, 6) << QPoint(12, 1);
        second << QPoint(3, 9) << QPoint(12, 9) << QPoint(12, 14);
    }
    p.setPen(Ink);
    p.setBrush(Arrow);
    p.drawPolygon(first);
    p.setBrush(Paper);
    p.drawPolygon(second);
    p.setPen(QPen(QColor(200, 30, 30), 1, Qt::DashLine));
    if (horizontal) {
        p.drawLine(7, 0, 7, 15);
    } else {
        p.drawLine(0, 7, 15, 7);
    }
}

// A curved arrow turning back to the left (undo); mirrored, to the right (redo).
void DrawTurnArrow(QPainter& p, bool mirrored)
{
    p.save();
    if (mirrored) {
        p.translate(IconSize, 0);
        p.scale(-1, 1);
    }
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF arc(3, 3, 10, 9);
    QPainterPath path;
    path.arcMoveTo(arc, -70);
    path.arcTo(arc, -70, 250);
    p.setPen(QPen(Arrow, 2, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(Arrow);
    p.drawPolygon(QPolygonF({QPointF(0, 7), QPointF(6.5, 7), QPointF(3.25, 12)}));
    p.restore();
}

// Draws the picture of one icon index; false for an index no action uses.
bool DrawIcon(QPainter& p, int index)
{
    switch (index) {
    case 0: // New
        DrawPage(p, 2, 0, 11, 15);
        return true;
    case 1: // Move Up
        DrawArrow(p, TDirection::Up, QRect(2, 1, 12, 14), Arrow);
        return true;
    case 2: // Move Down
        DrawArrow(p, TDirection::Down, QRect(2, 1, 12, 14), Arrow);
        return true;
    case 3: // Clear
        DrawPage(p, 2, 0, 11, 15);
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawLine(4, 4, 11, 11);
        p.drawLine(11, 4, 4, 11);
        return true;
    case 4: // Save
        p.setPen(Ink);
        p.setBrush(QColor(40, 80, 160));
        p.drawRect(1, 1, 13, 13);
        p.setBrush(Paper);
        p.drawRect(4, 1, 7, 5);
        p.setBrush(QColor(190, 190, 190));
        p.drawRect(4, 9, 7, 5);
        return true;
    case 5: // Open
        p.setPen(Ink);
        p.setBrush(QColor(230, 190, 70));
        p.drawRect(0, 4, 13, 10);
        p.drawRect(0, 2, 5, 2);
        p.setBrush(QColor(250, 220, 120));
        p.drawPolygon(QPolygon({QPoint(2, 7), QPoint(15, 7), QPoint(13, 14), QPoint(0, 14)}));
        return true;
    case 7: // Save To Bitmap
        DrawPicture(p, QRect(0, 0, 11, 9));
        DrawArrow(p, TDirection::Down, QRect(8, 7, 7, 8), Arrow);
        return true;
    case 8: // Move Left
        DrawArrow(p, TDirection::Left, QRect(1, 2, 14, 12), Arrow);
        return true;
    case 9: // Move Right
        DrawArrow(p, TDirection::Right, QRect(1, 2, 14, 12), Arrow);
        return true;
    case 10: // Load From Bitmap
        DrawPicture(p, QRect(0, 6, 11, 9));
        DrawArrow(p, TDirection::Up, QRect(8, 0, 7, 8), Arrow);
        return true;
    case 11: // Flip Vertical
        DrawFlip(p, false);
        return true;
    case 12: // Flip Horisontal
        DrawFlip(p, true);
        return true;
    case 14: // Copy
        DrawPage(p, 0, 0, 9, 11);
        DrawPage(p, 5, 4, 9, 11);
        return true;
    case 15: // Paste
        DrawClipboard(p);
        DrawPage(p, 7, 6, 8, 9);
        return true;
    case 18: // Paste From Bitmap
        DrawClipboard(p);
        DrawPicture(p, QRect(6, 7, 9, 8));
        return true;
    case 19: // Copy To Bitmap
        DrawPage(p, 0, 0, 9, 11);
        DrawPicture(p, QRect(5, 6, 10, 9));
        return true;
    case 20: // Undo
        DrawTurnArrow(p, false);
        return true;
    case 21: // Redo
        DrawTurnArrow(p, true);
        return true;
    default:
        return false;
    }
}

} // namespace

QIcon ActionIcon(int index)
{
    static std::array<std::optional<QIcon>, LastIconIndex + 1> cache;
    if (index < 0 || index > LastIconIndex) {
        return QIcon();
    }
    std::optional<QIcon>& icon = cache[static_cast<std::size_t>(index)];
    if (!icon) {
        QPixmap pixmap(IconSize, IconSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        const bool drawn = DrawIcon(painter, index);
        painter.end();
        icon = drawn ? QIcon(pixmap) : QIcon();
    }
    return *icon;
}

} // namespace glyphon
