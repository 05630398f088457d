/*
 * Paints the engagement bubble chart from the BubbleChartModel that SetModel stores and every
 * paintEvent reads. A paint draws the title, then maps each bubble, the mean included, into a plot
 * box scaled to the largest X and Y. It draws all discs largest first, then all labels in a second
 * pass, then the empty note. Last come the axis arrows and their captions from Chart3AfterDraw.
 * SetModel and ClearTitle only change the model and ask for a repaint; nothing is drawn outside
 * paintEvent.
 */
#include "viewer/reports/bubble_chart.h"

#include "components/qt_color.h"
#include "platform/text/color.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace wd {

namespace {

// Turns the model's "\r" breaks into "\n" so that boundingRect and drawText break the line there;
// QString::replace works in place, so it edits a copy and the caller's text stays as it was.
QString Lines(const QString &text) {
    QString t = text;
    return t.replace('\r', '\n');
}

// A filled arrow from one point to another: a shaft of width and a head of the given height.
void FillArrow(QPainter &painter, QPointF from, QPointF to, double width, double headHeight) {
    const double dx = to.x() - from.x(), dy = to.y() - from.y();
    const double length = std::hypot(dx, dy);
    // A zero-length arrow has no direction to divide by, so nothing is drawn.
    if (length <= 0)
        return;
    // Unit vectors along and across the arrow; every outline point below is an offset from the
    // shaft ends or the head base along these two.
    const double ux = dx / length, uy = dy / length; // along
    const double px = -uy, py = ux;                  // across
    // The head is capped at the whole length, so a short arrow is all head: length 20 with
    // headHeight 26 puts the head's base at from.
    const double head = std::min(headHeight, length);
    const QPointF base(to.x() - ux * head, to.y() - uy * head);
    // The head's half-width is 1.25 times the full shaft width: width 8 gives a shaft 8 px wide
    // and a head 20 px wide.
    const double half = width / 2, headHalf = width * 1.25;
    // The outline runs up one side of the shaft, out to a head corner, to the tip, back down the
    // other side, and closes at from.
    QPainterPath path;
    path.moveTo(from.x() + px * half, from.y() + py * half);
    path.lineTo(base.x() + px * half, base.y() + py * half);
    path.lineTo(base.x() + px * headHalf, base.y() + py * headHalf);
    path.lineTo(to);
    path.lineTo(base.x() - px * headHalf, base.y() - py * headHalf);
    path.lineTo(base.x() - px * half, base.y() - py * half);
    path.lineTo(from.x() - px * half, from.y() - py * half);
    path.closeSubpath();
    painter.drawPath(path);
}

} // namespace

// The widget fills its background white, and this default title shows until SetModel replaces the
// whole model.
BubbleChartWidget::BubbleChartWidget(QWidget *parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setMinimumSize(320, 240);
    model_.Title << "Application Engagement";
}

// Replaces the whole model, title included; drawing waits for the next paintEvent.
void BubbleChartWidget::SetModel(const BubbleChartModel &model) {
    model_ = model;
    update();
}

// Only the title is emptied; the bubbles and the note stay until the next SetModel.
void BubbleChartWidget::ClearTitle() {
    model_.Title.clear();
    update();
}

// The mean bubble does not count here, so a model holding only a mean still shows the note. The
// model's own note wins over the stock minimum-time text.
QString BubbleChartWidget::EmptyNote() const {
    if (!model_.Bubbles.isEmpty())
        return {};
    return model_.EmptyNote.isEmpty()
               ? tr("No program of the selected users reaches the minimum time in this period.")
               : model_.EmptyNote;
}

