/*
 * Lets the user walk down from trunks to outputs, strings, root nodes, ports and finally the
 * association of a string. The breadcrumb is the navigation state: its last crumb holds the page
 * shown, and a chip's item data holds the page a click leads to. Going down pushes a crumb and
 * then rebuilds the chips; going back pops crumbs, undoes their highlighting and rebuilds what is
 * left. Signals from the network reach the same push, pop and rebuild steps. Showing the widget
 * picks the starting page, and hiding it empties the stack.
 */
#include "widgets/devices/DiscoveredPanelsWidget.h"

#include "widgets/style/ZentavoStyle.h"

#include "vortan_widgets/BreadcrumbWidget.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QFontMetricsF>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

// How long the pointer has to stay on a chip before the network is asked to identify it. A shorter
// pass over a chip sends nothing to the wall.
constexpr int DiscoveredPanelsHoverMs = 250;
// The crumb states that light a crumb's text: under the mouse, pressed under the mouse.
constexpr int DiscoveredPanelsCrumbLitStates = 0x2000 | 0x10000;

QColor discoveredPanelsCrumbGrey()
{
    return QColor(224, 224, 224);
}

} // namespace

// The last crumb stays grey even under the mouse, in line with onBreadcrumbClicked, which ignores
// a click on it.
void DiscoveredPanelsBreadcrumbDelegate::paintCrumb(QPainter *painter, const QRect &rect, const QString &text,
                                                    const QIcon &, Position position, QStyle::State state, QWidget *)
{
    const bool lit = position != Last && (int(state) & DiscoveredPanelsCrumbLitStates) != 0;
    painter->setPen(lit ? QColor(Qt::white) : discoveredPanelsCrumbGrey());
    painter->drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void DiscoveredPanelsBreadcrumbDelegate::paintSeparator(QPainter *painter, const QRect &rect, QWidget *)
{
    // The sum is halved in integers before the half pixel is added: a top of 0 and a bottom of 21
    // give 10, then 10.5. The arrow shaft so runs along the centre of a pixel row.
    const double middle = (rect.top() + rect.bottom()) / 2 + 0.5;
    const QBrush brush(QColor(180, 180, 180));
    const QPen pen(brush, dpiScaled(3), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    drawArrow(painter, pen, brush, QLineF(rect.left(), middle, rect.right(), middle), false, dpiScaled(7),
              dpiScaled(9));
}

// The text's own size plus a scaled margin of 4 left and right and 2 above and below. paintCrumb
// centres the text in the rectangle, so the margins need no offset there.
QSize DiscoveredPanelsBreadcrumbDelegate::crumbSize(const QString &text, const QIcon &, QWidget *widget)
{
    const QFontMetricsF metrics(widget->font());
    return QSize(int(metrics.horizontalAdvance(text) + 2 * dpiScaled(4)), int(metrics.height() + 2 * dpiScaled(2)));
}

QSize DiscoveredPanelsBreadcrumbDelegate::separatorSize(QWidget *widget)
{
    const QFontMetricsF metrics(widget->font());
    return QSize(int(dpiScaled(15)), int(metrics.height()));
}

// The six high bytes become the hexadecimal part and the low 16 bits a decimal suffix, left out
// when zero. 0x0011223344550003 gives "00:11:22:33:44:55,3", and the same address ending in 0000
// gives "00:11:22:33:44:55". The longest result has 17 + 6 characters, which fits the buffer, as
// ",65535" fits slot.
QString discoveredPanelsNodeAddressText(quint64 nodeAddress)
{
    char text[32];
    char slot[8] = "";
    const unsigned slotNumber = unsigned(nodeAddress & 0xFFFF);
    if (slotNumber != 0)
        std::snprintf(slot, sizeof slot, ",%u", slotNumber);
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x%s", unsigned((nodeAddress >> 56) & 0xFF),
                  unsigned((nodeAddress >> 48) & 0xFF), unsigned((nodeAddress >> 40) & 0xFF),
                  unsigned((nodeAddress >> 32) & 0xFF), unsigned((nodeAddress >> 24) & 0xFF),
                  unsigned((nodeAddress >> 16) & 0xFF), slot);
    return QString::fromUtf8(text);
}

// Builds the child widgets and connects the signals but shows no page: the breadcrumb stays empty
// until showEvent chooses where to start. The network is held by reference and has to outlive the
// widget.
DiscoveredPanelsWidget::DiscoveredPanelsWidget(DiscoveredPanelsNetwork &network, QWidget *parent)
    : TranslatableWidget(parent), m_network(network), m_hoverTimer(this)
{
    DiscoveredPanelPageData::metaTypeId();

    m_highlightStrings = new QAction(this);
    m_highlightStrings->setObjectName(QStringLiteral("highlightStringsAction"));
    m_highlightStrings->setIcon(iconFromFiles({QStringLiteral(":/icons/highlight_strings_22x22.png")}));
    connect(m_highlightStrings, &QAction::triggered, this, [this] { onHighlightStrings(); });

    m_breadcrumb = new BreadcrumbWidget(this);
    m_breadcrumb->setObjectName(QStringLiteral("breadcrumb"));
    QFont crumbFont = font();
    crumbFont.setWeight(75);
    m_breadcrumb->setFont(crumbFont);
    m_breadcrumb->setDelegate(&m_breadcrumbDelegate);
    connect(m_breadcrumb, &BreadcrumbWidget::breadcrumbClicked, this,
            [this](int index) { onBreadcrumbClicked(index); });

    m_progressLabel = new QLabel(this);
    m_progressLabel->setObjectName(QStringLiteral("progressLabel"));
    m_progressLabel->hide();

    // The data given to these handlers is what the page builders stored with setItemData: the page
    // the item leads to, or an invalid variant for an item that leads nowhere.
    DiscoveredPanelsChipHandlers handlers;
    handlers.hoverStarted = [this](const QVariant &data) { onChipMouseIn(data); };
    handlers.hoverEnded = [this](const QVariant &data) { onChipMouseOut(data); };
    handlers.clicked = [this](const QVariant &data) { onChipClicked(data); };
    m_chips = new DiscoveredPanelsChipWidgetArray(this, handlers);
    m_chips->setObjectName(QStringLiteral("chips"));
    static_cast<QWidget *>(m_chips)->layout()->setSizeConstraint(QLayout::SetMinAndMaxSize);

    m_hoverTimer.setObjectName(QStringLiteral("hoverTimer"));
    m_hoverTimer.setInterval(DiscoveredPanelsHoverMs);
    // Single shot matters beyond saving repeats: onChipMouseOut takes an inactive timer to mean
    // that it has fired and that an identification may need ending.
    m_hoverTimer.setSingleShot(true);
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] { onHoverTimeout(); });

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works while the focus is in this widget or one of its children, so it doesn't take
    // the key from the rest of the window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { onEscape(); });

    // A discovery changes the topology once per device: the changes of one event-loop pass make
    // one rebuild, run queued so that it never deletes a chip whose signal is being delivered.
    connect(&m_network, &DiscoveredPanelsNetwork::topologyChanged, this, [this] {
        if (m_topologyChangePending)
            return;
        m_topologyChangePending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the rebuild, so that a change signalled while the page is being
                // rebuilt queues another pass instead of being lost.
                m_topologyChangePending = false;
                onTopologyChanged();
            },
            Qt::QueuedConnection);
    });
    connect(&m_network, &DiscoveredPanelsNetwork::stringSelected, this,
            [this](quint32 rootId) { onStringSelected(rootId); });
    connect(&m_network, &DiscoveredPanelsNetwork::progress, this,
            [this](size_t current, size_t size, size_t index, size_t count) {
                onAssociationProgress(current, size, index, count);
            });
    connect(&m_network, &DiscoveredPanelsNetwork::associationEnded, this, [this] { onAssociationEnded(); });
    // The signal's argument isn't used; the action's state is worked out again from isBlind() and
    // the page shown.
    connect(&m_network, &DiscoveredPanelsNetwork::blindModeToggled, this, [this] { updateHighlightStringsAction(); });

    auto *scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("chipScrollArea"));
    // The scroll area takes ownership of the chip array here, so the array is no longer a direct
    // child of this widget.
    scrollArea->setWidget(m_chips);
    scrollArea->setWidgetResizable(true);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setFrameStyle(0);
    QPalette transparent = scrollArea->palette();
    transparent.setColor(QPalette::All, QPalette::Window, QColor(0, 0, 0, 0));
    scrollArea->setPalette(transparent);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_breadcrumb, 0);
    layout->addWidget(scrollArea, 1);
    layout->addWidget(m_progressLabel, 0);
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

    m_chips->resize(0);
    updateHighlightStringsAction();
    retranslate();
}

