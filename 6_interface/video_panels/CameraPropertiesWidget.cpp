/*
 * Builds one column of five titled property sections and connects it to the platform
 * configuration. The panel and its first four sections share the output model, while the hidden
 * markers work on a model of their own. Some state of the output model is passed on by the panel:
 * the marker lock, the visibility of two genlock rows, and the actions shown on the title-row
 * buttons and in the title bar. Each retranslation queues a pass that gives the label columns of
 * all sections one common width.
 */
#include "video_panels/CameraPropertiesWidget.h"

#include "video_panels/FrameRemappingPropertiesWidget.h"
#include "video_panels/FrmPropertiesWidget.h"
#include "video_panels/GenlockPropertiesWidget.h"
#include "video_panels/HiddenMarkerPropertiesWidget.h"
#include "video_panels/QuentEditorSupport.h"
#include "video_panels/QuentWidget.h"

#include "appengine/selection/PropertyId.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "property_widgets/AnchoredStackingOverlay.h"
#include "vortan_widgets/VortanToolButton.h"
#include "widgets/base/StyledFrame.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Indexes m_titles. The order must match the text array in retranslate, and a new section also
// needs a slot in m_titles and a higher loop bound there.
enum CameraSection { GenlockTitle, FrmTitle, FrameRemappingTitle, QuentTitle, HiddenMarkerTitle };

// The line has no parent yet; the layout it is added to hands it to the content widget.
StyledFrame *cameraPanelSeparator()
{
    return new StyledFrame(QFrame::HLine);
}

// The stretch between the two pushes the button to the far end of the row. Title and button get
// their parent once the row is added to the content's layout.
QHBoxLayout *cameraPanelTitleRow(QLabel *title, QToolButton *button)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(button);
    return row;
}

// Puts action on the button in place of the one it had; null leaves it without one.
void cameraPanelSetButtonAction(QToolButton *button, QAction *action)
{
    QAction *old = button->defaultAction();
    if (old == action)
        return;
    // setDefaultAction adds the new action but does not take the former one off the button's
    // action list, so that has to be done here.
    if (old)
        button->removeAction(old);
    button->setDefaultAction(action);
}

} // namespace

