/*
 * Lays out the rows of a colour section and couples its controls with the properties of a model. A
 * user's edit runs from slider, spin box or check box to setModelValue; what the model holds comes
 * back through updatePropertyValue and updatePropertyFlags, which write to the same controls.
 * onModelChanged pulls in values and flags for a newly bound model. The form's widgets must exist
 * before setupWidgets runs, since it puts ranges, looks and connections on them. The integer
 * position of a slider is what travels to the model; the decimals in the spin boxes are for
 * display.
 */
#include "property_widgets/ColourPropertiesWidget.h"

#include "property_widgets/ColourLuminancePropertiesWidget.h"
#include "widgets/editors/SpinBoxWithoutZeros.h"
#include "widgets/labels/ControlledPropertyLabel.h"
#include "widgets/style/ZentavoStyle.h"

#include "property_models/ColourPropertyModel.h"
#include "vortan_widgets/ActionCheckBox.h"
#include "vortan_widgets/SliderSpinBoxHelper.h"
#include "vortan_widgets/VortanSlider.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <optional>

namespace {

// The values are the model's property numbers. onModelChanged counts from the first to the last,
// so they have to stay without gaps.
enum ColourSectionProperty {
    ColourTemperature = 25,
    ColourGamma = 26,
    ColourLowEndBoost = 27,
    ColourUmbrel = 28,
    ColourExtendedBitDepth = 29,
    ColourCalvio = 30,
    ColourCalvioSupport = 31,
};
// These two bits are tested on the raw integer of the flags, beside the named Enabled and Visible
// flags. They are only handed to a row's label and do not decide whether its controls can be
// edited.
constexpr uint colourControlledFlag = 0x1000;
constexpr uint colourActiveFlag = 0x2000;
// Gamma times 4096 on the slider: 819 is 0.2, 16384 is 4.0; 9625 is 2.35, truncated.
constexpr int gammaSliderMin = 819;
constexpr int gammaSliderMax = 16384;
constexpr int gammaDefaultPosition = 9625;

// A count of zero or more replaces %n in the text and picks the plural form; the default of -1
// leaves the text without a count.
QString colourSectionText(const char *source, int n = -1)
{
    return QCoreApplication::translate("ColourPropertiesWidget", source, nullptr, n);
}

ControlledPropertyLabel *colourRowLabel(QWidget *form, const char *name)
{
    auto *label = new ControlledPropertyLabel(form);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

VortanSlider *colourSlider(QWidget *form, const char *name)
{
    auto *slider = new VortanSlider(form);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setOrientation(Qt::Horizontal);
    return slider;
}

// Works on a copy of the given palette, so only this slider gets the grey highlight and the
// section's own palette stays as it is. The default is a slider position, not a shown value: gamma
// passes 9625, not 2.35.
void colourSliderLook(VortanSlider *slider, const QPalette &base, int defaultPosition)
{
    QPalette palette = base;
    palette.setBrush(QPalette::All, QPalette::Highlight, ZentavoStyle::colours().lightGrey);
    slider->setPalette(palette);
    slider->setDefaultValue(defaultPosition);
}

} // namespace

void Ui::ColourPropertiesWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ColourPropertiesWidget"));
    form->resize(240, 140);
    colourPropertiesLayout = new QGridLayout(form);
    colourPropertiesLayout->setObjectName(QStringLiteral("colourPropertiesLayout"));

    // The leading :: looks the class up outside namespace Ui, where a form bears the same name as
    // its widget. The editor takes row 0 across all three columns; the slider rows below use one
    // column each for label, slider and spin box.
    luminancePropertiesWidget = new ::ColourLuminancePropertiesWidget(form);
    luminancePropertiesWidget->setObjectName(QStringLiteral("luminancePropertiesWidget"));
    colourPropertiesLayout->addWidget(luminancePropertiesWidget, 0, 0, 1, 3);

    temperatureLabel = colourRowLabel(form, "temperatureLabel");
    colourPropertiesLayout->addWidget(temperatureLabel, 1, 0);
    temperatureSlider = colourSlider(form, "temperatureSlider");
    colourPropertiesLayout->addWidget(temperatureSlider, 1, 1);
    temperatureSpinBox = new QSpinBox(form);
    temperatureSpinBox->setObjectName(QStringLiteral("temperatureSpinBox"));
    colourPropertiesLayout->addWidget(temperatureSpinBox, 1, 2);

