/*
 * Implements three tiles that show status: failover, control and camera. Each takes values through
 * updatePropertyValue, keeps what it needs, asks for a repaint and draws in paintContent.
 * FailoverTile and ControlTile keep plain values and mostly compare before they repaint;
 * CameraTile keeps prepared texts, rebuilt when the rate, the multiplier or the language changes,
 * and reads the shutter values while painting. onModelChanged fills these caches again for a new
 * model, and in FailoverTile and CameraTile the order of its steps matters. An offline stage shows
 * one word in place of its content.
 */
#include "pipeline_tiles/StatusTiles.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "os/threads/Clock.h"
#include "vortan_core/Geometry.h"
#include "widgets/style/ZentavoStyle.h"
#include "zentavo_objects/FailoverRole.h"
#include "zentavo_objects/QuentSettings.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// A registered 32-bit enumeration read as a number; 0 when invalid or not convertible.
quint32 enumNumber(const QVariant &value)
{
    if (!value.isValid())
        return 0;
    // A FailoverRole is cast directly; other types go through toUInt. A failed conversion gives 0,
    // the same as no value, so callers cannot tell the two apart.
    if (value.userType() == qMetaTypeId<FailoverRole>())
        return quint32(value.value<FailoverRole>());
    bool ok = false;
    const uint number = value.toUInt(&ok);
    return ok ? number : 0;
}

} // namespace

// -- Failover

FailoverTile::FailoverTile(PropertyWidgetList *propertyWidgets)
    : PipelineTile(propertyWidgets),
      m_sourceOk(loadPixmap(":/images/tiles/failover_source_ok.png")),
      m_sourceMissing(loadPixmap(":/images/tiles/failover_source_missing.png")),
      m_blueIndicator(loadPixmap(":/images/style/tile_indicator_blue.png"))
{
    setObjectName(QStringLiteral("failoverTile"));
    setPropertyId(25);
}

// Each case picks the field to compare; the common tail stores the number and repaints only if it
// differs, so a repeated value causes no repaint. Property 1 is a bool and returns early.
void FailoverTile::updatePropertyValue(int property, const QVariant &value)
{
    quint32 number = 0;
    quint32 *stored = nullptr;
    switch (property) {
    case 0:
        stored = &m_offline;
        number = enumNumber(value);
        break;
    case 1:
        if (value.toBool() != m_failoverEnabled) {
            m_failoverEnabled = value.toBool();
            emit repaintRequested();
        }
        return;
    case 2:
        stored = &m_role;
        number = enumNumber(value);
        break;
    case 10:
        stored = &m_primaryStatus;
        break;
    case 12:
        stored = &m_primarySource;
        break;
    case 14:
        stored = &m_backupStatus;
        break;
    case 16:
        stored = &m_backupSource;
        break;
    default:
        return;
    }
    if (property >= 10)
        number = enumNumber(value);
    if (number != *stored) {
        *stored = number;
        emit repaintRequested();
    }
}

void FailoverTile::onModelChanged()
{
    emit repaintRequested();
    if (!model()) {
        setAction(nullptr);
        return;
    }
    for (int property : {0, 1, 2, 10, 12, 14, 16})
        refreshPropertyValue(property);
    // Comes after the refresh loop because it tests m_offline, which property 0 fills. An offline
    // stage gets no action, and so no indicator.
    setAction(m_offline == 0 ? propertyAction(0) : nullptr);
}

