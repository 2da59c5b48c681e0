/*
 * Draws one fixture on the canvas as a graphics item, taking its outline from the template, its
 * transform from the geometry cache and its look from a set of state bits. A fixture record sets
 * the template, ids, address and stacking; a change of state bits recomputes the Z value and asks
 * for a repaint. Painting then splits into a root-node path for class 1 and a layered path for the
 * other classes: fill, status and marker, outline, Mirel cells on top. Pens, brushes, dot
 * pictures, heat colours and the panel model are shared between items.
 */
#include "widgets/canvas/CanvasFixture.h"

#include "widgets/canvas/CanvasContextMenu.h"
#include "widgets/style/ZentavoStyle.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "command_helpers/GeometryCache.h"
#include "command_helpers/ProjectTemplates.h"
#include "mirel/MirelModeCache.h"
#include "models/PanelModel.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

// One model serves the items together and is not owned here. The pointer turns null when the model
// is destroyed, which heatFill() checks before each use.
QPointer<ItemModels::PanelModel> CanvasFixture::s_panelModel;

namespace {

// Any one of these bits makes hasMarker() true. They are written as plain numbers, so a
// renumbering of the state bits has to be carried over here.
constexpr qint32 MarkerBits = 0x10 | 0x40 | 0x80 | 0x100;

// A cosmetic pen keeps its width in pixels at any zoom, so painting code can use these pens
// without dividing the width by the level of detail.
QPen fixturePen(const QColor &colour, double width)
{
    QPen pen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

// The pens and brushes of every fixture item, made once per process.
struct FixturePaint
{
    QPen outlinePen = fixturePen(Qt::black, 1);
    QPen markerPen = fixturePen(Qt::blue, 2);
    QPen seamNormalPen = fixturePen(ZentavoStyle::colours().disabledText, 2);
    QPen seamNormalOnTopPen = fixturePen(ZentavoStyle::colours().button, 2);
    QPen seamSelectedPen = fixturePen(QColor(114, 159, 207), 4);
    QPen seamHighlightedPen = fixturePen(Qt::black, 4);
    QPen seamIrregularPen = fixturePen(Qt::red, 4);
    QPen dashedRectPen = [] {
        QPen pen = fixturePen(Qt::black, 1);
        pen.setStyle(Qt::DashLine);
        return pen;
    }();
    QBrush normalFill{ZentavoStyle::colours().text};
    QBrush selectedFill{ZentavoStyle::colours().highlight};
    QBrush groupInPresetFill{QColor(207, 86, 86)};
    QColor identifyColour{41, 191, 255};
    QBrush markerBoxFill{QColor(0, 0, 255, 128)};
    QBrush mirelSelectedFill{QColor(114, 159, 207, 128)};
    QBrush mirelHighlightedFill{QColor(128, 128, 128, 128)};
    QBrush errorStatus{QColor(Qt::red)};
    QBrush warningStatus{ZentavoStyle::colours().warning};
    QBrush onlineStatus{QColor(Qt::green)};
    QBrush offlineStatus{QColor(Qt::lightGray)};
    QBrush cornerFill{QColor(Qt::black)};
};

// Built at the first call, not at program start. The style colours are copied at that moment, so a
// later change to them does not reach these pens and brushes.
const FixturePaint &fixturePaint()
{
    static const FixturePaint shared;
    return shared;
}

// The status dot is drawn as a picture made once for its colour: antialiasing a circle and its
// outline again for each of 2,200 online fixtures was most of a full repaint of the canvas. A
// circle looks the same under any turn, mirror or even scale, so wherever the item is placed so,
// the dot of the same size on screen is the same picture at a place rounded to a quarter pixel.
// The picture is painted exactly as the dot would be: filled with the status colour, outlined with
// the cosmetic outline pen, antialiased.
constexpr int DotSpritePad = 2;
// Four steps along each axis give at most 16 pictures for one colour, diameter and pixel ratio,
// which bounds what the cache holds for them.
constexpr int DotSpritePhases = 4;

const QImage &statusDotSprite(const QColor &colour, qreal diameter, qreal ratio, int phaseX, int phaseY)
{
    struct Key
    {
        QRgb colour;
        qint64 diameter;
        qint64 ratio;
        int phaseX;
        int phaseY;
        bool operator<(const Key &other) const
        {
            return std::tie(colour, diameter, ratio, phaseX, phaseY) <
                std::tie(other.colour, other.diameter, other.ratio, other.phaseX, other.phaseY);
        }
    };
    // One cache per thread needs no lock. Entries are not removed, and a std::map does not move
    // its nodes, so the returned reference stays valid while later pictures are added.
    thread_local std::map<Key, QImage> sprites;
    // Lengths are kept as whole 1024ths, so that tiny floating-point differences do not create new
    // entries: a diameter of 8 becomes 8192, a ratio of 1.5 becomes 1536.
    const Key key{colour.rgba(), qRound64(diameter * 1024), qRound64(ratio * 1024), phaseX, phaseY};
    const auto found = sprites.find(key);
    if (found != sprites.end())
        return found->second;
    const int side = int(std::ceil(diameter * ratio)) + 2 * DotSpritePad + 1;
    QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    sprite.setDevicePixelRatio(ratio);
    {
        // The inner block ends the painter before the picture is moved into the map, since a
        // painter must not still be active on an image that is given away.
        QPainter painter(&sprite);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(fixturePaint().outlinePen);
        painter.setBrush(colour);
        // The centre sits in the middle of its quarter pixel.
        const qreal centreX = (DotSpritePad + (phaseX + 0.5) / DotSpritePhases) / ratio;
        const qreal centreY = (DotSpritePad + (phaseY + 0.5) / DotSpritePhases) / ratio;
        painter.drawEllipse(QRectF(centreX - diameter / 2, centreY - diameter / 2, diameter, diameter));
    }
    return sprites.emplace(key, std::move(sprite)).first->second;
}

// Draws the dot of the given diameter on screen around the item's local point from its picture;
// false (nothing drawn) where the item is sheared or scaled unevenly, which the picture would not
// show.
bool drawStatusDot(QPainter *painter, const QPointF &centre, qreal diameter, const QColor &colour)
{
    const QTransform world = painter->worldTransform();
    // The transform types are ordered, so this turns away shear and projection while letting
    // translation, scaling and rotation through.
    if (world.type() > QTransform::TxRotate)
        return false;
    // These are the lengths of the item's two unit vectors on screen. A turn by 30 degrees at
    // scale 2 gives (1.732, 1) and (-1, 1.732): both have length 2 and their dot product is 0, so
    // the picture may be used. A mirrored item passes as well, because signs do not affect the
    // lengths.
    const qreal across = std::hypot(world.m11(), world.m12());
    const qreal down = std::hypot(world.m21(), world.m22());
    if (!(across > 0) || std::abs(across - down) > 1e-9 * across ||
        std::abs(world.m11() * world.m21() + world.m12() * world.m22()) > 1e-9 * across * down)
        return false;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // From here on positions are in physical pixels. A mapped x of 10.3 at ratio 1.5 gives 15.45,
    // which is pixel 15 and phase int(0.45 * 4) = 1.
    const QPointF onScreen = world.map(centre) * ratio;
    const qreal pixelX = std::floor(onScreen.x());
    const qreal pixelY = std::floor(onScreen.y());
    const int phaseX = std::clamp(int((onScreen.x() - pixelX) * DotSpritePhases), 0, DotSpritePhases - 1);
    const int phaseY = std::clamp(int((onScreen.y() - pixelY) * DotSpritePhases), 0, DotSpritePhases - 1);
    const QImage &sprite = statusDotSprite(colour, diameter, ratio, phaseX, phaseY);
    // The picture is already in screen pixels, so it is drawn without the item's turn and scale.
    // The transform is put back at once because the caller goes on drawing in item coordinates.
    painter->setWorldTransform(QTransform());
    painter->drawImage(QPointF((pixelX - DotSpritePad) / ratio, (pixelY - DotSpritePad) / ratio), sprite);
    painter->setWorldTransform(world);
    return true;
}

// The stripe brushes, made on first use.
const QBrush &videoStripes()
{
    static const QBrush brush = stripedBrush(16, QColor(114, 159, 207, 128), QColor());
    return brush;
}

const QBrush &heatMapStripes()
{
    static const QBrush brush = stripedBrush(16, Qt::white, ZentavoStyle::colours().text);
    return brush;
}

const QBrush &presetStripes()
{
    static const QBrush brush = stripedBrush(16, Qt::white, QColor(207, 86, 86, 128));
    return brush;
}

// The stripes kept at their screen size whatever the zoom.
QBrush screenStripes(QPainter *painter, const QBrush &stripes, bool followTranslation)
{
    QBrush brush = stripes;
    const QTransform world = painter->worldTransform();
    // The inverse cancels the painter's transform, so a pattern point keeps its device position
    // and the stripes of neighbouring items line up. With the extra translation, pattern point p
    // lands at p + (dx, dy) instead, so the stripes travel with the item's origin.
    QTransform inverse = world.inverted();
    if (followTranslation)
        inverse.translate(world.dx(), world.dy());
    brush.setTransform(inverse);
    return brush;
}

// Maps the archive's invalid id to -1, the value that setGroup(), updateTransform() and fill()
// test for.
int idOrNone(quint32 value)
{
    return value == Archive::INVALID_OBJECT ? -1 : int(value);
}

// A template object that cannot be found yields a default key, which setTemplate() looks up like
// any other.
FixTemplateKey templateKeyOf(const Fixture &fixture)
{
    const auto *fixtureTemplate =
        Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture.templateId).as<FixtureTemplate>();
    return fixtureTemplate ? fixtureTemplate->key : FixTemplateKey();
}

} // namespace

