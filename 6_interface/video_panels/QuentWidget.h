#pragma once
// The shutter synchronisation section of the camera panel, over the output property model: the
// Viewer switch ("Eye" or "Camera", property 25) chooses between the dark time editor and the
// camera shutter editor, and below both a message says whether every associated panel can achieve
// the requested performance (property 40). Binding a model binds both editors first. The label
// columns of the two editors are measured together, so that the camera panel can line them up
// with its other sections. Main thread.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

class QGridLayout;
class QLabel;
class QuentCameraWidget;
class QuentEyeWidget;
class SegmentedControl;

class QuentWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    enum Property { ViewerProperty = 25, PerformanceProperty = 40 };

    explicit QuentWidget(QWidget *parent = nullptr);

    void setModel(AbstractPropertyModel *model) override;

    // The wider label column of the two editors; the Viewer row is not measured.
    int labelColumnWidth();
    void setLabelColumnWidth(int width);

    QLabel *viewerLabel() const { return m_viewerLabel; }
    SegmentedControl *viewerControl() const { return m_viewerControl; }
    QuentEyeWidget *eyeWidget() const { return m_eyeWidget; }
    QuentCameraWidget *cameraWidget() const { return m_cameraWidget; }
    QLabel *messageLabel() const { return m_message; }
    QGridLayout *viewerLayout() const { return m_viewerLayout; }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void onModelChanged() override;
    void retranslate() override;

private:
    void initialiseViewerControl();
    void connectViewerControl();
    void updatePerformanceMessage(bool ok);

    QGridLayout *m_viewerLayout;
    QLabel *m_viewerLabel;
    SegmentedControl *m_viewerControl;
    QuentEyeWidget *m_eyeWidget;
    QuentCameraWidget *m_cameraWidget;
    QLabel *m_message;
};