void FailoverTile::paintContent(QPainter *painter, const QRectF &content)
{
    const QPen pen = painter->pen();
    const ZentavoStyle::Colours &colours = ZentavoStyle::colours();
    painter->setPen(colours.white);
    // Offline hides the disabled state, and both hide the role, the source pictures and the tile's
    // own state.
    if (m_offline != 0) {
        drawOfflineText(painter, content);
    } else if (!m_failoverEnabled) {
        painter->setPen(colours.inactiveText);
        painter->drawText(content, Qt::AlignHCenter | Qt::AlignVCenter | Qt::AlignBottom,
                          QCoreApplication::translate("FailoverTile", "Disabled"));
    } else {
        const qreal lineHeight = QFontMetricsF(painter->font()).height();
        painter->drawText(QRectF(content.x(), content.y(), content.width(), lineHeight), Qt::AlignHCenter,
                          m_role != 0 ? QCoreApplication::translate("FailoverTile", "Backup")
                                      : QCoreApplication::translate("FailoverTile", "Primary"));
        const double centreY = content.y() + lineHeight + (content.height() - 2 * lineHeight) / 2;
        const auto drawSource = [&](quint32 status, quint32 source, double centreX) {
            if (status != 2 && status != 3)
                return;
            const QPixmap &image = source == 3 ? m_sourceOk : m_sourceMissing;
            drawPixmap(*painter, centreX - image.width() / 2, centreY - image.height() / 2, image);
        };
        drawSource(m_primaryStatus, m_primarySource, content.x() + content.width() / 4);
        drawSource(m_backupStatus, m_backupSource, content.x() + 3 * content.width() / 4);
        const bool active = ownStatus() == 3;
        painter->setPen(active ? colours.white : colours.blue);
        painter->drawText(QRectF(content.x(), content.y() + content.height() - lineHeight, content.width(), lineHeight),
                          Qt::AlignCenter,
                          active ? QCoreApplication::translate("FailoverTile", "Active")
                                 : QCoreApplication::translate("FailoverTile", "Standby"));
    }
    painter->setPen(pen);
}

// Replaces the base's choice by isChecked: off while failover is disabled, on while ownStatus is
// 3, blue otherwise. paintContent uses the same test for "Active" and "Standby", so keep the two
// alike. paintIndicator asks for the image only when there is an action.
QPixmap FailoverTile::indicatorPixmap() const
{
    if (!m_failoverEnabled)
        return indicatorImage(false);
    return ownStatus() == 3 ? indicatorImage(true) : m_blueIndicator;
}

// -- Control

ControlTile::ControlTile(PropertyWidgetList *propertyWidgets)
    : PipelineTile(propertyWidgets),
      m_ledGreen(pixmapFromFile(QStringLiteral(":/images/style/led_green.png"), 10)),
      m_ledOff(pixmapFromFile(QStringLiteral(":/images/style/led_off.png"), 10)),
      m_ledRed(pixmapFromFile(QStringLiteral(":/images/style/led_red.png"), 10)),
      m_ledWhite(pixmapFromFile(QStringLiteral(":images/style/led_white.png"), 10)),
      m_stackingGreen(loadPixmap(":/images/tiles/stacking_green_13x14.png")),
      m_stackingGrey(loadPixmap(":/images/tiles/stacking_grey_13x14.png")),
      m_stackingRed(loadPixmap(":/images/tiles/stacking_red_13x14.png")),
      m_stackingWhite(loadPixmap(":/images/tiles/stacking_white_13x14.png"))
{
    setObjectName(QStringLiteral("controlTile"));
    setPropertyId(23);
    m_activityTimer.setSingleShot(true);
    // Pairs with the 499 ms limit in ipLed: the timeout asks for the repaint that lets the LED
    // fall back, as no property has to change when a command grows old.
    m_activityTimer.setInterval(500);
    connect(&m_activityTimer, &QTimer::timeout, this, &PipelineTile::repaintRequested);
}