CanvasFixture::CanvasFixture(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    setFlag(ItemIsSelectable);
}

CanvasFixture::~CanvasFixture() = default;

void CanvasFixture::setPanelModel(ItemModels::PanelModel *model)
{
    s_panelModel = model;
}

// Nine anchors are joined by straight lines in RGB. Index 8 lies halfway between anchors 0 and 16,
// so it becomes (5, 0, 55), with 4.5 rounded up. An inner anchor is written twice, as the end of
// one stretch and the start of the next, with the same colour both times.
const std::array<QRgb, 256> &CanvasFixture::heatColours()
{
    static const std::array<QRgb, 256> table = [] {
        struct Anchor
        {
            int index;
            int r, g, b;
        };
        static constexpr Anchor anchors[] = {
            {0, 0, 0, 0},       {16, 9, 0, 110},    {64, 146, 0, 155},   {96, 201, 17, 134},   {128, 231, 72, 19},
            {160, 245, 126, 0}, {192, 254, 185, 0}, {224, 255, 233, 67}, {255, 255, 255, 255},
        };
        std::array<QRgb, 256> colours{};
        for (size_t a = 0; a + 1 < std::size(anchors); ++a) {
            const Anchor &from = anchors[a];
            const Anchor &to = anchors[a + 1];
            for (int i = from.index; i <= to.index; ++i) {
                const double f = double(i - from.index) / double(to.index - from.index);
                const auto mix = [f](int p, int q) { return int(std::lround(p + (q - p) * f)); };
                colours[size_t(i)] = qRgb(mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b));
            }
        }
        return colours;
    }();
    return table;
}

