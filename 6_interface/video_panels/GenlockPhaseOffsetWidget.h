#pragma once
// The editor of the genlock phase offset over the output property model: its kind (17: None,
// Angle, Fraction, Absolute) and, on the page of that kind, the angle in degrees (18), the fraction
// of a frame in percent (19) or the whole lines (20) and remaining pixels (21). The absolute page
// shows "Not locked" while the genlock timing (22, pixels per line x lines per frame) is unknown;
// its ranges keep the offset within one frame either way. The pages follow the model only:
// choosing a kind writes 17 and the page changes when the model reports it. The lines and pixels
// editors send their steps to the model, which moves the offset. Main thread.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

#include <QSize>

class DoubleSpinBoxWithFineControl;
class QComboBox;
class QLabel;
class QStackedWidget;
class StepperSpinBox;

class GenlockPhaseOffsetWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
public:
    enum Property {
        TypeProperty = 17,
        AngleProperty = 18,
        FractionProperty = 19,
        LinesProperty = 20,
        PixelsProperty = 21,
        TimingProperty = 22,
    };

    explicit GenlockPhaseOffsetWidget(QWidget *parent = nullptr);

    QComboBox *typeComboBox() const { return m_typeCombo; }
    QStackedWidget *modeStack() const { return m_modeStack; }
    QStackedWidget *absoluteStack() const { return m_absoluteStack; }
    DoubleSpinBoxWithFineControl *angleEditor() const { return m_angleEditor; }
    DoubleSpinBoxWithFineControl *fractionEditor() const { return m_fractionEditor; }
    StepperSpinBox *linesEditor() const { return m_linesEditor; }
    StepperSpinBox *pixelsEditor() const { return m_pixelsEditor; }
    QLabel *notLockedLabel() const { return m_notLockedLabel; }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void onModelChanged() override;
    void retranslate() override;

private:
    void setupWidgets();
    void showModePage(int type, bool locked);
    void updateRanges(const QSize &timing, int lines);

    DoubleSpinBoxWithFineControl *m_angleEditor = nullptr;
    DoubleSpinBoxWithFineControl *m_fractionEditor = nullptr;
    QStackedWidget *m_absoluteStack = nullptr;
    QLabel *m_notLockedLabel = nullptr;
    QWidget *m_linesAndPixels = nullptr;
    StepperSpinBox *m_linesEditor = nullptr;
    QLabel *m_linesLabel = nullptr;
    StepperSpinBox *m_pixelsEditor = nullptr;
    QLabel *m_pixelsLabel = nullptr;
    QComboBox *m_typeCombo = nullptr;
    QStackedWidget *m_modeStack = nullptr;
};
