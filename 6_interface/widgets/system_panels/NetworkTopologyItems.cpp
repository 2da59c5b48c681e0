/*
 * Implements the boxes of the diagram: the processor with its trunk names, a distribution unit,
 * the fixture count of a port and that of a trunk. The items do not know one another; they share
 * one state object, read loop sides, counts and rectangles from it, and keep copies so that a
 * signal can be checked against what is already shown. Hovering and selecting a unit go the other
 * way, from the item into the state. An item must first be given its panel, interface or trunk,
 * because its other lookups depend on it. Loop side 2 turns the layout of a unit and its ports
 * upside down.
 */
#include "widgets/system_panels/NetworkTopologyItems.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/DorskConfiguration.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/IconFiles.h"

#include <QApplication>
#include <QBitmap>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QPainter>

#include <cmath>

namespace {

// The two link connector parameters of a distribution unit.
constexpr PID NetworkTopologyFirstLinkMediaPid{0x456, 0};
constexpr PID NetworkTopologySecondLinkMediaPid{0x456, 1};

// qFuzzyCompare is relative and fails when one value is 0, so 1 is added to both: 0 and 1e-14
// would count as different, 1 and 1 + 1e-14 as equal. Rounding noise alone thus causes no geometry
// change.
bool networkTopologySameRect(const QRectF &a, const QRectF &b)
{
    return qFuzzyCompare(a.x() + 1, b.x() + 1) && qFuzzyCompare(a.y() + 1, b.y() + 1) &&
        qFuzzyCompare(a.width() + 1, b.width() + 1) && qFuzzyCompare(a.height() + 1, b.height() + 1);
}

double networkTopologyScaled(double length)
{
    return dpiScaled(length);
}

// A one pixel outline covers one pixel more than the rectangle it is drawn for. A box 60 wide is
// therefore drawn 59 wide, or its last row and column would fall outside the item's area and could
// stay behind on a repaint.
QRectF networkTopologyShrunk(const QRectF &rect)
{
    return rect.adjusted(0, 0, -1, -1);
}

// The connector icon of a media kind as a green silhouette (every pixel of the picture but its
// fully transparent black ones), prepared once per run; a null pixmap for other kinds or a picture
// that does not load.
const QPixmap &networkTopologyConnectorIcon(quint8 kind)
{
    static QPixmap icons[2];
    static bool prepared[2] = {false, false};
    static const QPixmap none;
    if (kind != DorskSceneItem::Copper && kind != DorskSceneItem::Fibre)
        return none;
    // Relies on the two accepted kinds having the values 1 and 2.
    const int index = kind - 1;
    if (!prepared[index]) {
        // Set before loading, so that a picture that fails to load is not tried again at each
        // paint. Its entry stays a null pixmap, for which the unit draws no icon.
        prepared[index] = true;
        // pixmapFromFile scales the design size itself.
        const QPixmap picture =
            pixmapFromFile(kind == DorskSceneItem::Copper ? QStringLiteral(":/icons/copper_22x22.png")
                                                          : QStringLiteral(":/icons/fibre_22x22.png"),
                           22);
        if (!picture.isNull()) {
            const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
            QPixmap silhouette(picture.size());
            silhouette.fill(NetworkTopologySceneInternals::green());
            silhouette.setMask(QBitmap::fromImage(image.createMaskFromColor(qRgba(0, 0, 0, 0), Qt::MaskInColor)));
            icons[index] = silhouette;
        }
    }
    return icons[index];
}

} // namespace

// Processor.

ProcessorSceneItem::ProcessorSceneItem(NetworkTopologyState state) : m_state(std::move(state))
{
    // One band of 150 per trunk, so 2 trunks give a height of 300. The rectangle is computed only
    // here, so the state must know its platform before the item is made.
    m_rect = QRectF(networkTopologyScaled(4), networkTopologyScaled(4), networkTopologyScaled(60),
                    networkTopologyScaled(150) * m_state->trunkCount());
    m_font = QApplication::font();
    // A font whose size was set in pixels reports a point size of -1, so the size is doubled in
    // whichever unit the application font uses.
    if (m_font.pointSizeF() > 0)
        m_font.setPointSizeF(m_font.pointSizeF() * 2);
    else
        m_font.setPixelSize(m_font.pixelSize() * 2);
}

void ProcessorSceneItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setPen(NetworkTopologySceneInternals::grey());
    painter->setBrush(NetworkTopologySceneInternals::black());
    painter->drawRect(networkTopologyShrunk(m_rect));
    painter->setFont(m_font);
    const PlatformDefinition *definition = m_state->platformDefinition();
    const quint32 trunks = m_state->trunkCount();
    for (quint32 trunk = 0; trunk < trunks; ++trunk) {
        const QString text = definition ? definition->trunkName(trunk) : QString();
        // The name is centred in the top 60 of its band: for trunk 1 the text area starts at 4 +
        // 150 = 154.
        const QRectF textRect(networkTopologyScaled(4), networkTopologyScaled(4) + networkTopologyScaled(150) * trunk,
                              networkTopologyScaled(60), networkTopologyScaled(60));
        // The test for fixtures comes first, so a trunk without fixtures is grey even if it has a
        // bad connection.
        QColor colour = NetworkTopologySceneInternals::white();
        if (!m_state->trunkHasFixtures(trunk))
            colour = NetworkTopologySceneInternals::grey();
        else if (m_state->trunkHasBadConnection(trunk))
            colour = NetworkTopologySceneInternals::red();
        painter->setPen(colour);
        painter->drawText(textRect, Qt::AlignCenter, text);
    }
}

// Distribution unit.

DorskSceneItem::DorskSceneItem(NetworkTopologyState state) : m_state(std::move(state))
{
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(true);
    connect(m_state.get(), &NetworkTopologySceneInternals::redundantLoopsChanged, this,
            &DorskSceneItem::updateLoopSide);
    connect(m_state.get(), &NetworkTopologySceneInternals::redundantLoopStatesChanged, this, [this] { update(); });
}

DorskSceneItem::~DorskSceneItem() = default;

// Has to be the first call on a new unit: the name lookup, the painting and the hover test all
// derive the trunk from the interface stored here.
void DorskSceneItem::setPanel(const Panel &panel)
{
    m_panelId = panel.id();
    m_interface = panel.interface;
    m_serialNumber = panel.serialNumber();
    const QRectF box = m_state->dorskRect(m_interface);
    if (!networkTopologySameRect(box, m_box)) {
        // Must run while m_box still holds the old rectangle, or the scene would go on looking for
        // the item in its old place.
        prepareGeometryChange();
        m_box = box;
    }
    updateLoopSide();
}

void DorskSceneItem::setConfiguration(const DorskConfiguration *configuration)
{
    if (!configuration)
        return;
    const auto properties = configuration->properties(
        DorskPosition{m_state->trunkOfPort(quint32(m_interface.output)), m_interface.dorskIndex});
    if (properties && properties->name != m_name) {
        m_name = properties->name;
        update();
    }
}

// Slot 0 is the left icon, on the edge where the link arrow arrives, and slot 1 the right one. The
// first parameter goes to the right unless the upstream bit is set in portAState: values 1 and 2
// give {2, 1} without the bit and {1, 2} with it. Working on a copy makes one comparison, and at
// most one repaint, serve both slots.
void DorskSceneItem::updateLinkMedia(const Panel &panel, const FixtureTemplate *fixtureTemplate)
{
    if (!fixtureTemplate)
        return;
    const bool swapped = (panel.portAState & Panel::UpstreamPortBit) != 0;
    std::array<quint8, 2> media = m_linkMedia;
    const QVariant first = panel.typedParameterValue(NetworkTopologyFirstLinkMediaPid,
                                                     fixtureTemplate->findParameter(NetworkTopologyFirstLinkMediaPid));
    if (first.isValid())
        media[swapped ? 0 : 1] = quint8(first.toUInt());
    const QVariant second = panel.typedParameterValue(
        NetworkTopologySecondLinkMediaPid, fixtureTemplate->findParameter(NetworkTopologySecondLinkMediaPid));
    if (second.isValid())
        media[swapped ? 1 : 0] = quint8(second.toUInt());
    if (media != m_linkMedia) {
        m_linkMedia = media;
        update();
    }
}

