#pragma once
// A number shown as plain text that the user changes by dragging the mouse sideways over it or by
// turning the wheel; a click without a drag, or keyboard focus, opens an in-place line editor for
// typing the number. The value is an integer in [minimum, maximum]; the shown number is that
// integer mapped linearly onto [displayMinimum, displayMaximum] with a fixed number of decimals and
// a unit text (an integer range 100..1000 shown as 10.0 to 100.0 "%", or 2000..11000 shown in
// "K"). Ctrl makes dragging and scrolling ten times faster. One wheel notch (120) is one step.
//
// Typed numbers are limited to the range (any number the editor accepts, however large, gives at
// most the maximum). Closing the editor (Return, focus elsewhere, hiding) applies a typed number
// not yet applied; after Return the keyboard focus is the widget's again. After clear() the
// widget shows dashes until the next setValue, which always emits valueChanged. Main thread only.

#include <QString>
#include <QWidget>

class QDoubleValidator;
class QLineEdit;

class DragValWidget : public QWidget
{
    Q_OBJECT

public:
    enum Option {
        ShowPlusSign = 1, // "+" before shown numbers of zero or more
        CommitWhileTyping = 2, // every accepted keystroke in the editor sets the value at once
    };

    explicit DragValWidget(QWidget *parent = nullptr);
    ~DragValWidget() override;

    int value() const { return m_value; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int decimals() const { return m_decimals; }
    int options() const { return m_options; }
    bool hasValue() const { return !m_noValue; }

    // Stores the range and its displayed bounds, then re-limits the value (emitting when that
    // changes it).
    void setRange(int minimum, int maximum, double displayMinimum, double displayMaximum);
    void setDecimals(int decimals);
    // The unit text appended to the shown number.
    void setText(const QString &text);
    void setOption(int bits, bool on);
    // Mouse pixels per value step; 0 or a negative number stops dragging from changing the value.
    void setPixelsPerStep(double pixels);
    // Shows dashes instead of a number; no signal.
    void clear();

    // The mapped number with the decimals, the plus sign when asked for and, unless forEdit, the
    // unit text; without a value an empty text for the editor and dashes for display.
    QString valueText(int value, bool forEdit) const;
    // Opens or closes the in-place editor; closing applies a typed value not yet applied.
    void setEditing(bool on);
    bool isEditing() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Sets the status tip in the current language.
    virtual void retranslate();

signals:
    void valueChanged(int value);

public slots:
    // Limits v to the range; drops a pending typed value; emits when the value changes or when
    // the widget showed no value.
    void setValue(int v);
    // The editor's text as typed; text that is no number is ignored.
    void handleEdit(QString text);
    void hideEdit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent *event) override;

private:
    double displayNumber(int value) const;
    // The value moved by a number of steps, limited to the int range.
    int steppedValue(double steps) const;
    void updateEditText();

    int m_minimum = 0;
    int m_maximum = 0;
    double m_displayMinimum = 0;
    double m_displayMaximum = 0;
    QString m_unitText;
    int m_decimals = 0;
    int m_options = CommitWhileTyping;
    int m_value = 0;
    bool m_noValue = false;
    QLineEdit *m_editor = nullptr;
    QDoubleValidator *m_validator = nullptr;
    int m_editValue = 0;
    bool m_editPending = false;
    double m_stepsPerPixel = 1;
    bool m_pressed = false;
    bool m_dragMoved = false;
    int m_lastX = 0;
    double m_fraction = 0;
    int m_wheelRemainder = 0;
    bool m_editTextGuard = false;
    bool m_closingEditor = false;
};

// The value for a number typed into the editor: (maximum - minimum) * (number - displayMinimum),
// plus half the display span, over the display span, truncated toward zero and added to minimum;
// minimum when the display span is not positive. The quotient is limited in double before it
// becomes an integer, so that any number gives a value in the int range (a NaN gives minimum).
int dragValueForNumber(double number, int minimum, int maximum, double displayMinimum, double displayMaximum);
