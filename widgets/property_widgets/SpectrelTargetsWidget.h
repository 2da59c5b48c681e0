#pragma once
// The colour targets of a colour-space property model (properties 4 to 17): the gamut chooser,
// the chromaticities of the red, green and blue primaries, the white-point chooser, the white
// point and the colour temperature. The panels that embed it give the choosers their entries and
// bind it to their own model. Each control shows the model's value (an invalid value: no entry,
// an empty box) and follows the flags of its property (bit 0 enabled, bit 1 visible); a row's
// label hides with its controls. A typed coordinate goes to the model on Enter or when the box
// loses focus; a choice goes at once. Main thread only.

#include "widgets/property_widgets/AbstractPropertyWidget.h"

#include "zentavo_objects/SpectrelTargets.h"

#include <QList>

#include <map>

class QAbstractSpinBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QSpinBox;

class SpectrelTargetsWidget : public AbstractPropertyWidget
{
    Q_OBJECT

public:
    explicit SpectrelTargetsWidget(QWidget *parent = nullptr);

    // The display name of a choice ("Rec. 2020", "Colour Temperature", ...).
    static QString rgbTargetName(Spectrel::RgbTargets target);
    static QString whiteTargetName(Spectrel::WhiteTargets target);

    // Replaces the choosers' entries, in the given order, each holding its value under
    // Qt::UserRole; the model's values are shown again.
    void setTargetChoices(const QList<Spectrel::RgbTargets> &rgbTargets,
                          const QList<Spectrel::WhiteTargets> &whiteTargets);
    // Chains the tab order from `from` through the controls; the last control.
    QWidget *chainTabOrder(QWidget *from);
    // Re-reads the values and flags of 4 to 17; nothing without a model.
    void refreshTargets();

    // The control of a property (4, 6, 7, 9, 10, 12 to 17), null for any other.
    QWidget *control(int property) const;

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void onModelChanged() override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void retranslateChoices();
    QDoubleSpinBox *addCoordinate(int property, const char *objectName);
    void updateRowLabels();

    QGridLayout *m_layout;
    QComboBox *m_gamutEdit;
    QComboBox *m_whiteEdit;
    QSpinBox *m_temperatureEdit;
    // The coordinate boxes by property.
    std::map<int, QDoubleSpinBox *> m_coordinates;
    QLabel *m_gamutLabel;
    QLabel *m_redLabel;
    QLabel *m_greenLabel;
    QLabel *m_blueLabel;
    QLabel *m_whiteLabel;
    QLabel *m_whitePointLabel;
    QLabel *m_temperatureLabel;
};
