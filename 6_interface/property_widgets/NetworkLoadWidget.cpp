/*
 * Paints network load as bars: an optional system row, then a row for each primary output or, when
 * trunked, each primary trunk. The platform definition and the model feed shared counts, from
 * which updateLayoutCounts() derives the row count behind the size hint. Painting walks the
 * definition itself and records the bar rectangles that the tooltip handler later tests, so bar
 * tooltips need a paint first. Loads, in-use states and overload flags are not stored but read
 * from the model when needed.
 */
#include "property_widgets/NetworkLoadWidget.h"

#include "platform_definitions/PlatformDefinition.h"
#include "property_models/OutputPropertyModel.h"
#include "zentavo_objects/IconFiles.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QToolTip>

#include <algorithm>

namespace {

const QColor networkLoadBoxOutline(0x40, 0x40, 0x40);
const QColor networkLoadBoxFill(0x20, 0x20, 0x20);
const QColor networkLoadTrough(0x12, 0x12, 0x12);
const QColor networkLoadNormal(0x00, 0xC0, 0x00);
const QColor networkLoadOverloaded(0xE1, 0x1D, 0x25);
const QColor networkLoadDim(0x40, 0x40, 0x40);

// A single-bar row is the bar with a margin above and below: 7 + 20 + 7 = 34.
constexpr double networkLoadRowHeight = 34.0;
// Added to the text line height for a trunk row: margin, port bar and margin make 7 + 42 + 7 = 56,
// and the line height leaves room for the port numbers under the bars.
constexpr double networkLoadTrunkExtra = 56.0;
constexpr double networkLoadSpacing = 4.0;
constexpr double networkLoadMargin = 7.0;
constexpr double networkLoadRadius = 4.0;
constexpr double networkLoadBarHeight = 20.0;
constexpr double networkLoadPortBarWidth = 16.0;
constexpr double networkLoadPortBarHeight = 42.0;
constexpr double networkLoadNumberGap = 3.0;
constexpr double networkLoadMinimumBarWidth = 200.0;

// The output model marks a shown system row Visible and an overload with its second indicator.
constexpr AbstractPropertyModel::Flag networkLoadVisibleBit = AbstractPropertyModel::Visible;
constexpr AbstractPropertyModel::Flag networkLoadOverloadBit = AbstractPropertyModel::Indicator2;

QFont networkLoadScaledFont(const QFont &font, double factor)
{
    QFont scaled(font);
    scaled.setPointSizeF(font.pointSizeF() * factor);
    return scaled;
}

// The widest of the texts in the font; the first wins a tie.
QString networkLoadWidest(const QFontMetricsF &metrics, const QStringList &texts)
{
    QString widest;
    // Starts below zero so that the first text is taken even if its width is 0.
    double width = -1.0;
    for (const QString &text : texts) {
        const double w = metrics.horizontalAdvance(text);
        if (w > width) {
            width = w;
            widest = text;
        }
    }
    return widest;
}

} // namespace

NetworkLoadWidget::NetworkLoadWidget(QWidget *parent) : AbstractPropertyWidget(parent)
{
    m_nameFont = networkLoadScaledFont(font(), 2.0);
    m_ampersandFont = networkLoadScaledFont(font(), 1.5);
    const QFontMetricsF own(font());
    const QFontMetricsF names(m_nameFont);
    m_lineHeight = own.height();
    // The system label is drawn with word wrap, so the label column needs only the width of its
    // longest word.
    const QStringList words = tr("System Load").split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString &word : words)
        m_labelWidth = std::max(m_labelWidth, own.horizontalAdvance(word));
    // The column must also fit a merged pair such as "A&A" or "1&1". The pair is measured entirely
    // in the name font, although its "&" is drawn in the smaller font, so the estimate errs on the
    // wide side.
    const QString letter = networkLoadWidest(names, {"A", "B", "C", "D"});
    const QString digit = networkLoadWidest(names, {"1", "2", "3", "4"});
    m_labelWidth = std::max(m_labelWidth, names.horizontalAdvance(QStringLiteral("%1&%1").arg(letter)));
    m_labelWidth = std::max(m_labelWidth, names.horizontalAdvance(QStringLiteral("%1&%1").arg(digit)));
    // Width may grow but height stays at the size hint, so a change in the number of rows shows
    // only after updateGeometry().
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

NetworkLoadWidget::~NetworkLoadWidget() = default;