    gammaLabel = colourRowLabel(form, "gammaLabel");
    colourPropertiesLayout->addWidget(gammaLabel, 2, 0);
    gammaSlider = colourSlider(form, "gammaSlider");
    colourPropertiesLayout->addWidget(gammaSlider, 2, 1);
    gammaSpinBox = new SpinBoxWithoutZeros(form);
    gammaSpinBox->setObjectName(QStringLiteral("gammaSpinBox"));
    colourPropertiesLayout->addWidget(gammaSpinBox, 2, 2);

    lowEndBoostLabel = colourRowLabel(form, "lowEndBoostLabel");
    colourPropertiesLayout->addWidget(lowEndBoostLabel, 3, 0);
    lowEndBoostSlider = colourSlider(form, "lowEndBoostSlider");
    colourPropertiesLayout->addWidget(lowEndBoostSlider, 3, 1);
    lowEndBoostSpinBox = new QDoubleSpinBox(form);
    lowEndBoostSpinBox->setObjectName(QStringLiteral("lowEndBoostSpinBox"));
    // One decimal is enough for steps of half a percent; QDoubleSpinBox shows two by default.
    lowEndBoostSpinBox->setDecimals(1);
    colourPropertiesLayout->addWidget(lowEndBoostSpinBox, 3, 2);

    extendedBitDepthLabel = new QLabel(form);
    extendedBitDepthLabel->setObjectName(QStringLiteral("extendedBitDepthLabel"));
    extendedBitDepthLabel->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    colourPropertiesLayout->addWidget(extendedBitDepthLabel, 4, 0);
    extendedBitDepthEdit = new QCheckBox(form);
    extendedBitDepthEdit->setObjectName(QStringLiteral("extendedBitDepthEdit"));
    colourPropertiesLayout->addWidget(extendedBitDepthEdit, 4, 1);

    umbrelLabel = colourRowLabel(form, "umbrelLabel");
    colourPropertiesLayout->addWidget(umbrelLabel, 5, 0);
    umbrelEdit = new ActionCheckBox(form);
    umbrelEdit->setObjectName(QStringLiteral("umbrelEdit"));
    colourPropertiesLayout->addWidget(umbrelEdit, 5, 1);

    calvioLabel = colourRowLabel(form, "calvioLabel");
    colourPropertiesLayout->addWidget(calvioLabel, 6, 0);
    // Created without a parent, because addLayout below hands it to the grid. Check box and note
    // share one cell across columns 1 and 2, and the stretch of 1 gives the note the width left
    // over.
    calvioControlsLayout = new QHBoxLayout;
    calvioControlsLayout->setObjectName(QStringLiteral("calvioControlsLayout"));
    calvioEdit = new ActionCheckBox(form);
    calvioEdit->setObjectName(QStringLiteral("calvioEdit"));
    calvioControlsLayout->addWidget(calvioEdit);
    calvioSupportLabel = new QLabel(form);
    calvioSupportLabel->setObjectName(QStringLiteral("calvioSupportLabel"));
    calvioControlsLayout->addWidget(calvioSupportLabel, 1);
    colourPropertiesLayout->addLayout(calvioControlsLayout, 6, 1, 1, 2);

    // Each call puts its second widget straight after its first, so the pairs form a chain that
    // has to be built from front to back. A widget added in the middle changes two links.
    QWidget::setTabOrder(luminancePropertiesWidget, temperatureSlider);
    QWidget::setTabOrder(temperatureSlider, temperatureSpinBox);
    QWidget::setTabOrder(temperatureSpinBox, gammaSlider);
    QWidget::setTabOrder(gammaSlider, gammaSpinBox);
    QWidget::setTabOrder(gammaSpinBox, lowEndBoostSlider);
    QWidget::setTabOrder(lowEndBoostSlider, lowEndBoostSpinBox);
    QWidget::setTabOrder(lowEndBoostSpinBox, umbrelEdit);
    QWidget::setTabOrder(umbrelEdit, extendedBitDepthEdit);
    QWidget::setTabOrder(extendedBitDepthEdit, calvioEdit);
    retranslateUi(form);
}

// The Calvio note gets no text here because it depends on a model value; retranslate rebuilds it.
void Ui::ColourPropertiesWidget::retranslateUi(QWidget *)
{
    temperatureLabel->setText(colourSectionText("Temperature"));
    gammaLabel->setText(colourSectionText("Gamma"));
    // The product name of the low end boost.
    lowEndBoostLabel->setText(colourSectionText("Zez Odi Duroz"));
    extendedBitDepthLabel->setText(colourSectionText("Extended Bit Depth"));
    umbrelLabel->setText(colourSectionText("Umbrel"));
    calvioLabel->setText(colourSectionText("Calvio"));
}

