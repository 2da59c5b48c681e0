#pragma once
// A decimal spin box that steps ten times finer while Shift is held (the keyboard's state when the
// step happens, whatever event caused it: arrow and Page keys, the wheel, the arrow buttons), yet
// never by less than its last shown decimal (a box without decimals steps by 1 at most), and
// can drop trailing zeros from its text ("1.500" shows "1.5", "2.000" shows "2"). Trimming is off
// at construction and takes effect at the next text update. Main thread only.

#include <QDoubleSpinBox>

class DoubleSpinBoxWithFineControl : public QDoubleSpinBox
{
public:
    explicit DoubleSpinBoxWithFineControl(QWidget *parent = nullptr);

    bool trimTrailingZeros() const { return m_trimTrailingZeros; }
    void setTrimTrailingZeros(bool trim);

    void stepBy(int steps) override;
    QString textFromValue(double value) const override;

private:
    bool m_trimTrailingZeros = false;
};

// The text without the zeros after its full stop, and without the full stop itself when nothing
// else follows it ("0.050" -> "0.05", "100.000" -> "100"). A text without a full stop (also one
// whose decimal separator is another character) is returned as it is.
QString withoutTrailingZeros(const QString &text);
