/*
 * Edits the settings of a distribution unit and shows its temperature and fan readings. The
 * settings go through the property model: a user's change leaves by editModelValue, and a model
 * value arrives in updatePropertyValue, which blocks the signals of the name field and the choice
 * boxes so that it is not sent back. The readings come from a separate item model given to
 * setParameterModel and are only displayed. Its resets and data changes both end in
 * updateParameterRows, which picks the label for each row.
 */
#include "property_widgets/DorskPropertiesWidget.h"

#include "widgets/menu/SettingsHeaderLabel.h"

#include "models/ParameterModel.h"
#include "vortan_widgets/SliderSpinBoxHelper.h"
#include "vortan_widgets/VortanSlider.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QSpinBox>

namespace {

// Property numbers of the unit's model, used both to send edits and to tell in updatePropertyValue
// which control a value belongs to.
constexpr int dorskName = 7;
constexpr int dorskBrightness = 8;
constexpr int dorskShowId = 9;
constexpr int dorskBlackout = 10;
constexpr int dorskBlackoutLink = 11;

// Parameter ids that updateParameterRows looks for; the instance number of the row then selects
// the label.
constexpr quint32 dorskTemperatureParameter = 401;
constexpr quint32 dorskFanParameter = 13;

// The stored minutes of the choice boxes, in their order.
constexpr int dorskChoiceMinutes[] = {1, 5, 15, 0};

QString dorskChoiceText(int minutes)
{
    switch (minutes) {
    case 1:
        return DorskPropertiesWidget::tr("1 minute");
    case 5:
        return DorskPropertiesWidget::tr("5 minute");
    case 15:
        return DorskPropertiesWidget::tr("15 minute");
    // The stored 0 ends up here, as would a number that is not among the choices.
    default:
        return DorskPropertiesWidget::tr("Never");
    }
}

} // namespace

void Ui::DorskPropertiesWidget::setupUi(QWidget *form)
{
    topLayout = new QGridLayout(form);
    const Qt::Alignment labelAlignment = Qt::AlignRight | Qt::AlignVCenter;
    line = new QFrame(form);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    topLayout->addWidget(line, 0, 0, 1, 2);
    distributionUnitLabel = new QLabel(form);
    topLayout->addWidget(distributionUnitLabel, 1, 0, 1, 2);

    nameLabel = new QLabel(form);
    nameEdit = new QLineEdit(form);
    topLayout->addWidget(nameLabel, 2, 0, labelAlignment);
    topLayout->addWidget(nameEdit, 2, 1);

    screenBrightnessLabel = new QLabel(form);
    screenBrightnessSlider = new VortanSlider(form);
    screenBrightnessSlider->setOrientation(Qt::Horizontal);
    screenBrightnessSpinBox = new QSpinBox(form);
    auto *brightnessRow = new QHBoxLayout;
    brightnessRow->addWidget(screenBrightnessSlider);
    brightnessRow->addWidget(screenBrightnessSpinBox);
    topLayout->addWidget(screenBrightnessLabel, 3, 0, labelAlignment);
    topLayout->addLayout(brightnessRow, 3, 1);

    showIdLabel = new QLabel(form);
    showIdEdit = new QComboBox(form);
    auto *showIdRow = new QHBoxLayout;
    showIdRow->addWidget(showIdEdit);
    // The expanding spacer takes the spare width of the row, so the box is not stretched across
    // the column.
    showIdRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    topLayout->addWidget(showIdLabel, 4, 0, labelAlignment);
    topLayout->addLayout(showIdRow, 4, 1);

    blackoutLabel = new QLabel(form);
    blackoutEdit = new QComboBox(form);
    blackoutLinkEdit = new QCheckBox(form);
    auto *blackoutRow = new QHBoxLayout;
    blackoutRow->addWidget(blackoutEdit);
    blackoutRow->addWidget(blackoutLinkEdit);
    blackoutRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    topLayout->addWidget(blackoutLabel, 5, 0, labelAlignment);
    topLayout->addLayout(blackoutRow, 5, 1);

    propertiesLayout = new QGridLayout;
    temperaturesLabel = new SettingsHeaderLabel(form);
    fansLabel = new SettingsHeaderLabel(form);
    propertiesLayout->addWidget(temperaturesLabel, 0, 0, 1, 2);
    propertiesLayout->addWidget(fansLabel, 0, 2, 1, 2);
    // Puts a name at the given column and its figure one column to the right, so temperatures fill
    // columns 0 and 1 and fans columns 2 and 3. The pointers are taken by reference because the
    // members are set here.
    auto reading = [&](QLabel *&name, QLabel *&display, int row, int column) {
        name = new QLabel(form);
        display = new QLabel(form);
        propertiesLayout->addWidget(name, row, column, labelAlignment);
        propertiesLayout->addWidget(display, row, column + 1);
    };
    reading(mainboardLabel, mainboardTemperatureDisplay, 1, 0);
    reading(copperPhyLabel, copperPhyTemperatureDisplay, 2, 0);
    reading(sfp1Label, sfp1TemperatureDisplay, 3, 0);
    reading(sfp2Label, sfp2TemperatureDisplay, 4, 0);
    reading(fanALabel, fanADisplay, 1, 2);
    reading(fanBLabel, fanBDisplay, 2, 2);
    topLayout->addLayout(propertiesLayout, 6, 0, 1, 2);
    // Row 7 takes the spare height and keeps the rows above it together at the top.
    topLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 7, 0);
    // Comes last because it writes into labels that must already exist.
    retranslateUi(form);
}