void ControlTile::updatePropertyValue(int property, const QVariant &value)
{
    const auto storeBool = [this, &value](bool &stored) {
        if (value.toBool() != stored) {
            stored = value.toBool();
            emit repaintRequested();
        }
    };
    switch (property) {
    case 2:
        if (m_lastProperty2 != value.toUInt()) {
            m_lastProperty2 = value.toUInt();
            emit repaintRequested();
        }
        break;
    case 3:
        emit repaintRequested();
        break;
    case 9:
        storeBool(m_liveEnabled);
        break;
    case 10:
        storeBool(m_liveReceiving);
        break;
    case 11:
        storeBool(m_ipEnabled);
        break;
    case 23:
        storeBool(m_leaderPresent);
        break;
    case 18:
        // No comparison here: a second command with the same result must light the LED again.
        // start also restarts a running timer, so a run of commands puts off the fallback repaint.
        m_lastIpOk = value.toBool();
        emit repaintRequested();
        m_activityTimer.start();
        break;
    case 20: {
        const StackingMode mode = variantAsEnum<StackingMode>(value).value_or(StackingMode::Disabled);
        if (mode != m_stackingMode) {
            m_stackingMode = mode;
            emit repaintRequested();
        }
        break;
    }
    case 24:
        if (value.toUInt() != m_memberCount) {
            m_memberCount = value.toUInt();
            emit repaintRequested();
        }
        break;
    default:
        break;
    }
}

void ControlTile::onModelChanged()
{
    emit repaintRequested();
    if (!model())
        return;
    m_offline = valueAsBool(0, false);
    for (int property : {2, 3, 10, 11, 9, 18, 20, 23, 24})
        refreshPropertyValue(property);
}

// Green or red for the result of a recent command, else white or off for whether IP is enabled. At
// clock 10000 a stamp of 9600 is 400 ms old and lights the result; 9500 is 500 ms old and does
// not. A stamp that does not convert counts as 0, so the age is then the clock's own value.
QPixmap ControlTile::ipLed() const
{
    const QVariant stamp = modelValue(19);
    bool ok = false;
    const qulonglong stampMs = stamp.toULongLong(&ok);
    // Unsigned: a time stamp in the future gives a large difference, not a recent command.
    if (monotonicMs() - (ok ? stampMs : 0) <= 499)
        return m_lastIpOk ? m_ledGreen : m_ledRed;
    return m_ipEnabled ? m_ledWhite : m_ledOff;
}

QPixmap ControlTile::liveLed() const
{
    if (m_liveEnabled)
        return m_liveReceiving ? m_ledGreen : m_ledRed;
    return m_ledOff;
}

QString ControlTile::stackingText() const
{
    if (m_stackingMode == StackingMode::Member)
        return m_leaderPresent ? QCoreApplication::translate("ControlTile", "Stacking")
                               : QCoreApplication::translate("ControlTile", "No Leader");
    return stackingModeName(int(m_stackingMode));
}