// The scale covers at least 0 to 70, so a narrow spread of readings is not stretched over all the
// colours, and with finite bounds the divisor is at least 70. For a range of 20 to 50, a reading
// of 35 gives 35 * 255 / 70 = 127.5, hence index 127.
QColor CanvasFixture::heatColour(double temperature, double lowest, double highest)
{
    const double lo = std::min(lowest, 0.0);
    const double hi = std::max(highest, 70.0);
    const double v = std::clamp(temperature, lo, hi);
    // Indexed from the bottom of the range, so that a temperature below 0 stays cold.
    const auto index = quint32(qint64(std::trunc((v - lo) * 255 / (hi - lo)))) & 0xFF;
    return QColor::fromRgb(heatColours()[index]);
}

// Full load from a record, whatever the item held before. The fixture id has to be stored before
// updateTransform(), which does nothing while the id is -1.
void CanvasFixture::updateFromFixture(const Fixture &fixture)
{
    setTemplate(templateKeyOf(fixture));
    m_fixtureId = idOrNone(fixture.id());
    m_layerId = idOrNone(fixture.layerId);
    setGroup(idOrNone(fixture.groupId));
    setNodeAddress(fixture.nodeAddress);
    // Through the stacking rule, so that a selected group or a move keeps the item raised.
    setZOrder(fixture.zOrder);
    updateTransform();
}

// Address 0 stands for no node. The bit is one of the two that indicatorShown() needs before a
// status is drawn.
void CanvasFixture::setNodeAddress(quint64 nodeAddress)
{
    m_nodeAddress = nodeAddress;
    if (m_nodeAddress != 0)
        setState(HasNodeAddress);
    else
        clearState(HasNodeAddress);
}

// Expects an earlier updateFromFixture(), since it does not set the fixture id. Comparing the two
// records spares the template lookup and the group query when those ids are unchanged; the
// transform is refreshed regardless, because nothing that it depends on is compared here.
void CanvasFixture::updateFromFixtureChange(const Fixture &oldFixture, const Fixture &fixture)
{
    if (oldFixture.templateId != fixture.templateId)
        setTemplate(templateKeyOf(fixture));
    if (oldFixture.layerId != fixture.layerId)
        m_layerId = idOrNone(fixture.layerId);
    if (oldFixture.groupId != fixture.groupId)
        setGroup(idOrNone(fixture.groupId));
    setNodeAddress(fixture.nodeAddress);
    if (oldFixture.zOrder != fixture.zOrder)
        setZOrder(fixture.zOrder);
    updateTransform();
}

