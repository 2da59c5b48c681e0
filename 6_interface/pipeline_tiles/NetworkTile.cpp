/*
 * Shows a platform's network output in two steps: relayout works out the cell rectangles, labels,
 * bars and font and stores them, and painting later colours that geometry by the current loads,
 * warnings and states. Cells exist only once onModelChanged has run readPlatform, which turns the
 * platform definition into cell and link counts. A change of the layout property or of a trunk's
 * one-port mode runs relayout again, while a change of load or use only asks for a repaint. Layout
 * and painting both rely on the same pair and trunk rules, so these have to be changed together.
 */
#include "pipeline_tiles/NetworkTile.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "platform_definitions/PlatformDefinition.h"
#include "vortan_core/Geometry.h"
#include "widgets/style/ZentavoStyle.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int OfflineProperty = 4;
constexpr int BitDepthProperty = 7;
constexpr int RateProperty = 13;
constexpr int LayoutProperty = 47;
constexpr int LoadProperty = 49;
constexpr int LoadWarningProperty = 51;
// From here on the numbers are bases to which the index of an output, link, pair or trunk is
// added: trunk 3 in use is 0x10000 + 3 = 0x10003. An index has to stay below 0x1000, or it would
// run into the bits that updatePropertyValue tests.
constexpr int OutputInUse = 0x1000;
constexpr int LinkLoad = 0x2000;
constexpr int PairInUse = 0x4000;
constexpr int PairLoopState = 0x8000;
constexpr int TrunkInUse = 0x10000;
constexpr int TrunkAsOnePort = 0x40000;

} // namespace

NetworkTile::NetworkTile(PropertyWidgetList *propertyWidgets, std::shared_ptr<const PlatformDefinition> definition)
    : PipelineTile(propertyWidgets), m_definition(std::move(definition))
{
    setObjectName(QStringLiteral("networkTile"));
    setPropertyId(30);
    // Sets the first texts. The cell count is still 0 at this point, so the relayout inside yields
    // no cells.
    NetworkTile::retranslate();
}

QString NetworkTile::title() const
{
    return QCoreApplication::translate("NetworkTile", "Network");
}

const PlatformDefinition *NetworkTile::definition() const
{
    return m_definition.get();
}

void NetworkTile::retranslate()
{
    // A missing value is shown as 0 bits. All three texts have to be set before relayout, which
    // takes the tallest of them to place the grid.
    const QVariant bits = modelValue(BitDepthProperty);
    setBitDepth(bits.isValid() ? bits.toUInt() : 0);
    setRate(valueAsDouble(RateProperty, 0));
    m_unitText = QStaticText(QCoreApplication::translate("NetworkTile", "Hz", "unit: hertz"));
    relayout();
    emit repaintRequested();
}

void NetworkTile::repaintUnlessOffline()
{
    // While offline, paintContent draws only the offline text, so other changes would not show. A
    // change of the offline property itself has to use a plain repaint instead, so that it shows
    // in both directions.
    if (!valueAsBool(OfflineProperty, false))
        emit repaintRequested();
}

void NetworkTile::setBitDepth(unsigned bits)
{
    m_bitDepthText =
        plainText(QString::number(bits) + QCoreApplication::translate("NetworkTile", "b", "unit: bit"), tileFont());
    repaintUnlessOffline();
}

void NetworkTile::setRate(double rate)
{
    const QString text = QString::number(rate, 'f', 2);
    // Measured here because paintInfoLine needs the advance width to set the unit right behind the
    // number. Two decimals are always written, so 60 becomes "60.00".
    m_rateTextWidth = QFontMetricsF(tileFont()).horizontalAdvance(text);
    m_rateText = plainText(text, tileFont());
    repaintUnlessOffline();
}

void NetworkTile::onModelChanged()
{
    refreshPropertyValue(BitDepthProperty);
    refreshPropertyValue(RateProperty);
    // Comes after the texts because it ends in relayout, which measures them.
    readPlatform();
    emit repaintRequested();
}

void NetworkTile::updatePropertyValue(int property, const QVariant &value)
{
    // Single properties are compared whole before the indexed ones are tested by bit. The load of
    // one link, such as 0x2005, matches no branch; the repaint for loads comes with LoadProperty.
    if (property == OfflineProperty)
        emit repaintRequested();
    else if (property == BitDepthProperty)
        setBitDepth(value.toUInt());
    else if (property == RateProperty)
        setRate(value.toDouble());
    else if (property == LayoutProperty)
        relayout();
    else if (property == LoadProperty || property == LoadWarningProperty)
        repaintUnlessOffline();
    else if (property & (OutputInUse | TrunkInUse))
        repaintUnlessOffline();
    else if (property & TrunkAsOnePort)
        relayout();
}