// This body runs before the members are destroyed, while the child widgets are deleted later by
// the base class. The breadcrumb therefore outlives m_breadcrumbDelegate for a moment.
DiscoveredPanelsWidget::~DiscoveredPanelsWidget()
{
    // The breadcrumb must not paint through the delegate member once it is gone.
    m_breadcrumb->setDelegate(nullptr);
}

// Covers the action's texts. Crumb titles, chip texts and the progress text are translated at the
// moment they are made.
void DiscoveredPanelsWidget::retranslate()
{
    m_highlightStrings->setText(tr("Highlight Strings"));
    m_highlightStrings->setToolTip(tr("Highlight Strings"));
    m_highlightStrings->setStatusTip(tr("Assign a colour to each string"));
}

// Decodes the page from the last crumb, so there is no second record of it to keep in step. None
// means an empty breadcrumb: before the first show or after a hide. Callers driven by signals have
// to allow for that.
std::optional<DiscoveredPanelPageData> DiscoveredPanelsWidget::currentPage() const
{
    if (m_breadcrumb->isEmpty())
        return std::nullopt;
    return DiscoveredPanelPageData::fromVariant(m_breadcrumb->data(m_breadcrumb->count() - 1));
}

int DiscoveredPanelsWidget::crumbCount() const
{
    return m_breadcrumb->count();
}