void NetworkLoadWidget::setPlatformDefinition(std::shared_ptr<const PlatformDefinition> definition)
{
    m_definition = std::move(definition);
    if (m_definition) {
        // The definition supplies the starting counts; later model updates overwrite them in
        // updatePropertyValue().
        m_trunkCount = m_definition->trunkCount();
        m_outputCount = m_definition->outputCount();
        m_enabledLoops = model() ? modelValue(OutputPropertyModel::RedundantNetworkLoops).toUInt() : 0;
    }
    updateLayoutCounts();
}

// Brings the derived values in line after a change of definition, counts or loops. A null
// definition zeroes the counts and drops the bar rectangles, so no tooltip answers for bars that
// are gone.
void NetworkLoadWidget::updateLayoutCounts()
{
    if (!m_definition) {
        m_trunkCount = 0;
        m_outputCount = 0;
        m_rowCount = 0;
        m_portsPerTrunk = 0;
        m_enabledLoops = 0;
        m_barRects.clear();
    } else {
        m_portsPerTrunk = m_definition->outputsPerTrunk();
    }
    // Each enabled redundant loop merges two rows into one: 4 trunks with 1 loop give 3 rows.
    const quint32 rows = isTrunked() ? m_trunkCount : m_outputCount;
    const quint32 merged = modelValue(OutputPropertyModel::EnabledRedundantLoopCount).toUInt();
    // A mask that names more loops than there are rows leaves no rows, never a wrapped count.
    const quint32 rowCount = rows > merged ? rows - merged : 0;
    // Layout is redone only for a new row count, but the repaint below is unconditional: a
    // different loop mask can pair other rows while the count stays the same.
    if (rowCount != m_rowCount) {
        m_rowCount = rowCount;
        updateGeometry();
    }
    update();
}

void NetworkLoadWidget::updatePropertyValue(int property, const QVariant &value)
{
    // Selects the count that the property feeds; it stays null for the properties that only need a
    // repaint.
    quint32 *stored = nullptr;
    switch (property) {
    case OutputPropertyModel::OutputCount:
        stored = &m_outputCount;
        break;
    case OutputPropertyModel::TrunkCount:
        stored = &m_trunkCount;
        break;
    case OutputPropertyModel::RedundantNetworkLoops:
        stored = &m_enabledLoops;
        break;
    default:
        break;
    }
    if (stored) {
        const quint32 number = value.toUInt();
        // An unchanged number stops here and causes neither layout nor repaint.
        if (number != *stored) {
            *stored = number;
            updateLayoutCounts();
        }
        return;
    }
    if (property == OutputPropertyModel::TotalNetworkLoad || (property & OutputPropertyModel::OutputInUseFamily) ||
        (property & OutputPropertyModel::TrunkLinkUpFamily)) {
        update();
    }
}

void NetworkLoadWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags)
{
    // The Visible flag of the total load adds or removes the system row, which changes the height
    // in minimumSizeHint().
    if (property == OutputPropertyModel::TotalNetworkLoad)
        updateGeometry();
}

void NetworkLoadWidget::onModelChanged()
{
    // The size hint is zero without a model, so attaching or removing one changes the space
    // needed.
    updateGeometry();
}

QSize NetworkLoadWidget::sizeHint() const
{
    return minimumSizeHint();
}

QSize NetworkLoadWidget::minimumSizeHint() const
{
    if (!model())
        return QSize(0, 0);
    const double margin = dpiScaled(networkLoadMargin);
    const double spacing = dpiScaled(networkLoadSpacing);
    // Converted to double before the subtraction below, because the count is unsigned and would
    // wrap at zero.
    const double rows = m_rowCount;
    // Without rows there is no spacing below the last one either.
    const double gaps = m_rowCount > 0 ? rows - 1 : 0.0;
    double width = 0.0;
    double height = 0.0;
    if (isTrunked()) {
        const double perTrunk = m_portsPerTrunk;
        // The three margins lie left of the label, between label and bars, and right of the bars.
        // Unscaled, 4 ports need 4 * 16 + 3 * 4 + 3 * 7 = 97 plus the label width.
        width = m_labelWidth + perTrunk * dpiScaled(networkLoadPortBarWidth) +
            (m_portsPerTrunk > 0 ? perTrunk - 1 : 0.0) * spacing + 3 * margin;
        height = rows * (dpiScaled(networkLoadTrunkExtra) + m_lineHeight) + gaps * spacing;
    } else {
        width = networkLoadMinimumBarWidth + m_labelWidth + 3 * margin;
        // Three rows take 3 * 34 + 2 * 4 = 110 unscaled; a visible system row adds 34 + 4, giving
        // 148.
        height = rows * dpiScaled(networkLoadRowHeight) + gaps * spacing;
    }
    if (propertyFlags(OutputPropertyModel::TotalNetworkLoad) & networkLoadVisibleBit)
        height += dpiScaled(networkLoadRowHeight) + spacing;
    return QSize(int(width), int(height));
}