// With fully set, the descriptive fields are read along with the geometry; otherwise only the
// rectangle and outline are, relying on the class from an earlier full read. When the template is
// not found, it returns false and leaves the fields as they were.
bool CanvasFixture::readTemplateGeometry(bool fully)
{
    const auto fixtureTemplate = findFixtureTemplate(m_templateKey, nullptr);
    if (!fixtureTemplate)
        return false;
    const GeometryCache &geometry = GeometryCache::instance();
    if (fully) {
        m_fixtureClass = qint32(fixtureTemplate->fixtureClass);
        if (m_fixtureClass == 1) {
            m_portCount = fixtureTemplate->portCount;
            // A port takes 20 layout units, so 4 ports make a length of 80. paintRootNode()
            // divides the rectangle's height by this to get its scale.
            m_rootNodeLength = m_portCount * 20.0;
        }
        m_moduleColumns = fixtureTemplate->horizontalLdms;
        m_moduleRows = fixtureTemplate->verticalLdms;
        m_inputAlignment = qint32(fixtureTemplate->topologyLinks.linkIn);
        m_outputAlignment = qint32(fixtureTemplate->topologyLinks.linkOut);
        m_shapeKind = qint32(fixtureTemplate->shape);
        m_orientation = qint32(fixtureTemplate->shapeOrientation);
    }
    m_rect = geometry.templateRect(*fixtureTemplate, false);
    if (m_fixtureClass == 1) {
        m_outline = QPainterPath();
        m_outline.addRect(m_rect);
    } else {
        m_outline = geometry.templateOutline(*fixtureTemplate, false);
    }
    return true;
}

void CanvasFixture::setTemplate(const FixTemplateKey &key)
{
    // Has to come before m_rect changes, because boundingRect() returns that field and the scene
    // must still see the old bounds.
    prepareGeometryChange();
    m_templateKey = key;
    m_templateFound = readTemplateGeometry(true);
    if (m_templateFound)
        return;
    // An unknown template shrinks the item to an empty rectangle. Class 0 sends paint() down the
    // ordinary fixture path, and the zero columns and rows keep paintMirel() from dividing by
    // them.
    m_fixtureClass = 0;
    m_moduleColumns = 0;
    m_moduleRows = 0;
    m_rect = QRectF(0, 0, 0, 0);
    m_inputAlignment = 0;
    m_outputAlignment = 0;
    m_shapeKind = 0;
    m_orientation = 0;
    // A fresh outline: the previous template's must not stay drawn.
    m_outline = QPainterPath();
    m_outline.addRect(m_rect);
}

void CanvasFixture::refreshGeometry()
{
    // The bounds may change with the scale: the scene's index must learn of it.
    prepareGeometryChange();
    // The result is not needed: if the template is no longer found, the previous rectangle and
    // outline stay, whereas setTemplate() would empty them.
    readTemplateGeometry(false);
    updateTransform();
}

void CanvasFixture::setGroup(int groupId)
{
    m_groupId = groupId;
    // Without a group the bit has to go, or the item would stay raised and keep the group's fill.
    if (groupId == -1) {
        clearState(GroupSelected);
        return;
    }
    if (const auto *group = Archive::getObject(GROUP_ARRAY_ID, quint32(groupId)).as<Group>())
        setGroupColour(*group);
    // The group may have been selected before this fixture joined it, so the present selection is
    // asked for here.
    const auto *selection = ZentavoSelectionManager::instance();
    if (selection && selection->isSelected(ZentavoSelectionManager::Groups, quint32(groupId)))
        setState(GroupSelected);
}

// Derives a paler, brighter fill from the group's colour by halving the saturation and doubling
// the value up to 255. HSV (200, 240, 100) becomes (200, 120, 200). A grey has hue -1, which
// fromHsv() accepts.
void CanvasFixture::setGroupColour(const Group &group)
{
    int h = 0;
    int s = 0;
    int v = 0;
    group.colour.getHsv(&h, &s, &v);
    m_groupBrush = QBrush(QColor::fromHsv(h, s / 2, std::min(2 * v, 255), 255));
}

// An item not yet bound to a fixture keeps the transform it was given.
void CanvasFixture::updateTransform()
{
    if (m_fixtureId != -1)
        setTransform(GeometryCache::instance().fixtureTransform(quint32(m_fixtureId), true));
}

