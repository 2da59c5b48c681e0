#pragma once
// A push button that shows an optional colour as a swatch inset by 4 device-independent pixels
// (a checkerboard under a colour that is not opaque), with the colour's components as its tool
// tip at the bit depth given (8 to 16; other depths are clamped). An absent colour (nothing
// selected, or several colours) shows the plain button and no tool tip. Every click emits
// clicked twice, first with false, as the colour picker's anchors expect.
//
// Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include <QPushButton>
#include <QRgba64>

#include <cstdint>
#include <optional>

class QPaintEvent;

class ColourButton : public TranslatableWidget<QPushButton, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit ColourButton(QWidget *parent);

    const std::optional<QRgba64> &colour() const { return m_colour; }
    uint8_t bitDepth() const { return m_bitDepth; }
    int swatchInset() const { return m_swatchInset; }

    // Device-independent pixels; repaints when it changes.
    void setSwatchInset(int inset);

    void retranslate() override;

public slots:
    void setColour(const std::optional<QRgba64> &colour);
    // Changes the tool tip only.
    void setBitDepth(uint8_t bitDepth);

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;

private:
    std::optional<QRgba64> m_colour;
    uint8_t m_bitDepth = 8;
    int m_swatchInset = 4;
};
