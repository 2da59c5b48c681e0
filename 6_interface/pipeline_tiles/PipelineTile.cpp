/*
 * Paints a tile in a fixed order and gives subclasses typed reads of model values. paint draws the
 * background, then the title, whose height decides where the content area starts, and the
 * indicator last, on top. Title, content and indicator are virtual steps, so a subclass can
 * replace one and keep the order. An action, where set, drives the title colour, the indicator and
 * the double click, and its toggled signal leads back to repaintRequested. StackingTile stores
 * nothing and reads its model again whenever the badge is painted.
 */
#include "pipeline_tiles/PipelineTile.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "appengine/selection/PropertyWidgetList.h"
#include "platform_definitions/PlatformDefinition.h"
#include "widgets/style/ZentavoStyle.h"
#include "zentavo_objects/StackingTypes.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <qdrawutil.h>

namespace {

// The key is the pointer, not the text, so pass string literals only: a reused buffer with a new
// path would find the old picture. The returned reference stays valid as more entries come in,
// because a std::map does not move its elements.
const QPixmap &sharedPixmap(const char *path)
{
    // One entry per distinct path literal; the map lives as long as the process.
    static std::map<const char *, QPixmap> pixmaps;
    auto found = pixmaps.find(path);
    if (found == pixmaps.end())
        found = pixmaps.emplace(path, hiDpiPixmap(QString::fromLatin1(path))).first;
    return found->second;
}

// Rounds the edges, not the width. QRect's bottom-right corner is inclusive, hence the - 1: with a
// unit of 1 pixel, x 10 and width 20 give left 9 and right 30, which is 22 pixels wide.
QRect grownRect(const QRectF &picture)
{
    const double unit = dpiScaled(1);
    return QRect(
        QPoint(qRound(picture.x() - unit), qRound(picture.y() - unit)),
        QPoint(qRound(picture.x() + picture.width() + unit) - 1, qRound(picture.y() + picture.height() + unit) - 1));
}

} // namespace

PipelineTile::PipelineTile(PropertyWidgetList *propertyWidgets)
    : m_propertyWidgets(propertyWidgets), m_font(sharedTileFont())
{
    m_font.setCapitalization(QFont::AllUppercase);
    if (propertyWidgets)
        connect(propertyWidgets, &PropertyWidgetList::changed, this, &PipelineTile::repaintRequested);
}

PipelineTile::~PipelineTile() = default;

const QFont &PipelineTile::sharedTileFont()
{
    static const QFont font = [] {
        QFont font(QStringLiteral("FreeSans"), 9, 75, false);
        // Without FreeSans installed the toolkit's matching picks a sans-serif face.
        font.setStyleHint(QFont::SansSerif);
        return font;
    }();
    return font;
}

void PipelineTile::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit stateChanged(enabled);
}

bool PipelineTile::isChecked() const
{
    return m_action && m_action->isChecked();
}

QString PipelineTile::title() const
{
    return model() ? model()->title() : QString();
}

void PipelineTile::setAction(QAction *action)
{
    if (action == m_action)
        return;
    // Dropped first, or the earlier action would go on repainting this tile. Disconnecting an
    // empty or already dead connection does nothing.
    disconnect(m_actionConnection);
    m_action = action;
    if (action)
        m_actionConnection = connect(action, &QAction::toggled, this, &PipelineTile::repaintRequested);
}

QSizeF PipelineTile::size() const
{
    return QSizeF(dpiScaled(isSquare() ? 76 : 106), dpiScaled(76));
}

QRectF PipelineTile::contentRect() const
{
    const double margin = dpiScaled(3);
    return QRectF(QPointF(0, 0), size()).adjusted(margin, margin, -margin, -margin);
}

void PipelineTile::paint(QPainter *painter)
{
    const bool open = m_propertyWidgets && m_propertyWidgets->contains(m_propertyId);
    const char *background = isSquare()
        ? (open ? ":/images/style/tile_square_selected.png" : ":/images/style/tile_square_unselected.png")
        : (open ? ":/images/style/tile_rect_selected.png" : ":/images/style/tile_rect_unselected.png");
    const QSizeF tileSize = size();
    painter->drawPixmap(QRectF(QPointF(0, 0), tileSize), sharedPixmap(background), QRectF());

    const qreal titleHeight = paintTitle(painter);
    const double margin = dpiScaled(3);
    // The 12 units leave room for the indicator image, which the default paintIndicator skips
    // without an action. With a unit of 1 pixel, a title 14 high and an action, the content starts
    // at 17 and is 76 - 14 - 3 - 12 = 47 high.
    const double bottom = m_action ? dpiScaled(12) : margin;
    paintContent(painter,
                 QRectF(margin, titleHeight + margin, tileSize.width() - 2 * margin,
                        tileSize.height() - titleHeight - margin - bottom));
    paintIndicator(painter);
}

void PipelineTile::activate()
{
    if (m_action && m_action->isEnabled())
        m_action->activate(QAction::Trigger);
}

qreal PipelineTile::paintTitle(QPainter *painter)
{
    return drawTitle(painter, contentRect(), Qt::TextWordWrap | Qt::AlignTop | Qt::AlignHCenter).height();
}

QRectF PipelineTile::titleBoundingRect() const
{
    // Like QPainter::drawText, no rectangle for no text.
    if (title().isEmpty())
        return QRectF();
    // Same rectangle, flags and font as paintTitle and drawTitle; change them together, or the
    // measured title no longer matches the drawn one.
    return QFontMetricsF(m_font).boundingRect(contentRect(), Qt::TextWordWrap | Qt::AlignTop | Qt::AlignHCenter,
                                              title());
}