// paint and hoverAt use the stored side and not the state's, so this keeps the drawing and the
// mouse area in agreement.
void DorskSceneItem::updateLoopSide()
{
    const quint8 side = m_state->loopSide(m_interface);
    if (side != m_loopSide) {
        m_loopSide = side;
        update();
    }
}

// On side 2 the title and icons go to the bottom and the port labels to the top, because the port
// columns of such a unit stand above it. hoverAt has to look for the port row at the same edge.
void DorskSceneItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const quint32 trunk = m_state->trunkOfPort(quint32(m_interface.output));
    const quint32 perTrunk = m_state->outputsPerTrunk();
    const bool second = m_loopSide == 2;

    painter->setPen(NetworkTopologySceneInternals::grey());
    painter->setBrush(isSelected() ? NetworkTopologySceneInternals::blue() : NetworkTopologySceneInternals::black());
    painter->drawRect(networkTopologyShrunk(m_box));

    const int iconSide = int(networkTopologyScaled(22));
    const double iconY = second ? m_box.y() + m_box.height() - networkTopologyScaled(2) - networkTopologyScaled(22)
                                : m_box.y() + networkTopologyScaled(2);
    const double iconX[2] = {m_box.x() + networkTopologyScaled(2),
                             m_box.x() + m_box.width() + 1 - networkTopologyScaled(2) - networkTopologyScaled(22)};
    for (int connector = 0; connector < 2; ++connector) {
        const QPixmap &icon = networkTopologyConnectorIcon(m_linkMedia[size_t(connector)]);
        if (!icon.isNull())
            painter->drawPixmap(QRectF(iconX[connector], iconY, iconSide, iconSide), icon, QRectF(icon.rect()));
    }

    painter->setPen(NetworkTopologySceneInternals::white());
    const QString title = m_name.isEmpty() ? m_serialNumber : m_name;
    // Cutting from the middle keeps the start and the end of a long name readable.
    const QString elided = painter->fontMetrics().elidedText(title, Qt::ElideMiddle, int(m_box.width() - 1));
    const QRectF titleRect(m_box.x(), m_box.y() + networkTopologyScaled(2), m_box.width() - 1,
                           m_box.height() - 2 - networkTopologyScaled(2));
    painter->drawText(titleRect, Qt::AlignHCenter | (second ? Qt::AlignBottom : Qt::AlignTop), elided);

    const PlatformDefinition *definition = m_state->platformDefinition();
    for (quint32 column = 0; column < perTrunk; ++column) {
        // Port numbers run on across the trunks: with 4 ports per trunk, column 2 of trunk 1 is
        // port 6, labelled 7 when there is no platform definition.
        const quint32 port = trunk * perTrunk + column;
        const Panel::Interface portInterface(qint32(port), m_interface.dorskIndex);
        const QString label = definition ? definition->portName(port) : QString::number(port + 1);
        const QRectF labelRect(m_box.x() + networkTopologyScaled(38) * column, m_box.y(), networkTopologyScaled(38),
                               m_box.height());
        QColor colour;
        if (m_state->isPortActive(portInterface)) {
            const quint8 side = m_state->loopSide(portInterface);
            const quint8 status = m_state->loopStatus(portInterface);
            // The good status depends on the side: 1 for side 0, but 0 for sides 1 and 2. A port
            // with side 0 and status 2 is red, one with side 2 and status 0 is white.
            const bool wrong = side == 0 ? status != 1 : status != 0;
            colour = wrong ? NetworkTopologySceneInternals::red() : NetworkTopologySceneInternals::white();
        } else {
            colour = isSelected() ? NetworkTopologySceneInternals::black() : NetworkTopologySceneInternals::grey();
        }
        painter->setPen(colour);
        painter->drawText(labelRect, Qt::AlignHCenter | (second ? Qt::AlignTop : Qt::AlignBottom), label);
    }
}