void NetworkTile::updatePropertyFlags(int property, AbstractPropertyModel::Flags)
{
    // The rate and the labels take their red from flags, which can change while the value stays
    // the same.
    if (property == RateProperty || property == LoadWarningProperty)
        repaintUnlessOffline();
}

void NetworkTile::readPlatform()
{
    const PlatformDefinition *platform = definition();
    // One trunk or none counts as not trunked, and the outputs themselves become the cells: one
    // trunk of 16 outputs gives 16 cells with a bar each, while four trunks of 10 give 4 cells
    // with up to 10 bars.
    m_trunked = platform && platform->trunkCount() > 1;
    m_pairs = platform && platform->redundantLoopCount() != 0;
    m_linksPerCell = platform ? platform->outputsPerTrunk() : 0;
    m_cellCount = m_trunked ? platform->trunkCount() : m_linksPerCell;
    relayout();
}

bool NetworkTile::isPairActive(unsigned pair) const
{
    // Pair k covers cells 2k and 2k + 1, so callers pass the cell number divided by 2.
    return m_pairs && valueAsBool(PairInUse + int(pair), false);
}

std::pair<unsigned, unsigned> NetworkTile::gridSize() const
{
    const unsigned n = m_cellCount;
    if (n == 0)
        return {0, 0};
    // Rounds up to columns of at most four cells: 4 cells take one column, 5 take two.
    const unsigned columns = (n - 1) / 4 + 1;
    unsigned rows = std::min(n, 4u);
    // Six cells can stand as 3 and 3 instead of 4 and 2. Column 0 then ends with cell 2, the first
    // of pair 1; if that pair is active, the columns would part it from cell 3, so 4 rows are
    // kept. Ten cells also keep 4 rows, as they do not divide evenly into 3 columns.
    if (n > 4 && n % 4 != 0 && n % columns == 0) {
        // The balanced height, unless a column would end with the first cell of an active pair.
        const unsigned balanced = n / columns;
        bool fits = true;
        for (unsigned k = 0; k < columns && fits; ++k) {
            const unsigned last = (k + 1) * balanced - 1;
            fits = last % 2 == 1 || !isPairActive(last / 2);
        }
        if (fits)
            rows = balanced;
    }
    return {columns, rows};
}

std::vector<QRectF> NetworkTile::barsOf(const QRectF &area, unsigned cell) const
{
    std::vector<QRectF> bars;
    if (m_linksPerCell == 0)
        return bars;
    const double barHeight = std::min(dpiScaled(8), area.height());
    const double y = area.y() + (area.height() - barHeight) / 2;
    if (!m_trunked || valueAsBool(TrunkAsOnePort + int(cell), false)) {
        bars.emplace_back(area.x(), y, area.width(), barHeight);
        return bars;
    }
    const double w = dpiScaled(3.5);
    // Each bar gets the gap g on both sides. At scale 1, ten links in a width of 60 give g = (60 -
    // 35) / 20 = 1.25, so the bars start at 1.25, 7.25 and so on in steps of 6. The lower bound
    // keeps neighbouring bars apart when space is short.
    const double g = std::max(dpiScaled(0.5), (area.width() - m_linksPerCell * w) / (2 * m_linksPerCell));
    for (unsigned j = 0; j < m_linksPerCell; ++j)
        bars.emplace_back(area.x() + g + j * (2 * g + w), y, w, barHeight);
    return bars;
}