bool NetworkLoadWidget::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return AbstractPropertyWidget::event(event);
    if (!model())
        return false;
    // Qt delivers ToolTip events as QHelpEvent, which is what permits the static cast.
    auto *help = static_cast<QHelpEvent *>(event);
    const QPointF position = help->pos();
    // The system rectangle is empty while its row is hidden, so this test then fails.
    if (!m_systemBarRect.isEmpty() && m_systemBarRect.contains(position)) {
        showBarToolTip(help->globalPos(), m_systemBarRect,
                       propertyFlags(OutputPropertyModel::TotalNetworkLoad) & networkLoadOverloadBit,
                       modelValue(OutputPropertyModel::TotalNetworkLoad).toDouble());
    }
    for (const auto &entry : m_barRects) {
        if (entry.second.isEmpty() || !entry.second.contains(position))
            continue;
        // The rectangles are keyed by port number, which is also the offset into the load family.
        const int load = OutputPropertyModel::OutputLoadFamily + int(entry.first);
        showBarToolTip(help->globalPos(), entry.second, propertyFlags(load) & networkLoadOverloadBit,
                       modelValue(load).toDouble());
    }
    return false;
}

void NetworkLoadWidget::showBarToolTip(const QPoint &globalPos, const QRectF &rect, bool overloaded, double fraction)
{
    // The percentage is cut off, not rounded: 0.996 shows as 99%. An overload replaces the number
    // altogether.
    const QString text =
        overloaded ? tr("Overloaded") : QStringLiteral("%1%").arg(static_cast<long long>(fraction * 100.0));
    // Given the bar's rectangle, Qt hides the tip once the cursor leaves that bar.
    QToolTip::showText(globalPos, text, this, rect.toRect());
}

QColor NetworkLoadWidget::labelColour(bool lit) const
{
    return lit ? palette().color(QPalette::WindowText) : networkLoadDim;
}

void NetworkLoadWidget::drawRowBox(QPainter &painter, double y, double height) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(networkLoadBoxOutline, 1.0));
    painter.setBrush(networkLoadBoxFill);
    // The half-pixel inset puts the one-pixel antialiased outline on whole pixels, so it stays
    // sharp and inside the widget.
    const QRectF box = QRectF(0, y, width(), height).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, dpiScaled(networkLoadRadius), dpiScaled(networkLoadRadius), Qt::AbsoluteSize);
    painter.restore();
}

void NetworkLoadWidget::drawPortBar(QPainter &painter, const QRectF &rect, double inset, bool vertical,
                                    quint32 port) const
{
    // The in-use value decides whether there is a fill at all; the load family supplies its length
    // as the value and its colour through the overload flag.
    drawBar(painter, rect, inset, vertical, modelValue(OutputPropertyModel::OutputInUseFamily + int(port)).toBool(),
            propertyFlags(OutputPropertyModel::OutputLoadFamily + int(port)) & networkLoadOverloadBit,
            modelValue(OutputPropertyModel::OutputLoadFamily + int(port)).toDouble());
}

void NetworkLoadWidget::drawBar(QPainter &painter, const QRectF &rect, double inset, bool vertical, bool shown,
                                bool overloaded, double fraction)
{
    painter.fillRect(rect, networkLoadTrough);
    // Written as a negation so that a NaN load also leaves the trough empty.
    if (!shown || !(fraction > 0.0))
        return;
    const double w = rect.width() - 2 * inset;
    const double h = rect.height() - 2 * inset;
    const QColor colour = overloaded ? networkLoadOverloaded : networkLoadNormal;
    if (vertical) {
        // A vertical bar grows upwards from the bottom. With height 42 and inset 1, a load of 0.25
        // fills 10 of 40 pixels, starting 31 below the top. Tiny loads still get one pixel.
        const double b = std::max(1.0, h * fraction);
        painter.fillRect(QRectF(rect.x() + inset, rect.y() + inset + h - b, w, b), colour);
    } else {
        painter.fillRect(QRectF(rect.x() + inset, rect.y() + inset, std::max(1.0, w * fraction), h), colour);
    }
}

