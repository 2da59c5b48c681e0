#pragma once
// A spin box of a canvas position: it holds the stored value (millimetres) and shows it through
// its PositionUnitMapper (the horizontal one unless told otherwise), with the box's decimals less
// trailing zeros and the unit's suffix; typed text is converted back through the mapper. Keyboard
// tracking is off. Stepping changes nothing itself: it reports the steps through valueStepped, and
// its owner moves the value. Main thread only.

#include <QDoubleSpinBox>

class PositionUnitMapper;

class PositionSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit PositionSpinBox(QWidget *parent = nullptr);

    // The mapper is process-wide and outlives the box.
    void setMapper(PositionUnitMapper &mapper);
    PositionUnitMapper &mapper() const { return *m_mapper; }

    void stepBy(int steps) override;
    QValidator::State validate(QString &text, int &pos) const override;
    double valueFromText(const QString &text) const override;
    QString textFromValue(double value) const override;

signals:
    void valueStepped(int steps);

private:
    void onUnitChanged();
    // The typed number in shown units, without the suffix; false when it is not one.
    bool shownNumber(const QString &text, double &shown) const;

    PositionUnitMapper *m_mapper;
    QMetaObject::Connection m_unitConnection;
};
