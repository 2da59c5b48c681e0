/*
 * Sets the scale of the canvas background from a line drawn over its picture and a length typed
 * for that line. ImageScalerWidget decodes and paints the picture, turns mouse and key events into
 * two end points and emits lineChanged. The dialog answers in refresh, which measures the line in
 * pixels and enables the length field only when there is a line. On accept the length divided by
 * the pixel count becomes the new scale, sent as a command if it differs from the committed one.
 */
#include "widgets/dialogs/ScaleBackgroundDialog.h"

#include "widgets/canvas/CanvasBackgroundDecode.h"

#include "commands/CanvasPropertyCommands.h"
#include "commands/CommandExecutor.h"
#include "models/CommittedObjects.h"
#include "vortan_core/Geometry.h"
#include "vortan_widgets/PositionUnitMapper.h"
#include "zentavo_objects/ArchiveImageData.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int ScalerCrossArm = 15;
constexpr int ScalerRingRadius = 22;

// The picture is painted at the widget's origin without scaling, so whole widget positions serve
// as picture pixels; 10.6 becomes 11.
QPoint scalerRounded(const QPointF &position)
{
    return QPoint(qRound(position.x()), qRound(position.y()));
}

} // namespace

ImageScalerWidget::ImageScalerWidget(QWidget *parent) : QWidget(parent) { }

// Bytes that cannot be decoded leave a null pixmap: paintEvent then draws nothing and the size
// hint is empty. updateGeometry tells the layout that the size hint has changed.
void ImageScalerWidget::setImageData(const QByteArray &bytes)
{
    const CanvasBackgroundDecode::Result decoded = CanvasBackgroundDecode::decode(bytes, QPointF(), 1.0);
    m_image =
        decoded.outcome == CanvasBackgroundDecode::Outcome::Decoded ? QPixmap::fromImage(decoded.image) : QPixmap();
    updateGeometry();
    update();
}

QSize ImageScalerWidget::sizeHint() const
{
    return m_image.size();
}

void ImageScalerWidget::changed()
{
    update();
    emit lineChanged();
}

void ImageScalerWidget::constrainToAxis()
{
    // Saved before the early return, because releasing Shift restores this point even when the
    // line already lay on an axis.
    m_savedEnd = m_end;
    const int dx = m_end.x() - m_start.x();
    const int dy = m_end.y() - m_start.y();
    if (dx == 0 || dy == 0)
        return;
    // The longer side wins: from (10,10) to (50,30) dx is 40 and dy is 20, so the end becomes
    // (50,10). On a tie the signs decide: (30,30) has equal signs and snaps vertically to (10,30),
    // while (30,-10) snaps horizontally to (30,10).
    bool horizontal;
    if (std::abs(dx) != std::abs(dy))
        horizontal = std::abs(dx) > std::abs(dy);
    else
        horizontal = (dx > 0) != (dy > 0);
    m_end = horizontal ? QPoint(m_end.x(), m_start.y()) : QPoint(m_start.x(), m_end.y());
}

void ImageScalerWidget::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, m_image);
    if (m_start == m_end)
        return;
    const int x1 = m_start.x(), y1 = m_start.y(), x2 = m_end.x(), y2 = m_end.y();
    painter.save();
    // Difference keeps the marks visible on light and dark pictures alike.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    QPen pen(Qt::white, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.drawLine(x1, y1 - ScalerCrossArm, x1, y1 + ScalerCrossArm);
    painter.drawLine(x1 - ScalerCrossArm, y1, x1 + ScalerCrossArm, y1);
    // Both corners belong to the QRect, hence the -1: from x1 - 15 to x1 + 14 is 30 pixels, twice
    // the arm.
    painter.drawEllipse(QRect(QPoint(x1 - ScalerCrossArm, y1 - ScalerCrossArm),
                              QPoint(x1 + ScalerCrossArm - 1, y1 + ScalerCrossArm - 1)));
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.drawLine(m_start, m_end);
    // The cross at the end point appears only once the drag is over.
    if (!m_dragging) {
        pen.setStyle(Qt::SolidLine);
        painter.setPen(pen);
        painter.drawLine(x2, y2 - ScalerCrossArm, x2, y2 + ScalerCrossArm);
        painter.drawLine(x2 - ScalerCrossArm, y2, x2 + ScalerCrossArm, y2);
    }
    // Drops the Difference mode along with the pen, so the outer ring is painted in plain white.
    painter.restore();
    painter.setPen(QPen(Qt::white, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRect(QPoint(x1 - ScalerRingRadius, y1 - ScalerRingRadius),
                              QPoint(x1 + ScalerRingRadius - 1, y1 + ScalerRingRadius - 1)));
}

void ImageScalerWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !m_dragging) {
        // Both ends start at the same point, so the line has no length until the mouse moves.
        m_start = m_end = scalerRounded(event->localPos());
        m_dragging = true;
        changed();
    }
    QWidget::mousePressEvent(event);
}

void ImageScalerWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        // Takes the raw position before snapping, so with Shift held the saved end follows the
        // cursor and not the snapped point.
        m_end = scalerRounded(event->localPos());
        if (event->modifiers() & Qt::ShiftModifier)
            constrainToAxis();
        changed();
    }
    QWidget::mouseMoveEvent(event);
}

void ImageScalerWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        // The end stays where the last move put it, snapped or not; the release position is not
        // read.
        m_dragging = false;
        changed();
    }
    QWidget::mouseReleaseEvent(event);
}

void ImageScalerWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // Equal ends mean no line. The event stays accepted, so this Escape does not travel on to the
    // dialog and close it, while keys in the default branch are passed on.
    case Qt::Key_Escape:
        // A drag in progress goes on from the origin.
        m_start = m_end = QPoint();
        update();
        clearFocus();
        emit lineChanged();
        return;
    case Qt::Key_Shift:
        if (m_dragging) {
            constrainToAxis();
            changed();
        }
        return;
    default:
        event->ignore();
        return;
    }
}

void ImageScalerWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift && m_dragging) {
        // Returns to the free end point saved by constrainToAxis, without waiting for the next
        // mouse move.
        m_end = m_savedEnd;
        changed();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void ImageScalerWidget::enterEvent(QEvent *event)
{
    setCursor(Qt::CrossCursor);
    QWidget::enterEvent(event);
}

void ImageScalerWidget::leaveEvent(QEvent *event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}

ScaleBackgroundDialog::ScaleBackgroundDialog(QWidget *parent) : TranslatableWidget(parent)
{
    // The holders stay in scope for the whole constructor because the raw pointers taken from them
    // are read further down.
    const Archive::ConstObjectPtr canvasHolder = ItemModels::committedObject(canvasPropertiesRef);
    const Archive::ConstObjectPtr imageHolder = ItemModels::committedObject(archiveImageDataRef);
    const auto *canvas = canvasHolder.as<CanvasProperties>();
    // Three decimals, or the range's lower end (and short lengths) would round to 0.
    dimensionSpinBox->setDecimals(3);
    dimensionSpinBox->setRange(0.001, 1000.0);
    dimensionSpinBox->setUnitMapper(&PositionUnitMapper::horizontal());
    dimensionSpinBox->setValue(canvas ? canvas->backgroundScale : CanvasProperties().backgroundScale);
    connect(dimensionSpinBox, &PositionSpinBox::valueStepped, this, &ScaleBackgroundDialog::offsetScale);
    const auto *image = imageHolder.as<ArchiveImageData>();
    if (image)
        imageScaler->setImageData(image->data);
    // Without the canvas properties or the background there is nothing to scale.
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(canvas && image);
    connect(imageScaler, &ImageScalerWidget::lineChanged, this, &ScaleBackgroundDialog::refresh);
    // Brings the label, the length field and m_lineLength in line with the widget before the first
    // signal arrives.
    refresh();
}

void ScaleBackgroundDialog::refresh()
{
    const QPoint start = imageScaler->lineStart();
    const QPoint end = imageScaler->lineEnd();
    int n = 0;
    if (start != end)
        n = std::abs(end.x() - start.x()) + std::abs(end.y() - start.y());
    dimensionSpinBox->setEnabled(n > 0);
    m_lineLength = n;
    imagePixelLabel->setText(tr("per %n image pixels", nullptr, n));
}

// A step that would leave the range is dropped, not clamped: one step down from 0.05 would give
// -0.05, so the value stays 0.05.
void ScaleBackgroundDialog::offsetScale(int steps)
{
    const double value = dimensionSpinBox->value() + steps * 0.1;
    if (value >= dimensionSpinBox->minimum() && value <= dimensionSpinBox->maximum())
        dimensionSpinBox->setValue(value);
}

void ScaleBackgroundDialog::accept()
{
    // The scale as it is now: a remote client may have changed it while the dialog was open.
    const Archive::ConstObjectPtr canvasHolder = ItemModels::committedObject(canvasPropertiesRef);
    const auto *canvas = canvasHolder.as<CanvasProperties>();
    // The length test also keeps the division below from dividing by zero. Without a line or
    // canvas properties the dialog closes and changes nothing.
    if (m_lineLength > 0 && canvas) {
        // A length of 2.0 over a line of 40 pixels gives 0.05 per pixel.
        const double scale = dimensionSpinBox->value() / m_lineLength;
        // A scale that is practically unchanged sends no command.
        if (!nearlyEqual(canvas->backgroundScale, scale)) {
            std::unique_ptr<ArchiveCommand> command = std::make_unique<SetCanvasBackgroundScaleCommand>(scale);
            executeCommand(command);
        }
    }
    QDialog::accept();
}