CameraPropertiesWidget::CameraPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                               QWidget *parent)
    : StackingPropertiesWidgetContainer(parent),
      m_genlock(new GenlockPropertiesWidget),
      m_frm(new FrmPropertiesWidget),
      m_frameRemapping(new FrameRemappingPropertiesWidget),
      m_quent(new QuentWidget),
      m_hiddenMarkers(new HiddenMarkerPropertiesWidget),
      m_frameRemappingReset(new VortanToolButton),
      m_hiddenMarkerLock(new QToolButton)
{
    setObjectName(QStringLiteral("CameraPropertiesWidget"));
    m_genlock->setObjectName(QStringLiteral("genlockPropertiesWidget"));
    m_frm->setObjectName(QStringLiteral("frmPropertiesWidget"));
    m_frameRemapping->setObjectName(QStringLiteral("frameRemappingPropertiesWidget"));
    m_quent->setObjectName(QStringLiteral("quentWidget"));
    m_hiddenMarkers->setObjectName(QStringLiteral("hiddenMarkerPropertiesWidget"));
    m_frameRemappingReset->setObjectName(QStringLiteral("frameRemappingResetButton"));
    m_hiddenMarkerLock->setObjectName(QStringLiteral("hiddenMarkerLockButton"));
    // The cast gives both list entries the same pointer type, which the braced list needs for its
    // type to be deduced.
    for (QToolButton *button : {static_cast<QToolButton *>(m_frameRemappingReset), m_hiddenMarkerLock}) {
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    // A reference to the pointer, so that the new label lands in the array. The labels stay blank
    // until retranslate runs at the end of the constructor.
    for (QLabel *&title : m_titles) {
        title = new QLabel;
        title->setProperty("label_style", 1);
    }

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("cameraContent"));
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(m_titles[GenlockTitle]);
    layout->addWidget(m_genlock);
    layout->addWidget(cameraPanelSeparator());
    layout->addWidget(m_titles[FrmTitle]);
    layout->addWidget(m_frm);
    layout->addWidget(cameraPanelSeparator());
    layout->addLayout(cameraPanelTitleRow(m_titles[FrameRemappingTitle], m_frameRemappingReset));
    layout->addWidget(m_frameRemapping);
    layout->addWidget(cameraPanelSeparator());
    layout->addWidget(m_titles[QuentTitle]);
    layout->addWidget(m_quent);
    // Kept in a member, unlike the other separators, because createOverlays uses it as the lower
    // bound of the camera overlay.
    m_hiddenMarkerSeparator = cameraPanelSeparator();
    layout->addWidget(m_hiddenMarkerSeparator);
    layout->addLayout(cameraPanelTitleRow(m_titles[HiddenMarkerTitle], m_hiddenMarkerLock));
    layout->addWidget(m_hiddenMarkers);
    layout->addStretch(1);
    setContentWidget(content);

    // Without a configuration the sections receive a null definition, and below that null models.
    const std::shared_ptr<const PlatformDefinition> definition =
        configuration ? configuration->definition() : std::shared_ptr<const PlatformDefinition>();
    m_genlock->setPlatformConfiguration(configuration);
    m_frm->setPlatformDefinition(definition);
    m_frameRemapping->setPlatformDefinition(definition);
    m_hiddenMarkers->setPlatformDefinition(definition);

    // Tab order needs widgets that share a window, which adding them to the content's layout has
    // ensured. The chain follows the column from top to bottom, with each title-row button ahead
    // of its section.
    setTabOrder(m_genlock, m_frm);
    setTabOrder(m_frm, m_frameRemappingReset);
    setTabOrder(m_frameRemappingReset, m_frameRemapping);
    setTabOrder(m_frameRemapping, m_quent);
    setTabOrder(m_quent, m_hiddenMarkerLock);
    setTabOrder(m_hiddenMarkerLock, m_hiddenMarkers);

    AbstractPropertyModel *output = configuration ? configuration->propertyModel(PropertyIds::Output) : nullptr;
    // Inside the constructor this call runs this class's own override, which fills the two
    // title-row buttons, so they must exist by now.
    setModel(output);
    m_genlock->setModel(output);
    m_frm->setModel(output);
    m_frameRemapping->setModel(output);
    m_quent->setModel(output);
    // The markers' data come from this separate model, but their lock is a property of the output
    // model and arrives through updatePropertyValue.
    m_hiddenMarkers->setModel(configuration ? configuration->propertyModel(PropertyIds::HiddenMarkerGlobal) : nullptr);
    retranslate();
}

CameraPropertiesWidget::~CameraPropertiesWidget()
{
    disconnectChildren();
}

void CameraPropertiesWidget::setModel(AbstractPropertyModel *model)
{
    // The camera reset action of the model bound so far leaves the title bar before the new one's
    // comes in, so that the bar never holds two.
    if (QAction *old = propertyAction(ResetCameraAction))
        removeAction(old);
    // propertyAction answers for the new model from here on, so the buttons and the title bar are
    // filled only afterwards.
    StackingPropertiesWidgetContainer::setModel(model);
    cameraPanelSetButtonAction(m_frameRemappingReset, propertyAction(ResetFrameRemappingAction));
    cameraPanelSetButtonAction(m_hiddenMarkerLock, propertyAction(HiddenMarkerLockAction));
    if (QAction *reset = propertyAction(ResetCameraAction))
        addAction(reset);
}

void CameraPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    StackingPropertiesWidgetContainer::updatePropertyValue(property, value);
    // An invalid value converts to false and so unlocks the markers.
    if (property == HiddenMarkerLockProperty)
        m_hiddenMarkers->setLocked(value.toBool());
}

