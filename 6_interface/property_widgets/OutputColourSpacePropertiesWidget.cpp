/*
 * Builds the panel around a list of fixture types, the colour targets below it and a slider paired
 * with a spin box for the luminance limit. The constructor makes all widgets once;
 * setPlatformConfiguration then attaches the list's source, the shared property model, the reset
 * action and the chart. The panel handles the luminance limit itself: a user's change goes from
 * the helper to the model, and model values come back through updatePropertyValue and
 * updatePropertyFlags. Target values are left to the targets widget, and other properties to the
 * base class.
 */
#include "property_widgets/OutputColourSpacePropertiesWidget.h"

#include "property_widgets/ColourSpacePanelBinding.h"
#include "property_widgets/FixtureTemplateDelegate.h"
#include "property_widgets/SpectrelTargetsWidget.h"
#include "property_widgets/StoredListHeight.h"
#include "widgets/base/StyledFrame.h"

#include "platform_configurations/PlatformConfiguration.h"
#include "property_models/ColourTargetsPropertyModel.h"

#include "appengine/selection/PropertyId.h"
#include "appengine/settings/VersionedSettings.h"
#include "models/FixtureTemplateProxyModel.h"
#include "models/FixtureTemplateSelectionModel.h"
#include "vortan_widgets/SliderSpinBoxHelper.h"
#include "vortan_widgets/VortanSlider.h"
#include "vortan_widgets/VortanSplitter.h"
#include "zentavo_objects/IconFiles.h"

#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int LuminanceFraction = ColourTargetsPropertyModel::ExtraProperty;

} // namespace

const QString OutputColourSpacePropertiesWidget::SplitterSettingsKey = QStringLiteral("Geometry/SpectrelTypesSplitter");

