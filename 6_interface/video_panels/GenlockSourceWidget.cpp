/*
 * Shows the choice of genlock source as a column of exclusive radio buttons and writes the chosen
 * key to the model. Row ids tie everything together: id 0 is the internal generator, id n the n-th
 * input of the platform, and the same id indexes the button, status and warning vectors and both
 * key maps. setPlatformConfiguration rebuilds these together, and onModelChanged then fills as
 * many rows as there are inputs, so the configuration belongs before the model. The rates offered
 * in the dropdown come from a separate item model of the configuration and are read again when its
 * rows change.
 */
#include "video_panels/GenlockSourceWidget.h"

#include "platform_configurations/PlatformConfiguration.h"
#include "vortan_widgets/DoubleSpinBoxWithDefaults.h"
#include "vortan_widgets/DoubleSpinBoxWithFineControl.h"
#include "zentavo_objects/FrameRate.h"

#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>

namespace {

// The list offered until a configuration brings its own rates.
std::vector<double> genlockSourceStandardRates()
{
    std::vector<double> rates;
    for (const FrameRate &rate : standardFrameRates)
        rates.push_back(rate.actualRate());
    return rates;
}

// The entry for an id, or null when the id is outside the list. The label lists also hold null at
// 0, as the internal row has no labels, so callers test the pointer in either case.
template<typename T> T *genlockSourceEntry(const std::vector<T *> &list, int id)
{
    return id >= 0 && id < int(list.size()) ? list[size_t(id)] : nullptr;
}

} // namespace

GenlockSourceWidget::GenlockSourceWidget(QWidget *parent)
    : TranslatableWidget(parent),
      m_internalButton(new QRadioButton(this)),
      m_internalFrameRate(new DoubleSpinBoxWithDefaults(this)),
      m_layout(new QGridLayout(this)),
      m_buttonGroup(new QButtonGroup(this))
{
    m_buttonGroup->setExclusive(true);
    m_internalFrameRate->setTrimTrailingZeros(true);
    m_internalFrameRate->setDefaults(genlockSourceStandardRates());
    DoubleSpinBoxWithFineControl *box = m_internalFrameRate->spinBox();
    box->setObjectName(QStringLiteral("internalFrameRateSpinBox"));
    // The dropdown button is created inside the editor, so it is looked up as a child to give it a
    // name.
    if (auto *dropdown = m_internalFrameRate->findChild<QToolButton *>())
        dropdown->setObjectName(QStringLiteral("internalFrameRateDropdown"));
    box->setSuffix(QStringLiteral("Hz"));
    box->setSingleStep(1.0);
    box->setDecimals(4);
    // One write when typing ends, not one per keystroke.
    box->setKeyboardTracking(false);

    // idClicked comes from a user's click and not from setChecked, so selecting a button for the
    // model does not write the source again.
    connect(m_buttonGroup, &QButtonGroup::idClicked, this, [this](int id) {
        const auto found = m_sourceOfId.find(id);
        if (found != m_sourceOfId.end())
            setModelValue(SourceProperty, QVariant::fromValue(found->second));
    });
    connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double rate) { writeInternalRate(rate); });

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_internalButton, 0, 0);
    m_layout->addWidget(m_internalFrameRate, 0, 1, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    m_layout->setColumnStretch(2, 1);
    // Entry 0 of the three parallel lists stands for the internal row and stays for the widget's
    // lifetime; the label lists hold null there to keep the indexes equal.
    m_sourceButtons.push_back(m_internalButton);
    m_statusLabels.push_back(nullptr);
    m_outOfRangeLabels.push_back(nullptr);
    retranslate();
}

QRadioButton *GenlockSourceWidget::sourceButton(int id) const
{
    return genlockSourceEntry(m_sourceButtons, id);
}

QLabel *GenlockSourceWidget::statusLabel(int id) const
{
    return genlockSourceEntry(m_statusLabels, id);
}

QLabel *GenlockSourceWidget::outOfRangeLabel(int id) const
{
    return genlockSourceEntry(m_outOfRangeLabels, id);
}

double GenlockSourceWidget::rateInHz(const QVariant &value)
{
    return value.canConvert<FrameRate>() ? value.value<FrameRate>().actualRate() : 60.0;
}

