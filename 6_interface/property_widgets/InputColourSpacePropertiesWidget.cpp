/*
 * Assembles the input list and the part below it, and binds both when a configuration arrives. The
 * constructor works without any model, and setPlatformConfiguration may run repeatedly. The
 * targets widget gets the same property model as the panel and looks after its own display, while
 * the panel itself shows the InfoFrames override. Clicks on disabled targets come in from the
 * chart and lead to a short flash of whatever holds the targets back.
 */
#include "property_widgets/InputColourSpacePropertiesWidget.h"

#include "property_widgets/ColourSpacePanelBinding.h"
#include "property_widgets/SpectrelTargetsWidget.h"
#include "property_widgets/VideoInputDelegate.h"
#include "widgets/base/StyledFrame.h"
#include "widgets/style/ZentavoStyle.h"

#include "platform_configurations/PlatformConfiguration.h"
#include "property_models/ColourTargetsPropertyModel.h"

#include "appengine/selection/PropertyId.h"
#include "vortan_widgets/ShrinkWrappedListView.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int InfoFramesOverride = ColourTargetsPropertyModel::ExtraProperty;

} // namespace

InputColourSpacePropertiesWidget::InputColourSpacePropertiesWidget(QWidget *parent)
    : ColourSpacePropertiesWidget(parent),
      m_inputList(new ShrinkWrappedListView),
      m_lowerPart(new QWidget),
      m_targets(new SpectrelTargetsWidget),
      m_overrideBox(new QCheckBox),
      m_highlight(ZentavoStyle::createHighlightAnimation(this))
{
    m_inputList->setObjectName(QStringLiteral("inputList"));
    m_inputList->setShrinkWrapOrientations(Qt::Vertical);
    m_inputList->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_inputList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // setItemDelegate does not take ownership, so the list is made the delegate's parent to have
    // it deleted along with it.
    m_inputList->setItemDelegate(new VideoInputDelegate(m_inputList));

    using Rgb = Spectrel::RgbTargets;
    using White = Spectrel::WhiteTargets;
    m_targets->setObjectName(QStringLiteral("targetsWidget"));
    m_targets->setTargetChoices({Rgb::Rec2020, Rgb::DciP3, Rgb::Rec709, Rgb::AcesCg, Rgb::Custom},
                                {White::D65, White::Aces, White::ColourTemperature, White::Custom});
    m_targets->layout()->setContentsMargins(0, 0, 0, 0);

    m_overrideBox->setObjectName(QStringLiteral("infoFramesOverrideEdit"));
    // The box exists before the first configuration, hence the check for a model.
    connect(m_overrideBox, &QCheckBox::stateChanged, this, [this] {
        if (model())
            model()->setValue(InfoFramesOverride, m_overrideBox->isChecked());
    });
    connect(m_highlight, &QVariantAnimation::valueChanged, this, [this] { paintOverrideFlash(); });
    // Without this the box would keep its filled background after the last step of the flash.
    connect(m_highlight, &QVariantAnimation::finished, this, [this] { m_overrideBox->setAutoFillBackground(false); });

    m_lowerPart->setObjectName(QStringLiteral("lowerPart"));
    auto *lowerLayout = new QVBoxLayout(m_lowerPart);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(m_targets);
    lowerLayout->addWidget(m_overrideBox);

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(m_inputList);
    layout->addWidget(new StyledFrame(QFrame::HLine));
    layout->addWidget(m_lowerPart);
    setContentWidget(content);

    // chainTabOrder runs the targets' fields on from the list and returns the widget to continue
    // from, so the override box comes last.
    setTabOrder(m_targets->chainTabOrder(m_inputList), m_overrideBox);
    retranslate();
}

InputColourSpacePropertiesWidget::~InputColourSpacePropertiesWidget()
{
    // The chart is not owned by this panel, so the connection is cut by its handle. If no
    // configuration was ever set the handle is empty and this does nothing.
    QObject::disconnect(m_chartConnection);
    disconnectChildren();
}

void InputColourSpacePropertiesWidget::setPlatformConfiguration(
    const std::shared_ptr<PlatformConfiguration> &configuration)
{
    if (!configuration) {
        m_inputList->setModel(nullptr);
        return;
    }
    // The proxy's role carries no type information; the selection model over it names it.
    auto *selection = dynamic_cast<QItemSelectionModel *>(configuration->videoInputSelection());
    // The model has to be set before the selection model: setModel gives the view a fresh
    // selection model, and setSelectionModel refuses one that works on a different model.
    m_inputList->setModel(selection ? selection->model() : nullptr);
    if (selection && selection->model())
        m_inputList->setSelectionModel(selection);

    AbstractPropertyModel *model = configuration->propertyModel(PropertyIds::InputColourSpace);
    // The targets widget is bound first, so that a refresh during the panel's own setModel already
    // finds it on the new model.
    m_targets->setModel(model);
    setModel(model);

    colour_space_panel::connectChart(m_chartConnection,
                                     dynamic_cast<QObject *>(configuration->inputColourSpaceTargets()), this,
                                     [this] { onDisabledTargetClicked(); });
    // The local variable hides the method of the same name, hence the explicit this.
    colour_space_panel::replaceResetAction(this, m_resetAction, this->model());
}

void InputColourSpacePropertiesWidget::refreshProperties()
{
    if (!model())
        return;
    m_targets->refreshTargets();
    refreshPropertyValue(InfoFramesOverride);
    refreshPropertyFlags(InfoFramesOverride);
}

void InputColourSpacePropertiesWidget::retranslate()
{
    StackingPropertiesWidgetContainer::retranslate();
    m_overrideBox->setText(tr("HDMI InfoFrames override colour space when present"));
}

void InputColourSpacePropertiesWidget::onDisabledTargetClicked()
{
    if (stackingAction()->isFollowing()) {
        flashStackingAction();
        return;
    }
    // start does nothing on a running animation, so it is stopped first; a second click during the
    // flash then begins it again from the start.
    m_highlight->stop();
    m_highlight->start();
}

// Takes the override for itself and leaves the remaining properties to the base class.
void InputColourSpacePropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    if (property == InfoFramesOverride)
        setCheckBoxValue(m_overrideBox, value);
    else
        ColourSpacePropertiesWidget::updatePropertyValue(property, value);
}

void InputColourSpacePropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    if (property != InfoFramesOverride)
        return;
    m_overrideBox->setVisible(flags.testFlag(AbstractPropertyModel::Visible));
    m_overrideBox->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
}

void InputColourSpacePropertiesWidget::paintOverrideFlash()
{
    QPalette palette = m_overrideBox->palette();
    // The end colour comes from the panel's palette, not the box's, because the box's Base was
    // already overwritten by the previous step and the flash would fade towards itself.
    const QColor colour =
        ZentavoStyle::animatedColour(m_highlight, this->palette().color(QPalette::Base), QColor(0, 255, 0));
    palette.setBrush(QPalette::All, QPalette::Base, colour);
    // The automatic fill uses the brush of the background role, so the role must be Base for the
    // colour set above to show.
    m_overrideBox->setBackgroundRole(QPalette::Base);
    m_overrideBox->setAutoFillBackground(true);
    m_overrideBox->setPalette(palette);
    m_overrideBox->repaint();
}
