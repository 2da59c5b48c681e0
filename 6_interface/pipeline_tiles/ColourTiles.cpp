/*
 * Keeps the settings of the colour stages in members and draws them as small pictures. A property
 * change reaches updatePropertyValue, which picks the member by property number, stores the value
 * and asks for a repaint; paintContent then draws from the members. The curves tile differs in
 * reading its curve model at paint time, and the LUT tile prepares two pixmaps ahead, so that
 * painting only chooses between them. When the model changes, onModelChanged asks again for the
 * properties the picture needs, so a property added to a picture has to be handled in both
 * methods.
 */
#include "pipeline_tiles/ColourTiles.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "vortan_widgets/AbstractCurveModel.h"
#include "widgets/style/ZentavoStyle.h"
#include "zentavo_objects/ColourLutColourCorrector.h"
#include "zentavo_objects/ColourLutData.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Gives an invalid QColor when the variant neither holds a colour nor converts to one, so callers
// can compare and store the result without an error path of their own.
QColor colourValue(const QVariant &value)
{
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    QVariant converted = value;
    return converted.convert(QMetaType::QColor) ? converted.value<QColor>() : QColor();
}

// Cuts off the fraction before clamping: 77.3 gives 77, 300 gives 255 and -4 gives 0.
int toByte(double value)
{
    return std::clamp(int(value), 0, 255);
}

} // namespace

ColourReplaceTile::ColourReplaceTile(PropertyWidgetList *propertyWidgets) : StackingTile(propertyWidgets)
{
    setObjectName(QStringLiteral("colourReplaceTile"));
    setPropertyId(13);
}

void ColourReplaceTile::updatePropertyValue(int property, const QVariant &value)
{
    StackingTile::updatePropertyValue(property, value);
    // The base class has already been given the value, so numbers other than 8 (source) and 9
    // (target) need nothing more here.
    if (property != 8 && property != 9)
        return;
    QColor &stored = property == 8 ? m_source : m_target;
    const QColor colour = colourValue(value);
    if (colour != stored) {
        stored = colour;
        emit repaintRequested();
    }
}

void ColourReplaceTile::onModelChanged()
{
    // Without a model the two colours keep their last values, since nothing here resets them.
    emit repaintRequested();
    if (model()) {
        refreshPropertyValue(8);
        refreshPropertyValue(9);
    }
    setAction(propertyAction(0));
}

void ColourReplaceTile::paintContent(QPainter *painter, const QRectF &content)
{
    const QPixmap frame = recessPixmap(20);
    const double gap = dpiScaled(8);
    // Centres the two frames and the gap as one group: with a content width of 100, frames 22 wide
    // and a gap of 8, it starts (100 - 44 - 8) / 2 = 24 from the left edge.
    const double x = content.x() + (content.width() - 2 * frame.width() - gap) / 2;
    drawPixmap(*painter, x, content.y(), frame);
    drawPixmap(*painter, x + frame.width() + gap, content.y(), frame);
    painter->fillRect(QRectF(x + 1, content.y() + 1, 20, 20), m_source);
    painter->fillRect(QRectF(x + frame.width() + gap + 1, content.y() + 1, 20, 20), m_target);
}

ColourCorrectTile::ColourCorrectTile(PropertyWidgetList *propertyWidgets) : StackingTile(propertyWidgets)
{
    setObjectName(QStringLiteral("colourCorrectTile"));
    setPropertyId(14);
}

QString ColourCorrectTile::title() const
{
    return QCoreApplication::translate("ColourCorrectTile", "14-Way CC");
}

void ColourCorrectTile::updatePropertyValue(int property, const QVariant &value)
{
    StackingTile::updatePropertyValue(property, value);
    // Properties 4 to 45 are 14 vectors of three values each, in vector order. Property 12 gives
    // vector 8 / 3 = 2 and bit 8 % 3 = 2, so the mask 4; property 45 gives vector 13, the last.
    // The check keeps the index inside m_vectors.
    if (property < 4 || property > 45)
        return;
    const int vector = (property - 4) / 3;
    const quint8 bit = quint8(1 << ((property - 4) % 3));
    // Only zero or not zero is kept. Clearing one bit leaves the vector lit while either of its
    // other two values is still not 0.
    if (value.toInt() != 0)
        m_vectors[vector] |= bit;
    else
        m_vectors[vector] &= quint8(~bit);
    emit repaintRequested();
}

