#pragma once
// The base of the hardware status pages: a read-only view of the platform's processor status
// model. Values follow the model's valueChanged and flagsChanged; only the uptime changes without
// a signal, so refreshPeriodicValues runs at each show and then once a second while the page is
// shown (the timer stops when it is hidden). A value label shows a warning in the style's red
// (#E11D25) and otherwise white; the palettes are taken once, at construction.
//
// A page describes its rows as bindings (property id, value label, rule), so that value updates,
// the model refresh and the flags are one table walk. Main thread only.

#include "processor_status_pages/ProcessorStatusForm.h"
#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

#include "hardware/HardwareTexts.h"
#include "vortan_core/SoftwareVersion.h"

#include <QMetaType>
#include <QPalette>
#include <QVariant>

#include <vector>

class QLabel;
class QTimer;

Q_DECLARE_METATYPE(Hardware::OvertempState)

// The display functions of the status pages; each sets the label's text from the value.
// The variant's text; "-" when it is invalid.
void showValueText(QLabel *label, const QVariant &value);
// Nanoseconds as milliseconds with two decimals and "ms": 16683333 gives "16.68ms".
void showMilliseconds(QLabel *label, const QVariant &value);
// Degrees Celsius, six significant digits, then "°C": 45.5 gives "45.5°C".
void showTemperature(QLabel *label, const QVariant &value);
// The four counters of a DroppedPackets value as "%1/%2/%3/%4"; all 0 when it is none.
void showDroppedPackets(QLabel *label, const QVariant &value);

namespace ProcessorStatusText {
// The rules a value label follows; the translated texts come from the page's context.
enum class Rule {
    // "%1 (Revision %2)": the short form of the SoftwareVersion, the text of property 1.
    FirmwareVersion,
    // "%1.%2" of bits 15-8 and 7-0.
    VersionPair,
    // "%1.%2.%3" of bits 23-16, 15-8 and 7-0.
    ThreeByteVersion,
    // "%1.%2.%3.%4" of bits 31-24 down to 7-0.
    FourByteVersion,
    ValueText,
    // toString; empty when invalid.
    PlainText,
    Ipv4,
    DipSwitches,
    BootSource,
    BootReason,
    OvertempState,
    Temperature,
    // toUInt and "rpm".
    FanSpeed,
    // "Ok" or "Error".
    FanStatus,
    DroppedPackets,
    // Available / total of the pair (property, property - 1), both read from the model.
    Storage,
    // toUInt in decimal; empty when invalid.
    CardNumber,
    // toUInt in decimal.
    Number,
    // "Yes" or "No".
    YesNo,
    // toUInt and "ns".
    Nanoseconds,
    Milliseconds,
    // The page's own names (productTypeText).
    ProductType,
};

// The value as these types, the all-zero value when it does not convert.
SoftwareVersion softwareVersionOf(const QVariant &value);
Hardware::OvertempState overtempStateOf(const QVariant &value);
} // namespace ProcessorStatusText

class AbstractProcessorStatusWidget : public AbstractPropertyWidget
{
    Q_OBJECT

public:
    explicit AbstractProcessorStatusWidget(QWidget *parent = nullptr);
    ~AbstractProcessorStatusWidget() override;

    const QPalette &warningPalette() const { return m_warningPalette; }
    const QPalette &normalPalette() const { return m_normalPalette; }

    // Re-reads what changes without a model signal (the uptime).
    virtual void refreshPeriodicValues() = 0;

    // The tables a page is described by.
    struct Binding
    {
        int property;
        const char *display;
        ProcessorStatusText::Rule rule;
    };
    enum class FlagUse { Warning, Visible };
    struct FlagBinding
    {
        int property;
        FlagUse use;
        // The widgets the bit applies to (value labels, captions of value labels written as
        // "caption:<value label>", or other widgets by object name).
        std::vector<const char *> widgets;
    };
    struct Page
    {
        const char *context;
        const ProcessorStatusForm::Form *form;
        const std::vector<Binding> *bindings;
        const std::vector<FlagBinding> *flags;
        // The order of the model refresh: values, then flags.
        const std::vector<int> *refreshedValues;
        const std::vector<int> *refreshedFlags;
    };

    // The page's own bindings with those every family has under the same value labels: the
    // firmware version, serial number, DIP switches, boot source and reason, uptime, storage,
    // network, over-temperature state and fans 1 and 2 (with their warnings).
    static std::vector<Binding> withSharedBindings(std::vector<Binding> own);
    static std::vector<FlagBinding> withSharedFlags(std::vector<FlagBinding> own);

protected:
    // Called by the page's constructor once its form is built: the "label_style" of the value
    // labels, the margins of the page's grid.
    void bindPage(const Page &page);

    // The text of a product type code; empty: "Unknown".
    virtual QString productTypeText(uint code) const;

    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void onModelChanged() override;

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    QString translated(const char *text) const;
    QWidget *pageWidget(const char *name) const;

private:
    QString ruleText(ProcessorStatusText::Rule rule, int property, const QVariant &value) const;

    QPalette m_warningPalette;
    QPalette m_normalPalette;
    QTimer *m_refreshTimer = nullptr;
    Page m_page{};
};

// A family's page over its form: the uptime is the one value polled, and after each
// retranslation (which resets the translated defaults) the model is read again, since the models
// report only what changes.
template<typename Form> class FamilyStatusWidget : public TranslatableWidget<AbstractProcessorStatusWidget, Form>
{
public:
    using TranslatableWidget<AbstractProcessorStatusWidget, Form>::TranslatableWidget;

    void refreshPeriodicValues() override { this->refreshPropertyValue(19); }
    void retranslate() override { this->onModelChanged(); }
};