// Derives the crumb's title from the page and the network, then stores both. The title is fixed at
// this point; a later rebuild of the page doesn't change it.
void DiscoveredPanelsWidget::pushBreadcrumb(const DiscoveredPanelPageData &page)
{
    QString title;
    switch (page.type) {
    case DiscoveredPanelPageData::Trunks:
        title = tr("Trunks");
        break;
    case DiscoveredPanelPageData::Outputs:
        // showEvent puts the trunks page first when there are two trunks or more. An empty stack
        // here therefore means that there is no trunk to choose, and the title names none.
        title =
            m_breadcrumb->isEmpty() ? tr("Outputs") : tr("Trunk %1").arg(m_network.trunkName(page.trunkRef().trunk));
        break;
    case DiscoveredPanelPageData::Strings: {
        const DiscoveredPanelPageData::OutputRef ref = page.outputRef();
        // The pair flag was set by the chip in buildOutputsPage, so the crumb carries the same
        // pair label as the chip that led here.
        title =
            ref.pair ? m_network.outputPairLabel(ref.output) : tr("Output %1").arg(m_network.outputName(ref.output));
        break;
    }
    case DiscoveredPanelPageData::RootNodes:
        title = tr("Root Nodes");
        break;
    case DiscoveredPanelPageData::Ports: {
        const DiscoveredPanelsNetwork::DeviceDescription device = m_network.device(page.deviceRef().panelId);
        // A device without a known template, or with an empty root node name, is titled by its
        // serial number.
        title = device.templateFound ? device.rootNodeName : QString();
        if (title.isEmpty())
            title = device.serialNumber;
        break;
    }
    case DiscoveredPanelPageData::Association:
        // Ports are stored from zero and shown from one, so port 0 reads "Port 1", matching the
        // chip titles of the ports page.
        title = page.stringRef().port == DiscoveredPanelPageData::WholeString
            ? tr("String")
            : tr("Port %1").arg(unsigned(page.stringRef().port) + 1);
        break;
    // A page of another type gets no crumb, which leaves the current page in place.
    default:
        return;
    }
    m_breadcrumb->pushBack(title, page.toVariant());
}

QString DiscoveredPanelsWidget::crumbText(int index) const
{
    return m_breadcrumb->text(index);
}

// Ends the pending or running identification as if the mouse had left the chip. It has to run
// before the page changes, since the chip may be gone before it can report the mouse leaving.
void DiscoveredPanelsWidget::endHover()
{
    if (m_hoveredPage.isValid())
        onChipMouseOut(m_hoveredPage);
}

// Pushes the page without building it; the caller has to follow with rebuildPage(). This lets
// showEvent push several levels and build just the last, so the levels in between cause no
// highlighting.
void DiscoveredPanelsWidget::navigateTo(const DiscoveredPanelPageData &page)
{
    endHover();
    // A code left half typed would otherwise still be pending on the association page, and the
    // first Escape there would clear it instead of going back.
    if (page.type == DiscoveredPanelPageData::Association)
        m_network.clearCode();
    pushBreadcrumb(page);
}

// Fills the chips from the network's present state for the page on top of the breadcrumb, and so
// serves both navigation and topology changes. The builders also set the wall's highlighting.
void DiscoveredPanelsWidget::rebuildPage()
{
    // This is a copy, so the reference handed to a builder stays valid even when
    // buildAssociationPage pops the crumb it came from.
    const std::optional<DiscoveredPanelPageData> page = currentPage();
    if (!page)
        return;
    switch (page->type) {
    case DiscoveredPanelPageData::Trunks:
        buildTrunksPage();
        break;
    case DiscoveredPanelPageData::Outputs:
        buildOutputsPage(*page);
        break;
    case DiscoveredPanelPageData::Strings:
        buildStringsPage(*page);
        break;
    case DiscoveredPanelPageData::RootNodes:
        buildRootNodesPage(*page);
        break;
    case DiscoveredPanelPageData::Ports:
        buildPortsPage(*page);
        break;
    case DiscoveredPanelPageData::Association:
        buildAssociationPage(*page);
        break;
    default:
        m_chips->resize(0);
        break;
    }
    // Done after the builder, because a failed association may have put another page on top by
    // now.
    updateHighlightStringsAction();
    // The association builder may have gone back a level.
    const std::optional<DiscoveredPanelPageData> shown = currentPage();
    m_progressLabel->setVisible(shown && shown->type == DiscoveredPanelPageData::Association && !m_associationFailed);
}