void ColourCorrectTile::onModelChanged()
{
    emit repaintRequested();
    if (model()) {
        for (int property = 4; property <= 45; ++property)
            refreshPropertyValue(property);
    }
    setAction(propertyAction(0));
}

void ColourCorrectTile::paintContent(QPainter *painter, const QRectF &content)
{
    painter->save();
    const double h = content.height() - 4;
    const QPointF centre(content.x() + content.width() / 2, content.y() + 2 + h / 2);
    const double r = dpiScaled(3);
    // Lets the dots overhang h by r / 2 at each end, within the margin of 2. With a content height
    // of 44 and r = 3, h is 40 and the radius 18.5, so the dots reach 21.5 from a centre that lies
    // 22 below the top.
    const double radius = (h - r) / 2;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    for (int k = 0; k < 12; ++k) {
        const int hue = 30 * k;
        // One set bit of the three is enough to light the dot; an unchanged vector keeps its hue
        // at a quarter of the brightness, so the ring stays readable.
        painter->setBrush(QColor::fromHsv(hue, 255, m_vectors[2 + k] ? 255 : 64, 255));
        const double angle = hue * M_PI / 180;
        // Sine for x and minus cosine for y put hue 0 at the top and run clockwise, as y grows
        // downwards: hue 90 lies to the right of the centre.
        painter->drawEllipse(QPointF(centre.x() + radius * std::sin(angle), centre.y() - radius * std::cos(angle)), r,
                             r);
    }
    const ZentavoStyle::Colours &colours = ZentavoStyle::colours();
    if (m_vectors[0]) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colours.white);
    } else {
        painter->setPen(colours.nearBlack);
        painter->setBrush(QColor(64, 64, 64));
    }
    painter->drawEllipse(QPointF(centre.x(), centre.y() - (r + 1)), r, r);
    // The black dot cannot show its state by its fill, so its outline does: white when vector 1 is
    // changed, grey when it is not.
    painter->setBrush(Qt::black);
    painter->setPen(m_vectors[1] ? QColor(255, 255, 255) : QColor(64, 64, 64));
    painter->drawEllipse(QPointF(centre.x(), centre.y() + r + 1), r, r);
    painter->restore();
}

ColourCurvesTile::ColourCurvesTile(PropertyWidgetList *propertyWidgets) : StackingTile(propertyWidgets)
{
    setObjectName(QStringLiteral("colourCurvesTile"));
    setPropertyId(15);
}

QString ColourCurvesTile::title() const
{
    return QCoreApplication::translate("ColourCurvesTile", "Curves");
}

void ColourCurvesTile::setCurveModel(AbstractCurveModel *curves)
{
    // The old model is disconnected first, or it would go on repainting this tile after being
    // replaced. m_curves is a QPointer, so a model deleted elsewhere reads as null here and in
    // paintContent.
    if (m_curves)
        disconnect(m_curves, nullptr, this, nullptr);
    m_curves = curves;
    if (curves) {
        connect(curves, &AbstractCurveModel::curveCountChanged, this, &PipelineTile::repaintRequested);
        connect(curves, &AbstractCurveModel::curveChanged, this, &PipelineTile::repaintRequested);
    }
    onModelChanged();
}

void ColourCurvesTile::onModelChanged()
{
    emit repaintRequested();
    setAction(propertyAction(0));
}

