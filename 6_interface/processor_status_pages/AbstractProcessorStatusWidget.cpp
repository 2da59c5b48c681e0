/*
 * Turns property values and flags from a model into label texts, palettes and visibility on a
 * status page. A page is described by a Page record handed to bindPage, whose tables link property
 * numbers to display names, text rules and flag uses. updatePropertyValue looks up the matching
 * bindings and lets ruleText format the value, while updatePropertyFlags finds its targets through
 * pageWidget. Both depend on m_page, so bindPage has to supply the form before tables are used. A
 * one-second timer repeats the periodic refresh between show and hide events.
 */
#include "processor_status_pages/AbstractProcessorStatusWidget.h"

#include "widgets/style/ZentavoStyle.h"

#include "os/net/Ipv4.h"
#include "property_models/ProcessorStatusRecordModel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace {

QString statusMillisecondsText(const QVariant &value)
{
    // The raw count is divided by one million and kept to two decimals, so 2500000 gives "2.50ms".
    // An invalid value converts to 0 and reads "0.00ms".
    return QString::number(double(value.toUInt()) / 1000000.0, 'f', 2) + QStringLiteral("ms");
}

QString statusTemperatureText(const QVariant &value)
{
    // Format 'g' with six significant digits drops trailing zeros: 45.5 gives "45.5°C" and 45.0
    // gives "45°C".
    return QString::number(double(value.toFloat()), 'g', 6) + QStringLiteral("\u00B0C");
}

QString statusDroppedPacketsText(const QVariant &value)
{
    DroppedPackets packets;
    if (value.userType() == qMetaTypeId<DroppedPackets>()) {
        packets = value.value<DroppedPackets>();
    } else {
        // QVariant::convert changes the object it is called on, so it runs on a copy of the const
        // input. If conversion fails, packets keeps its default-constructed state.
        QVariant copy = value;
        if (copy.convert(qMetaTypeId<DroppedPackets>()))
            packets = copy.value<DroppedPackets>();
    }
    return QStringLiteral("%1/%2/%3/%4")
        .arg(packets.counters[0])
        .arg(packets.counters[1])
        .arg(packets.counters[2])
        .arg(packets.counters[3]);
}

} // namespace

void showValueText(QLabel *label, const QVariant &value)
{
    // An invalid variant shows a dash, which keeps it distinct from a valid but empty string.
    label->setText(value.isValid() ? value.toString() : QStringLiteral("-"));
}

void showMilliseconds(QLabel *label, const QVariant &value)
{
    label->setText(statusMillisecondsText(value));
}

void showTemperature(QLabel *label, const QVariant &value)
{
    label->setText(statusTemperatureText(value));
}

void showDroppedPackets(QLabel *label, const QVariant &value)
{
    label->setText(statusDroppedPacketsText(value));
}

namespace ProcessorStatusText {

// Accepts either a stored SoftwareVersion or anything QVariant can convert to one. On failure
// callers get a default-constructed version, not an error.
SoftwareVersion softwareVersionOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<SoftwareVersion>())
        return value.value<SoftwareVersion>();
    QVariant copy = value;
    return copy.convert(qMetaTypeId<SoftwareVersion>()) ? copy.value<SoftwareVersion>() : SoftwareVersion();
}

Hardware::OvertempState overtempStateOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<Hardware::OvertempState>())
        return value.value<Hardware::OvertempState>();
    // The models hand the state over as its number.
    bool ok = false;
    // The ok flag separates a real 0 from a value that is no number; the latter, including an
    // invalid variant, is reported as Safe.
    const int number = value.toInt(&ok);
    return ok ? Hardware::OvertempState(number) : Hardware::OvertempState::Safe;
}

} // namespace ProcessorStatusText

AbstractProcessorStatusWidget::AbstractProcessorStatusWidget(QWidget *parent)
    : AbstractPropertyWidget(parent), m_refreshTimer(new QTimer(this))
{
    qRegisterMetaType<Hardware::OvertempState>("Hardware::OvertempState");
    // Only the interval is set here; showEvent starts the timer.
    m_refreshTimer->setInterval(1000);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] { refreshPeriodicValues(); });
    const ZentavoStyle::Colours &colours = ZentavoStyle::colours();
    // Both palettes are derived once from the palette at construction, so updatePropertyFlags can
    // switch between them without rebuilding either.
    m_warningPalette = withWindowText(palette(), colours.error);
    m_normalPalette = withWindowText(palette(), colours.white);
}

AbstractProcessorStatusWidget::~AbstractProcessorStatusWidget() = default;

void AbstractProcessorStatusWidget::bindPage(const Page &page)
{
    // Later updates go through the form and tables held in this record, so they must stay valid as
    // long as updates can arrive.
    m_page = page;
    page.form->gridLayout->setContentsMargins(0, 0, 0, 0);
    for (QLabel *display : page.form->displays())
        display->setProperty("label_style", 2);
}