QRectF PipelineTile::drawTitle(QPainter *painter, const QRectF &rect, int flags) const
{
    // Font and pen are put back because paint goes on to paintContent, where tiles such as
    // FailoverTile measure and write with the painter's own font.
    const QFont font = painter->font();
    const QPen pen = painter->pen();
    painter->setFont(m_font);
    painter->setPen(isChecked() ? ZentavoStyle::colours().white : ZentavoStyle::colours().inactiveText);
    QRectF bounds;
    // An empty title leaves bounds empty, so paintTitle returns 0 and the content moves up to the
    // margin.
    painter->drawText(rect, flags, title(), &bounds);
    painter->setFont(font);
    painter->setPen(pen);
    return bounds;
}

QRectF PipelineTile::drawOfflineText(QPainter *painter, const QRectF &rect) const
{
    const QPen pen = painter->pen();
    painter->setPen(ZentavoStyle::colours().white);
    QRectF bounds;
    painter->drawText(rect, Qt::AlignBottom | Qt::AlignHCenter, QCoreApplication::translate("PipelineTile", "Offline"),
                      &bounds);
    painter->setPen(pen);
    return bounds;
}

void PipelineTile::paintIndicator(QPainter *painter)
{
    if (!m_action)
        return;
    const QPixmap pixmap = indicatorPixmap();
    const QSizeF tileSize = size();
    drawPixmap(*painter, (tileSize.width() - pixmap.width()) / 2, tileSize.height() - pixmap.height() - dpiScaled(2),
               pixmap);
}

QPixmap PipelineTile::indicatorPixmap() const
{
    return indicatorImage(isChecked());
}

QPixmap PipelineTile::indicatorImage(bool on)
{
    return sharedPixmap(on ? ":/images/style/tile_indicator_on.png" : ":/images/style/tile_indicator_off.png");
}

QPixmap PipelineTile::loadPixmap(const char *path)
{
    // Unlike sharedPixmap this keeps nothing in the map, so tiles load their images once and hold
    // them as members.
    return path ? QPixmap(hiDpiFilePath(QString::fromLatin1(path))) : QPixmap();
}

QStaticText PipelineTile::plainText(const QString &text, const QFont &font)
{
    QStaticText result(text);
    result.setTextFormat(Qt::PlainText);
    // Lays the text out now; draw it with the same font, since QStaticText has to lay it out again
    // for another.
    result.prepare(QTransform(), font);
    return result;
}

QPixmap PipelineTile::recessPixmap(int size)
{
    switch (size) {
    case 20:
        return sharedPixmap(":/images/tiles/tile_recess_20.png");
    case 64:
        return sharedPixmap(":/images/tiles/tile_recess_64.png");
    default:
        return sharedPixmap(":/images/tiles/tile_recess_96.png");
    }
}

void PipelineTile::drawRecess(QPainter *painter, const QPixmap &frame, const QRectF &picture)
{
    if (frame.isNull())
        return;
    const int margin = qRound(dpiScaled(1));
    const QMargins margins(margin, margin, margin, margin);
    qDrawBorderPixmap(painter, grownRect(picture), margins, frame, frame.rect(), margins);
}

bool PipelineTile::valueAsBool(int property, bool defaultValue) const
{
    QVariant value = modelValue(property);
    if (!value.isValid())
        return defaultValue;
    if (value.userType() == QMetaType::Bool)
        return value.toBool();
    return value.convert(QMetaType::Bool) && value.toBool();
}

double PipelineTile::valueAsDouble(int property, double defaultValue) const
{
    QVariant value = modelValue(property);
    if (!value.isValid())
        return defaultValue;
    if (value.userType() == QMetaType::Double)
        return value.toDouble();
    return value.convert(QMetaType::Double) ? value.toDouble() : 0.0;
}

std::pair<quint8, quint8> PipelineTile::valueAsLoopCableRedundancyState(int property, quint8 defaultFirst) const
{
    QVariant value = modelValue(property);
    if (!value.isValid())
        return {defaultFirst, 1};
    const int type = qMetaTypeId<LoopCableRedundancyState>();
    if (value.userType() != type && !value.convert(type))
        return {0, 0};
    const LoopCableRedundancyState state = value.value<LoopCableRedundancyState>();
    // A state that tests empty gives (0, 0), the same as a failed conversion, so the second byte
    // is what tells a real 0 from none.
    return state ? std::pair<quint8, quint8>(quint8(*state), 1) : std::pair<quint8, quint8>(0, 0);
}

void StackingTile::updatePropertyValue(int property, const QVariant &)
{
    // Nothing is stored: paintIndicator reads these values from the model when the repaint comes.
    if (property >= 1 && property <= 3)
        emit repaintRequested();
}

void StackingTile::paintIndicator(QPainter *painter)
{
    PipelineTile::paintIndicator(painter);
    const std::optional<StackingMode> mode = variantAsEnum<StackingMode>(modelValue(1));
    if (!mode || *mode == StackingMode::Disabled)
        return;
    // A leader's badge follows property 2, that of any other enabled mode property 3; a missing
    // value shows the off badge.
    const bool on = valueAsBool(*mode == StackingMode::Leader ? 2 : 3, false);
    const QPixmap &badge =
        sharedPixmap(on ? ":/images/style/stacking_on_13x12.png" : ":/images/style/stacking_off_13x12.png");
    const QRectF rect = contentRect();
    // With a unit of 1 pixel the content rectangle of a square tile ends at 73, so a 13 by 12
    // badge lands at (60, 61).
    drawPixmap(*painter, rect.right() - badge.width(), rect.bottom() - badge.height(), badge);
}