void ColourCurvesTile::paintContent(QPainter *painter, const QRectF &content)
{
    const QRectF box(content.x() + (content.width() - dpiScaled(66)) / 2, content.y() + dpiScaled(1), dpiScaled(66),
                     dpiScaled(38));
    // Drawn before the null check, so a tile without a curve model still shows its empty recess.
    drawRecess(painter, recessPixmap(64), box);
    if (!m_curves)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Moves lines that are one wide onto pixel centres; without it antialiasing would spread a
    // straight line over two rows of pixels.
    painter->translate(0.5, 0.5);
    // A QRect made from two points includes both. At scale 1 a box starting at x = 10 gives
    // columns 10 to 74, which is 65 wide, one less than the box.
    const QRect target(QPoint(qRound(box.x()), qRound(box.y())),
                       QPoint(qRound(box.x() + dpiScaled(66) - 1) - 1, qRound(box.y() + dpiScaled(38) - 1) - 1));
    // The last curve is not drawn; the first is drawn last, on top. Fewer than two curves draw
    // none (the count is unsigned: no walk from below zero).
    const unsigned count = m_curves->curveCount();
    // With four curves i starts at 3 and is lowered before use, so curves 2, 1 and 0 are drawn in
    // that order.
    for (unsigned i = count >= 2 ? count - 1 : 0; i-- > 0;) {
        painter->setPen(
            QPen(QBrush(m_curves->curveColour(i)), 1.0, m_curves->curvePenStyle(i), Qt::SquareCap, Qt::BevelJoin));
        drawSplineCurve(*painter, m_curves->curve(i), target);
    }
    painter->restore();
}

ColourLutTile::ColourLutTile(PropertyWidgetList *propertyWidgets) : PipelineTile(propertyWidgets)
{
    setObjectName(QStringLiteral("colourLutTile"));
    setPropertyId(16);
    m_cube = QImage(hiDpiFilePath(QStringLiteral(":/images/3d_lut_cube.png")))
                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The dimmed picture does not depend on the LUT, so it is made once here. If the image fails
    // to load, m_cube stays null and updatePreview makes no live picture either.
    if (!m_cube.isNull())
        m_dimPreview = QPixmap::fromImage(dimmed(m_cube));
}

QImage ColourLutTile::applyLut(const QImage &cube, const ColourCorrector &corrector)
{
    // The converted image may still share its pixels with the argument; the non-const scanLine
    // detaches it before the first write, so the caller's cube is not altered.
    QImage image = cube.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int alphaByte = qAlpha(pixel);
            const float a = alphaByte / 255.0f;
            Rgbf in{qRed(pixel) / 255.0f, qGreen(pixel) / 255.0f, qBlue(pixel) / 255.0f};
            // Red 64 at alpha 128 is about 0.25 / 0.5 = 0.5 when it enters the mapping. A fully
            // transparent pixel skips the division by zero.
            if (a > 0) {
                in.red /= a;
                in.green /= a;
                in.blue /= a;
            }
            Rgbf out;
            corrector.apply(in, out);
            line[x] =
                qRgba(toByte(a * out.red * 255), toByte(a * out.green * 255), toByte(a * out.blue * 255), alphaByte);
        }
    }
    return image;
}

QImage ColourLutTile::dimmed(const QImage &cube)
{
    QImage image = cube.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // Averages each channel with the luma and halves the result: opaque red (255, 0, 0)
            // has a luma of 54.2 and becomes (77, 13, 13). Both steps are linear, so they work on
            // premultiplied values and the alpha can stay as it is.
            const double luma = 0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel);
            line[x] = qRgba(toByte((qRed(pixel) + luma) * 0.25), toByte((qGreen(pixel) + luma) * 0.25),
                            toByte((qBlue(pixel) + luma) * 0.25), qAlpha(pixel));
        }
    }
    return image;
}

void ColourLutTile::updatePreview()
{
    std::shared_ptr<const ColourLutData> data;
    try {
        data = Archive::getObject(ColourLutData::TableArrayId, Archive::ObjectId(m_lutId), Archive::CURRENT_DATABASE)
                   .shareAs<ColourLutData>();
    } catch (const Archive::archive_exception &) {
        // No project database: nothing to preview.
    }
    // An exception leaves data null, which clears the preview just as an empty table or a missing
    // cube does, so the picture of an earlier LUT does not linger.
    if (data && data->size() != 0 && !m_cube.isNull()) {
        // m_mix holds thousandths: a property value of 500 gives a mix of 0.5.
        const ColourLutColourCorrector corrector(data, m_mix / 1000.0f);
        m_livePreview = QPixmap::fromImage(applyLut(m_cube, corrector));
    } else {
        m_livePreview = QPixmap();
    }
    emit repaintRequested();
}