std::vector<AbstractProcessorStatusWidget::Binding>
AbstractProcessorStatusWidget::withSharedBindings(std::vector<Binding> own)
{
    using ProcessorStatusText::Rule;
    static const Binding shared[] = {
        {0, "firmwareVersionDisplay", Rule::FirmwareVersion},
        {10, "serialNumberDisplay", Rule::PlainText},
        {16, "dipSwitchesDisplay", Rule::DipSwitches},
        {17, "bootSourceDisplay", Rule::BootSource},
        {18, "bootReasonDisplay", Rule::BootReason},
        {19, "uptimeDisplay", Rule::PlainText},
        {20, "userStorageCapacityDisplay", Rule::Storage},
        {21, "userStorageCapacityDisplay", Rule::Storage},
        {22, "systemStorageCapacityDisplay", Rule::Storage},
        {23, "systemStorageCapacityDisplay", Rule::Storage},
        {25, "ipAddressDisplay", Rule::Ipv4},
        {26, "subnetMaskDisplay", Rule::Ipv4},
        {27, "defaultGatewayDisplay", Rule::Ipv4},
        {44, "overtempStateDisplay", Rule::OvertempState},
        {45, "fan1SpeedDisplay", Rule::FanSpeed},
        {46, "fan2SpeedDisplay", Rule::FanSpeed},
        {48, "fan1StatusDisplay", Rule::FanStatus},
        {49, "fan2StatusDisplay", Rule::FanStatus},
    };
    // Shared entries are appended, not merged. If a page's own entry names the same property and
    // display, both run and the shared one, coming later, decides the text.
    own.insert(own.end(), std::begin(shared), std::end(shared));
    return own;
}

std::vector<AbstractProcessorStatusWidget::FlagBinding>
AbstractProcessorStatusWidget::withSharedFlags(std::vector<FlagBinding> own)
{
    // For storage only the odd property of each pair (21, 23) carries the warning, though 20 and
    // 21 write to the same label, as do 22 and 23.
    const std::vector<FlagBinding> shared = {
        {21, FlagUse::Warning, {"userStorageCapacityDisplay"}},
        {23, FlagUse::Warning, {"systemStorageCapacityDisplay"}},
        {45, FlagUse::Warning, {"fan1SpeedDisplay"}},
        {46, FlagUse::Warning, {"fan2SpeedDisplay"}},
        {48, FlagUse::Warning, {"fan1StatusDisplay"}},
        {49, FlagUse::Warning, {"fan2StatusDisplay"}},
    };
    own.insert(own.end(), shared.begin(), shared.end());
    return own;
}

QString AbstractProcessorStatusWidget::productTypeText(uint) const
{
    // An empty result makes the ProductType rule show the translated "Unknown".
    return QString();
}

QString AbstractProcessorStatusWidget::translated(const char *text) const
{
    // The lookup uses the bound page's context, so texts passed here need entries under that
    // context; otherwise Qt returns the source text.
    return QCoreApplication::translate(m_page.context, text);
}

QWidget *AbstractProcessorStatusWidget::pageWidget(const char *name) const
{
    static const char captionPrefix[] = "caption:";
    const QString text = QString::fromLatin1(name);
    // A name such as "caption:abc" selects the caption for "abc". sizeof counts the terminating
    // null, hence the minus 1 to skip exactly 8 characters.
    if (text.startsWith(QLatin1String(captionPrefix)))
        return m_page.form->caption(text.mid(int(sizeof(captionPrefix)) - 1));
    if (QLabel *display = m_page.form->display(text))
        return display;
    // Names that are not displays are searched among the child widgets by object name; null means
    // no match, which updatePropertyFlags skips.
    return findChild<QWidget *>(text);
}