// The genlock section has the same model, but the visibility of these two rows is decided here and
// pushed into it. Flags of other properties are ignored.
void CameraPropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    if (property == GenlockSourceProperty)
        m_genlock->setSourceVisible(flags.testFlag(AbstractPropertyModel::Visible));
    else if (property == PhaseOffsetProperty)
        m_genlock->setPhaseOffsetVisible(flags.testFlag(AbstractPropertyModel::Visible));
}

// Covers just the properties the panel passes on to a section.
void CameraPropertiesWidget::refreshProperties()
{
    updatePropertyValue(HiddenMarkerLockProperty, modelValue(HiddenMarkerLockProperty));
    refreshPropertyFlags(GenlockSourceProperty);
    refreshPropertyFlags(PhaseOffsetProperty);
}

// Switches the sections one by one instead of the whole content widget, so the titles and the two
// title-row buttons keep their state. The hidden markers take the inverse flag through a call of
// their own.
void CameraPropertiesWidget::setContentEnabled(bool enabled)
{
    m_genlock->setEnabled(enabled);
    m_frm->setEnabled(enabled);
    m_frameRemapping->setEnabled(enabled);
    m_quent->setEnabled(enabled);
    m_hiddenMarkers->setContainerDisabled(!enabled);
}

// Returns two overlays, the camera part first and then the hidden markers, or an empty list while
// there is no content to cover.
QList<StackingOverlayWidget *> CameraPropertiesWidget::createOverlays()
{
    QWidget *content = contentWidget();
    if (!content)
        return {};
    // Over the first four sections with their titles, down to the line above the hidden markers.
    auto *camera = new AnchoredStackingOverlay(content);
    camera->setWatchedWidget(true, nullptr, true);
    camera->setWatchedWidget(false, m_hiddenMarkerSeparator, true);
    camera->setContentsMargins(1, 0, 1, 0);
    // The marker section makes its own overlay, on the same content widget as the other, and gets
    // equal side margins.
    StackingOverlayWidget *markers = m_hiddenMarkers->createOverlay(content);
    markers->setContentsMargins(1, 0, 1, 0);
    return {camera, markers};
}

QString CameraPropertiesWidget::title() const
{
    return QCoreApplication::translate("CameraPropertiesWidget", "Camera");
}

void CameraPropertiesWidget::retranslate()
{
    StackingPropertiesWidgetContainer::retranslate();
    // Listed in the order of CameraSection, since the loop index picks both the text and the
    // label.
    const char *const titles[] = {"Genlock", "Frame Rate Multiplication", "Frame Remapping", "Quent", "Hidden Markers"};
    for (int i = 0; i < 5; ++i)
        m_titles[i]->setText(QCoreApplication::translate("CameraPropertiesWidget", titles[i]));
    // After the new texts and fonts have taken effect.
    QMetaObject::invokeMethod(
        this, [this] { alignLabelColumns(); }, Qt::QueuedConnection);
}

// Measures every section before setting any width, then applies the largest to all. With 90 for
// the grids, 120 for the hidden markers and 75 for the Quent section, each label column becomes
// 120 wide.
void CameraPropertiesWidget::alignLabelColumns()
{
    int widest = 0;
    std::vector<QGridLayout *> grids;
    for (QWidget *section :
         {static_cast<QWidget *>(m_genlock), static_cast<QWidget *>(m_frm), static_cast<QWidget *>(m_frameRemapping)}) {
        // A section whose layout is absent or not a grid is left out of both measuring and
        // setting.
        if (auto *grid = qobject_cast<QGridLayout *>(section->layout()))
            grids.push_back(grid);
    }
    widest = QuentEditorSupport::labelColumnWidth(grids);
    // These two sections report and take their width through their own methods, so they join the
    // comparison separately from the grids.
    widest = std::max({widest, m_hiddenMarkers->labelColumnWidth(), m_quent->labelColumnWidth()});
    QuentEditorSupport::setLabelColumnWidth(grids, widest);
    m_hiddenMarkers->setLabelColumnWidth(widest);
    m_quent->setLabelColumnWidth(widest);
}