void GenlockSourceWidget::writeInternalRate(double rate)
{
    // No range known yet: nothing the model could take.
    if (m_maximumRate < m_minimumRate || m_maximumRate <= 0.0)
        return;
    // The check above also guards std::clamp, which needs the lower bound to be no greater than
    // the upper. With bounds of 24 and 120, an entered 150 is written as 120.
    setModelValue(InternalFrameRateProperty, std::clamp(rate, m_minimumRate, m_maximumRate));
}

// Takes the widget back to the internal row alone. The internal button also leaves the group, and
// setPlatformConfiguration adds it again with id 0.
void GenlockSourceWidget::clearRows()
{
    for (QAbstractButton *button : m_buttonGroup->buttons())
        m_buttonGroup->removeButton(button);
    // Starts at 1 so that the internal button survives. Deleting a widget also takes it out of the
    // grid, so the rows can be filled anew.
    for (size_t i = 1; i < m_sourceButtons.size(); ++i) {
        delete m_sourceButtons[i];
        delete m_statusLabels[i];
        delete m_outOfRangeLabels[i];
    }
    m_sourceButtons.assign(1, m_internalButton);
    m_statusLabels.assign(1, nullptr);
    m_outOfRangeLabels.assign(1, nullptr);
    m_sourceOfId.clear();
    m_idOfSource.clear();
    m_inputCount = 0;
}

// Replaces the input rows first and the source of the offered rates second. Without a
// configuration or definition the group stays empty, so a click on the internal button finds no id
// and writes nothing.
void GenlockSourceWidget::setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration)
{
    clearRows();
    if (configuration && configuration->definition()) {
        const std::vector<VideoInputKey> sources = configuration->definition()->genlockSources();
        m_inputCount = int(sources.size());
        m_buttonGroup->addButton(m_internalButton, 0);
        const VideoInputKey internal{VideoInputKey::Internal, VideoInputKey::InternalSource};
        m_sourceOfId[0] = internal;
        m_idOfSource[internal] = 0;
        // Ids of inputs start at 1 because 0 is the internal source; the id is also the grid row,
        // so three inputs occupy rows 1 to 3.
        int id = 1;
        for (const VideoInputKey &source : sources) {
            auto *button = new QRadioButton(videoInputKeyDisplayName(source), this);
            m_buttonGroup->addButton(button, id);
            m_layout->addWidget(button, id, 0);
            auto *status = new QLabel(this);
            m_layout->addWidget(status, id, 1);
            auto *outOfRange = new QLabel(tr("Out of range"), this);
            outOfRange->setProperty("label_style", 4);
            outOfRange->hide();
            m_layout->addWidget(outOfRange, id, 2);
            m_sourceOfId[id] = source;
            // emplace keeps the first id if a key occurs twice, so the model's source then selects
            // the earlier row.
            m_idOfSource.emplace(source, id);
            m_sourceButtons.push_back(button);
            m_statusLabels.push_back(status);
            m_outOfRangeLabels.push_back(outOfRange);
            ++id;
        }
    }
    // The previous rate model may live on, and its signals would otherwise still refresh this
    // widget. The guarded pointer reads as null if that model has been destroyed.
    if (m_frameRateModel)
        disconnect(m_frameRateModel, nullptr, this, nullptr);
    // The configuration returns another type; if the object is no item model the cast gives null
    // and no rates are offered.
    m_frameRateModel =
        configuration ? dynamic_cast<QAbstractItemModel *>(configuration->genlockFrameRateModel()) : nullptr;
    updateOfferedRates();
    if (m_frameRateModel) {
        // The list is replaced first, then the model's rate is shown again.
        const auto changed = [this] {
            updateOfferedRates();
            refreshPropertyValue(InternalFrameRateProperty);
        };
        connect(m_frameRateModel, &QAbstractItemModel::modelReset, this, changed);
        connect(m_frameRateModel, &QAbstractItemModel::rowsInserted, this, changed);
        connect(m_frameRateModel, &QAbstractItemModel::rowsRemoved, this, changed);
    }
}