QString AbstractProcessorStatusWidget::ruleText(ProcessorStatusText::Rule rule, int property,
                                                const QVariant &value) const
{
    using ProcessorStatusText::Rule;
    // Invalid or non-numeric values become 0 here, so rules that must tell a missing value from
    // zero test value itself.
    const uint number = value.toUInt();
    switch (rule) {
    case Rule::FirmwareVersion:
        // The revision comes from property 1 at the moment of formatting. The two-argument arg()
        // fills both places in one pass, so a percent sign in the version text is not taken for a
        // placeholder.
        return translated("%1 (Revision %2)")
            .arg(ProcessorStatusText::softwareVersionOf(value).toString(false), modelValue(1).toString());
    case Rule::VersionPair:
        // Each version part is one byte, highest first: 0x0102 gives "1.2".
        return QStringLiteral("%1.%2").arg((number >> 8) & 0xFF).arg(number & 0xFF);
    case Rule::ThreeByteVersion:
        return QStringLiteral("%1.%2.%3").arg((number >> 16) & 0xFF).arg((number >> 8) & 0xFF).arg(number & 0xFF);
    case Rule::FourByteVersion:
        return QStringLiteral("%1.%2.%3.%4")
            .arg((number >> 24) & 0xFF)
            .arg((number >> 16) & 0xFF)
            .arg((number >> 8) & 0xFF)
            .arg(number & 0xFF);
    case Rule::ValueText:
        return value.isValid() ? value.toString() : QStringLiteral("-");
    case Rule::PlainText:
        return value.toString();
    case Rule::Ipv4:
        return QString::fromStdString(ipv4ToStdString(number));
    case Rule::DipSwitches:
        return Hardware::switchStatesText(number);
    case Rule::BootSource:
        return Hardware::bootSourceText(int(number));
    case Rule::BootReason:
        return Hardware::bootReasonText(int(number));
    case Rule::OvertempState:
        return Hardware::overtempStateText(ProcessorStatusText::overtempStateOf(value));
    case Rule::Temperature:
        return statusTemperatureText(value);
    case Rule::FanSpeed:
        return QString::number(number) + QStringLiteral("rpm");
    case Rule::FanStatus:
        return value.toBool() ? translated("Ok") : translated("Error");
    case Rule::Storage: {
        // Clearing the lowest bit maps either half of a pair to its even number: 20 and 21 both
        // give 20, and the text is value 21, a slash, then value 20. A change to either half
        // therefore rebuilds the full text. Properties using this rule must be such even/odd
        // neighbours.
        const int total = property & ~1;
        return Hardware::formatStorageSize(modelValue(total + 1).toUInt()) + QStringLiteral("/") +
            Hardware::formatStorageSize(modelValue(total).toUInt());
    }
    case Rule::CardNumber:
        // A missing value leaves the label blank, whereas Rule::Number would print "0".
        return value.isValid() ? QString::number(number) : QString();
    case Rule::Number:
        return QString::number(number);
    case Rule::YesNo:
        return value.toBool() ? translated("Yes") : translated("No");
    case Rule::Nanoseconds:
        return QString::number(number) + QStringLiteral("ns");
    case Rule::Milliseconds:
        return statusMillisecondsText(value);
    case Rule::ProductType: {
        const QString text = productTypeText(number);
        return text.isEmpty() ? translated("Unknown") : text;
    }
    case Rule::DroppedPackets:
        return statusDroppedPacketsText(value);
    }
    return QString();
}

void AbstractProcessorStatusWidget::updatePropertyValue(int property, const QVariant &value)
{
    if (!m_page.bindings)
        return;
    // The loop does not stop at the first match, because one property may feed several labels.
    for (const Binding &binding : *m_page.bindings) {
        if (binding.property != property)
            continue;
        QLabel *label = m_page.form->display(QString::fromLatin1(binding.display));
        // A form without this display is passed over, so pages can use the shared bindings without
        // having each label.
        if (!label)
            continue;
        label->setText(ruleText(binding.rule, property, value));
    }
}

void AbstractProcessorStatusWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    if (!m_page.flags)
        return;
    for (const FlagBinding &binding : *m_page.flags) {
        if (binding.property != property)
            continue;
        for (const char *name : binding.widgets) {
            QWidget *widget = pageWidget(name);
            if (!widget)
                continue;
            // A Warning binding only recolours the widget and ignores visibility; the other use
            // only shows or hides it. Clearing the warning restores the normal palette.
            if (binding.use == FlagUse::Warning)
                widget->setPalette(flags.testFlag(AbstractPropertyModel::Warning) ? m_warningPalette : m_normalPalette);
            else
                widget->setVisible(flags.testFlag(AbstractPropertyModel::Visible));
        }
    }
}

void AbstractProcessorStatusWidget::onModelChanged()
{
    // Only refreshedValues is checked, so a page that sets it must set refreshedFlags too, since
    // that is dereferenced below.
    if (!model() || !m_page.refreshedValues)
        return;
    for (int property : *m_page.refreshedValues)
        refreshPropertyValue(property);
    for (int property : *m_page.refreshedFlags)
        refreshPropertyFlags(property);
}

void AbstractProcessorStatusWidget::showEvent(QShowEvent *event)
{
    AbstractPropertyWidget::showEvent(event);
    // Refreshing at once avoids showing old values until the first timeout, a second later.
    refreshPeriodicValues();
    m_refreshTimer->start();
}

void AbstractProcessorStatusWidget::hideEvent(QHideEvent *event)
{
    // Stopping the timer keeps a hidden page from refreshing every second.
    m_refreshTimer->stop();
    AbstractPropertyWidget::hideEvent(event);
}