void ColourLutTile::updatePropertyValue(int property, const QVariant &value)
{
    switch (property) {
    case 4:
        m_mix = float(value.toUInt());
        break;
    case 3: {
        bool ok = false;
        const uint id = value.toUInt(&ok);
        // A value that does not convert becomes id 0, which differs from the -1 set when there is
        // no model.
        m_lutId = ok ? int(id) : 0;
        break;
    }
    // Stores nothing, but still goes on to updatePreview, so the LUT object is fetched from the
    // archive again.
    case 5:
        break;
    default:
        return;
    }
    updatePreview();
}

void ColourLutTile::onModelChanged()
{
    setAction(propertyAction(0));
    if (model()) {
        refreshPropertyValue(4);
        refreshPropertyValue(3);
    } else {
        m_lutId = -1;
    }
}

void ColourLutTile::paintContent(QPainter *painter, const QRectF &content)
{
    // The live pixmap is null, with a width of 0, while no LUT could be applied.
    const QPixmap &pixmap = isChecked() ? m_livePreview : m_dimPreview;
    drawPixmap(*painter, content.x() + (content.width() - pixmap.width()) / 2, content.y(), pixmap);
}

GlobalColourTile::GlobalColourTile(PropertyWidgetList *propertyWidgets) : StackingTile(propertyWidgets)
{
    setObjectName(QStringLiteral("globalColourTile"));
    setPropertyId(21);
}

QString GlobalColourTile::title() const
{
    return QCoreApplication::translate("GlobalColourTile", "Colour");
}

QString GlobalColourTile::brightnessText() const
{
    return QStringLiteral("%1 Nits").arg(std::min(m_level4, m_level6));
}

void GlobalColourTile::updatePropertyValue(int property, const QVariant &value)
{
    StackingTile::updatePropertyValue(property, value);
    // Finds the member first, so that comparing, storing and repainting are written once.
    // Properties 21 to 24 map to gain indexes 0 to 3, so 22 is red.
    quint16 *stored = nullptr;
    if (property == 4)
        stored = &m_level4;
    else if (property == 6)
        stored = &m_level6;
    else if (property >= 21 && property <= 24)
        stored = &m_gains[size_t(property - 21)];
    if (!stored)
        return;
    // The members are 16 bits wide, so only the low 16 bits of the value are kept.
    const auto number = quint16(value.toUInt());
    if (number != *stored) {
        *stored = number;
        emit repaintRequested();
    }
}

void GlobalColourTile::onModelChanged()
{
    emit repaintRequested();
    if (model()) {
        for (int property : {22, 23, 24, 21, 4, 6})
            refreshPropertyValue(property);
    }
}

void GlobalColourTile::paintContent(QPainter *painter, const QRectF &content)
{
    const QPen pen = painter->pen();
    const ZentavoStyle::Colours &colours = ZentavoStyle::colours();
    const qreal lineHeight = QFontMetricsF(painter->font()).height();
    painter->setPen(colours.white);
    painter->drawText(QRectF(content.x(), content.y(), content.width(), lineHeight), Qt::AlignHCenter,
                      brightnessText());
    const int x = int(content.x() + dpiScaled(3));
    const double width = content.width() - dpiScaled(6);
    const double top = content.y() + lineHeight + 1;
    const double barHeight = dpiScaled(6);
    // The black field is drawn at full width first and shows wherever a bar falls short of it.
    painter->fillRect(QRect(x, int(top), int(width), int(4 * barHeight)), Qt::black);
    const QColor barColours[] = {colours.lightGrey, QColor(Qt::red), colours.green, QColor(Qt::blue)};
    for (int bar = 0; bar < 4; ++bar) {
        // The gain is a share of 65535: at a width of 100, a gain of 65535 fills 100 and 32768
        // fills 50. The product is a double, so it does not overflow; a bar shorter than one pixel
        // is left out.
        const int barWidth = int(width * m_gains[size_t(bar)] / 65535);
        if (barWidth > 0)
            painter->fillRect(QRect(x, int(top + bar * barHeight), barWidth, int(barHeight)), barColours[bar]);
    }
    painter->setPen(pen);
}
