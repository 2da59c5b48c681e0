/*
 * Builds the section's form and couples each slider with its spin box through a helper, whose
 * valueChanged is the one path by which that pair writes to the model. Sliders hold whole numbers,
 * so percentages and the boost are carried as hundredths: divided by 100 on the way to the model
 * and multiplied by 100 on the way back. Model values and flags arrive property by property;
 * doubleRow picks out the five slider rows, and the rest go through a switch or plain comparisons.
 * Binding a model replays its properties through those same update methods.
 */
#include "property_widgets/VeridelControlWidget.h"

#include "property_widgets/VeridelPlotWidget.h"
#include "widgets/editors/SpinBoxWithoutZeros.h"
#include "widgets/labels/ControlledPropertyLabel.h"
#include "widgets/style/ZentavoStyle.h"

#include "property_models/ColourPropertyModel.h"
#include "vortan_widgets/ActionCheckBox.h"
#include "vortan_widgets/SliderSpinBoxHelper.h"
#include "vortan_widgets/VortanSlider.h"
#include "zentavo_objects/VeridelGains.h"
#include "zentavo_objects/VeridelRgbfSpectra.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>

#include <cmath>
#include <iterator>

namespace {

// The colour model's Veridel properties.
enum VeridelProperty {
    // The numbers are the model's own property ids, handed to setModelValue as they stand. 11 to
    // 17 must stay consecutive, because onModelChanged runs through them with a counting loop.
    VeridelEnabled = 11,
    VeridelPreference = 12,
    VeridelBoost = 13,
    VeridelBalanceEnabled = 14,
    VeridelRedBalance = 15,
    VeridelGreenBalance = 16,
    VeridelBlueBalance = 17,
    VeridelPreviewTemperature = 18,
    VeridelPreviewTypes = 19,
    VeridelPreviewType = 20,
    VeridelPreviewGains = 32,
};
// Live control reaches the property (bit 12) and drives it now (bit 13).
constexpr uint veridelControlledFlag = 0x1000;
constexpr uint veridelActiveFlag = 0x2000;
// The temperature in kelvin that the slider takes as its default and that is shown until a model
// supplies one.
constexpr int veridelDefaultTemperatureK = 6504;

QString veridelText(const char *source)
{
    // The context is a fixed string, so translations must be filed under exactly this name.
    return QCoreApplication::translate("VeridelControlWidget", source);
}

ControlledPropertyLabel *veridelRowLabel(QWidget *form, const char *name)
{
    auto *label = new ControlledPropertyLabel(form);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

VortanSlider *veridelSlider(QWidget *form, const char *name)
{
    auto *slider = new VortanSlider(form);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setOrientation(Qt::Horizontal);
    return slider;
}

// Box may be any widget type that can be constructed from a parent alone; the form then owns it.
template<typename Box> Box *veridelSpinBox(QWidget *form, const char *name)
{
    auto *box = new Box(form);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPalette withHighlight(QPalette palette, const QColor &colour)
{
    // All three groups are set, so the colour stays the same when the window loses focus or the
    // slider is disabled. The palette came by value, so the caller's own is untouched.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Highlight, colour);
    return palette;
}

} // namespace

// Builds two nested levels: the outer grid holds the enabling check box and veridelContainer, and
// the container holds everything else. Hiding that one container therefore folds the section down
// to its check box. The texts come last, since retranslateUi needs every label to exist.
void Ui::VeridelControlWidget::setupUi(QWidget *form)
{
    // A name the caller has already given is kept.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("VeridelControlWidget"));
    form->resize(373, 302);
    veridelControlLayout = new QGridLayout(form);
    veridelControlLayout->setObjectName(QStringLiteral("veridelControlLayout"));

    veridelLabel = new QLabel(form);
    veridelLabel->setObjectName(QStringLiteral("veridelLabel"));
    veridelLabel->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    veridelControlLayout->addWidget(veridelLabel, 0, 0);
    veridelEdit = new ActionCheckBox(form);
    veridelEdit->setObjectName(QStringLiteral("veridelEdit"));
    veridelControlLayout->addWidget(veridelEdit, 0, 1);

    veridelContainer = new QWidget(form);
    veridelContainer->setObjectName(QStringLiteral("veridelContainer"));
    // Columns are label, slider and spin box. The balance grid inside repeats this pattern, which
    // is what lets alignColumns line up the columns across the grids.
    containerGridLayout = new QGridLayout(veridelContainer);
    containerGridLayout->setObjectName(QStringLiteral("containerGridLayout"));
    QWidget *box = veridelContainer;

    spectralPreferenceLabel = veridelRowLabel(box, "spectralPreferenceLabel");
    containerGridLayout->addWidget(spectralPreferenceLabel, 0, 0);
    spectralPreferenceSlider = veridelSlider(box, "spectralPreferenceSlider");
    containerGridLayout->addWidget(spectralPreferenceSlider, 0, 1);
    spectralPreferenceSpinBox = veridelSpinBox<SpinBoxWithoutZeros>(box, "spectralPreferenceSpinBox");
    spectralPreferenceSpinBox->setRange(0.0, 100.0);
    containerGridLayout->addWidget(spectralPreferenceSpinBox, 0, 2);
    // The captions for the two ends of the preference slider, placed in the slider's own column,
    // one row below it.
    spectralPreferenceSublayout = new QHBoxLayout;
    spectralPreferenceSublayout->setObjectName(QStringLiteral("spectralPreferenceSublayout"));
    narrowLabel = new QLabel(box);
    narrowLabel->setObjectName(QStringLiteral("narrowLabel"));
    spectralPreferenceSublayout->addWidget(narrowLabel);
    broadLabel = new QLabel(box);
    broadLabel->setObjectName(QStringLiteral("broadLabel"));
    spectralPreferenceSublayout->addWidget(broadLabel, 0, Qt::AlignRight);
    containerGridLayout->addLayout(spectralPreferenceSublayout, 1, 1);

    spectralBoostLabel = veridelRowLabel(box, "spectralBoostLabel");
    containerGridLayout->addWidget(spectralBoostLabel, 2, 0);
    spectralBoostSlider = veridelSlider(box, "spectralBoostSlider");
    containerGridLayout->addWidget(spectralBoostSlider, 2, 1);
    spectralBoostSpinBox = veridelSpinBox<QDoubleSpinBox>(box, "spectralBoostSpinBox");
    spectralBoostSpinBox->setRange(1.0, 5.0);
    containerGridLayout->addWidget(spectralBoostSpinBox, 2, 2);

    spectralBalanceLabel = veridelRowLabel(box, "spectralBalanceLabel");
    containerGridLayout->addWidget(spectralBalanceLabel, 4, 0);
    spectralBalanceEdit = new ActionCheckBox(box);
    spectralBalanceEdit->setObjectName(QStringLiteral("spectralBalanceEdit"));
    containerGridLayout->addWidget(spectralBalanceEdit, 4, 1);

    // The three balance rows get a container of their own, so that they can be disabled together
    // while the check box above them stays usable.
    spectralBalanceContainer = new QWidget(box);
    spectralBalanceContainer->setObjectName(QStringLiteral("spectralBalanceContainer"));
    spectralBalanceLayout = new QGridLayout(spectralBalanceContainer);
    spectralBalanceLayout->setObjectName(QStringLiteral("spectralBalanceLayout"));
    QWidget *balance = spectralBalanceContainer;
    redSpectralLabel = veridelRowLabel(balance, "redSpectralLabel");
    redSpectralSlider = veridelSlider(balance, "redSpectralSlider");
    redSpectralSpinBox = veridelSpinBox<QDoubleSpinBox>(balance, "redSpectralSpinBox");
    greenSpectralLabel = veridelRowLabel(balance, "greenSpectralLabel");
    greenSpectralSlider = veridelSlider(balance, "greenSpectralSlider");
    greenSpectralSpinBox = veridelSpinBox<QDoubleSpinBox>(balance, "greenSpectralSpinBox");
    blueSpectralLabel = veridelRowLabel(balance, "blueSpectralLabel");
    blueSpectralSlider = veridelSlider(balance, "blueSpectralSlider");
    blueSpectralSpinBox = veridelSpinBox<QDoubleSpinBox>(balance, "blueSpectralSpinBox");
    int row = 0;
    for (QWidget *label : {static_cast<QWidget *>(redSpectralLabel), static_cast<QWidget *>(greenSpectralLabel),
                           static_cast<QWidget *>(blueSpectralLabel)}) {
        spectralBalanceLayout->addWidget(label, row++, 0);
    }
    spectralBalanceLayout->addWidget(redSpectralSlider, 0, 1);
    spectralBalanceLayout->addWidget(redSpectralSpinBox, 0, 2);
    spectralBalanceLayout->addWidget(greenSpectralSlider, 1, 1);
    spectralBalanceLayout->addWidget(greenSpectralSpinBox, 1, 2);
    spectralBalanceLayout->addWidget(blueSpectralSlider, 2, 1);
    spectralBalanceLayout->addWidget(blueSpectralSpinBox, 2, 2);
    // Spans all three columns, so that the inner grid has the same width to divide as the outer
    // one.
    containerGridLayout->addWidget(spectralBalanceContainer, 5, 0, 1, 3);

    previewLabel = new QLabel(box);
    previewLabel->setObjectName(QStringLiteral("previewLabel"));
    previewLabel->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    containerGridLayout->addWidget(previewLabel, 6, 0);
    previewControlLayout = new QHBoxLayout;
    previewControlLayout->setObjectName(QStringLiteral("previewControlLayout"));
    previewTypeEdit = new QComboBox(box);
    previewTypeEdit->setObjectName(QStringLiteral("previewTypeEdit"));
    previewControlLayout->addWidget(previewTypeEdit);
    // The expanding spacer takes up spare width between the batch list and the temperature slider.
    previewControlLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    previewTemperatureSlider = veridelSlider(box, "previewTemperatureSlider");
    previewControlLayout->addWidget(previewTemperatureSlider);
    containerGridLayout->addLayout(previewControlLayout, 6, 1);
    previewTemperatureSpinBox = veridelSpinBox<QSpinBox>(box, "previewTemperatureSpinBox");
    previewTemperatureSpinBox->setRange(2000, 11000);
    containerGridLayout->addWidget(previewTemperatureSpinBox, 6, 2);
    previewWidget = new Veridel::PlotWidget(box);
    previewWidget->setObjectName(QStringLiteral("previewWidget"));
    containerGridLayout->addWidget(previewWidget, 7, 0, 1, 3);

    veridelControlLayout->addWidget(veridelContainer, 1, 0, 1, 2);
    retranslateUi(form);
}

void Ui::VeridelControlWidget::retranslateUi(QWidget *)
{
    veridelLabel->setText(veridelText("Enable Veridel"));
    // The check boxes carry no text, because the label in column 0 names them.
    veridelEdit->setText(QString());
    spectralPreferenceLabel->setText(veridelText("Spectral Preference"));
    narrowLabel->setText(veridelText("Narrow"));
    broadLabel->setText(veridelText("Broad"));
    spectralBoostLabel->setText(veridelText("Spectral Boost"));
    spectralBalanceLabel->setText(veridelText("Spectral Balance"));
    spectralBalanceEdit->setText(QString());
    redSpectralLabel->setText(veridelText("Red"));
    greenSpectralLabel->setText(veridelText("Green"));
    blueSpectralLabel->setText(veridelText("Blue"));
    previewLabel->setText(veridelText("Spectral Preview"));
}

VeridelControlWidget::VeridelControlWidget(QWidget *parent)
    : TranslatableWidget<AbstractPropertyWidget, Ui::VeridelControlWidget>(parent)
{
    // This uses the form's widgets at once, so they must exist by the time the base constructor
    // returns.
    setupWidgets();
    // Spare width goes to the column with the controls, not to the labels.
    veridelControlLayout->setColumnStretch(1, 1);
    // Without margins the nested grids are not inset against each other, so columns of equal width
    // also start at the same place.
    veridelControlLayout->setContentsMargins(0, 0, 0, 0);
    containerGridLayout->setContentsMargins(0, 0, 0, 0);
    spectralBalanceLayout->setContentsMargins(0, 0, 0, 0);
    spectralPreferenceSublayout->setContentsMargins(0, 0, 0, 0);
    previewWidget->layout()->setContentsMargins(0, 0, 0, 0);

    // Tab goes down the rows, from each slider to its own spin box. The preview controls are not
    // part of this chain.
    QWidget *order[] = {veridelEdit,          spectralPreferenceSlider, spectralPreferenceSpinBox, spectralBoostSlider,
                        spectralBoostSpinBox, spectralBalanceEdit,      redSpectralSlider,         redSpectralSpinBox,
                        greenSpectralSlider,  greenSpectralSpinBox,     blueSpectralSlider,        blueSpectralSpinBox};
    // setTabOrder links one pair at a time, so the twelve widgets take eleven calls, made from
    // first to last so that each link continues the previous one.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

VeridelControlWidget::~VeridelControlWidget() = default;

// Sets the ranges, units and connections of the controls. The three balance rows differ only in
// widgets, colour and property, so a table drives them; preference and boost have ranges of their
// own and are set up singly.
void VeridelControlWidget::setupWidgets()
{
    struct BalanceRow
    {
        VortanSlider *slider;
        QDoubleSpinBox *spinBox;
        QColor colour;
        int property;
        // The address of the member that will hold the helper, so that the loop can fill
        // m_redHelper, m_greenHelper and m_blueHelper.
        SliderDoubleSpinBoxHelper **helper;
    };
    const BalanceRow rows[] = {
        {redSpectralSlider, redSpectralSpinBox, QColor(255, 0, 0), VeridelRedBalance, &m_redHelper},
        {greenSpectralSlider, greenSpectralSpinBox, QColor(0, 192, 0), VeridelGreenBalance, &m_greenHelper},
        {blueSpectralSlider, blueSpectralSpinBox, QColor(0, 0, 255), VeridelBlueBalance, &m_blueHelper},
    };
    for (const BalanceRow &row : rows) {
        // Starts from the slider's own palette and changes nothing but the highlight colour.
        row.slider->setPalette(withHighlight(row.slider->palette(), row.colour));
        row.slider->setDefaultValue(0);
        row.spinBox->setSuffix(QStringLiteral("%"));
        row.spinBox->setDecimals(2);
        row.spinBox->setKeyboardTracking(false);
        auto *helper = new SliderDoubleSpinBoxHelper(row.slider, row.spinBox, this);
        // A hundred slider positions make one percent: position 1235 stands for 12.35%, and -10000
        // for -100%.
        helper->setRanges({-10000, 10000}, {-100.0, 100.0});
        helper->setResolution(0.05);
        helper->setSingleStep(0.05);
        // Copied out because the lambda outlives both the loop and the local table; capturing row
        // by reference would leave it dangling.
        const int property = row.property;
        connect(helper, &AbstractSliderSpinBoxHelper::valueChanged, this,
                [this, property](int position) { setModelValue(property, position / 100.0); });
        *row.helper = helper;
    }

    m_preferenceHelper = new SliderDoubleSpinBoxHelper(spectralPreferenceSlider, spectralPreferenceSpinBox, this);
    // The default is the top of the range: 10000 positions are 100%.
    spectralPreferenceSlider->setDefaultValue(10000);
    m_preferenceHelper->setRanges({0, 10000}, {0.0, 100.0});
    spectralPreferenceSpinBox->setSuffix(QStringLiteral("%"));
    // A typed value goes on Enter: while typing, the coupling would rewrite the text.
    spectralPreferenceSpinBox->setKeyboardTracking(false);

    m_boostHelper = new SliderDoubleSpinBoxHelper(spectralBoostSlider, spectralBoostSpinBox, this);
    spectralBoostSlider->setDefaultValue(100);
    // The same scale of 100 applies to a factor here: position 250 shows as x2.5 and is sent to
    // the model as 2.5.
    m_boostHelper->setRanges({100, 500}, {1.0, 5.0});
    spectralBoostSpinBox->setPrefix(QStringLiteral("x"));
    spectralBoostSpinBox->setKeyboardTracking(false);

    connect(m_preferenceHelper, &AbstractSliderSpinBoxHelper::valueChanged, this,
            [this](int position) { setModelValue(VeridelPreference, position / 100.0); });
    connect(m_boostHelper, &AbstractSliderSpinBoxHelper::valueChanged, this,
            [this](int position) { setModelValue(VeridelBoost, position / 100.0); });

    // Only the fully checked state sends true; a partially checked box would send false.
    connect(veridelEdit, &QCheckBox::stateChanged, this,
            [this](int state) { setModelValue(VeridelEnabled, state == Qt::Checked); });
    connect(spectralBalanceEdit, &QCheckBox::stateChanged, this,
            [this](int state) { setModelValue(VeridelBalanceEnabled, state == Qt::Checked); });

    setupPreviewWidgets();
}

void VeridelControlWidget::setupPreviewWidgets()
{
    // The base is the section's palette, not the slider's own, with a light grey highlight.
    previewTemperatureSlider->setPalette(withHighlight(palette(), QColor(224, 224, 224)));
    previewTemperatureSlider->setOrientation(Qt::Horizontal);
    previewTemperatureSlider->setDefaultValue(veridelDefaultTemperatureK);
    // Turns the slider's snap label into tool tip text, for example 6504 into "6504K".
    previewTemperatureSlider->setSnapToolTip(
        [](const QVariant &label) { return QStringLiteral("%1K").arg(label.toInt()); });
    previewTemperatureSlider->setSingleStep(100);
    previewTemperatureSpinBox->setSuffix(QStringLiteral("K"));
    previewTemperatureSpinBox->setSingleStep(100);
    m_temperatureHelper = new SliderSpinBoxHelper(previewTemperatureSlider, previewTemperatureSpinBox, this);
    // One slider position is one kelvin, so unlike the other rows this one sends its position
    // without dividing.
    m_temperatureHelper->setRange({2000, 11000});
    connect(m_temperatureHelper, &AbstractSliderSpinBoxHelper::valueChanged, this,
            [this](int kelvin) { setModelValue(VeridelPreviewTemperature, kelvin); });
    connect(previewTypeEdit, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        // The item data, not the index, identifies the batch. With no selection the index is -1
        // and itemData gives an invalid value, so nothing is sent.
        const QVariant batch = previewTypeEdit->itemData(index, Qt::UserRole);
        if (batch.isValid())
            setModelValue(VeridelPreviewType, batch);
    });
    // Gives the slider and the box a common starting value before any model is bound.
    m_temperatureHelper->setValue(veridelDefaultTemperatureK);
}

// The first entry is the section itself, whose outer grid has only the check box row and the
// container; the other two bring the three-column grids.
std::vector<QWidget *> VeridelControlWidget::alignedGridWidgets()
{
    return {this, veridelContainer, spectralBalanceContainer};
}

void VeridelControlWidget::alignColumns()
{
    const std::vector<QWidget *> grids = alignedGridWidgets();
    // Column 0 holds the labels and column 2 the spin boxes; once both match in all grids, the
    // sliders between them line up too.
    alignGridLabelColumn(grids, 0);
    alignGridColumnWidth(grids, 2);
}

void VeridelControlWidget::retranslate()
{
    // Label widths change with the language, so the columns are settled first and adjustSize then
    // works from the new widths.
    alignColumns();
    adjustSize();
}

// Maps a property to its row of controls. Callers test the helper for null to tell these five
// properties from the others, so a new row of this kind has to be added here to receive values and
// flags.
VeridelControlWidget::DoubleRow VeridelControlWidget::doubleRow(int property) const
{
    switch (property) {
    case VeridelPreference:
        return {m_preferenceHelper, spectralPreferenceLabel, spectralPreferenceSpinBox};
    case VeridelBoost:
        return {m_boostHelper, spectralBoostLabel, spectralBoostSpinBox};
    case VeridelRedBalance:
        return {m_redHelper, redSpectralLabel, redSpectralSpinBox};
    case VeridelGreenBalance:
        return {m_greenHelper, greenSpectralLabel, greenSpectralSpinBox};
    case VeridelBlueBalance:
        return {m_blueHelper, blueSpectralLabel, blueSpectralSpinBox};
    default:
        return {};
    }
}

// Shows one model value. The slider rows are dealt with first and return early, leaving the switch
// to the check boxes and the preview.
void VeridelControlWidget::updatePropertyValue(int property, const QVariant &value)
{
    if (const DoubleRow row = doubleRow(property); row.helper) {
        // The helper's valueChanged is what writes to the model, so blocking it keeps a shown
        // value from coming back as an edit.
        const QSignalBlocker helperBlocker(row.helper);
        if (value.isValid()) {
            // Rounding matters because a product can fall just short of a whole number: 0.29 *
            // 100.0 is 28.999999999999996, which a plain cast would turn into 28 and lround makes
            // 29.
            row.helper->setValue(int(std::lround(value.toDouble() * 100.0)));
        } else {
            // No single value: an empty box, the slider where it is, nothing sent.
            const QSignalBlocker boxBlocker(row.spinBox);
            row.spinBox->clear();
        }
        return;
    }
    switch (property) {
    case VeridelEnabled:
        setCheckBoxValue(veridelEdit, value);
        // The container is hidden, not just disabled. An invalid value converts to false and hides
        // it as well.
        veridelContainer->setVisible(value.toBool());
        break;
    case VeridelBalanceEnabled:
        setCheckBoxValue(spectralBalanceEdit, value);
        // The balance rows stay visible when balance is off, but cannot be edited.
        spectralBalanceContainer->setEnabled(value.toBool());
        break;
    case VeridelPreviewTemperature: {
        const QSignalBlocker blocker(m_temperatureHelper);
        m_temperatureHelper->setValue(value.toInt());
        break;
    }
    case VeridelPreviewTypes:
        rebuildPreviewTypes(value);
        break;
    case VeridelPreviewType: {
        const QSignalBlocker blocker(previewTypeEdit);
        // A batch the list lacks selects none: the combo never names a batch that is not drawn.
        previewTypeEdit->setCurrentIndex(value.isValid() ? previewTypeEdit->findData(QVariant(value.toUInt())) : -1);
        break;
    }
    case VeridelPreviewGains:
        // The spectra argument is default-constructed and the gains alone carry the model's state.
        // A value that does not convert gives default-constructed gains.
        previewWidget->setSpectra(Veridel::RgbfSpectra(), value.value<Veridel::Gains>());
        break;
    default:
        break;
    }
}

// Refills the batch list from the model's map and then restores the selection, in that order,
// because clearing the list loses it.
void VeridelControlWidget::rebuildPreviewTypes(const QVariant &value)
{
    {
        // Clearing the combo and adding its first item both change the current index. Unblocked,
        // that would send the first batch to the model as if the user had picked it. The inner
        // scope ends the blocking before retranslate.
        const QSignalBlocker blocker(previewTypeEdit);
        previewTypeEdit->clear();
        // value() returns a copy, so it is kept in a local that outlives both iterators.
        const BatchHashToRgbfParamsMap batches = value.value<BatchHashToRgbfParamsMap>();
        for (auto it = batches.cbegin(); it != batches.cend(); ++it) {
            const SpectralPreviewPanelInfo *info = it.value().info();
            // A batch without info is still listed, with an empty name. The key is stored as uint,
            // the type that the findData calls search for.
            previewTypeEdit->addItem(info ? info->name : QString(), QVariant(uint(it.key())));
        }
        // The entry of the batch drawn, or none when the list lacks it.
        const QVariant current = modelValue(VeridelPreviewType);
        // findData returns -1 for a batch not in the list, and index -1 clears the selection.
        previewTypeEdit->setCurrentIndex(current.isValid() ? previewTypeEdit->findData(QVariant(current.toUInt()))
                                                           : -1);
    }
    // New entries can change the width the combo asks for, so the columns and the size are worked
    // out again.
    retranslate();
}

// Applies the enabled state and, for the slider rows, the live control marks on the label.
void VeridelControlWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    if (const DoubleRow row = doubleRow(property); row.helper) {
        row.helper->setEnabled(enabled);
        // The two bits are read separately: 0x1000 alone means reachable but not driven now,
        // 0x3000 means both.
        row.label->setControlState((uint(flags) & veridelControlledFlag) != 0, (uint(flags) & veridelActiveFlag) != 0);
        return;
    }
    // Flags of the remaining properties, such as the preview ones, change nothing here.
    if (property == VeridelEnabled)
        veridelEdit->setEnabled(enabled);
    else if (property == VeridelBalanceEnabled)
        spectralBalanceEdit->setEnabled(enabled);
}

// Pulls the whole state of the newly bound model through the update methods, values before flags.
void VeridelControlWidget::onModelChanged()
{
    // VeridelPreviewType is not in the list, because rebuilding the types already reads it and
    // selects its entry.
    for (int property : {VeridelEnabled, VeridelPreference, VeridelBoost, VeridelBalanceEnabled, VeridelRedBalance,
                         VeridelGreenBalance, VeridelBlueBalance, VeridelPreviewTypes})
        refreshPropertyValue(property);
    // Covers 11 to 17, the properties whose flags updatePropertyFlags uses.
    for (int property = VeridelEnabled; property <= VeridelBlueBalance; ++property)
        refreshPropertyFlags(property);
    // A model bound after its preview was set shows that preview at once, not the defaults.
    refreshPropertyValue(VeridelPreviewTemperature);
    refreshPropertyValue(VeridelPreviewGains);
}