void NetworkTile::relayout()
{
    // Cleared before the early return, so that no cells of an earlier layout are left to paint.
    m_cells.clear();
    const auto [columns, rows] = gridSize();
    const PlatformDefinition *platform = definition();
    if (columns == 0 || rows == 0 || !platform) {
        repaintUnlessOffline();
        return;
    }
    const double gap = dpiScaled(2);
    const qreal textHeight =
        std::max({m_bitDepthText.size().height(), m_rateText.size().height(), m_unitText.size().height()});
    const QRectF area = contentRect().adjusted(0, titleBoundingRect().height() + textHeight - dpiScaled(2), 0, 0);
    const double cellWidth = (area.width() - (columns - 1) * gap) / columns;

    std::vector<QString> labels;
    labels.reserve(m_cellCount);
    for (unsigned i = 0; i < m_cellCount; ++i)
        labels.push_back(m_trunked ? platform->trunkName(i) : platform->portName(i));

    // The cell font shrinks in half points until the labels fit a row, not below the first size
    // under 6.5 points.
    m_cellFont = tileFont();
    QSizeF largest;
    while (true) {
        const QFontMetricsF metrics(m_cellFont);
        largest = QSizeF();
        for (const QString &label : labels) {
            const QSizeF size = metrics.size(0, label);
            largest = largest.expandedTo(size);
        }
        // A font starting at 8 points is tried at 7.5, 7, 6.5 and at last 6, where the loop ends
        // whether the labels fit or not. A font sized in pixels reports -1 points and so ends it
        // on the first pass.
        if (m_cellFont.pointSizeF() < 6.5 || largest.height() <= area.height() / rows)
            break;
        m_cellFont.setPointSizeF(m_cellFont.pointSizeF() - 0.5);
    }
    const double rowHeight = std::min(largest.height(), area.height() / rows);
    const double unit = dpiScaled(1);
    // Makes room for the line that joins a pair, drawn on the cell's left edge. It depends on the
    // platform having pairs, not on one being active, so the labels do not shift when a pair comes
    // into use.
    const double left = unit + (m_pairs ? dpiScaled(2) : 0);
    const QRectF inner(area.x() + left, area.y() + unit, cellWidth - left - unit, rowHeight - 2 * unit);
    // Every cell reserves the size of the largest label, so the bars of a column start at the same
    // x. These rectangles are those of cell 0; the loop below moves them into place.
    const QRectF labelRect = alignRectF(Qt::AlignLeft | Qt::AlignVCenter, largest, inner);
    const QRectF barArea(inner.x() + labelRect.width() + dpiScaled(3), inner.y(),
                         inner.width() - labelRect.width() - dpiScaled(3), inner.height());

    for (unsigned i = 0; i < m_cellCount; ++i) {
        // Cells fill column by column: with 4 rows, cell 5 stands in column 1, row 1.
        const double dx = (i / rows) * (cellWidth + gap);
        const double dy = (i % rows) * rowHeight;
        // The first cell of an active pair carries the bars for both, so they move down half a row
        // to sit between the two; paintCells leaves out the bars of the second.
        const double shift = isPairActive(i / 2) && i % 2 == 0 ? rowHeight / 2 : 0;
        Cell cell;
        cell.cellRect = QRectF(area.x() + dx, area.y() + dy, cellWidth, rowHeight);
        cell.label = plainText(labels[i], m_cellFont);
        cell.labelRect = labelRect.translated(dx, dy);
        for (const QRectF &bar : barsOf(barArea, i))
            cell.bars.push_back(bar.translated(dx, dy + shift));
        m_cells.push_back(std::move(cell));
    }
    repaintUnlessOffline();
}

std::vector<quint32> NetworkTile::linksOfCell(unsigned cell) const
{
    const PlatformDefinition *platform = definition();
    if (!platform)
        return {};
    if (!m_trunked)
        return {cell};
    // Uses the same one-port test as barsOf, so that bar j belongs to link j. When the platform
    // gives no ports the list is empty, and the cell shows neither bars nor load.
    const OutputPortKind kind =
        valueAsBool(TrunkAsOnePort + int(cell), false) ? OutputPortKind::TrunkDirectPort : OutputPortKind::TrunkOutput;
    return platform->trunkPorts(kind, cell).value_or(std::vector<quint32>());
}

void NetworkTile::paintContent(QPainter *painter, const QRectF &content)
{
    if (valueAsBool(OfflineProperty, false)) {
        drawOfflineText(painter, content);
        return;
    }
    paintInfoLine(painter, content);
    paintCells(painter);
}

void NetworkTile::paintInfoLine(QPainter *painter, const QRectF &content)
{
    const QPen pen = painter->pen();
    const ZentavoStyle::Colours &colours = ZentavoStyle::colours();
    const double space = dpiScaled(3);
    const QSizeF unitSize = m_unitText.size();
    const QSizeF bitSize = m_bitDepthText.size();
    const QSizeF rateSize = m_rateText.size();
    const double full = m_rateTextWidth + unitSize.width() + space + bitSize.width();
    // When the full line is too wide, the unit is dropped and only the bit depth and the rate
    // remain.
    const bool compact = content.width() < full;
    const double total = compact ? rateSize.width() + space + bitSize.width() : full;
    const double slack = content.width() - total;
    // Only half of the spare width goes to the outer edges: with 100 available and 80 needed, each
    // side is inset by 5 and the other 10 widen the space between the bit depth and the rate.
    const QRectF line = slack >= 0 ? content.adjusted(slack / 4, 0, -slack / 4, 0) : content;

    painter->setPen(colours.white);
    painter->drawStaticText(alignRectF(Qt::AlignLeft | Qt::AlignTop, bitSize, line).topLeft(), m_bitDepthText);
    // Set after the bit depth is drawn, so that text stays white while the rate and its unit turn
    // red.
    if (propertyFlags(RateProperty) & AbstractPropertyModel::Warning)
        painter->setPen(colours.errorRed);
    if (compact) {
        painter->drawStaticText(alignRectF(Qt::AlignRight | Qt::AlignTop, rateSize, line).topLeft(), m_rateText);
    } else {
        const double width = m_rateTextWidth + unitSize.width();
        const QRectF right(line.right() - width, line.y(), width, line.height());
        painter->drawStaticText(alignRectF(Qt::AlignLeft | Qt::AlignTop, rateSize, right).topLeft(), m_rateText);
        painter->drawStaticText(alignRectF(Qt::AlignRight | Qt::AlignTop, unitSize, right).topLeft(), m_unitText);
    }
    painter->setPen(pen);
}