void ControlTile::paintContent(QPainter *painter, const QRectF &content)
{
    if (m_offline) {
        drawOfflineText(painter, content);
        return;
    }
    const QPen pen = painter->pen();
    const ZentavoStyle::Colours &colours = ZentavoStyle::colours();
    const QFontMetricsF metrics(painter->font());
    const qreal lineHeight = metrics.height();
    const double u = dpiScaled(1);
    const QString ip = QCoreApplication::translate("ControlTile", "IP");
    const QString live = QCoreApplication::translate("ControlTile", "Live");
    const qreal wIp = metrics.horizontalAdvance(ip);
    const qreal wLive = metrics.horizontalAdvance(live);
    // Stands for both LEDs in the centring and the vertical placement, so the LED images need one
    // common size.
    const QSizeF led = m_ledOff.size();

    // The row is LED, IP, LED, Live with three gaps of one unit. With x 3, width 70, LEDs 10 wide,
    // words 10 and 20 wide and a unit of 1, the row is 53 wide and runs from 11.5 to 64.5.
    double x = content.x() + (content.width() - (2 * led.width() + wLive + wIp + 3 * u)) / 2;
    const QPixmap ipPixmap = ipLed();
    drawPixmap(*painter, x, content.y() + (lineHeight - led.height()) / 2, ipPixmap);
    x += ipPixmap.width() + u;
    painter->setPen(m_ipEnabled ? colours.white : colours.inactiveText);
    painter->drawText(QRectF(x, content.y(), wIp, lineHeight), Qt::AlignLeft, ip);
    x += wIp + u;
    const QPixmap livePixmap = liveLed();
    drawPixmap(*painter, x, content.y() + (lineHeight - led.height()) / 2, livePixmap);
    x += livePixmap.width() + u;
    painter->setPen(m_liveEnabled ? colours.white : colours.inactiveText);
    painter->drawText(QRectF(x, content.y(), wLive, lineHeight), Qt::AlignLeft, live);

    const double y1 = content.y() + lineHeight + u;
    painter->setPen(colours.separator);
    painter->drawLine(QPointF(int(content.x() + 2 * u), int(y1)),
                      QPointF(int(content.x() + content.width() - 2 * u), int(y1)));

    const double y2 = y1 + 2 * u;
    const QString text = stackingText();
    const bool member = m_stackingMode == StackingMode::Member;
    const QPixmap &icon = member ? (m_leaderPresent ? m_stackingGreen : m_stackingRed)
                                 : (m_stackingMode == StackingMode::Leader ? m_stackingWhite : m_stackingGrey);
    const qreal textWidth = metrics.horizontalAdvance(text);
    x = content.x() + (content.width() - (icon.width() + textWidth + u)) / 2;
    drawPixmap(*painter, x, y2, icon);
    painter->setPen(m_stackingMode == StackingMode::Disabled ? colours.inactiveText : colours.white);
    painter->drawText(QRectF(x + icon.width() + u, y2, textWidth, lineHeight), Qt::AlignLeft, text);
    if (m_stackingMode != StackingMode::Disabled) {
        painter->setPen(colours.white);
        painter->drawText(QRectF(content.x(), y2 + lineHeight, content.width(), lineHeight), Qt::AlignCenter,
                          QCoreApplication::translate("ControlTile", "%1 Members").arg(m_memberCount));
    }
    painter->setPen(pen);
}

// -- Camera