void CanvasFixture::setZOrder(int zOrder)
{
    m_zOrder = zOrder;
    updateZValue();
}

// Placing outranks a selected group or a move. The fixture's own order stays in m_zOrder, so it
// takes effect again once those bits are cleared.
void CanvasFixture::updateZValue()
{
    if (m_state & Placing)
        setZValue(PlacingZValue);
    else if (m_state & (GroupSelected | Moving))
        setZValue(RaisedZValue);
    else
        setZValue(m_zOrder);
}

void CanvasFixture::setState(qint32 bits)
{
    const quint32 before = m_state;
    // Leaves when no bit is new, which spares a repaint for repeated calls.
    if ((before | quint32(bits)) == before)
        return;
    m_state |= quint32(bits);
    // Done only on the step into Placing, so setting other bits does not touch the opacity again.
    // The flag keeps child items from fading along with this one.
    if (!(before & Placing) && (m_state & Placing)) {
        setOpacity(0.75);
        setFlag(ItemDoesntPropagateOpacityToChildren, true);
    }
    updateZValue();
    update();
}

void CanvasFixture::clearState(qint32 bits)
{
    // One set bit out of the mask is enough to go on; setDisplayMode() relies on this when it
    // clears both looks in a single call.
    if (!(m_state & quint32(bits)))
        return;
    m_state &= ~quint32(bits);
    updateZValue();
    update();
}

void CanvasFixture::setDisplayMode(int mode)
{
    // A class 1 item takes no video or heat look; it only notes whether it is seen from the rear,
    // which is mode 1.
    if (m_fixtureClass == 1) {
        m_mirrored = mode == 1;
        update();
        return;
    }
    m_mirrored = false;
    // The two looks exclude each other, so setting one clears the other. Mode 2, like the editing
    // modes, ends in the last branch with neither look.
    if (mode == 3 || mode == 4 || mode == 7) {
        setState(VideoLook);
        clearState(HeatMapLook);
    } else if (mode == 5) {
        setState(HeatMapLook);
        clearState(VideoLook);
    } else {
        clearState(VideoLook | HeatMapLook);
    }
}

// The flag matters to paintRootNode() alone, which turns its port numbers by it, so it stays false
// for the other classes.
void CanvasFixture::setRearView(bool rearView)
{
    m_mirrored = m_fixtureClass == 1 && rearView;
    update();
}

// setTemplate() stores class 0 when the template is missing, so a separate value is returned to
// tell that case from a class read out of a template.
qint32 CanvasFixture::templateClass() const
{
    return m_templateFound ? m_fixtureClass : NoTemplateClass;
}

QPointF CanvasFixture::inputPoint() const
{
    return pointForAlignment(m_inputAlignment);
}

QPointF CanvasFixture::outputPoint(quint8 port) const
{
    // Port 0xFF asks for the output point given by the template's alignment. Other ports, counted
    // from 0, lie one item width apart down the item: with a width of 20, port 2 is at x + 15, y +
    // 50.
    if (port == 0xFF)
        return pointForAlignment(m_outputAlignment);
    return QPointF(m_rect.x() + 0.75 * m_rect.width(), m_rect.y() + (port + 0.5) * m_rect.width());
}

QPointF CanvasFixture::pointForAlignment(int alignment) const
{
    return alignedPoint(alignment, m_rect, m_shapeKind, m_orientation);
}

QRectF CanvasFixture::boundingRect() const
{
    return m_rect;
}

// The scene uses this path for hit tests, so a click inside the bounding rectangle but outside the
// outline misses the item.
QPainterPath CanvasFixture::shape() const
{
    return m_outline;
}

void CanvasFixture::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const double lod = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    // Screen sizes are divided by this value further down: at 0.5, a length of 12 pixels is 24
    // item units. Written this way, the test turns away NaN as well as zero.
    if (!(lod > 0))
        return;
    const bool selected = option && (option->state & QStyle::State_Selected);
    if (m_fixtureClass == 1)
        paintRootNode(painter, selected, lod);
    else
        paintFixture(painter, selected, lod);
}

bool CanvasFixture::indicatorShown() const
{
    return (m_state & HasNodeAddress) && (m_state & ShowOnlineState);
}

bool CanvasFixture::hasMarker() const
{
    return m_state & MarkerBits;
}