void Ui::DorskPropertiesWidget::retranslateUi(QWidget *form)
{
    // Texts are looked up by this context together with the source text; if either changes without
    // the translation files, the source text is shown.
    const char *context = "DorskPropertiesWidget";
    form->setWindowTitle(QCoreApplication::translate(context, "Form"));
    distributionUnitLabel->setText(QCoreApplication::translate(context, "Distribution Unit"));
    nameLabel->setText(QCoreApplication::translate(context, "Name"));
    screenBrightnessLabel->setText(QCoreApplication::translate(context, "Screen Brightness"));
    showIdLabel->setText(QCoreApplication::translate(context, "Show ID After"));
    blackoutLabel->setText(QCoreApplication::translate(context, "Blackout After"));
    blackoutLinkEdit->setText(QCoreApplication::translate(context, "Blackout Link LEDs With Screen"));
    temperaturesLabel->setText(QCoreApplication::translate(context, "Temperatures"));
    fansLabel->setText(QCoreApplication::translate(context, "Fans"));
    mainboardLabel->setText(QCoreApplication::translate(context, "Mainboard"));
    copperPhyLabel->setText(QCoreApplication::translate(context, "Copper PHY"));
    sfp1Label->setText(QCoreApplication::translate(context, "SFP+ 1"));
    sfp2Label->setText(QCoreApplication::translate(context, "SFP+ 2"));
    fanALabel->setText(QCoreApplication::translate(context, "Fan A"));
    fanBLabel->setText(QCoreApplication::translate(context, "Fan B"));
}

// The body uses the form's members straight away, so setupUi has to have run before it.
DorskPropertiesWidget::DorskPropertiesWidget(QWidget *parent) : TranslatableWidget(parent)
{
    topLayout->setContentsMargins(0, 0, 0, 0);
    distributionUnitLabel->setProperty("label_style", 1);
    for (QLabel *display : readingLabels())
        display->setProperty("label_style", 2);
    screenBrightnessSpinBox->setSuffix(QStringLiteral("%"));
    m_brightness = new SliderSpinBoxHelper(screenBrightnessSlider, screenBrightnessSpinBox, this);
    m_brightness->setRanges({0, 100}, {0, 100});
    m_brightness->setPageStep(10);
    // The boxes are filled before their signals are connected: the first item added to an empty
    // box makes it current and emits currentIndexChanged, which would otherwise send 1 minute to
    // the model.
    fillChoices(showIdEdit);
    fillChoices(blackoutEdit);

    // editingFinished comes on Return or when the focus leaves, so a name is sent once and not at
    // each key.
    connect(nameEdit, &QLineEdit::editingFinished, this, [this] { editModelValue(dorskName, nameEdit->text()); });
    connect(m_brightness, &AbstractSliderSpinBoxHelper::valueChanged, this,
            [this](int percent) { editModelValue(dorskBrightness, percent); });
    connect(showIdEdit, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { sendChoice(dorskShowId, showIdEdit, index); });
    connect(blackoutEdit, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { sendChoice(dorskBlackout, blackoutEdit, index); });
    connect(blackoutLinkEdit, &QCheckBox::stateChanged, this,
            [this](int state) { editModelValue(dorskBlackoutLink, state != Qt::Unchecked); });
}