QVariant DorskSceneItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // This change also arrives when the scene's handleSelectionChange calls setSelected. Without
    // the flag test, the application's own selection would come back to it as a new request.
    if (change == ItemSelectedHasChanged && !m_state->isApplyingSelection()) {
        uint flags = 2;
        if (value.toBool())
            flags = (QApplication::keyboardModifiers() & Qt::ControlModifier) ? 1 : 5;
        m_state->selectPanel(m_panelId, flags);
    }
    return QGraphicsItem::itemChange(change, value);
}

// Turns a mouse position into a port and tells the state only when the port differs from the last
// one. Just the third of the box next to the port columns counts: in a box 60 high that is below
// 40, or above 20 on side 2.
void DorskSceneItem::hoverAt(const QPointF &position)
{
    const quint32 perTrunk = m_state->outputsPerTrunk();
    const double dy = position.y() - m_box.y();
    const bool inPortRow = m_loopSide == 2 ? dy < m_box.height() / 3 : dy > 2 * m_box.height() / 3;
    quint32 port = NetworkTopologySceneInternals::NoPort;
    if (inPortRow && perTrunk != 0) {
        // Left of the box floor gives a negative column, which must be rejected before the cast to
        // unsigned. A position 80 from the left edge gives 80 / 38 = 2.1 and so column 2.
        const double column = std::floor((position.x() - m_box.x()) / networkTopologyScaled(38));
        // Past the last port (or left of the first) the mouse is over no port of this unit.
        if (column >= 0 && column < perTrunk)
            port = m_state->trunkOfPort(quint32(m_interface.output)) * perTrunk + quint32(column);
    }
    const Panel::Interface candidate(qint32(port), m_interface.dorskIndex);
    if (candidate == m_hoveredPort)
        return;
    // Neither the old nor the new value is a port; they differ only in the unit index. Taking over
    // the index makes the next comparison match, and the state need not hear of it.
    if (port == NetworkTopologySceneInternals::NoPort && NetworkTopologySceneInternals::isNone(m_hoveredPort)) {
        m_hoveredPort.dorskIndex = candidate.dorskIndex;
        return;
    }
    // The old port is given up before the new one is announced, so that the move ends with the new
    // port as the hovered one.
    if (!NetworkTopologySceneInternals::isNone(m_hoveredPort))
        m_state->clearHoverInterface(m_hoveredPort);
    m_hoveredPort = candidate;
    if (!NetworkTopologySceneInternals::isNone(candidate))
        m_state->setHoverInterface(candidate);
}

void DorskSceneItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    hoverAt(event->pos());
    QGraphicsItem::hoverMoveEvent(event);
}

void DorskSceneItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    // No move event follows once the mouse has left, so the hover is ended here. Resetting
    // m_hoveredPort makes a return to the same port count as a change again.
    if (!NetworkTopologySceneInternals::isNone(m_hoveredPort)) {
        m_state->clearHoverInterface(m_hoveredPort);
        m_hoveredPort = NetworkTopologySceneInternals::noInterface();
    }
    QGraphicsItem::hoverLeaveEvent(event);
}

// Port.

LomexPanelSceneItem::LomexPanelSceneItem(NetworkTopologyState state) : m_state(std::move(state))
{
    // Stays hidden until refresh() finds a fixture count to show.
    setVisible(false);
    connect(m_state.get(), &NetworkTopologySceneInternals::redundantLoopsChanged, this,
            &LomexPanelSceneItem::handleLoopsChange);
    connect(m_state.get(), &NetworkTopologySceneInternals::redundantLoopStatesChanged, this,
            &LomexPanelSceneItem::handleLoopStatesChange);
}

LomexPanelSceneItem::~LomexPanelSceneItem() = default;