const QBrush &CanvasFixture::statusBrush() const
{
    const FixturePaint &r = fixturePaint();
    // The gravest state wins: a fixture that is online and also in error shows the error colour.
    if (m_state & Error)
        return r.errorStatus;
    if (m_state & Warning)
        return r.warningStatus;
    if (m_state & Online)
        return r.onlineStatus;
    return r.offlineStatus;
}

void CanvasFixture::fillOutline(QPainter *painter, const QBrush &brush) const
{
    // The outline of a rectangular template is its rectangle, which fills faster.
    if (m_shapeKind == 0)
        painter->fillRect(m_rect, brush);
    else
        painter->fillPath(m_outline, brush);
}

// Returns false with nothing drawn when the fixture is offline, has no cell in the model or has no
// usable reading; fill() then draws the stripes instead.
bool CanvasFixture::heatFill(QPainter *painter)
{
    if (!(m_state & Online) || !s_panelModel)
        return false;
    const QModelIndex cell = s_panelModel->indexOfNodeAddress(m_nodeAddress, ItemModels::PanelModel::TemperatureColumn);
    if (!cell.isValid())
        return false;
    const QVariant value = s_panelModel->data(cell, Qt::EditRole);
    bool ok = false;
    const double v = value.toDouble(&ok);
    // A NaN would pass through the clamp in heatColour() and reach a cast to integer, which is
    // undefined.
    if (!value.isValid() || !ok || !std::isfinite(v))
        return false;
    const auto [lowest, highest] = s_panelModel->temperatureRange();
    fillOutline(painter, heatColour(v, lowest, highest));
    return true;
}

void CanvasFixture::fill(QPainter *painter, bool selected)
{
    const FixturePaint &r = fixturePaint();
    // The looks are tested in order of precedence. Under the video look an unselected fixture gets
    // no fill at all, so that whatever is drawn beneath the item stays visible.
    if (m_state & VideoLook) {
        if (selected)
            fillOutline(painter, screenStripes(painter, videoStripes(), true));
        return;
    }
    if (m_state & HeatMapLook) {
        if (!heatFill(painter))
            fillOutline(painter, screenStripes(painter, heatMapStripes(), false));
        return;
    }
    // The selection does not show in this state. A fixture whose group is in the preset is filled
    // solid, one without a group looks normal, and one in another group is striped.
    if (m_state & RecordingPreset) {
        if (m_state & GroupInPreset)
            fillOutline(painter, r.groupInPresetFill);
        else if (m_groupId == -1)
            fillOutline(painter, r.normalFill);
        else
            fillOutline(painter, screenStripes(painter, presetStripes(), false));
        return;
    }
    // The fixture's own selection outranks that of its group.
    if (selected)
        fillOutline(painter, r.selectedFill);
    else if (m_state & GroupSelected)
        fillOutline(painter, m_groupBrush);
    else
        fillOutline(painter, r.normalFill);
}

