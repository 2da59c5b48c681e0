#include "vortan_widgets/ToggleControlWidget.h"

#include "zentavo_objects/IconFiles.h"

#include <QMouseEvent>
#include <QPainter>

static QPixmap loadPicture(const char *path)
{
    QPixmap pixmap;
    pixmap.load(hiDpiFilePath(QString::fromLatin1(path)));
    // Drawn at its pixel size: the "@2x" file's ratio from its name is not wanted.
    pixmap.setDevicePixelRatio(1);
    return pixmap;
}

ToggleControlWidget::ToggleControlWidget(int toggleStyle, QWidget *parent)
    : QToolButton(parent), m_toggleStyle(toggleStyle)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (toggleStyle == TileButton) {
        m_off = loadPicture(":/images/style/tile_button_off.png");
        m_disabled = m_off;
        m_on = loadPicture(":/images/style/tile_button_on.png");
    } else if (toggleStyle == SlideSwitch) {
        m_off = loadPicture(":/images/style/tile_slide_off.png");
        m_disabled = loadPicture(":/images/style/tile_slide_off_disabled.png");
        m_on = loadPicture(":/images/style/tile_slide_on.png");
    }
}

ToggleControlWidget::~ToggleControlWidget() = default;

QSize ToggleControlWidget::sizeHint() const
{
    const double scale = logicalDpi() / 96.0;
    return QSize(int(40 * scale), int(20 * scale));
}

QSize ToggleControlWidget::minimumSizeHint() const
{
    return sizeHint();
}

void ToggleControlWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click neither presses nor toggles the button.
    event->accept();
}

void ToggleControlWidget::paintEvent(QPaintEvent *)
{
    if (m_toggleStyle == NoToggle)
        return;
    const QPixmap &picture = isChecked() ? m_on : (isEnabled() ? m_off : m_disabled);
    if (picture.isNull())
        return;
    QPainter painter(this);
    // Drawn at its pixel size, centred in fractional coordinates.
    const QPointF topLeft((width() - picture.width()) / 2.0, (height() - picture.height()) / 2.0);
    painter.drawPixmap(QRectF(topLeft, QSizeF(picture.size())), picture, QRectF(picture.rect()));
}