// Members are initialised in the order the header declares them, so the slider and spin box must
// stay declared before the helper that receives their pointers. The widgets made without a parent
// get one when they are added to the splitter or a layout below.
OutputColourSpacePropertiesWidget::OutputColourSpacePropertiesWidget(QWidget *parent)
    : ColourSpacePropertiesWidget(parent),
      m_proxy(new ItemModels::FixtureTemplateProxyModel(this)),
      m_typeList(new QListView),
      m_splitter(new VortanSplitter),
      m_lowerPart(new QWidget),
      m_targets(new SpectrelTargetsWidget),
      m_fullColourLabel(new QLabel),
      m_luminanceLabel(new QLabel),
      m_fractionSlider(new VortanSlider),
      m_fractionSpinBox(new QSpinBox),
      m_fractionHelper(new SliderSpinBoxHelper(m_fractionSlider, m_fractionSpinBox, this))
{
    m_proxy->setClassVisible(0, true);

    m_typeList->setObjectName(QStringLiteral("typeList"));
    m_typeList->setModel(m_proxy);
    m_typeList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_typeList->setItemDelegate(new FixtureTemplateDelegate(m_typeList));
    // setModel gives the view a selection model of its own, so the replacement has to come after
    // it and work on the same proxy. The view does not delete the one it gives up, hence the
    // deleteLater.
    QItemSelectionModel *previousSelection = m_typeList->selectionModel();
    m_typeList->setSelectionModel(new ItemModels::FixtureTemplateSelectionModel(m_proxy, this));
    if (previousSelection)
        previousSelection->deleteLater();

    using Rgb = Spectrel::RgbTargets;
    using White = Spectrel::WhiteTargets;
    m_targets->setObjectName(QStringLiteral("targetsWidget"));
    m_targets->setTargetChoices({Rgb::MatchInput, Rgb::Achievable, Rgb::Custom},
                                {White::MatchInput, White::D65, White::ColourTemperature, White::Custom});
    m_targets->layout()->setContentsMargins(0, 0, 0, 0);

    m_fractionSlider->setObjectName(QStringLiteral("lumaFractionSlider"));
    m_fractionSlider->setOrientation(Qt::Horizontal);
    m_fractionSpinBox->setObjectName(QStringLiteral("lumaFractionSpinBox"));
    m_fractionHelper->setRange({0, 100});
    m_fractionHelper->setPageStep(1);
    m_fractionSpinBox->setSuffix(QStringLiteral("%"));
    // Until a configuration has bound a model there is nowhere to write, and changes of the
    // controls are dropped.
    connect(m_fractionHelper, &AbstractSliderSpinBoxHelper::valueChanged, this, [this](int value) {
        if (model())
            model()->setValue(LuminanceFraction, value);
    });

    m_splitter->setObjectName(QStringLiteral("typeSplitter"));
    m_splitter->setOrientation(Qt::Vertical);
    m_splitter->addWidget(m_typeList);
    // Only the list's height is kept; moves reported for another widget must not overwrite the
    // stored size.
    connect(m_splitter, &VortanSplitter::splitterMoved, this, [this](QWidget *widget, int size) {
        if (widget == m_typeList)
            VersionedSettings::instance()->setValue(SplitterSettingsKey, size);
    });

    // A separate widget, so that stackableWidget can hand out this part without the list.
    m_lowerPart->setObjectName(QStringLiteral("lowerPart"));
    auto *grid = new QGridLayout(m_lowerPart);
    grid->setContentsMargins(0, 0, 0, 0);
    // The targets span all three columns. The slider lies under the two label columns, which share
    // the width equally, so "Full colour" stands over its low end and "Luminance only" over its
    // high end; the spin box takes the third column.
    grid->addWidget(m_targets, 0, 0, 1, 3);
    grid->addWidget(m_fullColourLabel, 1, 0);
    grid->addWidget(m_luminanceLabel, 1, 1, Qt::AlignRight);
    grid->addWidget(m_fractionSlider, 2, 0, 1, 2);
    grid->addWidget(m_fractionSpinBox, 2, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(m_splitter);
    layout->addWidget(new StyledFrame(QFrame::HLine));
    layout->addWidget(m_lowerPart);
    setContentWidget(content);

    // Focus runs from the list through the targets to the slider and then the spin box. Qt links
    // tab order only between widgets of one window, so this waits until the parts are assembled.
    setTabOrder(m_targets->chainTabOrder(m_typeList), m_fractionSlider);
    setTabOrder(m_fractionSlider, m_fractionSpinBox);
    // The labels were created without text, and this fills them for the first time.
    retranslate();
    restoreListHeight();
}

OutputColourSpacePropertiesWidget::~OutputColourSpacePropertiesWidget()
{
    // The chart's callback calls into this panel, so the connection is cut while the panel is
    // still whole.
    QObject::disconnect(m_chartConnection);
    disconnectChildren();
}

void OutputColourSpacePropertiesWidget::restoreListHeight()
{
    // A fixed height sets minimum and maximum together, so the surrounding layouts cannot stretch
    // or squeeze the list.
    m_typeList->setFixedHeight(storedListHeight(SplitterSettingsKey, int(dpiScaled(200))));
}

void OutputColourSpacePropertiesWidget::setPlatformConfiguration(
    const std::shared_ptr<PlatformConfiguration> &configuration)
{
    // The cast yields null when the list is missing or is not an item model, and the proxy is then
    // left without a source.
    m_proxy->setSourceModel(configuration ? dynamic_cast<QAbstractItemModel *>(configuration->fixtureTemplateList())
                                          : nullptr);
    if (!configuration)
        return;
    // The targets widget and the panel share one model, so both show and edit the same set of
    // properties.
    AbstractPropertyModel *model = configuration->propertyModel(PropertyIds::OutputColourSpace);
    m_targets->setModel(model);
    setModel(model);
    // Runs after setModel because it passes on the panel's current model. The local variable hides
    // the member function of that name, hence this->.
    colour_space_panel::replaceResetAction(this, m_resetAction, this->model());
    colour_space_panel::connectChart(m_chartConnection,
                                     dynamic_cast<QObject *>(configuration->outputColourSpaceTargets()), this,
                                     [this] { flashStackingAction(); });
}

// Value and enabled state reach the controls by separate paths, so the luminance limit needs both
// refreshes.
void OutputColourSpacePropertiesWidget::refreshProperties()
{
    if (!model())
        return;
    m_targets->refreshTargets();
    refreshPropertyValue(LuminanceFraction);
    refreshPropertyFlags(LuminanceFraction);
}

void OutputColourSpacePropertiesWidget::retranslate()
{
    StackingPropertiesWidgetContainer::retranslate();
    m_fullColourLabel->setText(tr("Full colour"));
    m_luminanceLabel->setText(tr("Luminance only"));
}

void OutputColourSpacePropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    // An invalid value is passed on as invalid. Converting it with toUInt would give 0, which
    // would read as a real setting of full colour, whereas a valid 40 arrives as 40.
    if (property == LuminanceFraction)
        setSliderHelperValue(m_fractionHelper, value.isValid() ? QVariant(value.toUInt()) : QVariant());
    else
        ColourSpacePropertiesWidget::updatePropertyValue(property, value);
}

void OutputColourSpacePropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    // The helper stands for both controls, so slider and spin box are enabled or disabled
    // together. Flags of other properties are ignored here.
    if (property == LuminanceFraction)
        m_fractionHelper->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
}

void OutputColourSpacePropertiesWidget::showEvent(QShowEvent *event)
{
    ColourSpacePropertiesWidget::showEvent(event);
    // Only an empty selection gets the first type: adding it on every show would widen a choice
    // the user made to a type the user never picked, and later edits would reach it too.
    QItemSelectionModel *selection = m_typeList->selectionModel();
    // This is the proxy, so the index made from it fits the selection model, which works on the
    // same proxy. With no rows there is nothing to select and the selection stays empty.
    QAbstractItemModel *list = m_typeList->model();
    if (selection && list && list->rowCount() > 0 && !selection->hasSelection())
        selection->select(list->index(0, 0), QItemSelectionModel::Select);
}
