/*
 * Paints a shaded globe and two arrows into a transparent image and hands it back as a pixmap.
 * Both shapes are placed from one centre, with angles in degrees counter-clockwise from the right.
 * The globe's clip must be undone before the arrows are drawn, as they lie outside it.
 */
#include "reelgather/globe.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace reelgather {

namespace {

constexpr int kSize = 128;
constexpr QPointF kCentre(64.0, 64.0);
constexpr double kGlobeRadius = 40.0;
// An arrow head reaches 10 to either side of the ring, from 43 to 63, which clears the globe's
// edge at 40 and the image's at 64.
constexpr double kRingRadius = 53.0;

QPointF onRing(double degrees, double radius)
{
    const double a = degrees * std::numbers::pi / 180.0;
    // Screen y grows downwards, so the sine is subtracted: 90 degrees lies above the centre.
    return {kCentre.x() + radius * std::cos(a), kCentre.y() - radius * std::sin(a)};
}

void drawGlobe(QPainter &p)
{
    QRadialGradient sea(kCentre - QPointF(14, 14), kGlobeRadius * 1.4);
    sea.setColorAt(0.0, QColor(150, 205, 255));
    sea.setColorAt(0.5, QColor(40, 120, 220));
    sea.setColorAt(1.0, QColor(10, 45, 140));
    p.setPen(QPen(QColor(10, 40, 120), 1.5));
    p.setBrush(sea);
    p.drawEllipse(kCentre, kGlobeRadius, kGlobeRadius);

    QPainterPath globe;
    globe.addEllipse(kCentre, kGlobeRadius, kGlobeRadius);
    p.save();
    p.setClipPath(globe);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 230, 255, 170), 1.2));
    for (double w : {0.0, 0.45, 0.8})  // meridians
        p.drawEllipse(kCentre, kGlobeRadius * w, kGlobeRadius);
    for (double h : {-0.66, -0.33, 0.0, 0.33, 0.66}) {  // parallels
        const double y = kCentre.y() + kGlobeRadius * h;
        // Half the chord at height h: for 0.66 it is 40 * sqrt(1 - 0.4356), about 30. h must stay
        // within -1 to 1.
        const double half = kGlobeRadius * std::sqrt(1.0 - h * h);
        p.drawLine(QPointF(kCentre.x() - half, y), QPointF(kCentre.x() + half, y));
    }
    p.restore();
}

// A green arc from startDeg running clockwise over spanDeg, with its head at the end.
void drawArrow(QPainter &p, double startDeg, double spanDeg)
{
    const QRectF ring(kCentre.x() - kRingRadius, kCentre.y() - kRingRadius, 2 * kRingRadius, 2 * kRingRadius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(20, 140, 40), 9, Qt::SolidLine, Qt::FlatCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise when positive, hence the minus:
    // 165 and 135 become 2640 and -2160.
    p.drawArc(ring, int(startDeg * 16), int(-spanDeg * 16));
    p.setPen(QPen(QColor(90, 210, 90), 4, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(ring, int(startDeg * 16), int(-spanDeg * 16));

    const double endDeg = startDeg - spanDeg;
    const double a = endDeg * std::numbers::pi / 180.0;
    const QPointF along(std::sin(a), std::cos(a));     // clockwise tangent, screen axes
    const QPointF outward(std::cos(a), -std::sin(a));  // away from the centre
    const QPointF base = onRing(endDeg, kRingRadius);
    const QPointF head[3] = {base + along * 13.0, base + outward * 10.0, base - outward * 10.0};
    p.setPen(QPen(QColor(20, 120, 35), 1.5));
    p.setBrush(QColor(40, 170, 60));
    p.drawPolygon(head, 3);
}

}  // namespace

QPixmap drawGlobePicture()
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawGlobe(p);
    // The arrows are half a turn apart: this one ends at 30 and the next starts at -15, leaving a
    // 45 degree gap for the head.
    drawArrow(p, 165.0, 135.0);  // over the top, left to right
    drawArrow(p, -15.0, 135.0);  // under the bottom, right to left
    p.end();
    return QPixmap::fromImage(image);
}

}  // namespace reelgather