void LomexPanelSceneItem::setInterface(const Panel::Interface &panelInterface)
{
    if (panelInterface == m_interface)
        return;
    m_interface = panelInterface;
    // Side and status are stored before refresh(), which uses both for the count, the place and
    // the visibility.
    m_loopSide = m_state->loopSide(panelInterface);
    m_loopStatus = m_state->loopStatus(panelInterface);
    refresh();
}

// The common step after a change of interface, loop or topology. The count comes first because
// isShown() reads it. The geometry is updated even if the item ends up hidden, since the scene may
// still draw its link line.
void LomexPanelSceneItem::refresh()
{
    m_fixtureCount = m_state->outputFixtureCount(m_interface, m_loopSide != 0 && m_loopStatus == 0);
    updateGeometry();
    const bool shown = isShown();
    setVisible(shown);
    if (shown)
        update();
}

// On a loop with status 0 only side 1 shows the number, so it appears once; with status 1 or 2
// both sides show their own. A port with side 0 shows its count whatever the status, and a count
// of 0 hides the item in all cases.
bool LomexPanelSceneItem::isShown() const
{
    if (m_fixtureCount == 0)
        return false;
    return m_loopSide == 0 || m_loopStatus == 1 || m_loopStatus == 2 || (m_loopStatus == 0 && m_loopSide == 1);
}

// Side 2 of a loop with status 0 hides its number, but its unit is still joined to the loop and
// keeps its line.
bool LomexPanelSceneItem::isLinkDrawn() const
{
    return isVisible() || (m_loopSide == 2 && m_loopStatus == 0);
}

// Places the port's column, its count square and the line that joins them to the unit. The column
// is 38 wide and 90 high and hangs below the unit, or stands above it on side 2. Output 6 with 4
// ports per trunk is column 2, which starts 76 from the unit's left edge.
void LomexPanelSceneItem::updateGeometry()
{
    const QRectF box = m_state->dorskRect(m_interface);
    const quint32 perTrunk = m_state->outputsPerTrunk();
    // The zero test guards the remainder against a division by zero on a platform without outputs
    // per trunk.
    const quint32 index = perTrunk == 0 ? 0 : quint32(m_interface.output) % perTrunk;
    const double s30 = networkTopologyScaled(30);
    const double s16 = networkTopologyScaled(16);
    const double y = m_loopSide == 2 ? box.y() - networkTopologyScaled(90) : box.y() + box.height();
    const QRectF column(box.x() + networkTopologyScaled(38) * index, y, networkTopologyScaled(38),
                        networkTopologyScaled(90));
    if (!networkTopologySameRect(column, m_column)) {
        prepareGeometryChange();
        m_column = column;
    }

    // On a loop side with status 1 or 2 the square moves 16 towards its own unit, so the gap to
    // the box shrinks from 30 to 14. For side 1 that is upwards and for side 2 downwards. In all
    // cases the square stays inside the column.
    const bool open = m_loopStatus == 1 || m_loopStatus == 2;
    double squareY = m_column.y() + s30;
    if (m_loopSide == 1 && open)
        squareY -= s16;
    if (m_loopSide == 2) {
        squareY = m_column.y() + m_column.height() - s30 - s30;
        if (open)
            squareY += s16;
    }
    m_countRect = QRectF(m_column.x() + networkTopologyScaled(4), squareY, s30 - 1, s30 - 1);

    // A vertical line on a whole x would be spread over two pixels, so 19 becomes 19.5.
    double xl = m_column.x() + m_column.width() / 2;
    if (xl == std::floor(xl))
        xl += 0.5;
    // A square below the unit is joined from the box's lower edge to the square's top. One above
    // it is joined from just over the box to the square's lower edge, where 1 is added because the
    // square is one less than 30 high.
    if (m_countRect.y() > box.y())
        m_linkLine = QLineF(xl, box.y() + box.height(), xl, m_countRect.y());
    else
        m_linkLine = QLineF(xl, box.y() - 1, xl, m_countRect.y() + m_countRect.height() + 1);
}

// Reads only the side again; a changed status comes with its own signal and handler.
void LomexPanelSceneItem::handleLoopsChange()
{
    const quint8 side = m_state->loopSide(m_interface);
    if (side != m_loopSide) {
        m_loopSide = side;
        refresh();
    }
}

