#pragma once
// A plain decimal spin box whose text drops needless trailing zeros but always keeps the digit
// after the decimal point: 12.50 shows 12.5, 12.00 shows 12.0, 12.25 stays. Main thread only.

#include <QDoubleSpinBox>

class SpinBoxWithoutZeros : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit SpinBoxWithoutZeros(QWidget *parent = nullptr);

    QString textFromValue(double value) const override;
};
