#pragma once
// The distribution unit section of the panel properties panel: name, screen brightness, after
// how long the units show their identity and blank their screen, whether the link LEDs go dark
// with the screen, and the units' temperatures and fan speeds from the parameter model. The
// settings come from the panel property model (merged over the selected units; a mixed value
// shows as an empty or partial control); the readings from the parameter rows of column 1. The
// readings are cleared when the parameter model resets, is replaced or the property model goes,
// so that a former unit's figures never look current. Main thread only.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

#include <QMetaObject>
#include <QPointer>

#include <vector>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QModelIndex;
class QSpinBox;
class SettingsHeaderLabel;
class SliderSpinBoxHelper;
class VortanSlider;

namespace Ui {
// The form of the distribution unit section.
struct DorskPropertiesWidget
{
    QGridLayout *topLayout = nullptr;
    QFrame *line = nullptr;
    QLabel *distributionUnitLabel = nullptr;
    QLabel *nameLabel = nullptr;
    QLineEdit *nameEdit = nullptr;
    QLabel *screenBrightnessLabel = nullptr;
    VortanSlider *screenBrightnessSlider = nullptr;
    QSpinBox *screenBrightnessSpinBox = nullptr;
    QLabel *showIdLabel = nullptr;
    QComboBox *showIdEdit = nullptr;
    QLabel *blackoutLabel = nullptr;
    QComboBox *blackoutEdit = nullptr;
    QCheckBox *blackoutLinkEdit = nullptr;
    QGridLayout *propertiesLayout = nullptr;
    SettingsHeaderLabel *temperaturesLabel = nullptr;
    SettingsHeaderLabel *fansLabel = nullptr;
    QLabel *mainboardLabel = nullptr;
    QLabel *copperPhyLabel = nullptr;
    QLabel *sfp1Label = nullptr;
    QLabel *sfp2Label = nullptr;
    QLabel *fanALabel = nullptr;
    QLabel *fanBLabel = nullptr;
    QLabel *mainboardTemperatureDisplay = nullptr;
    QLabel *copperPhyTemperatureDisplay = nullptr;
    QLabel *sfp1TemperatureDisplay = nullptr;
    QLabel *sfp2TemperatureDisplay = nullptr;
    QLabel *fanADisplay = nullptr;
    QLabel *fanBDisplay = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class DorskPropertiesWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::DorskPropertiesWidget>
{
    Q_OBJECT

public:
    explicit DorskPropertiesWidget(QWidget *parent = nullptr);
    ~DorskPropertiesWidget() override;

    // Not owned; null allowed. The readings are cleared and read again from the new model.
    void setParameterModel(QAbstractItemModel *model);
    // Empties the six reading labels (for the enclosing panel when no unit is selected any more).
    void clearReadings();

    int labelColumnWidth() const;
    void setLabelColumnMinimumWidth(int width);
    // previous (when given), the six controls, next (when given); next, or the last control.
    QWidget *chainTabOrder(QWidget *previous, QWidget *next);

    void retranslate() override;

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void onModelChanged() override;

private:
    void refreshValues();
    void updateParameterRows(int first, int last);
    void onParameterDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void onParameterReset();
    void fillChoices(QComboBox *box);
    void sendChoice(int property, QComboBox *box, int index);
    std::vector<QLabel *> readingLabels() const;

    SliderSpinBoxHelper *m_brightness;
    QPointer<QAbstractItemModel> m_parameters;
    std::vector<QMetaObject::Connection> m_parameterConnections;
};
