#pragma once
// A spin box of an unsigned 32-bit number in hexadecimal: "0x" and upper-case digits without
// leading zeros. Typed text may hold no more digits than the maximum has (two for 0..255, eight
// for the default 0..4294967295). Main thread only.

#include <QDoubleSpinBox>

#include <cstdint>

class QRegExpValidator;

class HexSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit HexSpinBox(QWidget *parent = nullptr);
    ~HexSpinBox() override;

    void setRange(uint32_t minimum, uint32_t maximum);

    QValidator::State validate(QString &text, int &pos) const override;
    double valueFromText(const QString &text) const override;
    QString textFromValue(double value) const override;

signals:
    void valueChanged(uint32_t value);

private:
    QRegExpValidator *m_validator;
};