void CanvasFixture::paintFixture(QPainter *painter, bool selected, double lod)
{
    const FixturePaint &r = fixturePaint();
    painter->save();
    fill(painter, selected);

    if (m_state & Identifying) {
        painter->save();
        // Clipping to the outline hides the outer half of the stroke, which is why the pen below
        // is made twice as wide.
        painter->setClipPath(m_outline);
        painter->setRenderHint(QPainter::Antialiasing, true);
        // The visible width in pixels, between 1 and 2.5. A rectangular fixture with a shorter
        // side of 60 units at lod 0.1 covers 6 pixels, and 6 / 4 gives 1.5. Dividing by lod
        // afterwards turns it into item units, as this pen is not cosmetic.
        const double m =
            std::clamp(std::min(m_rect.height(), m_rect.width()) * lod / (m_shapeKind != 0 ? 6 : 4), 1.0, 2.5);
        QPen pen(QBrush(r.identifyColour), dpiScaled(m) * 2 / lod, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter->strokePath(m_outline, pen);
        painter->restore();
    }

    if (!(m_state & VideoLook)) {
        if (!(m_state & RecordingPreset)) {
            const double s = std::min(m_rect.width(), m_rect.height());
            const double t = dpiScaled(12) / lod;
            // The shorter side must cover 12 scaled pixels for the dot to be drawn, and then the
            // marker may join it. Unscaled at lod 0.1 that is 120 units, so a fixture 100 units
            // wide goes to the small branches, where the marker takes precedence over the status.
            if (s >= t) {
                if (indicatorShown()) {
                    const double dot = dpiScaled(8) / lod;
                    const double margin = dpiScaled(2.5) / lod;
                    const QRectF circle(m_rect.x() + margin, m_rect.y() + margin, dot, dot);
                    // The diameter is passed in pixels while the circle is in item units, because
                    // the picture is drawn without the item's transform. If the picture cannot be
                    // used, the dot is drawn directly.
                    if (!drawStatusDot(painter, circle.center(), dpiScaled(8), statusBrush().color())) {
                        painter->save();
                        painter->setRenderHint(QPainter::Antialiasing, true);
                        painter->setPen(r.outlinePen);
                        painter->setBrush(statusBrush());
                        painter->drawEllipse(circle);
                        painter->restore();
                    }
                }
                if (hasMarker())
                    paintMarker(painter, lod);
            } else if (hasMarker()) {
                paintMarker(painter, lod);
            } else if (indicatorShown()) {
                // With too little room for a dot, a plain block in the corner carries the status
                // colour, cut to the item's size.
                painter->fillRect(
                    QRectF(m_rect.x(), m_rect.y(), std::min(t, m_rect.width()), std::min(t, m_rect.height())),
                    statusBrush());
            }
        }
        paintOrientationCorner(painter, selected, lod);
    }

    // For shapes other than the rectangle the bounding rectangle is dashed in first, so the solid
    // outline lies over it.
    if (m_shapeKind != 0) {
        painter->setPen(r.dashedRectPen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(m_rect);
    }
    painter->setPen(r.outlinePen);
    painter->setBrush(Qt::NoBrush);
    if (m_shapeKind == 0)
        painter->drawRect(m_rect);
    else
        painter->drawPath(m_outline);

    // Called before the restore because it leaves its own pens set on the painter.
    paintMirel(painter);
    painter->restore();
}

// Draws one view at a time: seams come before modules, and the whole-panel view applies only when
// neither of the other two bits is set. Selection outranks highlighting in each.
void CanvasFixture::paintMirel(QPainter *painter)
{
    if (!(m_state & (MirelSeamView | MirelModuleView | MirelPanelView)) || m_fixtureId < 0)
        return;
    const FixturePaint &r = fixturePaint();
    const MirelModeCache::Entry &entry = MirelModeCache::instance().entry(quint32(m_fixtureId));
    const double x = m_rect.x();
    const double y = m_rect.y();
    const auto edges = [&](const QRectF &cell) {
        painter->setPen(r.outlinePen);
        painter->drawLine(cell.topLeft(), cell.topRight());
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->drawLine(cell.bottomRight(), cell.bottomLeft());
        painter->drawLine(cell.bottomLeft(), cell.topLeft());
    };
    if (m_state & MirelPanelView && !(m_state & (MirelSeamView | MirelModuleView))) {
        const MirelModeCache::ModuleInfo &item = entry.fixtureItem;
        if (item.selected || item.highlighted)
            painter->fillRect(m_rect, item.selected ? r.mirelSelectedFill : r.mirelHighlightedFill);
        edges(m_rect);
        return;
    }
    // A template without a module grid has no cells to draw.
    if (m_moduleColumns == 0 || m_moduleRows == 0)
        return;
    const double cw = m_rect.width() / m_moduleColumns;
    const double ch = m_rect.height() / m_moduleRows;
    if (m_state & MirelSeamView) {
        const auto drawSeam = [&](const MirelModeCache::SeamInfo &seam, bool onTop) {
            // The first match decides, so a seam that is not enabled but is selected gets the
            // selection pen, not the red one.
            if (seam.selected)
                painter->setPen(r.seamSelectedPen);
            else if (seam.highlighted)
                painter->setPen(r.seamHighlightedPen);
            else if (seam.enabled)
                painter->setPen(onTop ? r.seamNormalOnTopPen : r.seamNormalPen);
            else
                painter->setPen(r.seamIrregularPen);
            // A seam starts at the top left corner of its cell. With cells 250 wide, a vertical
            // seam at column 1, row 0 runs from (x + 250, y) down by one cell height.
            const QPointF from(x + seam.column * cw, y + seam.row * ch);
            painter->drawLine(from, seam.vertical ? from + QPointF(0, ch) : from + QPointF(cw, 0));
        };
        // Seams on the fixture's outline are drawn last, over the inner ones.
        for (const auto &seam : entry.seams) {
            if (seam.visible && !seam.edge)
                drawSeam(seam, false);
        }
        for (const auto &seam : entry.seams) {
            if (seam.visible && seam.edge)
                drawSeam(seam, true);
        }
        return;
    }
    for (const auto &module : entry.modules) {
        const QRectF cell(x + module.column * cw, y + module.row * ch, cw, ch);
        if (module.selected || module.highlighted)
            painter->fillRect(cell, module.selected ? r.mirelSelectedFill : r.mirelHighlightedFill);
        edges(cell);
    }
}

void CanvasFixture::paintRootNode(QPainter *painter, bool selected, double lod)
{
    const FixturePaint &r = fixturePaint();
    painter->save();
    painter->fillRect(m_rect, selected ? r.selectedFill : r.normalFill);
    // The status is a strip across the full width, 6 pixels high on screen, or the whole item when
    // that is lower.
    if (indicatorShown())
        painter->fillRect(QRectF(m_rect.x(), m_rect.y(), m_rect.width(), std::min(6 / lod, m_rect.height())),
                          statusBrush());
    paintOrientationCorner(painter, selected, lod);
    painter->setPen(r.outlinePen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_rect);

    // Converts layout units to item units. With 4 ports the length is 80, so a height of 160 gives
    // a scale of 2: the circles are 10 across, with centres at 20, 60, 100 and 140.
    const double s = m_rect.height() / m_rootNodeLength;
    const double cx = m_rect.x() + 0.75 * m_rect.width();
    const double size = 5 * s;
    const double radius = size / 2;
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < m_portCount; ++i)
        painter->drawEllipse(QRectF(cx - radius, s * (10 + 20 * i) - radius, 2 * radius, 2 * radius));
    // Numbers are left out while a port circle covers fewer than 7 pixels on screen.
    if (lod * size >= 7) {
        QFont font;
        // The font size is in item units and is held to at least 1, since Qt does not accept a
        // pixel size of zero.
        font.setPixelSize(std::max(1, int(size)));
        painter->setFont(font);
        if (m_mirrored) {
            painter->save();
            // A second flip makes the digits readable when the item is seen mirrored. The two
            // calls together send p to 2x + w / 2 - p: with x = 0 and a width of 20, a label edge
            // at 7.5 moves to 2.5.
            painter->scale(-1, 1);
            painter->translate(-2 * m_rect.x() - 0.5 * m_rect.width(), 0);
        }
        for (int n = 1; n <= m_portCount; ++n) {
            const QRect box(0, int(s * (10 + 20 * (n - 1)) - radius), int(m_rect.width() - radius - 10), int(size));
            painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, QString::number(n));
        }
        if (m_mirrored)
            painter->restore();
    }
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (hasMarker())
        paintMarker(painter, lod);
    painter->restore();
}

