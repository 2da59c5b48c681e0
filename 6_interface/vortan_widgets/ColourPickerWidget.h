#pragma once
// The panel in which a colour is picked: a hue/saturation wheel with a vertical intensity slider,
// or six horizontal sliders, always with decimal boxes for red, green and blue (or cyan, magenta
// and yellow) and hue, saturation and intensity, optionally hexadecimal boxes, and two tool
// buttons switching the modes. ColourPickerEngine keeps every control in step. One picker serves
// the whole program (showAt makes it on first use and opens it in a popover); the change callback
// runs for every colour the user picks, the commit callback once when the picker hides. Colours
// are 16-bit components. Main thread only; the shared picker is unsynchronised program state.
#include "vortan_widgets/ColourSpinBox.h"
#include "vortan_widgets/PopoverHandle.h"

#include <QFlags>
#include <QPointer>
#include <QRgba64>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class ColourLabel;
class ColourPickerEngine;
class ColourSlider;
class HSPicker;
class HSPickerOverlay;
class QAction;
class QLabel;
class QToolButton;

class ColourPickerWidget : public QWidget
{
    Q_OBJECT

public:
    enum class ColourModel { Cmy = 0, Rgb = 1 };
    Q_ENUM(ColourModel)
    enum class View { ColourWheel = 0, Sliders = 1 };
    Q_ENUM(View)
    enum class Mode { Hsi = 0, Rgb = 1, Cmy = 2 };
    Q_ENUM(Mode)
    enum class Flag { HexEntry = 0x1 };
    Q_DECLARE_FLAGS(Flags, Flag)
    Q_FLAG(Flags)

    using Callback = std::function<void(const QRgba64 &)>;

    explicit ColourPickerWidget(QWidget *parent = nullptr);

    // Opens the shared picker next to anchorRect (anchorWidget coordinates) on the side edge.
    // When the picker is open already, the earlier caller's commit callback runs once with its
    // last colour before the new callbacks are taken (a closed picker's callbacks are dropped), and an empty handle
    // comes back (no second popover). Flags are only ever turned on.
    static PopoverHandle showAt(const QRgba64 &colour, QWidget *anchorWidget, const QRect &anchorRect, Qt::Edge edge,
                                Callback change, Callback commit, Flags flags, uint8_t bitDepth);
    // The shared picker, or null before the first showAt.
    static ColourPickerWidget *shared();

    QRgba64 colour() const { return m_colour; }
    void setColour(const QRgba64 &colour);
    void setBitDepth(uint8_t bits);
    Flags flags() const { return m_flags; }
    void setFlag(Flags given, bool on);
    View view() const { return m_view; }
    void setView(View view);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    ColourModel colourModel() const { return m_colourModel; }
    void setColourModel(ColourModel model);
    void addPickerOverlay(HSPickerOverlay *overlay);

    virtual void retranslate();

public slots:
    void onModeActionTriggered(QAction *action);

signals:
    void colourChanged(QRgba64 colour);
    void colourModelChanged(ColourPickerWidget::ColourModel colourModel);
    void viewChanged(ColourPickerWidget::View view);

protected:
    void hideEvent(QHideEvent *event) override;
    // A language change sets the texts again, with the picker's own signals blocked.
    bool event(QEvent *event) override;

private:
    void handleEngineColour(QRgba64 colour);
    void updateView();

    QPointer<ColourPickerEngine> m_engine;
    std::array<QLabel *, 6> m_labels{};
    std::array<ColourSlider *, 6> m_sliders{};
    std::array<ColourSpinBox<DoubleColourSpinBoxBase> *, 6> m_spinBoxes{};
    std::array<ColourSpinBox<HexColourSpinBoxBase> *, 3> m_hexSpinBoxes{};
    HSPicker *m_hsPicker = nullptr;
    ColourSlider *m_verticalSlider = nullptr;
    QAction *m_hsAction = nullptr;
    QAction *m_rgbAction = nullptr;
    QAction *m_cmyAction = nullptr;
    QToolButton *m_pickerButton = nullptr;
    QToolButton *m_slidersButton = nullptr;
    ColourLabel *m_swatch = nullptr;
    QRgba64 m_colour = QRgba64::fromRgba64(0, 0, 0, 0xFFFF);
    Flags m_flags;
    View m_view = View::ColourWheel;
    Mode m_mode = Mode::Rgb;
    ColourModel m_colourModel = ColourModel::Rgb;
    Callback m_change;
    Callback m_commit;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ColourPickerWidget::Flags)
Q_DECLARE_METATYPE(ColourPickerWidget::Mode)
Q_DECLARE_METATYPE(ColourPickerWidget::ColourModel)
Q_DECLARE_METATYPE(ColourPickerWidget::View)
