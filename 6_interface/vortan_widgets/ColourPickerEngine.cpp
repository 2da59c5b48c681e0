/*
 * Keeps one colour in step across sliders, spin boxes, hue-saturation pickers and labels. It is
 * held twice: as optional float levels in both RGB and HSI, and as the committed 16-bit m_colour.
 * A change from a control updates its level, derives the other model, commits the 16-bit colour
 * and then refreshes the controls whose components are affected. The order matters, because the
 * refresh reads both the levels and m_colour.
 */
#include "vortan_widgets/ColourPickerEngine.h"

#include "vortan_core/Hsv.h"
#include "vortan_widgets/ColourLabel.h"
#include "vortan_widgets/ColourSlider.h"
#include "vortan_widgets/ColourSpinBoxBases.h"
#include "vortan_widgets/HSPicker.h"

#include <QSignalBlocker>

namespace {

using namespace ColourComponent;

// An absent level stays absent; 0.25 becomes 0.75.
ColourLevel complement(const ColourLevel &level)
{
    return level ? ColourLevel(1.0f - *level) : ColourLevel();
}

// A level committed to 16 bits: clamped to 0..1, then truncated.
quint16 committed(float level)
{
    // The range is tested before the cast because converting an out-of-range float to an integer
    // is undefined in C++. A level of 0.5 gives 32767.5, cut to 32767.
    if (level < 0.0f)
        return 0;
    if (level > 1.0f)
        return 0xFFFF;
    return quint16(level * 65535.0f);
}

// Asks for the component the control has at this moment, so it also serves after its component
// changes.
template<typename SpinBox> void showLevel(SpinBox *spinBox, const ColourPickerEngine &engine)
{
    spinBox->setLevel(engine.level(spinBox->component()));
}

} // namespace

ColourPickerEngine::ColourPickerEngine(QRgba64 colour, QObject *parent) : QObject(parent)
{
    // Registering the type by name lets queued connections carry it.
    qRegisterMetaType<QRgba64>("QRgba64");
    setColour(colour);
}

// Stores the given value as it is instead of going through commitColour, so no rounding through
// floats can alter it. Widgets are refreshed even for an equal colour, and before the signal is
// emitted.
void ColourPickerEngine::setColour(QRgba64 colour)
{
    const QRgba64 old = m_colour;
    m_red = colour.red() / 65535.0f;
    m_green = colour.green() / 65535.0f;
    m_blue = colour.blue() / 65535.0f;
    m_alpha = colour.alpha() / 65535.0f;
    m_colour = colour;
    updateHsiFromRgb();
    updateWidgets(All);
    if (colour != old)
        emit colourChanged(colour);
}

void ColourPickerEngine::setBitDepth(uint8_t bits)
{
    if (bits == m_bitDepth)
        return;
    m_bitDepth = bits;
    // A control re-ranged to the new depth reports its rounded value as a level change; that is no
    // pick. Its signals are blocked meanwhile and it shows the engine's level again afterwards, so
    // the colour stays and no change callback runs.
    for (ColourSlider *slider : m_sliders) {
        const QSignalBlocker blocker(slider);
        slider->setBitDepth(bits);
        showLevel(slider, *this);
    }
    for (DoubleColourSpinBoxBase *spinBox : m_doubleSpinBoxes) {
        if (spinBox->bitDepth() != bits) {
            const QSignalBlocker blocker(spinBox);
            spinBox->setBitDepth(bits);
            showLevel(spinBox, *this);
        }
    }
    for (HexColourSpinBoxBase *spinBox : m_hexSpinBoxes) {
        if (spinBox->bitDepth() != bits) {
            const QSignalBlocker blocker(spinBox);
            spinBox->setBitDepth(bits);
            showLevel(spinBox, *this);
        }
    }
}

// Depth and level are set before connecting, so this first setup cannot come back as a level
// change. Later, a slider switched to another component is given that component's level.
void ColourPickerEngine::addSlider(ColourSlider *slider)
{
    slider->setBitDepth(m_bitDepth);
    showLevel(slider, *this);
    m_sliders.insert(slider);
    connect(slider, QOverload<Component, float>::of(&ColourSlider::levelChanged), this,
            [this](Component component, float level) { handleLevelChange(component, level); });
    connect(slider, &ColourSlider::componentChanged, this, [this, slider] { showLevel(slider, *this); });
}