// Makes the crumb at index the last one, removing the deeper ones from the end so that each
// level's own highlighting is undone in turn. With four crumbs and index 1, keep is 2 and two are
// popped. A negative index keeps the first crumb, as index 0 does.
void DiscoveredPanelsWidget::popTo(int index)
{
    endHover();
    const int keep = index < 0 ? 1 : index + 1;
    // Locked so that clearing several levels reaches the wall as one change. The page left on top
    // sets its own highlighting in rebuildPage(), after the unlock.
    m_network.lockHighlight();
    while (m_breadcrumb->count() > keep) {
        switch (currentPage()->type) {
        case DiscoveredPanelPageData::Trunks:
        case DiscoveredPanelPageData::Outputs:
            m_network.clearOutputColours();
            break;
        case DiscoveredPanelPageData::Strings:
            m_network.clearStringColours();
            break;
        case DiscoveredPanelPageData::RootNodes:
            m_network.clearDeviceColours();
            break;
        case DiscoveredPanelPageData::Ports:
            m_network.clearPortColours();
            break;
        case DiscoveredPanelPageData::Association:
            // Leaving an association page undoes more than a colour: the association itself is
            // cancelled and the string is no longer the active one.
            m_network.cancelAssociation();
            m_network.setActiveString(-1);
            break;
        default:
            break;
        }
        m_breadcrumb->popBack();
    }
    m_network.unlockHighlight();
    rebuildPage();
}

// Goes up one level, or ends adding fixtures when there is no level above. Besides Escape, a
// failed or ended association and a vanished device come through here, so a caller can't count on
// a crumb being popped.
void DiscoveredPanelsWidget::back()
{
    if (m_breadcrumb->count() < 2)
        m_network.finish();
    else
        popTo(m_breadcrumb->count() - 2);
}

// Enabled for the two page types that onHighlightStrings handles; a type added there has to be
// added here too. It depends on the page and on blind mode, so it is called after a rebuild and
// when blind mode is toggled.
void DiscoveredPanelsWidget::updateHighlightStringsAction()
{
    const std::optional<DiscoveredPanelPageData> page = currentPage();
    m_highlightStrings->setEnabled(
        page && (page->type == DiscoveredPanelPageData::Strings || page->type == DiscoveredPanelPageData::RootNodes) &&
        !m_network.isBlind());
}

// Shows one chip per trunk, or per redundant pair of trunks, and colours the trunks' outputs on
// the wall to match the chips.
void DiscoveredPanelsWidget::buildTrunksPage()
{
    const quint32 trunks = m_network.trunkCount();
    const quint32 pairs = m_network.hasOutputSettings() ? m_network.redundantPairCount() : 0;
    // A pair mask with more bits than trunks would give a negative count.
    const quint32 chips = pairs >= trunks ? 0 : trunks - pairs;
    const quint32 outputsPerTrunk = m_network.outputsPerTrunk();
    m_chips->resize(chips);
    std::map<quint32, QColor> trunkColours;
    DiscoveredPanelsNetwork::OutputColours outputColours;
    // A trunk's outputs are numbered consecutively: with 8 outputs per trunk, trunk 2 covers
    // outputs 16 to 23.
    auto colourTrunkOutputs = [&](quint32 trunk, const QColor &colour) {
        for (quint32 output = trunk * outputsPerTrunk; output < (trunk + 1) * outputsPerTrunk; ++output)
            outputColours[output] = colour;
    };
    quint32 chip = 0;
    // Trunk and chip advance separately, because the second trunk of a pair has no chip of its
    // own. With four trunks of which 0 and 1 are a pair, there are three chips: trunks 0 and 1
    // together, trunk 2 and trunk 3.
    for (quint32 trunk = 0; chip < chips && trunk < trunks; ++trunk) {
        // Trunks pair up as 0 and 1, 2 and 3 and so on, so trunk / 2 is the pair index: trunks 2
        // and 3 both ask about pair 1.
        const bool pair = m_network.hasOutputSettings() && m_network.isRedundantPair(trunk / 2);
        if (trunk % 2 == 1 && pair) {
            // The even trunk was handled just before and left its colour in trunkColours, so both
            // halves of the pair look alike on the wall.
            colourTrunkOutputs(trunk, trunkColours[trunk - 1]);
            continue;
        }
        DiscoveredPanelsChipWidget *widget = m_chips->widget(chip);
        widget->setItemCount(1);
        widget->setTitle(pair ? QStringLiteral("%1&%2").arg(m_network.trunkName(trunk), m_network.trunkName(trunk + 1))
                              : m_network.trunkName(trunk));
        // The hue follows the trunk number, not the chip number. In the example above, trunk 2
        // takes hue 2 of 4 although it is the second chip.
        const QColor colour = discoveredPanelsHueColour(trunk, trunks);
        widget->setColour(colour);
        colourTrunkOutputs(trunk, colour);
        trunkColours[trunk] = colour;
        widget->setFixtureSummary(m_network.fixtureCountForTrunk(trunk), m_network.stringCountForTrunk(trunk));
        widget->setItemData(0, DiscoveredPanelPageData::outputs(trunk).toVariant());
        ++chip;
    }
    m_network.highlightOutputs(outputColours);
}

