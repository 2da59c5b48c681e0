#pragma once
// The camera half of the shutter synchronisation section, over the output property model: the
// shutter mode (none, speed, angle at a camera frame rate, or followed from the camera over its
// control connection), the refresh-rate priority, the camera's sensor and readout time, and in
// the camera-control mode the camera's address and password with, read only, the connection state
// and the shutter the camera reports. Every value comes from the model and every edit goes to it;
// a value shown from the model never returns as an edit.
//
// The camera password is a secret: its edit echoes it masked, it is written only when it changed
// and no tool tip or log line of this editor carries it. Main thread.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QWidget>

#include <vector>

class DoubleSpinBoxWithDefaults;
class DoubleSpinBoxWithFineControl;
class IPAddressEdit;
class SegmentedControl;

namespace Ui {
// The camera editor's form: one grid whose rows below the mode row are groups of their own.
struct QuentCameraWidget
{
    QGridLayout *gridLayout = nullptr;
    QLabel *modeLabel = nullptr;
    QComboBox *modeEdit = nullptr;

    QWidget *prioritiseRefreshRateContainer = nullptr;
    QGridLayout *prioritiseLayout = nullptr;
    QLabel *prioritiseRefreshRateLabel = nullptr;
    QCheckBox *prioritiseRefreshRate = nullptr;

    QWidget *speedContainer = nullptr;
    QGridLayout *speedLayout = nullptr;
    QLabel *speedLabel = nullptr;
    DoubleSpinBoxWithDefaults *speedEdit = nullptr;
    QLabel *equalsLabel = nullptr;
    DoubleSpinBoxWithFineControl *timeEdit = nullptr;

    QWidget *angleContainer = nullptr;
    QGridLayout *angleLayout = nullptr;
    QLabel *angleLabel = nullptr;
    DoubleSpinBoxWithDefaults *angleEdit = nullptr;
    QLabel *angleFrameRateLabel = nullptr;
    SegmentedControl *frameRateModeEdit = nullptr;
    DoubleSpinBoxWithDefaults *angleFrameRateEdit = nullptr;

    QWidget *cameraControlContainer = nullptr;
    QGridLayout *cameraControlLayout = nullptr;
    QLabel *cameraAddressLabel = nullptr;
    IPAddressEdit *cameraAddressEdit = nullptr;
    QLabel *cameraPasswordLabel = nullptr;
    QLineEdit *cameraPasswordEdit = nullptr;
    QLabel *connectionLabel = nullptr;
    QLabel *connectionDisplay = nullptr;
    QLabel *shutterLabel = nullptr;
    QLabel *shutterDisplay = nullptr;

    QWidget *miscContainer = nullptr;
    QGridLayout *miscLayout = nullptr;
    QLabel *sensorTypeLabel = nullptr;
    SegmentedControl *sensorTypeEdit = nullptr;
    QLabel *sensorReadoutTimeLabel = nullptr;
    DoubleSpinBoxWithFineControl *sensorReadoutTimeEdit = nullptr;
    QLabel *sensorReadoutWarning = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class QuentCameraWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::QuentCameraWidget>
{
    Q_OBJECT

public:
    enum Property {
        ModeProperty = 26,
        PrioritiseRefreshRateProperty = 27,
        SpeedProperty = 28,
        TimeProperty = 29,
        AngleProperty = 30,
        UsingCustomFrameRateProperty = 31,
        FrameRateProperty = 32,
        AddressProperty = 33,
        PasswordProperty = 34,
        ConnectionStateProperty = 35,
        CameraShutterProperty = 36,
        SensorTypeProperty = 37,
        ReadoutTimeProperty = 38,
        ReadoutWarningProperty = 39,
    };

    explicit QuentCameraWidget(QWidget *parent = nullptr);

    int labelColumnWidth();
    void setLabelColumnWidth(int width);
    // Links the editor's fields into the tab chain after previous; the last field.
    QWidget *chainTabOrder(QWidget *previous);

    static QString sensorTypeToolTip();

    const Ui::QuentCameraWidget &form() const { return *this; }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void onModelChanged() override;
    void retranslate() override;

private:
    void initialiseEditors();
    void connectEditors();
    void showMode(int mode);
    std::vector<QGridLayout *> labelGrids() const;
};