// Draws either one name or a merged pair. The key is the trunk when trunked and the port
// otherwise, so the other argument is ignored.
void NetworkLoadWidget::drawRowLabel(QPainter &painter, quint32 trunk, quint32 port, const QRectF &rect) const
{
    const bool trunked = isTrunked();
    const quint32 key = trunked ? trunk : port;
    const int inUseFamily = trunked ? OutputPropertyModel::TrunkLinkUpFamily : OutputPropertyModel::OutputInUseFamily;
    auto primary = [&](quint32 k) {
        return trunked ? m_definition->primaryTrunk(k, m_enabledLoops) : m_definition->primaryPort(k, m_enabledLoops);
    };
    auto name = [&](quint32 k) { return trunked ? m_definition->trunkName(k) : m_definition->portName(k); };
    auto inUse = [&](quint32 k) { return modelValue(inUseFamily + int(k)).toBool(); };

    painter.save();
    const quint32 m = primary(key);
    // A pair is two neighbouring keys with the same primary. If the next key has another primary,
    // this row stands alone.
    if (primary(key + 1) != m) {
        painter.setFont(m_nameFont);
        painter.setPen(labelColour(inUse(key)));
        painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, name(key));
        painter.restore();
        return;
    }
    // A pair: both names with an "&" between, each drawn in its own font and colour.
    const bool first = inUse(m);
    const bool second = inUse(m + 1);
    const QString parts[3] = {name(m), QStringLiteral("&"), name(m + 1)};
    // The "&" is lit only when both members are in use. If just the first is, its name is lit
    // while the "&" and the second name stay dim.
    const QColor both = labelColour(first && second);
    const QColor colours[3] = {first && !second ? labelColour(true) : both, both,
                               second && !first ? labelColour(true) : both};
    const QFont *fonts[3] = {&m_nameFont, &m_ampersandFont, &m_nameFont};
    double widths[3];
    double total = 0.0;
    for (int i = 0; i < 3; ++i) {
        // Each part is measured in its own font, since the total is needed to centre the three as
        // one group.
        widths[i] = QFontMetricsF(*fonts[i]).horizontalAdvance(parts[i]);
        total += widths[i];
    }
    double x = rect.left() + (rect.width() - total) / 2;
    for (int i = 0; i < 3; ++i) {
        painter.setFont(*fonts[i]);
        painter.setPen(colours[i]);
        painter.drawText(QRectF(x, rect.top(), widths[i], rect.height()), Qt::AlignLeft | Qt::AlignVCenter, parts[i]);
        x += widths[i];
    }
    painter.restore();
}

void NetworkLoadWidget::drawBarRow(QPainter &painter, double y, double height, quint32 trunk, quint32 port)
{
    const double margin = dpiScaled(networkLoadMargin);
    const double barHeight = dpiScaled(networkLoadBarHeight);
    // One margin centres the bar in a normal row. A distributed trunk keeps the taller trunk row,
    // so its offset is computed: with a line height of 16 the row is 72 and the offset (72 - 20) /
    // 2 = 26.
    double offset = margin;
    if (isTrunked() && modelValue(OutputPropertyModel::TrunkDistributionFamily + int(trunk)).toBool())
        offset = (height - barHeight) / 2;
    const double avail = width() - m_labelWidth - 3 * margin;
    const QRectF bar(2 * margin + m_labelWidth, y + offset, avail, barHeight);
    // Remembered for the tooltip handler, which finds the port again by its rectangle.
    m_barRects[port] = bar;
    drawRowBox(painter, y, height);
    drawRowLabel(painter, trunk, port, QRectF(margin, y, m_labelWidth, height));
    drawPortBar(painter, bar, 2, false, port);
}