// Shows the outputs of a trunk, or of the platform. First the number of chips and the selector for
// outputList() are settled, then one walk over the outputs fills the chips and collects the wall's
// colours.
void DiscoveredPanelsWidget::buildOutputsPage(const DiscoveredPanelPageData &page)
{
    const quint32 trunk = page.trunkRef().trunk;
    const bool distributed = m_network.platformModelId() == 3;
    quint32 chips = 0;
    int selector = 1;
    if (distributed) {
        // An unknown mode equals neither 0 nor 1, so chips stays 0 and the page is left empty.
        const std::optional<int> mode = m_network.distributionMode(trunk);
        if (mode == 0) {
            chips = m_network.outputsPerTrunk();
            selector = 0;
        } else if (mode == 1) {
            chips = m_network.distributedOutputCount(trunk);
            selector = 2;
        }
    } else if (m_network.hasOutputSettings()) {
        const quint32 outputs = m_network.outputCount();
        const quint32 pairs = m_network.redundantPairCount();
        // The comparison keeps the unsigned subtraction from wrapping round to a huge count.
        chips = pairs >= outputs ? 0 : outputs - pairs;
    }
    const std::vector<quint32> outputs = chips > 0 ? m_network.outputList(selector, trunk) : std::vector<quint32>();
    // The walk stays within the outputs the platform lists.
    const quint32 listed = quint32(outputs.size());
    chips = std::min(chips, listed);
    m_chips->resize(chips);
    // The return also protects outputs.front() below, which needs a non-empty list.
    if (chips == 0) {
        m_network.highlightOutputs({});
        return;
    }
    // The walk uses the first listed output and the length of the list, so the listed outputs are
    // taken to be consecutive: first output 8 with 4 listed gives 8 to 11.
    const quint32 end = outputs.front() + listed;
    DiscoveredPanelsNetwork::OutputColours outputColours;
    quint32 output = outputs.front();
    for (quint32 chip = 0; chip < chips && output < end;) {
        // Redundancy pairs aren't considered on a distributed platform; there each output has its
        // own chip.
        const bool pair = !distributed && m_network.isRedundantPair(m_network.redundancyPairIndex(output));
        if (output % 2 == 1 && pair) {
            outputColours[output] = outputColours[output - 1];
            ++output;
            continue;
        }
        DiscoveredPanelsChipWidget *widget = m_chips->widget(chip);
        widget->setItemCount(1);
        widget->setTitle(pair ? m_network.outputPairLabel(output) : m_network.outputName(output));
        // Hues are spread over the chips, so the two outputs of a pair use up one hue between
        // them.
        const QColor colour = discoveredPanelsHueColour(chip, chips);
        widget->setColour(colour);
        outputColours[output] = colour;
        widget->setFixtureSummary(m_network.fixtureCountForOutput(output), m_network.stringCountForOutput(output));
        // The pair flag travels with the page so that pushBreadcrumb can title the crumb by the
        // pair.
        widget->setItemData(0, DiscoveredPanelPageData::strings(output, pair).toVariant());
        ++output;
        ++chip;
    }
    m_network.highlightOutputs(outputColours);
}

void DiscoveredPanelsWidget::buildStringsPage(const DiscoveredPanelPageData &page)
{
    const quint32 output = page.outputRef().output;
    // Has to come before the loop, which reads back with stringColour() the colours the wall now
    // shows.
    m_network.highlightStrings(output);
    const std::vector<DiscoveredPanelsNetwork::StringRecord> records = m_network.onlineStrings(output);
    const int codeLength = int(m_network.stringCodeLength());
    m_chips->resize(unsigned(records.size()));
    for (unsigned i = 0; i < records.size(); ++i) {
        const DiscoveredPanelsNetwork::StringRecord &record = records[i];
        DiscoveredPanelsChipWidget *widget = m_chips->widget(i);
        const unsigned subFixtures = m_network.subFixtureCount(record.rootId);
        // A string with sub-fixtures gets a second item, which leads to its root nodes; the first
        // leads to associating the string itself.
        widget->setItemCount(subFixtures > 0 ? 2 : 1);
        const quint16 code = m_network.stringCode(record.rootId);
        // Padded with zeros to the code length: code 7 with a length of 3 reads "007". Code 0
        // stands for no code and leaves the title empty.
        widget->setTitle(code != 0 ? QString::number(code).rightJustified(codeLength, QLatin1Char('0')) : QString());
        const QColor colour = m_network.stringColour(record.rootId);
        widget->setColour(colour);
        widget->setState(colour.isValid() ? DiscoveredPanelsChipWidget::Filled : DiscoveredPanelsChipWidget::Outlined);
        // A string without a colour hands opaque white to the next page, while its chip here is
        // just outlined.
        const quint32 rgb = colour.isValid() ? colour.rgb() : 0xFFFFFFFFu;
        widget->setItemText(0,
                            discoveredPanelsTwoLines(tr("%n fixtures", nullptr, int(record.fixtureCount)),
                                                     record.typeName.value_or(tr("Mixed types"))));
        widget->setItemData(
            0,
            DiscoveredPanelPageData::association(record.rootId, DiscoveredPanelPageData::WholeString, rgb).toVariant());
        if (subFixtures > 0) {
            widget->setItemText(1,
                                discoveredPanelsTwoLines(subFixtures == 1 ? tr("1 sub-fixture")
                                                                          : tr("%1 sub-fixtures").arg(subFixtures),
                                                         tr("")));
            widget->setItemData(1, DiscoveredPanelPageData::rootNodes(record.rootId, rgb).toVariant());
        }
    }
}

