/*
 * Assembles a heading and two tabs inside a stacking frame and binds them to the platform
 * configuration. The test pattern editor fetches its own model from the configuration it is given,
 * while the frame store gets its frame model here. Refreshing and enabling are passed on to the
 * two pages, not to the tab widget around them.
 */
#include "video_panels/TestPatternPropertiesWidget.h"

#include "video_panels/FrameStoreWidget.h"
#include "video_panels/TestPatternWidget.h"

#include "property_widgets/StackingOverlayWidget.h"

#include "appengine/selection/PropertyId.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "zentavo_objects/IconFiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TestPatternPropertiesWidget::TestPatternPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                                         QWidget *parent)
    : StackingPropertiesWidgetContainer(parent)
{
    setObjectName(QStringLiteral("TestPatternPropertiesWidget"));
    auto *content = new QWidget();
    auto *layout = new QVBoxLayout(content);
    auto *headingRow = new QHBoxLayout();
    m_heading = new QLabel(content);
    m_heading->setProperty("label_style", 1);
    headingRow->addWidget(m_heading);
    headingRow->addStretch(1);
    layout->addLayout(headingRow);
    m_tabs = new QTabWidget(content);
    // Both pages start without a parent; addTab places them in the tab widget, which then owns
    // them.
    m_editor = new TestPatternWidget(configuration, nullptr);
    m_frameStore = new FrameStoreWidget(configuration, nullptr);
    m_tabs->addTab(m_editor, QString());
    m_tabs->addTab(m_frameStore, QString());
    m_tabs->setCurrentIndex(0);
    layout->addWidget(m_tabs, 1);
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget::pane {         border: 1px solid rgb(64, 64, 64);         top: "
                                         "-1px;         background: rgb(32, 32, 32);;     }"));
    // The heading and both tabs must exist by now, since this call writes their texts. The
    // qualified name fixes which version runs during construction.
    TestPatternPropertiesWidget::retranslate();
    setContentWidget(content);
    connect(m_frameStore, &FrameStoreWidget::disabledActionAttempt, this,
            &StackingPropertiesWidgetContainer::flashStackingAction);
    if (configuration) {
        // The cast gives null when the object is not an AbstractPropertyModel, and the frame store
        // then receives null. Without a configuration neither model is set.
        m_frameStore->setFramePropertyModel(dynamic_cast<AbstractPropertyModel *>(configuration->framePropertyModel()));
        setModel(configuration->propertyModel(PropertyIds::TestPattern));
    }
}

TestPatternPropertiesWidget::~TestPatternPropertiesWidget()
{
    // Runs while this object's own part is still whole; the child widgets are deleted later, by
    // the base destructors.
    disconnectChildren();
}

void TestPatternPropertiesWidget::retranslate()
{
    StackingPropertiesWidgetContainer::retranslate();
    m_heading->setText(tr("Test Pattern"));
    // Tabs are looked up by their page, so the texts stay right if the tab order changes.
    m_tabs->setTabText(m_tabs->indexOf(m_editor), tr("Test Patterns"));
    m_tabs->setTabText(m_tabs->indexOf(m_frameStore), tr("Frame Store"));
}

void TestPatternPropertiesWidget::refreshProperties()
{
    m_editor->refreshAllProperties();
    m_frameStore->refreshAllProperties();
}

void TestPatternPropertiesWidget::setContentEnabled(bool enabled)
{
    m_editor->setEnabled(enabled);
    m_frameStore->setActionsAllowed(enabled);
}

QList<StackingOverlayWidget *> TestPatternPropertiesWidget::createOverlays()
{
    auto *overlay = new StackingOverlayWidget(m_editor);
    overlay->setEdgeValues(dpiScaled(4));
    // The cast drops any fraction of the scaled margin.
    const int margin = int(dpiScaled(1));
    overlay->setAnchorMargins(QMargins(margin, margin, margin, margin));
    overlay->setOverlayActive(true);
    return {overlay};
}