void GenlockSourceWidget::updateOfferedRates()
{
    std::vector<double> rates;
    if (m_frameRateModel) {
        for (int row = 0; row < m_frameRateModel->rowCount(); ++row) {
            const QVariant data = m_frameRateModel->index(row, 0).data(Qt::UserRole);
            if (data.canConvert<FrameRate>())
                rates.push_back(rateInHz(data));
        }
    }
    // Blocked so that replacing the list cannot reach writeInternalRate as if the user had entered
    // a rate.
    const QSignalBlocker blocker(m_internalFrameRate->spinBox());
    m_internalFrameRate->setDefaults(rates);
}

void GenlockSourceWidget::updatePropertyValue(int property, const QVariant &value)
{
    DoubleSpinBoxWithFineControl *box = m_internalFrameRate->spinBox();
    switch (property) {
    case InternalFrameRateProperty: {
        const QSignalBlocker blocker(box);
        box->setValue(rateInHz(value));
        return;
    }
    // Raising the minimum can move the shown value, and the blocker keeps that from being written.
    // The bound is stored as well because writeInternalRate clamps with it.
    case MinimumFrameRateProperty: {
        const QSignalBlocker blocker(box);
        m_minimumRate = value.toDouble();
        box->setMinimum(m_minimumRate);
        return;
    }
    case MaximumFrameRateProperty: {
        const QSignalBlocker blocker(box);
        m_maximumRate = value.toDouble();
        box->setMaximum(m_maximumRate);
        return;
    }
    case SourceProperty: {
        const VideoInputKey source = value.canConvert<VideoInputKey>() ? value.value<VideoInputKey>() : VideoInputKey();
        // A source without a row leaves the buttons as they are.
        const auto found = m_idOfSource.find(source);
        if (found == m_idOfSource.end())
            return;
        if (QRadioButton *button = sourceButton(found->second)) {
            const QSignalBlocker blocker(button);
            button->setChecked(true);
        }
        return;
    }
    default:
        break;
    }
    // The bit 0x100 marks an input rate and the low byte is the input number; the row is one
    // further because of the internal entry. So 0x102 is input 2 and goes to row 3. An input
    // without a row yields a null label and is ignored.
    if (property & InputFrameRateProperty) {
        if (QLabel *status = statusLabel((property & 0xFF) + 1))
            status->setText(value.isValid() ? FrameRate(value.toDouble(), false).toString() : tr("Not locked"));
    }
}

void GenlockSourceWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    // The enabled flag of the source covers the whole widget, including the internal rate editor.
    if (property == SourceProperty) {
        setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
    } else if (property & InputFrameRateProperty) {
        if (QLabel *warning = outOfRangeLabel((property & 0xFF) + 1))
            warning->setVisible(flags.testFlag(AbstractPropertyModel::Warning));
    }
}

void GenlockSourceWidget::onModelChanged()
{
    if (!model())
        return;
    // The bounds come before the rate: a range left from earlier would clip the rate being shown.
    for (const int property :
         {MinimumFrameRateProperty, MaximumFrameRateProperty, InternalFrameRateProperty, SourceProperty})
        refreshPropertyValue(property);
    refreshPropertyFlags(SourceProperty);
    for (int i = 0; i < m_inputCount; ++i) {
        refreshPropertyValue(InputFrameRateProperty + i);
        refreshPropertyFlags(InputFrameRateProperty + i);
    }
}

void GenlockSourceWidget::retranslate()
{
    m_internalButton->setText(tr("Internal"));
    // Input names can depend on the language, so they are built again from the stored keys; id 0
    // has its text already.
    for (const auto &entry : m_sourceOfId) {
        if (entry.first == 0)
            continue;
        if (QRadioButton *button = sourceButton(entry.first))
            button->setText(videoInputKeyDisplayName(entry.second));
    }
    if (!model())
        return;
    refreshPropertyValue(InternalFrameRateProperty);
    refreshPropertyValue(SourceProperty);
    refreshPropertyFlags(SourceProperty);
    // The status text is translated when updatePropertyValue writes it, so the refresh replaces
    // "Not locked" in the new language.
    for (int i = 0; i < m_inputCount; ++i) {
        refreshPropertyValue(InputFrameRateProperty + i);
        refreshPropertyFlags(InputFrameRateProperty + i);
        m_outOfRangeLabels[size_t(i) + 1]->setText(tr("Out of range"));
    }
}