// No model is bound at this point, so ranges and connections are in place before the first value
// arrives.
ColourPropertiesWidget::ColourPropertiesWidget(QWidget *parent) : TranslatableWidget(parent)
{
    setupWidgets();
}

// Maps the slider range linearly onto 0.2 to 4.0 without clamping. Position 9625 gives 0.2 + 3.8 *
// 8806 / 15565, about 2.35, and 4096 gives about 1.00. The division is done in double, as integers
// would lose the fraction.
double ColourPropertiesWidget::gammaFromPosition(int position)
{
    return 0.2 + 3.8 * double(position - gammaSliderMin) / double(gammaSliderMax - gammaSliderMin);
}

void ColourPropertiesWidget::setupWidgets()
{
    // Position and kelvin are the same number on this slider, so its default and its tool tip need
    // no conversion.
    colourSliderLook(temperatureSlider, palette(), 6504);
    temperatureSlider->setSnapToolTip([](const QVariant &label) { return QStringLiteral("%1K").arg(label.toInt()); });
    temperatureSpinBox->setSuffix(QStringLiteral("K"));
    m_temperatureHelper = new SliderSpinBoxHelper(temperatureSlider, temperatureSpinBox, this);
    m_temperatureHelper->setRange({2000, 11000});
    m_temperatureHelper->setPageStep(100);
    connect(m_temperatureHelper, &AbstractSliderSpinBoxHelper::valueChanged, this,
            [this](int kelvin) { setModelValue(ColourTemperature, kelvin); });

    colourSliderLook(gammaSlider, palette(), gammaDefaultPosition);
    // The tool tip is handed a position and has to turn it into a gamma first: 16384 reads 4.00.
    gammaSlider->setSnapToolTip(
        [](const QVariant &label) { return QString::number(gammaFromPosition(label.toInt()), 'f', 2); });
    m_gammaHelper = new SliderDoubleSpinBoxHelper(gammaSlider, gammaSpinBox, this);
    m_gammaHelper->setRanges({gammaSliderMin, gammaSliderMax}, {0.2, 4.0});
    m_gammaHelper->setSingleStep(0.1);
    connect(m_gammaHelper, &AbstractSliderSpinBoxHelper::valueChanged, this,
            [this](int position) { setModelValue(ColourGamma, position); });

    colourSliderLook(lowEndBoostSlider, palette(), 0);
    lowEndBoostSpinBox->setSuffix(QStringLiteral("%"));
    // Shown values are rounded to half a percent: tracking each keystroke would round "2." away
    // before the decimal is typed.
    lowEndBoostSpinBox->setKeyboardTracking(false);
    m_lowEndBoostHelper = new SliderDoubleSpinBoxHelper(lowEndBoostSlider, lowEndBoostSpinBox, this);
    // One percent is 100 positions, so the resolution of 0.5 stands for 50 positions and the
    // single step of 1.0 for 100.
    m_lowEndBoostHelper->setRanges({0, 10000}, {0.0, 100.0});
    m_lowEndBoostHelper->setResolution(0.5);
    m_lowEndBoostHelper->setSingleStep(1.0);
    connect(m_lowEndBoostHelper, &AbstractSliderSpinBoxHelper::valueChanged, this,
            [this](int position) { setModelValue(ColourLowEndBoost, position); });

    const std::pair<QCheckBox *, int> switches[] = {
        {umbrelEdit, ColourUmbrel}, {extendedBitDepthEdit, ColourExtendedBitDepth}, {calvioEdit, ColourCalvio}};
    for (const auto &[box, property] : switches) {
        // A lambda cannot capture a structured binding in C++17, hence the plain copy.
        const int id = property;
        // Only the fully checked state counts as on; a partial state would be sent as false.
        connect(box, &QCheckBox::stateChanged, this,
                [this, id](int state) { setModelValue(id, state == Qt::Checked); });
    }
    colourPropertiesLayout->setContentsMargins(0, 0, 0, 0);
}

// Both parts of the section have to follow the same model, so each call passes it on to the
// embedded luminance editor, a null one included.
void ColourPropertiesWidget::setModel(AbstractPropertyModel *model)
{
    AbstractPropertyWidget::setModel(model);
    luminancePropertiesWidget->setModel(model);
}