void NetworkTile::paintCells(QPainter *painter)
{
    const PlatformDefinition *platform = definition();
    if (!platform)
        return;
    const ZentavoStyle::Colours &colours = ZentavoStyle::colours();
    const QFont font = painter->font();
    const QPen pen = painter->pen();
    painter->setFont(m_cellFont);
    for (unsigned i = 0; i < m_cells.size(); ++i) {
        const Cell &cell = m_cells[i];
        const bool paired = isPairActive(i / 2);
        const std::vector<quint32> links = linksOfCell(i);
        if (!(paired && i % 2 == 1)) {
            const bool hints = painter->testRenderHint(QPainter::Antialiasing);
            // Bars can have fractional positions and widths, so they are drawn smoothed; the
            // former hint is put back before the label is drawn.
            painter->setRenderHint(QPainter::Antialiasing, true);
            for (size_t j = 0; j < cell.bars.size(); ++j) {
                const QRectF &bar = cell.bars[j];
                // A trunk may list fewer ports than it has bars; the bars left over are not
                // painted.
                if (m_trunked && j >= links.size())
                    break;
                const int link = int(m_trunked ? links[j] : i);
                const double load = valueAsDouble(LinkLoad + link, 0);
                // No load wins over the warning: an idle link stays dark even when flagged, while
                // a flagged link with load fills its whole bar red, however small the load.
                if (load <= 0) {
                    painter->fillRect(bar, colours.dark);
                } else if (propertyFlags(LinkLoad + link) & AbstractPropertyModel::SecondWarning) {
                    painter->fillRect(bar, colours.errorRed);
                } else {
                    painter->fillRect(bar, colours.dark);
                    // Load is a share of 1, so 1.2 still fills the bar just once, and a tiny load
                    // shows at least one pixel. Several bars grow upwards from the bottom, a
                    // single one from the left: a bar 8 high at load 0.5 gets 4 of green.
                    const double fraction = std::min(load, 1.0);
                    if (cell.bars.size() > 1) {
                        const double height = std::max(1.0, fraction * bar.height());
                        painter->fillRect(QRectF(bar.x(), bar.bottom() - height, bar.width(), height), colours.green);
                    } else {
                        const double width = std::max(1.0, fraction * bar.width());
                        painter->fillRect(QRectF(bar.x(), bar.y(), width, bar.height()), colours.green);
                    }
                }
            }
            painter->setRenderHint(QPainter::Antialiasing, hints);
        }

        const bool inUse = valueAsBool((m_trunked ? TrunkInUse : OutputInUse) + int(i), false);
        // A cell has load when any of its links carries some.
        const bool loaded = std::any_of(links.begin(), links.end(),
                                        [this](quint32 link) { return valueAsDouble(LinkLoad + int(link), 0) > 0; });
        QColor labelColour = colours.separator;
        // A cell not in use keeps the separator colour even if its links report load. One in use
        // is white without load, and with load red or green by the shared load warning.
        if (inUse) {
            if (!loaded)
                labelColour = colours.white;
            else if (propertyFlags(LoadWarningProperty) & AbstractPropertyModel::SecondWarning)
                labelColour = colours.errorRed;
            else
                labelColour = colours.green;
        }
        painter->setPen(labelColour);
        painter->drawStaticText(alignRectF(Qt::AlignCenter, cell.label.size(), cell.labelRect).topLeft(), cell.label);

        if (paired) {
            const std::pair<quint8, quint8> state = valueAsLoopCableRedundancyState(PairLoopState + int(i / 2), 1);
            // Green needs the second value set and the first at 0; other states are red.
            painter->setPen(state.second && state.first == 0 ? colours.green : colours.errorRed);
            const QRectF &r = cell.cellRect;
            const double middle = r.center().y();
            // Each cell draws half of the joining line, from its own middle to the border it
            // shares with its partner, so the two halves meet only when the cells stand one above
            // the other.
            painter->drawLine(QPointF(r.left(), middle), QPointF(r.left(), i % 2 == 0 ? r.bottom() : r.top()));
        }
    }
    painter->setFont(font);
    painter->setPen(pen);
}