void DiscoveredPanelsWidget::buildRootNodesPage(const DiscoveredPanelPageData &page)
{
    const quint32 root = page.stringRef().panelId;
    // As on the strings page, the highlighting comes first because deviceColour() is read for the
    // chips below.
    m_network.highlightRootNodeDevices(root);
    const DiscoveredPanelsNetwork::ChainInfo info = m_network.chainInfo(root);
    m_chips->resize(unsigned(info.devices.size()));
    for (unsigned i = 0; i < info.devices.size(); ++i) {
        const quint32 device = info.devices[i];
        DiscoveredPanelsChipWidget *widget = m_chips->widget(i);
        widget->setItemCount(1);
        widget->setTitle(QString());
        QString text = tr("Unknown type");
        // Stays 0 when the device or its template is unknown, so the ports page reached from such
        // a chip has no chips.
        quint16 subDeviceCount = 0;
        const DiscoveredPanelsNetwork::DeviceDescription description = m_network.device(device);
        if (description.exists && description.templateFound) {
            // The root node's name is preferred; the template name stands in when it is empty.
            text = description.rootNodeName.isEmpty() ? description.templateName : description.rootNodeName;
            subDeviceCount = description.subDeviceCount;
        }
        widget->setItemText(0, text);
        // Tests the sub-devices actually present, not the template's count: a device type with
        // ports but nothing connected to them gets a disabled chip.
        if (m_network.presentSubDeviceCount(device) > 0) {
            const QColor colour = m_network.deviceColour(device);
            widget->setColour(colour);
            widget->setState(colour.isValid() ? DiscoveredPanelsChipWidget::Filled
                                              : DiscoveredPanelsChipWidget::Outlined);
        } else {
            widget->setState(DiscoveredPanelsChipWidget::Disabled);
        }
        widget->setItemData(0, DiscoveredPanelPageData::ports(device, subDeviceCount).toVariant());
    }
}

void DiscoveredPanelsWidget::buildPortsPage(const DiscoveredPanelPageData &page)
{
    const DiscoveredPanelPageData::DeviceRef ref = page.deviceRef();
    m_network.highlightDevicePorts(ref.panelId);
    // The count was stored in the page when the device's chip was built. A rebuild after a
    // topology change therefore keeps the same number of ports.
    m_chips->resize(ref.subDeviceCount);
    for (unsigned port = 0; port < ref.subDeviceCount; ++port) {
        // Each port's chain is looked up by the panel id of its sub-device, worked out from the
        // device, the port index and the number of ports.
        const quint32 sub = m_network.subDevicePanelId(ref.panelId, quint16(port), ref.subDeviceCount);
        const DiscoveredPanelsNetwork::ChainInfo info = m_network.chainInfo(sub);
        DiscoveredPanelsChipWidget *widget = m_chips->widget(port);
        widget->setItemCount(1);
        widget->setTitle(QString::number(port + 1));
        QColor colour;
        if (info.fixtureCount > 0) {
            colour = m_network.portColour(sub);
            widget->setColour(colour);
            widget->setState(colour.isValid() ? DiscoveredPanelsChipWidget::Filled
                                              : DiscoveredPanelsChipWidget::Outlined);
            widget->setItemText(0,
                                discoveredPanelsTwoLines(info.fixtureCount == 1
                                                             ? tr("1 sub-fixture")
                                                             : tr("%1 sub-fixtures").arg(info.fixtureCount),
                                                         info.typeName.value_or(tr("Mixed types"))));
        } else {
            widget->setState(DiscoveredPanelsChipWidget::Disabled);
            widget->setItemText(0, tr("No sub-fixtures detected"));
        }
        // An invalid colour's rgb() is opaque black.
        widget->setItemData(0, DiscoveredPanelPageData::association(sub, quint16(port), colour.rgb()).toVariant());
    }
}