void ColourPickerEngine::addHsPicker(HSPicker *picker)
{
    // Shown before the connection is made, for the same reason as in addSlider.
    picker->setHueSaturation(m_hue, m_saturation);
    m_hsPickers.insert(picker);
    connect(picker, &HSPicker::colourChanged, this, &ColourPickerEngine::handleColourPicker);
}

void ColourPickerEngine::addDoubleSpinBox(DoubleColourSpinBoxBase *spinBox)
{
    if (spinBox->bitDepth() != m_bitDepth)
        spinBox->setBitDepth(m_bitDepth);
    showLevel(spinBox, *this);
    m_doubleSpinBoxes.insert(spinBox);
    connect(spinBox, &DoubleColourSpinBoxBase::levelChanged, this,
            [this](Component component, float level) { handleLevelChange(component, level); });
    connect(spinBox, &DoubleColourSpinBoxBase::componentChanged, this, [this, spinBox] { showLevel(spinBox, *this); });
}

void ColourPickerEngine::addHexSpinBox(HexColourSpinBoxBase *spinBox)
{
    if (spinBox->bitDepth() != m_bitDepth)
        spinBox->setBitDepth(m_bitDepth);
    showLevel(spinBox, *this);
    m_hexSpinBoxes.insert(spinBox);
    connect(spinBox, &HexColourSpinBoxBase::levelChanged, this,
            [this](Component component, float level) { handleLevelChange(component, level); });
    connect(spinBox, &HexColourSpinBoxBase::componentChanged, this, [this, spinBox] { showLevel(spinBox, *this); });
}

// Labels only display: nothing is connected to their clicks here.
void ColourPickerEngine::addLabel(ColourLabel *label)
{
    label->setColour(m_colour);
    m_labels.insert(label);
}

// Makes the level controls read the engine's levels again; pickers, labels and the colour itself
// are not touched.
void ColourPickerEngine::refreshWidgets()
{
    for (ColourSlider *slider : m_sliders)
        showLevel(slider, *this);
    for (DoubleColourSpinBoxBase *spinBox : m_doubleSpinBoxes)
        showLevel(spinBox, *this);
    for (HexColourSpinBoxBase *spinBox : m_hexSpinBoxes)
        showLevel(spinBox, *this);
}

void ColourPickerEngine::setLevel(Component component, ColourLevel level)
{
    handleLevelChange(component, level);
}

// Cyan, magenta and yellow are not stored but computed from red, green and blue. None or a
// combined mask gives an absent level.
ColourLevel ColourPickerEngine::level(Component component) const
{
    switch (component) {
    case Red:
        return m_red;
    case Green:
        return m_green;
    case Blue:
        return m_blue;
    case Hue:
        return m_hue;
    case Saturation:
        return m_saturation;
    case Intensity:
        return m_intensity;
    case Alpha:
        return m_alpha;
    case Cyan:
        return complement(m_red);
    case Magenta:
        return complement(m_green);
    case Yellow:
        return complement(m_blue);
    default:
        return ColourLevel();
    }
}

// Gives the mask of components to show again after a change. Red gives 0x1F9 = 1 + 8 + 16 + 32 +
// 64 + 128 + 256: itself, hue, saturation, intensity and the three complements, but not green or
// blue. Alpha affects only itself.
unsigned ColourPickerEngine::affectedComponents(Component component) const
{
    switch (component) {
    case Red:
        return 0x1F9;
    case Green:
        return 0x1FA;
    case Blue:
        return 0x1FC;
    case Hue:
        return 0x1CF;
    case Saturation:
        return 0x1D7;
    case Intensity:
        return 0x1E7;
    case Cyan:
        return 0x07F;
    case Magenta:
        return 0x0BF;
    case Yellow:
        return 0x13F;
    case Alpha:
        return 0x200;
    default:
        return 0;
    }
}