// Cuts the connections while the members still exist; QObject would do it only in its own
// destructor, after the label pointers and the rest of this class are gone.
DorskPropertiesWidget::~DorskPropertiesWidget()
{
    for (const QMetaObject::Connection &connection : m_parameterConnections)
        disconnect(connection);
}

void DorskPropertiesWidget::fillChoices(QComboBox *box)
{
    // The minutes are stored as item data, so sending, selecting and translating go by the number
    // and not by the text or position.
    for (const int minutes : dorskChoiceMinutes)
        box->addItem(dorskChoiceText(minutes), minutes);
}

// Sends the minutes behind the chosen entry: index 2 sends 15 and index 3 sends 0. An index of -1
// means nothing is selected and sends nothing.
void DorskPropertiesWidget::sendChoice(int property, QComboBox *box, int index)
{
    if (index < 0)
        return;
    editModelValue(property, box->itemData(index).toUInt());
}

std::vector<QLabel *> DorskPropertiesWidget::readingLabels() const
{
    return {mainboardTemperatureDisplay,
            copperPhyTemperatureDisplay,
            sfp1TemperatureDisplay,
            sfp2TemperatureDisplay,
            fanADisplay,
            fanBDisplay};
}

void DorskPropertiesWidget::clearReadings()
{
    for (QLabel *display : readingLabels())
        display->clear();
}

// Follows another parameter model, or none when null. The old connections are cut and the old
// figures cleared first, so nothing from the previous model stays visible; the rows already
// present are then read at once, because no signal will announce them.
void DorskPropertiesWidget::setParameterModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &connection : m_parameterConnections)
        disconnect(connection);
    m_parameterConnections.clear();
    m_parameters = model;
    clearReadings();
    if (!model)
        return;
    m_parameterConnections.push_back(
        connect(model, &QAbstractItemModel::modelReset, this, &DorskPropertiesWidget::onParameterReset));
    m_parameterConnections.push_back(
        connect(model, &QAbstractItemModel::dataChanged, this, &DorskPropertiesWidget::onParameterDataChanged));
    if (model->rowCount() > 0)
        updateParameterRows(0, model->rowCount() - 1);
}

void DorskPropertiesWidget::onParameterReset()
{
    // The rows may now describe another unit, or none: the old figures go first.
    clearReadings();
    if (m_parameters && m_parameters->rowCount() > 0)
        updateParameterRows(0, m_parameters->rowCount() - 1);
}

void DorskPropertiesWidget::onParameterDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // The figures are read from column 1, so a change counts only if its range includes that
    // column: columns 0 to 2 pass, 0 to 0 does not.
    if (topLeft.column() <= 1 && bottomRight.column() >= 1)
        updateParameterRows(topLeft.row(), bottomRight.row());
}