void NetworkLoadWidget::drawTrunkRow(QPainter &painter, double y, double height, quint32 trunk)
{
    const double margin = dpiScaled(networkLoadMargin);
    drawRowBox(painter, y, height);
    // The port argument is a filler: in the trunked layout the label goes by the trunk.
    drawRowLabel(painter, trunk, 0, QRectF(margin, y, m_labelWidth, height));
    const auto ports = m_definition->trunkPorts(OutputPortKind::TrunkOutput, trunk);
    if (!ports)
        return;
    const double barWidth = dpiScaled(networkLoadPortBarWidth);
    const double barHeight = dpiScaled(networkLoadPortBarHeight);
    // Spreads the bars over the free width; a single port has no gap, which also avoids dividing
    // by zero. With width 392, label 60, margin 7 and 4 ports of 16, the gap is (392 - 28 - 60 -
    // 64) / 3 = 80.
    const double gap = m_portsPerTrunk > 1
        ? (width() - 4 * margin - m_labelWidth - m_portsPerTrunk * barWidth) / (m_portsPerTrunk - 1)
        : 0.0;
    double x = 2 * margin + m_labelWidth;
    painter.save();
    painter.setFont(font());
    for (std::size_t i = 0; i < ports->size(); ++i) {
        const quint32 port = (*ports)[i];
        const QRectF bar(x, y + margin, barWidth, barHeight);
        m_barRects[port] = bar;
        x += barWidth + gap;
        drawPortBar(painter, bar, 1, true, port);
        painter.setPen(labelColour(modelValue(OutputPropertyModel::OutputInUseFamily + int(port)).toBool()));
        // The number is the port's position within its trunk, counted from 1, not its port number
        // in the model.
        painter.drawText(QRectF(bar.x(), bar.bottom() + networkLoadNumberGap, barWidth, m_lineHeight), Qt::AlignCenter,
                         QString::number(i + 1));
    }
    painter.restore();
}

void NetworkLoadWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double margin = dpiScaled(networkLoadMargin);
    const double spacing = dpiScaled(networkLoadSpacing);
    const double rowHeight = dpiScaled(networkLoadRowHeight);
    const double avail = width() - m_labelWidth - 3 * margin;
    double y = 0.0;
    if (propertyFlags(OutputPropertyModel::TotalNetworkLoad) & networkLoadVisibleBit) {
        drawRowBox(painter, y, rowHeight);
        painter.save();
        painter.setFont(font());
        painter.setPen(labelColour(true));
        painter.drawText(QRectF(margin, y, m_labelWidth, rowHeight), Qt::AlignCenter | Qt::TextWordWrap,
                         tr("System Load"));
        painter.restore();
        m_systemBarRect = QRectF(2 * margin + m_labelWidth, y + margin, avail, dpiScaled(networkLoadBarHeight));
        drawBar(painter, m_systemBarRect, 2, false, true,
                propertyFlags(OutputPropertyModel::TotalNetworkLoad) & networkLoadOverloadBit,
                modelValue(OutputPropertyModel::TotalNetworkLoad).toDouble());
        y += rowHeight + spacing;
    } else {
        // Cleared so that a hidden system row no longer answers tooltips.
        m_systemBarRect = QRectF();
    }
    if (!m_definition || m_trunkCount == 0)
        return;
    if (!isTrunked()) {
        const auto ports = m_definition->trunkPorts(OutputPortKind::DirectOutput, 0);
        if (!ports)
            return;
        for (const quint32 port : *ports) {
            // A merged port gets no row of its own and y does not advance; its name appears in the
            // primary's label.
            if (!m_definition->isPrimaryPort(port, m_enabledLoops))
                continue;
            drawBarRow(painter, y, rowHeight, 0, port);
            y += rowHeight + spacing;
        }
        return;
    }
    // Must match the trunk row height in minimumSizeHint(), or the rows no longer fit the fixed
    // widget height.
    const double height = m_lineHeight + dpiScaled(networkLoadTrunkExtra);
    for (quint32 trunk = 0; trunk < m_trunkCount; ++trunk) {
        if (!m_definition->isPrimaryTrunk(trunk, m_enabledLoops))
            continue;
        // A distributed trunk shows a single horizontal bar, that of its first direct port,
        // instead of one bar per port.
        if (modelValue(OutputPropertyModel::TrunkDistributionFamily + int(trunk)).toBool()) {
            const auto direct = m_definition->trunkPorts(OutputPortKind::TrunkDirectPort, trunk);
            if (direct && !direct->empty())
                drawBarRow(painter, y, height, trunk, direct->front());
        } else {
            drawTrunkRow(painter, y, height, trunk);
        }
        // Advances even if no direct port was found, so the rows below keep the places the size
        // hint counted for them.
        y += height + spacing;
    }
}