// Reading property 31 again leads to updateSupportText, which looks the note up in the current
// language.
void ColourPropertiesWidget::retranslate()
{
    refreshPropertyValue(ColourCalvioSupport);
}

// Numbers without a case are ignored. The luminance editor shares the model, so properties that
// are not shown by these rows can exist in it.
void ColourPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    switch (property) {
    case ColourTemperature:
        setSliderHelperValue(m_temperatureHelper, value);
        break;
    case ColourGamma:
        setSliderHelperValue(m_gammaHelper, value);
        break;
    case ColourLowEndBoost:
        setSliderHelperValue(m_lowEndBoostHelper, value);
        break;
    case ColourUmbrel:
        setCheckBoxValue(umbrelEdit, value);
        break;
    case ColourExtendedBitDepth:
        setCheckBoxValue(extendedBitDepthEdit, value);
        break;
    case ColourCalvio:
        setCheckBoxValue(calvioEdit, value);
        break;
    case ColourCalvioSupport:
        updateSupportText(value);
        break;
    default:
        break;
    }
}

// The three slider rows use the enabled flag and pass both control bits to their label; Umbrel and
// Calvio use the enabled flag alone. For sliders it goes to the helper, which was given both the
// slider and the spin box.
void ColourPropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    const bool controlled = (uint(flags) & colourControlledFlag) != 0;
    const bool active = (uint(flags) & colourActiveFlag) != 0;
    switch (property) {
    case ColourTemperature:
        m_temperatureHelper->setEnabled(enabled);
        temperatureLabel->setControlState(controlled, active);
        break;
    case ColourGamma:
        m_gammaHelper->setEnabled(enabled);
        gammaLabel->setControlState(controlled, active);
        break;
    case ColourLowEndBoost: {
        const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
        // The row consists of three separate widgets, so they have to be switched together. The
        // grid ignores hidden widgets, which lets the row close up.
        for (QWidget *part : std::initializer_list<QWidget *>{lowEndBoostLabel, lowEndBoostSlider, lowEndBoostSpinBox})
            part->setVisible(visible);
        m_lowEndBoostHelper->setEnabled(enabled);
        lowEndBoostLabel->setControlState(controlled, active);
        break;
    }
    case ColourUmbrel:
        umbrelEdit->setEnabled(enabled);
        break;
    case ColourCalvio:
        calvioEdit->setEnabled(enabled);
        break;
    default:
        break;
    }
}

void ColourPropertiesWidget::onModelChanged()
{
    for (int property = ColourTemperature; property <= ColourCalvioSupport; ++property)
        refreshPropertyValue(property);
    // The list matches the cases of updatePropertyFlags. A case added there needs an entry here
    // too, or its control would not take its state from a newly bound model.
    for (int property : {ColourTemperature, ColourGamma, ColourLowEndBoost, ColourUmbrel, ColourCalvio})
        refreshPropertyFlags(property);
}

void ColourPropertiesWidget::updateSupportText(const QVariant &value)
{
    std::optional<Calvio::ScopeSupportData> support;
    // A variant that is invalid or holds another type leaves support empty, which hides the note
    // below.
    if (value.canConvert<std::optional<Calvio::ScopeSupportData>>())
        support = value.value<std::optional<Calvio::ScopeSupportData>>();
    if (!support) {
        calvioSupportLabel->clear();
        calvioSupportLabel->hide();
        return;
    }
    const int unsupported = int(support->unsupported.count());
    QString text;
    unsigned style = ZentavoStyle::Normal;
    // Level 2 names the number of panels in the error style: with three unsupported panels %n
    // becomes 3. Level 0 warns without a number, and only if at least one panel is unsupported.
    // Other combinations leave the text empty in the normal style.
    if (support->level == 2) {
        text = colourSectionText("Not supported by %n panel(s)", unsupported);
        style = ZentavoStyle::Error;
    } else if (support->level == 0 && unsupported >= 1) {
        text = colourSectionText("Not supported by all panels");
        style = ZentavoStyle::Warning;
    }
    calvioSupportLabel->setText(text);
    calvioSupportLabel->show();
    // Polishing comes before the text style, so that the label's first-time style setup does not
    // follow it.
    calvioSupportLabel->ensurePolished();
    ZentavoStyle::applyTextStyle(calvioSupportLabel, style);
}
