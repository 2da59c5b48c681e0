#pragma once
// The test pattern panel (editor id 17): a stacking frame whose title bar holds the model's test
// pattern switch, and whose content is a heading ("Test Pattern") over two tabs, the test pattern
// editor ("Test Patterns") and the frame store ("Frame Store", over the frame property model).
// While the unit follows a stack leader the editor is disabled under an overlay, while the tab
// bar and the frame store stay usable: a double click on a stored frame is then refused and
// blinks the stacking button, as a click on the overlay does. Main thread only.

#include "property_widgets/StackingPropertiesWidgetContainer.h"

#include <memory>

class FrameStoreWidget;
class PlatformConfiguration;
class QLabel;
class QTabWidget;
class TestPatternWidget;

class TestPatternPropertiesWidget : public StackingPropertiesWidgetContainer
{
    Q_OBJECT

public:
    explicit TestPatternPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                         QWidget *parent = nullptr);
    ~TestPatternPropertiesWidget() override;

    QLabel *headingLabel() const { return m_heading; }
    QTabWidget *tabWidget() const { return m_tabs; }
    TestPatternWidget *testPatternEditor() const { return m_editor; }
    FrameStoreWidget *frameStore() const { return m_frameStore; }

    void retranslate() override;
    int toolBarActionProperty() const override { return 0; }
    void refreshProperties() override;

protected:
    void setContentEnabled(bool enabled) override;
    QList<StackingOverlayWidget *> createOverlays() override;

private:
    QLabel *m_heading;
    QTabWidget *m_tabs;
    TestPatternWidget *m_editor;
    FrameStoreWidget *m_frameStore;
};