namespace {

// One bar of the clapper: near black with light grey diagonal stripes.
void drawClapperBar(QPainter &painter, double width, double height)
{
    painter.save();
    // The stripes run past the bar with their square caps; the clip cuts them at its edges.
    painter.setClipRect(QRectF(0, 0, width, height));
    painter.fillRect(QRectF(0, 0, width, height), ZentavoStyle::colours().nearBlack);
    painter.setPen(QPen(ZentavoStyle::colours().lightGrey, dpiScaled(4), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Horizontal width of a 45 degree stripe 4 units thick, about 5.66 units. Stepping by 2 * s
    // makes stripes and gaps equally wide; a bar of 66 units gets five lines, the first at about
    // 10.83 and the last at about 56.08.
    const double s = std::sqrt(2.0) * dpiScaled(4);
    for (double x = dpiScaled(8) + s / 2; x < width; x += 2 * s)
        painter.drawLine(QPointF(x, height), QPointF(x + height, 0));
    painter.restore();
}

QPixmap clapperPixmap()
{
    const double w = dpiScaled(66);
    const double h = dpiScaled(5);
    const double degrees = M_PI / 180;
    // Bounding box of the level bar plus the one tilted by 3.375 degrees; 86.625 is 90 - 3.375.
    // With a unit of 1 pixel the sums are about 66.29 and 13.88, so the pixmap is 67 by 14.
    QPixmap pixmap(int(std::ceil(h * std::cos(86.625 * degrees) + w)),
                   int(std::ceil(w * std::sin(3.375 * degrees) + h + h * std::sin(86.625 * degrees))));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The origin moves to the top-left corner of the lower bar, the hinge for the upper one. The
    // spare width at the left takes the corner that the tilt pushes out.
    painter.translate(pixmap.width() - w, pixmap.height() - h);
    drawClapperBar(painter, w, h);
    painter.rotate(-3.375);
    // The flip makes the second bar grow upwards from the hinge with its stripes leaning the other
    // way. It has to follow the rotation: the other way round, the bar would tip down into the
    // lower one.
    painter.scale(1, -1);
    drawClapperBar(painter, w, h);
    return pixmap;
}

} // namespace

CameraTile::CameraTile(PropertyWidgetList *propertyWidgets)
    : StackingTile(propertyWidgets),
      m_clapper(clapperPixmap()),
      m_textPen(ZentavoStyle::colours().inactiveText),
      m_warningPen(ZentavoStyle::colours().errorRed),
      m_dividerPen(ZentavoStyle::colours().separator)
{
    setObjectName(QStringLiteral("cameraTile"));
    setPropertyId(31);
}

QString CameraTile::title() const
{
    return QCoreApplication::translate("CameraTile", "Camera");
}

void CameraTile::repaintUnlessOffline()
{
    // While offline, paintContent shows none of these values. Callers still update their texts,
    // and property 4 repaints on its own account.
    if (!valueAsBool(4, false))
        emit repaintRequested();
}

int CameraTile::shutterMode() const
{
    return int(variantAsEnum<QuentMode>(modelValue(26)).value_or(QuentMode::None));
}

void CameraTile::updateRateText(double rate)
{
    // The unit is dropped when a multiplier is shown: 59.94 gives "59.94fps" alone, but "59.94"
    // beside "x2".
    const bool unit = !(m_multiplied && m_multiplierVisible);
    QString text = QString::number(rate, 'f', 2);
    if (unit)
        text += QCoreApplication::translate("CameraTile", "fps");
    m_rateText = plainText(text, tileFont());
    repaintUnlessOffline();
}

void CameraTile::updatePropertyValue(int property, const QVariant &value)
{
    switch (property) {
    case 4:
        emit repaintRequested();
        break;
    case 13:
        updateRateText(value.toDouble());
        break;
    case 23: {
        // No value means a factor of 1, not the 0 that toUInt would give.
        const uint multiplier = value.isValid() ? value.toUInt() : 1;
        m_multiplierText = plainText(QStringLiteral("x") + QString::number(multiplier), tileFont());
        // Going past 1 or back adds or drops the unit, so the rate text is rebuilt; from 2 to 3
        // only the multiplier text changes. m_multiplied is set first because updateRateText reads
        // it.
        if ((multiplier > 1) != m_multiplied) {
            m_multiplied = multiplier > 1;
            if (m_multiplierVisible)
                updateRateText(valueAsDouble(13, 0));
        }
        repaintUnlessOffline();
        break;
    }
    case 25:
    case 26:
        repaintUnlessOffline();
        break;
    case 28:
        // shutterText reads property 28 only in mode 1 and property 30 only in mode 2, so a change
        // in another mode needs no repaint.
        if (shutterMode() == 1)
            repaintUnlessOffline();
        break;
    case 30:
        if (shutterMode() == 2)
            repaintUnlessOffline();
        break;
    default:
        StackingTile::updatePropertyValue(property, value);
        break;
    }
}

void CameraTile::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    if (property == 13) {
        repaintUnlessOffline();
    } else if (property == 23) {
        const bool visible = flags & AbstractPropertyModel::Visible;
        if (visible != m_multiplierVisible) {
            m_multiplierVisible = visible;
            if (m_multiplied)
                updateRateText(valueAsDouble(13, 0));
        }
    }
}

void CameraTile::onModelChanged()
{
    // The multiplier goes first, so m_multiplied is current when the rate text is built; the flags
    // then rebuild it if the visibility differs.
    refreshPropertyValue(23);
    refreshPropertyValue(13);
    updatePropertyFlags(23, propertyFlags(23));
    emit repaintRequested();
}

void CameraTile::retranslate()
{
    // A rate shown with a multiplier has no translated unit, so it needs no rebuilding.
    if (!m_multiplied || !m_multiplierVisible)
        updateRateText(valueAsDouble(13, 0));
    emit repaintRequested();
}

QString CameraTile::shutterText() const
{
    const std::optional<QuentViewer> viewer = variantAsEnum<QuentViewer>(modelValue(25));
    const int mode = shutterMode();
    if (!viewer || *viewer != QuentViewer::Camera)
        return QString();
    // A value of 48 reads "1/48.000" in mode 1, and 180 reads "180.000" with a degree sign in mode
    // 2. Other modes give an empty text, and paintContent then leaves the whole box to the rate.
    if (mode == 1)
        return QStringLiteral("1/") + QString::number(valueAsDouble(28, 0), 'f', 3);
    if (mode == 2)
        return QString::number(valueAsDouble(30, 0), 'f', 3) + QChar(0x00B0);
    return QString();
}

void CameraTile::paintRateLine(QPainter *painter, const QRectF &r)
{
    painter->setPen(propertyFlags(13) & AbstractPropertyModel::Warning ? m_warningPen : m_textPen);
    if (!m_multiplied) {
        painter->drawStaticText(alignRectF(Qt::AlignCenter, m_rateText.size(), r).topLeft(), m_rateText);
        return;
    }
    const double total = m_rateText.size().width() + m_multiplierText.size().width();
    // Spare width after both texts and a gap of 3 units; a quarter of it goes to each side. In a
    // width of 64, texts of 40 and 12 leave 9, so the area shrinks by 2.25 on each side. Negative
    // means no room, and the full width is used.
    const double c = r.width() - (dpiScaled(3) + total);
    const QRectF area = c < 0 ? r : r.adjusted(c / 4, 0, -c / 4, 0);
    const QRectF rate = alignRectF(Qt::AlignLeft | Qt::AlignVCenter, m_rateText.size(), area);
    const QRectF multiplier = alignRectF(Qt::AlignRight | Qt::AlignVCenter, m_multiplierText.size(), area);
    painter->drawStaticText(rate.topLeft(), m_rateText);
    painter->setPen(m_textPen);
    painter->drawStaticText(multiplier.topLeft(), m_multiplierText);
    painter->setPen(m_dividerPen);
    const double x = std::floor((rate.right() + multiplier.left()) / 2);
    painter->drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
}

void CameraTile::paintContent(QPainter *painter, const QRectF &content)
{
    if (valueAsBool(4, false)) {
        drawOfflineText(painter, content);
        return;
    }
    painter->save();
    // The static texts were prepared with this font, and paintRateLine places them by their
    // prepared sizes.
    painter->setFont(tileFont());
    painter->translate(0, -dpiScaled(2));
    const double w = dpiScaled(66);
    const double h = dpiScaled(30);
    const double left = content.x() + (content.width() - w) / 2;
    // The right edges line up; the clapper is slightly wider than 66 units, so it juts out at the
    // left.
    drawPixmap(*painter, left + w - m_clapper.width(), content.y(), m_clapper);
    const QRectF box(left, content.y() + m_clapper.height(), w, h);
    painter->fillRect(box, ZentavoStyle::colours().darkGrey);
    const double u = dpiScaled(1);
    const QRectF inner = box.adjusted(u, u, -u, -u);
    const QString shutter = shutterText();
    if (!shutter.isEmpty()) {
        // Two equal rows with 3 units between them: 28 units inside give rows of 12.5, and the
        // divider at 14 falls into the gap.
        const double half = (inner.height() - dpiScaled(3)) / 2;
        paintRateLine(painter, QRectF(inner.x(), inner.y(), inner.width(), half));
        painter->setPen(m_textPen);
        painter->drawText(QRectF(inner.x(), inner.y() + inner.height() - half, inner.width(), half), Qt::AlignCenter,
                          shutter);
        painter->setPen(m_dividerPen);
        const double y = std::floor(inner.y() + inner.height() / 2);
        painter->drawLine(QPointF(inner.x(), y), QPointF(inner.x() + inner.width(), y));
    } else {
        paintRateLine(painter, inner);
    }
    painter->restore();
}