void ColourPickerEngine::handleLevelChange(Component component, ColourLevel level)
{
    switch (component) {
    case Red:
    case Green:
    case Blue:
        (component == Red ? m_red : component == Green ? m_green : m_blue) = level;
        updateHsiFromRgb();
        break;
    case Hue:
        // A hue picked for a grey or black colour would show nothing: make it a full colour.
        if (!m_hue) {
            if (m_saturation && *m_saturation == 0.0f)
                m_saturation = 1.0f;
            if (m_intensity && *m_intensity == 0.0f)
                m_intensity = 1.0f;
        }
        m_hue = level;
        // Must come before the conversion, which does nothing while any of the three levels is
        // absent.
        fillMissingHsi();
        updateRgbFromHsi();
        break;
    case Saturation:
    case Intensity:
        (component == Saturation ? m_saturation : m_intensity) = level;
        fillMissingHsi();
        updateRgbFromHsi();
        break;
    case Cyan:
    case Magenta:
    case Yellow:
        (component == Cyan ? m_red : component == Magenta ? m_green : m_blue) = complement(level);
        // The complement is already stored as an RGB level, so the rest follows the RGB path: cyan
        // 0.25 means red 0.75.
        updateHsiFromRgb();
        break;
    case Alpha:
        m_alpha = level;
        break;
    default:
        break;
    }
    // Labels and slider colours are drawn from m_colour, so it is committed before the refresh.
    // Listeners of colourChanged therefore run before the widgets are updated.
    commitColour();
    updateWidgets(affectedComponents(component));
}

void ColourPickerEngine::handleColourPicker(float hue, float saturation)
{
    // The union is 0x1DF, everything but intensity and alpha.
    unsigned mask = affectedComponents(Hue) | affectedComponents(Saturation);
    // At intensity 0 any hue and saturation would still be black, so a pick raises it to 1 and the
    // intensity controls are refreshed as well.
    if (!m_intensity || *m_intensity == 0.0f) {
        m_intensity = 1.0f;
        mask |= affectedComponents(Intensity);
    }
    m_hue = hue;
    m_saturation = saturation;
    updateRgbFromHsi();
    commitColour();
    updateWidgets(mask);
}

void ColourPickerEngine::updateWidgets(unsigned mask)
{
    const QColor colour = QColor::fromRgba64(m_colour);
    for (ColourSlider *slider : m_sliders) {
        if (slider->component() & mask)
            showLevel(slider, *this);
        // Given to each slider whatever the mask, since the whole colour may have changed even if
        // the slider's own level has not.
        slider->setColour(colour);
    }
    for (DoubleColourSpinBoxBase *spinBox : m_doubleSpinBoxes) {
        if (spinBox->component() & mask) {
            // Keeps a value shown by the engine from returning through levelChanged as if the user
            // had entered it.
            const QSignalBlocker blocker(spinBox);
            showLevel(spinBox, *this);
        }
    }
    for (HexColourSpinBoxBase *spinBox : m_hexSpinBoxes) {
        if (spinBox->component() & mask) {
            const QSignalBlocker blocker(spinBox);
            showLevel(spinBox, *this);
        }
    }
    if (mask & (Hue | Saturation)) {
        for (HSPicker *picker : m_hsPickers)
            picker->setHueSaturation(m_hue, m_saturation);
    }
    for (ColourLabel *label : m_labels)
        label->setColour(m_colour);
}

// An absent level leaves its channel at the last committed value. The comparison is made on 16-bit
// values, so a change too small to alter any of them emits nothing.
void ColourPickerEngine::commitColour()
{
    QRgba64 colour = m_colour;
    if (m_red)
        colour.setRed(committed(*m_red));
    if (m_green)
        colour.setGreen(committed(*m_green));
    if (m_blue)
        colour.setBlue(committed(*m_blue));
    if (m_alpha)
        colour.setAlpha(committed(*m_alpha));
    if (colour == m_colour)
        return;
    m_colour = colour;
    emit colourChanged(colour);
}

// With any of the three absent, no conversion is possible and the previous hue, saturation and
// intensity stay.
void ColourPickerEngine::updateHsiFromRgb()
{
    if (!m_red || !m_green || !m_blue)
        return;
    float hue = 0.0f;
    float saturation = 0.0f;
    float intensity = 0.0f;
    rgbToHsi(*m_red, *m_green, *m_blue, hue, saturation, intensity);
    m_hue = hue;
    m_saturation = saturation;
    m_intensity = intensity;
}

// The reverse of updateHsiFromRgb, with the same rule: all three inputs or no change.
void ColourPickerEngine::updateRgbFromHsi()
{
    if (!m_hue || !m_saturation || !m_intensity)
        return;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    hsiToRgb(*m_hue, *m_saturation, *m_intensity, red, green, blue);
    m_red = red;
    m_green = green;
    m_blue = blue;
}

// Fills only what is absent. With all three missing the result is hue 0, saturation 0 and
// intensity 1, which is white, so a level set next becomes visible.
void ColourPickerEngine::fillMissingHsi()
{
    if (!m_hue)
        m_hue = 0.0f;
    if (!m_saturation)
        m_saturation = 0.0f;
    if (!m_intensity)
        m_intensity = 1.0f;
}