// Draws in a fixed order: title, discs, labels, note, and the arrows last, so each layer lies over
// the ones before it.
void BubbleChartWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);

    QFont titleFont = font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    // Title entries are joined with "\r" and then turned into newlines, so each entry is one
    // centred line; the measured box decides where the plot starts.
    const QString title = Lines(model_.Title.join('\r'));
    QRect titleRect =
        painter.boundingRect(rect().adjusted(4, 4, -4, 0), Qt::AlignHCenter | Qt::AlignTop, title);
    painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop, title);

    // The plot keeps room for the arrows on the left and at the bottom.
    const QRectF plot(40, titleRect.bottom() + 12, width() - 70, height() - titleRect.bottom() - 12 - 40);
    // A working copy: the mean joins the bubbles so that it shares their scale and sorting, while
    // the model itself stays unsorted.
    QVector<Bubble> bubbles = model_.Bubbles;
    if (model_.Mean)
        bubbles.push_back(*model_.Mean);
    // A plot 10 px or less in either direction gets no bubbles; only the note and the arrows are
    // drawn.
    if (!bubbles.isEmpty() && plot.width() > 10 && plot.height() > 10) {
        double maxX = 0, maxY = 0;
        for (const Bubble &b : bubbles) {
            maxX = std::max(maxX, b.X);
            maxY = std::max(maxY, b.Y);
        }
        // An all-zero axis gets a maximum of 1, so the divisions in centre stay finite and every
        // bubble sits at the padded origin.
        maxX = maxX > 0 ? maxX : 1;
        maxY = maxY > 0 ? maxY : 1;
        // A bubble of Radius 600 gets a seventh of the plot's shorter side, so a 560x350 plot
        // gives 50 px. The same amount pads each edge, which keeps the largest bubble inside the
        // plot even at the maximum X or Y.
        const double largestPx = std::min(plot.width(), plot.height()) / 7.0;
        const double padX = largestPx, padY = largestPx;
        // X grows to the right and Y grows up from the bottom. With left 40, width 560, pad 50,
        // maxX 20 and X 10, the centre's x is 40 + 50 + 460 * 0.5 = 320.
        auto centre = [&](const Bubble &b) {
            return QPointF(plot.left() + padX + (plot.width() - 2 * padX) * b.X / maxX,
                           plot.bottom() - padY - (plot.height() - 2 * padY) * b.Y / maxY);
        };
        // Largest first so that small bubbles stay visible on top.
        std::stable_sort(bubbles.begin(), bubbles.end(),
                         [](const Bubble &a, const Bubble &b) { return a.Radius > b.Radius; });
        QFont labelFont = font();
        labelFont.setPointSizeF(labelFont.pointSizeF() * 0.9);
        painter.setFont(labelFont);
        // A program of a few minutes still shows as a dot a user can find.
        auto radius = [&](const Bubble &b) { return std::max(8.0, largestPx * b.Radius / 600.0); };
        // All the discs are drawn first and all the labels after, so no later disc covers an
        // earlier label.
        for (const Bubble &b : bubbles) {
            const double r = radius(b);
            const QPointF c = centre(b);
            QColor fill = b.Color;
            // A slightly transparent fill and a darker outline keep overlapping discs apart.
            fill.setAlpha(235);
            painter.setPen(QPen(b.Color.darker(130), 1));
            painter.setBrush(fill);
            painter.drawEllipse(c, r, r);
        }
        for (const Bubble &b : bubbles) {
            const QString label = Lines(b.Label);
            const QPointF c = centre(b);
            // Measures the label centred on the bubble's centre; the 2 px side margin is added
            // before the width is compared with the disc.
            QRectF box =
                painter.boundingRect(QRectF(c.x() - 150, c.y() - 40, 300, 80), Qt::AlignCenter, label);
            box.adjust(-2, 0, 2, 0);
            // A label wider than its bubble goes under it, so the bubble stays in sight.
            if (box.width() > 2 * radius(b))
                box.moveTop(c.y() + radius(b) + 2);
            // A half-opaque white plate behind the text keeps the label readable over the discs
            // under it.
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 190));
            painter.drawRoundedRect(box, 3, 3);
            painter.setPen(Qt::black);
            painter.drawText(box, Qt::AlignCenter, label);
        }
    }
    // The note is checked whether or not bubbles were drawn; EmptyNote is empty whenever there are
    // bubbles, so it only shows on an empty chart.
    if (const QString note = EmptyNote(); !note.isEmpty()) {
        painter.setFont(font());
        painter.setPen(Qt::gray);
        painter.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, note);
    }
    Chart3AfterDraw(painter);
}

// Both arrows follow the widget's bottom and left edges, not the plot's, in a lightened blue.
// Their captions are white text on boxes of the arrow colour, so the caption seems to be cut out
// of the arrow.
void BubbleChartWidget::Chart3AfterDraw(QPainter &painter) const {
    const int w = width(), h = height();
    const QColor color = ToQColor(LightenColor(FromQColor(QColor(64, 64, 192)), 64));
    painter.setPen(QPen(color, 1));
    painter.setBrush(color);
    // The across arrow is 8 px wide and runs 10 px above the bottom; the up arrow is 10 px wide
    // and runs from near the bottom to 10 px below the top.
    FillArrow(painter, QPointF(15, h - 10), QPointF(w - 20, h - 10), 8, 26);
    FillArrow(painter, QPointF(10, h - 14), QPointF(10, 10), 10, 30);

    QFont captionFont = font();
    captionFont.setBold(true);
    painter.setFont(captionFont);
    painter.setPen(Qt::white);
    const QFontMetrics metrics(captionFont);
    const QString across = " Most Hours ";
    // The across caption starts at the widget's middle and is centred vertically on the arrow's
    // line.
    QRect acrossBox(w - w / 2, h - 10 - metrics.height() / 2, metrics.horizontalAdvance(across),
                    metrics.height());
    painter.fillRect(acrossBox, color);
    painter.drawText(acrossBox, Qt::AlignCenter, across);
    const QString up = " Greater Engagement ";
    painter.save();
    // Turns the drawing by -90 degrees about a point on the up arrow a third of the height above
    // the bottom, so the caption reads from bottom to top; save and restore keep the turn out of
    // later drawing.
    painter.translate(10, h - h / 3);
    painter.rotate(-90);
    QRect upBox(0, -metrics.height() / 2, metrics.horizontalAdvance(up), metrics.height());
    painter.fillRect(upBox, color);
    painter.drawText(upBox, Qt::AlignCenter, up);
    painter.restore();
}

} // namespace wd