void CanvasFixture::paintMarker(QPainter *painter, double lod)
{
    const FixturePaint &r = fixturePaint();
    // A margin of 4 pixels goes off the shorter side before the 20-pixel ring is tried. Unscaled
    // at lod 0.1 the ring takes 200 units and the margin 40, so the side must reach 240; below
    // that the whole rectangle is tinted instead.
    const double o = 4 / lod;
    const double s = std::min(m_rect.width() - o, m_rect.height() - o);
    double opacity = 1;
    // Look-ahead and candidate marks are drawn at half strength, unless a hovered or associated
    // bit is set too.
    if (!(m_state & (HoveredTarget | Associated)) && (m_state & (LookAhead | AssociationCandidate)))
        opacity = 0.5;
    painter->save();
    painter->setOpacity(opacity);
    const double d = dpiScaled(20) / lod;
    if (s >= d) {
        const QPointF c = m_rect.center();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(r.markerPen);
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(QRect(int(c.x() - d / 2), int(c.y() - d / 2), int(d), int(d)));
    } else {
        painter->fillRect(m_rect, r.markerBoxFill);
    }
    painter->restore();
}

// Marks the top left corner in the item's own coordinates, so it shows on screen how the fixture
// is turned or mirrored. The colour changes with selection to stand out from the selected fill.
void CanvasFixture::paintOrientationCorner(QPainter *painter, bool selected, double lod)
{
    const FixturePaint &r = fixturePaint();
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(selected ? r.normalFill : r.cornerFill);
    painter->setRenderHint(QPainter::Antialiasing, true);
    const double t = dpiScaled(5) / lod;
    // Clipped only where the corner would stick out of a small item.
    if (t > std::min(m_rect.width(), m_rect.height()))
        painter->setClipRect(boundingRect());
    const double x = m_rect.x();
    const double y = m_rect.y();
    painter->drawPolygon(QPolygonF({QPointF(x, y), QPointF(x + t, y), QPointF(x, y + t)}), Qt::OddEvenFill);
    painter->restore();
}

// The base class would ignore the event and let it pass to items beneath; here it is taken for
// this fixture.
void CanvasFixture::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    openCanvasContextMenu(FIXTURE_ARRAY_ID, Archive::ObjectId(m_fixtureId), event);
}
