#pragma once
// The viewer half of the shutter synchronisation section, over the output property model: whether
// dark time is inserted between the camera exposures, and how long it is, as milliseconds or as a
// percentage of a frame (two values held apart; the mode chooses which one the unit uses and
// which one the spin box edits). In time mode it shows the light time left of the frame period.
// Every value comes from the model and every edit goes to it; a value shown from the model never
// returns as an edit. Main thread.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <vector>

namespace Ui {
// The eye editor's form: the insert row, then the group of the dark time rows.
struct QuentEyeWidget
{
    QVBoxLayout *verticalLayout = nullptr;
    QGridLayout *insertLayout = nullptr;
    QLabel *insertDarkTimeLabel = nullptr;
    QCheckBox *insertDarkTime = nullptr;
    QWidget *darkTimeContainer = nullptr;
    QGridLayout *darkTimeLayout = nullptr;
    QLabel *darkTimeModeLabel = nullptr;
    QComboBox *darkTimeMode = nullptr;
    QLabel *darkTimeLabel = nullptr;
    QDoubleSpinBox *darkTimeSpinBox = nullptr;
    QLabel *lightTimeLabel = nullptr;
    QLabel *lightTime = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class QuentEyeWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::QuentEyeWidget>
{
    Q_OBJECT

public:
    enum Property {
        InsertDarkTimeProperty = 41,
        DarkTimeModeProperty = 42,
        DarkTimeMsProperty = 43,
        LightTimeProperty = 44,
        DarkTimePercentProperty = 45,
    };

    explicit QuentEyeWidget(QWidget *parent = nullptr);

    int labelColumnWidth();
    void setLabelColumnWidth(int width);

    const Ui::QuentEyeWidget &form() const { return *this; }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void onModelChanged() override;
    void retranslate() override;

private:
    void initialiseEditors();
    void connectEditors();
    // Range, step, decimals and suffix of the mode, and the model's value in its unit.
    void configureDarkTimeSpinBox(int mode);
    void updateLightTime();
    std::vector<QGridLayout *> labelGrids() const;
};