// Lights the string and starts its association, then shows one chip per run of devices of the same
// template. When the association can't start, it goes back, so the page on top may be another one
// on return.
void DiscoveredPanelsWidget::buildAssociationPage(const DiscoveredPanelPageData &page)
{
    const DiscoveredPanelPageData::StringRef ref = page.stringRef();
    const QColor colour = QColor::fromRgb(ref.rgb | 0xFF000000u);
    // The string's colour and its active state reach the wall together.
    m_network.lockHighlight();
    m_network.highlightString(ref.panelId, colour);
    m_network.setActiveString(qint32(ref.panelId));
    m_network.unlockHighlight();
    if (!m_network.beginAssociation(ref.panelId)) {
        // Going back also undoes the highlighting set above: popTo cancels the association and
        // resets the active string as it pops this page.
        back();
        // Matters when back() had no level to return to and left this page on top: rebuildPage
        // then keeps the progress label hidden.
        m_associationFailed = true;
        return;
    }
    m_associationFailed = false;
    const std::vector<DiscoveredPanelsNetwork::AssociationRun> runs = m_network.associationRuns();
    // Progress signalled during beginAssociation() may already have sized the chips and marked the
    // current one, so a matching count is left as it is. The loop below sets no state for the same
    // reason.
    if (m_chips->count() != runs.size())
        m_chips->resize(unsigned(runs.size()));
    for (unsigned i = 0; i < runs.size(); ++i) {
        DiscoveredPanelsChipWidget *widget = m_chips->widget(i);
        widget->setItemCount(1);
        widget->setTitle(QString());
        widget->setColour(colour);
        widget->setItemText(0,
                            discoveredPanelsTwoLines(tr("%n fixtures", nullptr, int(runs[i].length)),
                                                     runs[i].typeName.value_or(tr("Unknown"))));
        // Invalid data makes the chip inert: onChipMouseIn and onChipClicked both return on it.
        widget->setItemData(0, QVariant());
    }
}

void DiscoveredPanelsWidget::onChipMouseIn(const QVariant &data)
{
    if (!data.isValid())
        return;
    // Only remembers the item and starts the delay; onHoverTimeout does the identifying.
    m_hoveredPage = data;
    m_hoverTimer.start();
}

// Undoes a hover according to how far it got: a running timer is stopped, and after it has fired
// the identification is ended with -1. A leave from an item other than the remembered one is
// ignored.
void DiscoveredPanelsWidget::onChipMouseOut(const QVariant &data)
{
    if (!m_hoveredPage.isValid() || data != m_hoveredPage)
        return;
    if (m_hoverTimer.isActive()) {
        m_hoverTimer.stop();
    } else {
        const DiscoveredPanelPageData page = DiscoveredPanelPageData::fromVariant(m_hoveredPage);
        // The type is that of the page the chip leads to: Ports belongs to a device chip,
        // RootNodes and Association to a string or port chip. These branches have to match those
        // in onHoverTimeout, or an identification would be started and not ended.
        if (page.type == DiscoveredPanelPageData::Ports)
            m_network.hoverPanel(-1);
        else if (page.type == DiscoveredPanelPageData::RootNodes || page.type == DiscoveredPanelPageData::Association)
            m_network.hoverString(-1);
    }
    // Has to stay last: endHover passes m_hoveredPage itself as data, so data is empty too from
    // here on.
    m_hoveredPage = QVariant();
}

void DiscoveredPanelsWidget::onHoverTimeout()
{
    if (!m_hoveredPage.isValid())
        return;
    const DiscoveredPanelPageData page = DiscoveredPanelPageData::fromVariant(m_hoveredPage);
    // Chips that lead to an outputs or strings page match neither branch, so hovering over them
    // identifies nothing.
    if (page.type == DiscoveredPanelPageData::Ports)
        m_network.hoverPanel(qint32(page.deviceRef().panelId));
    else if (page.type == DiscoveredPanelPageData::RootNodes || page.type == DiscoveredPanelPageData::Association)
        m_network.hoverString(qint32(page.stringRef().panelId));
}

void DiscoveredPanelsWidget::onChipClicked(const QVariant &data)
{
    if (!data.isValid())
        return;
    navigateTo(DiscoveredPanelPageData::fromVariant(data));
    rebuildPage();
}

void DiscoveredPanelsWidget::onBreadcrumbClicked(int index)
{
    // The last crumb is the page already shown, so a click on it does nothing.
    if (index < m_breadcrumb->count() - 1)
        popTo(index);
}

// A partly typed code takes the first Escape; with none pending, Escape goes back, which on the
// first page ends adding fixtures.
void DiscoveredPanelsWidget::onEscape()
{
    if (!m_network.clearCode())
        back();
}

// Colours the shown strings or devices afresh by clearing their colours and running the page's
// builder again. The lock spans both steps, so the wall doesn't show the cleared state in between.
void DiscoveredPanelsWidget::onHighlightStrings()
{
    const std::optional<DiscoveredPanelPageData> page = currentPage();
    if (!page)
        return;
    if (page->type == DiscoveredPanelPageData::Strings) {
        m_network.lockHighlight();
        m_network.clearStringColours();
        buildStringsPage(*page);
        m_network.unlockHighlight();
    } else if (page->type == DiscoveredPanelPageData::RootNodes) {
        m_network.lockHighlight();
        m_network.clearDeviceColours();
        buildRootNodesPage(*page);
        m_network.unlockHighlight();
    }
}

