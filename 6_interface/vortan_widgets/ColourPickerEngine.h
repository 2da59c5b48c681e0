#pragma once
// The model behind the colour picker: the colour being edited as component levels, with the
// red-green-blue, cyan-magenta-yellow and hue-saturation-intensity views kept consistent (the
// hexcone model, vortan_core/Hsv.h). Every change is pushed to the registered sliders, wheels, spin
// boxes (with their signals blocked, so a box's own change does not come back) and swatch labels,
// and the resulting 16-bit colour is reported with colourChanged, once per change and only when it
// changed. Registered widgets are not owned and live as long as the engine. Main thread only.

#include "vortan_widgets/ColourComponent.h"

#include <QObject>
#include <QRgba64>

#include <cstdint>
#include <set>

class ColourLabel;
class ColourSlider;
class DoubleColourSpinBoxBase;
class HSPicker;
class HexColourSpinBoxBase;

class ColourPickerEngine : public QObject
{
    Q_OBJECT

public:
    explicit ColourPickerEngine(QRgba64 colour = QRgba64::fromRgba64(0, 0, 0, 0xFFFF), QObject *parent = nullptr);

    QRgba64 colour() const { return m_colour; }
    void setColour(QRgba64 colour);
    uint8_t bitDepth() const { return m_bitDepth; }
    // Changes only the spin boxes' ranges, no level or colour.
    void setBitDepth(uint8_t bits);

    void addSlider(ColourSlider *slider);
    void addHsPicker(HSPicker *picker);
    void addDoubleSpinBox(DoubleColourSpinBoxBase *spinBox);
    void addHexSpinBox(HexColourSpinBoxBase *spinBox);
    // The label shows the colour from now on; it reports nothing back.
    void addLabel(ColourLabel *label);
    // Every registered slider and box shows its component's level again; no signals are blocked.
    void refreshWidgets();

    virtual void setLevel(ColourComponent::Component component, ColourLevel level);
    virtual ColourLevel level(ColourComponent::Component component) const;
    // The components whose levels change with the given one.
    virtual unsigned affectedComponents(ColourComponent::Component component) const;

public slots:
    virtual void handleLevelChange(ColourComponent::Component component, ColourLevel level);
    void handleColourPicker(float hue, float saturation);

signals:
    void colourChanged(QRgba64 colour);

protected:
    virtual void updateWidgets(unsigned mask);

private:
    void commitColour();
    void updateHsiFromRgb();
    void updateRgbFromHsi();
    void fillMissingHsi();

    ColourLevel m_red;
    ColourLevel m_green;
    ColourLevel m_blue;
    ColourLevel m_hue;
    ColourLevel m_saturation;
    ColourLevel m_intensity;
    ColourLevel m_alpha;
    QRgba64 m_colour = QRgba64::fromRgba64(0, 0, 0, 0xFFFF);
    uint8_t m_bitDepth = 8;
    std::set<ColourSlider *> m_sliders;
    std::set<DoubleColourSpinBoxBase *> m_doubleSpinBoxes;
    std::set<HexColourSpinBoxBase *> m_hexSpinBoxes;
    std::set<HSPicker *> m_hsPickers;
    std::set<ColourLabel *> m_labels;
};