void LomexPanelSceneItem::handleLoopStatesChange()
{
    const quint8 status = m_state->loopStatus(m_interface);
    if (status != m_loopStatus) {
        m_loopStatus = status;
        refresh();
    }
}

// m_countRect was already made one smaller for the outline, so it is not shrunk again. The link
// line is left to the scene's background.
void LomexPanelSceneItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setPen(NetworkTopologySceneInternals::grey());
    painter->setBrush(NetworkTopologySceneInternals::black());
    painter->drawRect(m_countRect);
    painter->setPen(NetworkTopologySceneInternals::white());
    painter->drawText(m_countRect, Qt::AlignCenter, QString::number(m_fixtureCount));
}

// Trunk.

TarvoPanelSceneItem::TarvoPanelSceneItem(NetworkTopologyState state) : m_state(std::move(state))
{
    setVisible(false);
    connect(m_state.get(), &NetworkTopologySceneInternals::redundantLoopsChanged, this,
            &TarvoPanelSceneItem::updateLoopSide);
}

TarvoPanelSceneItem::~TarvoPanelSceneItem() = default;

// On side 1 the box moves down by half a row, 75, to lie between the two trunks it stands for.
// With a bad connection it goes back to its own row, as both trunks are then shown separately.
QRectF TarvoPanelSceneItem::placedRect() const
{
    if (m_loopSide == 1 && !m_state->trunkHasBadConnection(m_trunk))
        return m_rect.translated(0, networkTopologyScaled(150) / 2);
    return m_rect;
}

void TarvoPanelSceneItem::updateBounds()
{
    const QRectF bounds = placedRect();
    if (!networkTopologySameRect(bounds, m_bounds)) {
        prepareGeometryChange();
        m_bounds = bounds;
    }
}

void TarvoPanelSceneItem::setTrunk(quint32 trunk)
{
    m_trunk = trunk;
    const QRectF rect = m_state->trunkItemRect(trunk);
    if (!networkTopologySameRect(rect, m_rect))
        m_rect = rect;
    updateBounds();
}

// A trunk that is not in the Tarvo mode counts as 0, which hides the item. Returning early on an
// equal count lets the scene call this freely.
void TarvoPanelSceneItem::updateCount()
{
    const quint32 count = m_state->isTarvoTrunk(m_trunk) ? m_state->trunkFixtureCount(m_trunk) : 0;
    if (count == m_fixtureCount)
        return;
    m_fixtureCount = count;
    const bool wasVisible = isVisible();
    updateVisibility();
    update();
    // The arrows to this box are drawn by the scene outside the item's own area, so when the box
    // appears or disappears, updating the item alone would not reach them.
    if (wasVisible != isVisible() && scene())
        scene()->update();
}

// Side 2 is hidden while side 1 stands for both trunks and returns when the connection is bad. The
// item does not listen for such errors itself; the scene calls this when they change. The bounds
// are updated too, because the same condition decides the place.
void TarvoPanelSceneItem::updateVisibility()
{
    updateBounds();
    setVisible(m_fixtureCount != 0 && (m_loopSide != 2 || m_state->trunkHasBadConnection(m_trunk)));
}

void TarvoPanelSceneItem::updateLoopSide()
{
    const quint8 side = m_state->trunkLoopSide(m_trunk);
    if (side == m_loopSide)
        return;
    m_loopSide = side;
    updateVisibility();
    update();
}

void TarvoPanelSceneItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setPen(NetworkTopologySceneInternals::grey());
    painter->setBrush(NetworkTopologySceneInternals::black());
    // Uses the placed bounds and not m_rect, which stays at the trunk's own row even when the box
    // is moved.
    painter->drawRect(networkTopologyShrunk(m_bounds));
    painter->setPen(NetworkTopologySceneInternals::white());
    painter->drawText(m_bounds, Qt::AlignCenter, QString::number(m_fixtureCount));
}