// Opens the association of a whole string on top of the page shown, whichever that is, so going
// back returns there.
void DiscoveredPanelsWidget::onStringSelected(quint32 rootId)
{
    // Hidden, the browser has no page to go on from; the next show starts at the top.
    if (m_breadcrumb->isEmpty())
        return;
    navigateTo(DiscoveredPanelPageData::association(rootId, DiscoveredPanelPageData::WholeString,
                                                    m_network.stringColour(rootId).rgb()));
    rebuildPage();
}

// Keeps the chips and the label in step with the association. Progress that arrives while another
// page is on top is dropped, since it would resize that page's chips.
void DiscoveredPanelsWidget::onAssociationProgress(size_t currentInBlock, size_t blockSize, size_t blockIndex,
                                                   size_t blockCount)
{
    const std::optional<DiscoveredPanelPageData> page = currentPage();
    if (!page || page->type != DiscoveredPanelPageData::Association)
        return;
    m_chips->resize(unsigned(blockCount));
    for (unsigned i = 0; i < m_chips->count(); ++i) {
        // Fills the chip of the block being associated and outlines the others.
        m_chips->widget(i)->setState(i == blockIndex ? DiscoveredPanelsChipWidget::Filled
                                                     : DiscoveredPanelsChipWidget::Outlined);
    }
    // The position counts from zero, so 0 in a block of 5 reads "1 of 5". The texts go in through
    // one arg() call, so a percent sign in the serial number isn't taken for a placeholder.
    m_progressLabel->setText(tr("Associating %1 of %2 - %3 %4")
                                 .arg(QString::number(currentInBlock + 1), QString::number(blockSize),
                                      discoveredPanelsNodeAddressText(m_network.currentNodeAddress()),
                                      m_network.currentSerialNumber()));
}

// Leaves the association page when the mode ends from outside; with another page on top there is
// nothing to leave.
void DiscoveredPanelsWidget::onAssociationEnded()
{
    const std::optional<DiscoveredPanelPageData> page = currentPage();
    if (page && page->type == DiscoveredPanelPageData::Association)
        back();
}

void DiscoveredPanelsWidget::onTopologyChanged()
{
    const std::optional<DiscoveredPanelPageData> page = currentPage();
    if (!page)
        return;
    switch (page->type) {
    case DiscoveredPanelPageData::Trunks:
    case DiscoveredPanelPageData::Outputs:
    case DiscoveredPanelPageData::Strings:
    case DiscoveredPanelPageData::RootNodes:
        rebuildPage();
        break;
    case DiscoveredPanelPageData::Ports:
        // The device may have vanished with this change, and its ports page would then have
        // nothing to describe.
        if (m_network.device(page->deviceRef().panelId).exists)
            rebuildPage();
        else
            back();
        break;
    // An association page is left alone: rebuilding it would call beginAssociation() again in the
    // middle of the work.
    default:
        break;
    }
}

// Chooses the starting page, going straight past levels where one choice is online. With two
// trunks and just trunk 1 online, the crumbs are the trunks, then that trunk's outputs, then the
// strings if one of its outputs is online.
void DiscoveredPanelsWidget::showEvent(QShowEvent *event)
{
    TranslatableWidget::showEvent(event);
    // A spontaneous event comes from the window system, for example when the window is restored,
    // and has to keep the user's page. So does a breadcrumb that still has crumbs.
    if (event->spontaneous() || !m_breadcrumb->isEmpty())
        return;
    std::optional<quint32> trunk;
    if (m_network.trunkCount() >= 2) {
        navigateTo(DiscoveredPanelPageData::trunks());
        const std::vector<quint32> online = m_network.onlineTrunks();
        // With no trunk or several online, the user has to choose, so the trunks page is shown.
        if (online.size() != 1) {
            rebuildPage();
            return;
        }
        trunk = online.front();
    }
    // A platform with one output has nothing to choose on an outputs page, so no crumb is pushed
    // for it.
    if (m_network.platformOutputCount() == 1) {
        navigateTo(DiscoveredPanelPageData::strings(0, false));
        rebuildPage();
        return;
    }
    const std::vector<quint32> outputs = m_network.onlineOutputs(trunk);
    // Pushed even when the strings page follows at once, so that going back from there leads to
    // the other outputs.
    navigateTo(DiscoveredPanelPageData::outputs(trunk.value_or(0)));
    if (outputs.size() == 1)
        navigateTo(DiscoveredPanelPageData::strings(outputs.front(), false));
    rebuildPage();
}

void DiscoveredPanelsWidget::hideEvent(QHideEvent *event)
{
    TranslatableWidget::hideEvent(event);
    // Minimising the window hides it spontaneously and keeps the page. Another hide empties the
    // breadcrumb, which is what makes the next showEvent choose a starting page again.
    if (event->spontaneous())
        return;
    m_breadcrumb->clear();
    m_chips->resize(0);
    m_network.clearCode();
}
