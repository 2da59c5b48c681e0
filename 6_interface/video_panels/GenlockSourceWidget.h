#pragma once
// The editor of the genlock source over the output property model: one radio button for the
// internal generator, with its frame rate editor beside it, and one per genlock-capable input of
// the platform, each with its locked rate ("50Hz") or "Not locked" and an "Out of range" warning.
//
// Output model properties: 9 the internal rate (FrameRate), 10 and 11 its lowest and highest rate
// in Hz, 12 the source (VideoInputKey; its enabled flag enables the widget), 0x100 + i the locked
// rate in Hz of the input in row i + 1 (invalid while not locked; flag 0x1000 shows the warning).
// A click on a button writes 12; the rate editor writes 9, limited to the lowest and highest rate,
// when typing ends or a step is taken (keyboard tracking is off, so typing "50" is one write, not
// a write of 5 first). Main thread.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

#include "zentavo_objects/VideoInputKey.h"

#include <QPointer>

#include <map>
#include <memory>
#include <vector>

class DoubleSpinBoxWithDefaults;
class PlatformConfiguration;
class QAbstractItemModel;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QRadioButton;

class GenlockSourceWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    enum Property {
        InternalFrameRateProperty = 9,
        MinimumFrameRateProperty = 10,
        MaximumFrameRateProperty = 11,
        SourceProperty = 12,
        InputFrameRateProperty = 0x100,
    };

    explicit GenlockSourceWidget(QWidget *parent = nullptr);

    // Rebuilds the input rows and the offered rates for the configuration (none for null).
    void setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration);

    int inputCount() const { return m_inputCount; }
    // Entry 0 is the "Internal" button; null for an id without a button.
    QRadioButton *sourceButton(int id) const;
    QLabel *statusLabel(int id) const;
    QLabel *outOfRangeLabel(int id) const;
    DoubleSpinBoxWithDefaults *internalFrameRateEditor() const { return m_internalFrameRate; }
    QButtonGroup *buttonGroup() const { return m_buttonGroup; }

    // The rate in Hz of a frame rate value; 60 when the value is no FrameRate.
    static double rateInHz(const QVariant &value);

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void onModelChanged() override;
    void retranslate() override;

private:
    void clearRows();
    void updateOfferedRates();
    void writeInternalRate(double rate);

    QRadioButton *m_internalButton;
    DoubleSpinBoxWithDefaults *m_internalFrameRate;
    int m_inputCount = 0;
    double m_minimumRate = 0.0;
    double m_maximumRate = 0.0;
    std::vector<QRadioButton *> m_sourceButtons;
    std::vector<QLabel *> m_statusLabels;
    std::vector<QLabel *> m_outOfRangeLabels;
    QGridLayout *m_layout;
    QButtonGroup *m_buttonGroup;
    QPointer<QAbstractItemModel> m_frameRateModel;
    std::map<int, VideoInputKey> m_sourceOfId;
    std::map<VideoInputKey, int> m_idOfSource;
};