// Copies the figures of the rows first to last, both included, into their labels. The range is cut
// to the rows that exist: with 10 rows, 8 to 12 reads rows 8 and 9. Rows of other parameters are
// skipped.
void DorskPropertiesWidget::updateParameterRows(int first, int last)
{
    if (!m_parameters)
        return;
    // The order is that of the instance numbers: temperature instance 2 goes to the SFP+ 1 label,
    // and fan instance 1 to Fan B. Reordering an array would put figures under the wrong names.
    QLabel *const temperatures[] = {mainboardTemperatureDisplay, copperPhyTemperatureDisplay, sfp1TemperatureDisplay,
                                    sfp2TemperatureDisplay};
    QLabel *const fans[] = {fanADisplay, fanBDisplay};
    const int rows = m_parameters->rowCount();
    for (int row = std::max(first, 0); row <= last && row < rows; ++row) {
        const QModelIndex index = m_parameters->index(row, 1);
        const quint32 parameter = index.data(ItemModels::ParameterModel::ParameterIdRole).toUInt();
        const quint32 instance = index.data(ItemModels::ParameterModel::ParameterInstanceRole).toUInt();
        QLabel *display = nullptr;
        // The instance is unsigned, so the upper bound alone keeps it inside the array; instance 4
        // gets no label.
        if (parameter == dorskTemperatureParameter && instance < 4) {
            display = temperatures[instance];
        } else if (parameter == dorskFanParameter && instance < 2) {
            display = fans[instance];
        }
        if (display)
            setLabelText(display, index.data(Qt::DisplayRole).toString());
    }
}

int DorskPropertiesWidget::labelColumnWidth() const
{
    // Cell (1, 0) gives the width of column 0 alone, although the heading in that row spans both
    // columns.
    return topLayout->cellRect(1, 0).width();
}

void DorskPropertiesWidget::setLabelColumnMinimumWidth(int width)
{
    topLayout->setColumnMinimumWidth(0, width);
}

// Links the controls into the window's tab order between previous and next, either of which may be
// null. It returns the widget from which the caller can carry on: next if given, otherwise the
// last control here. setTabOrder needs its two widgets in the same window.
QWidget *DorskPropertiesWidget::chainTabOrder(QWidget *previous, QWidget *next)
{
    QWidget *const chain[] = {nameEdit,   screenBrightnessSlider, screenBrightnessSpinBox,
                              showIdEdit, blackoutEdit,           blackoutLinkEdit};
    QWidget *last = previous;
    for (QWidget *widget : chain) {
        if (last)
            setTabOrder(last, widget);
        last = widget;
    }
    if (next)
        setTabOrder(last, next);
    return next ? next : blackoutLinkEdit;
}

void DorskPropertiesWidget::onModelChanged()
{
    // The readings are not properties of this model, so refreshValues would leave them standing.
    if (!model())
        clearReadings();
    refreshValues();
}

void DorskPropertiesWidget::refreshValues()
{
    if (!model())
        return;
    for (const int property : {dorskName, dorskBrightness, dorskShowId, dorskBlackout, dorskBlackoutLink})
        refreshPropertyValue(property);
}

void DorskPropertiesWidget::retranslate()
{
    refreshValues();
    for (QComboBox *box : {showIdEdit, blackoutEdit}) {
        for (const int minutes : dorskChoiceMinutes) {
            // Only the text of the entry found by its minutes is replaced, so the selection and
            // the stored number stay as they are.
            const int index = box->findData(minutes);
            if (index >= 0)
                box->setItemText(index, dorskChoiceText(minutes));
        }
    }
}

void DorskPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    switch (property) {
    case dorskName: {
        const bool wasBlocked = nameEdit->blockSignals(true);
        // The previous blocking state is restored afterwards, so a block set by a caller stays in
        // force.
        nameEdit->setText(value.toString());
        nameEdit->blockSignals(wasBlocked);
        break;
    }
    case dorskBrightness:
        setSliderHelperValue(m_brightness, value);
        break;
    case dorskShowId:
    case dorskBlackout: {
        QComboBox *box = property == dorskShowId ? showIdEdit : blackoutEdit;
        const bool wasBlocked = box->blockSignals(true);
        // An invalid value, or minutes that are not among the choices, such as 7, gives -1 and
        // leaves the box blank. Without the block a new index would reach sendChoice and go back
        // to the model.
        box->setCurrentIndex(value.isValid() ? box->findData(int(value.toUInt())) : -1);
        box->blockSignals(wasBlocked);
        break;
    }
    case dorskBlackoutLink:
        setCheckBoxValue(blackoutLinkEdit, value);
        break;
    default:
        break;
    }
}
