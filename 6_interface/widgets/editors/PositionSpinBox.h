#pragma once
// A spin box of a canvas position: it holds the stored value (millimetres) and shows it through
// its PositionUnitMapper (the horizontal one unless told otherwise), with the box's decimals less
// trailing zeros and the unit's suffix; typed text is converted back through the mapper. Keyboard
// tracking is off. Stepping changes nothing itself: it reports the steps through valueStepped, and
// its owner moves the value; both directions stay enabled at the ends of the range, since the owner
// decides. While blank (the model has no single value) the box shows no text and no suffix.
// Main thread only.

#include <QDoubleSpinBox>

class PositionUnitMapper;

class PositionSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit PositionSpinBox(QWidget *parent = nullptr);

    // The mapper is process-wide and outlives the box.
    void setMapper(PositionUnitMapper &mapper);
    // The same, for a mapper given by pointer; a null mapper is ignored.
    void setUnitMapper(PositionUnitMapper *mapper);
    PositionUnitMapper &mapper() const { return *m_mapper; }

    // Nothing when unchanged. On: no suffix, the minimum as value and an empty line; off: the
    // mapper's suffix and the value's text again. No signals either way.
    void setBlank(bool on);
    bool isBlank() const { return m_blank; }

    void stepBy(int steps) override;
    QValidator::State validate(QString &text, int &pos) const override;
    double valueFromText(const QString &text) const override;
    QString textFromValue(double value) const override;

public slots:
    // The suffix and the shown number follow the mapper's unit; nothing while blank.
    void handleUnitChange();

signals:
    void valueStepped(int steps);

protected:
    StepEnabled stepEnabled() const override;

private:
    // The box's text again from its value, with the present suffix.
    void refreshText();
    // The typed number in shown units, without the suffix; false when it is not one.
    bool shownNumber(const QString &text, double &shown) const;

    bool m_blank = false;
    PositionUnitMapper *m_mapper;
    QMetaObject::Connection m_unitConnection;
};
