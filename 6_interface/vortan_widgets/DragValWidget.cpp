/*
 * Funnels dragging, scrolling and typing into setValue, which limits the value, refreshes text and
 * painting and emits the signal. Mouse and wheel movement become whole steps, with the rest
 * carried to the next event. Typed text goes through handleEdit and dragValueForNumber and is
 * either set at once or kept as pending until setEditing closes the editor. The line editor is a
 * child laid over the painted text. Two flags break loops: m_editTextGuard keeps setValue from
 * rewriting text being typed, and m_closingEditor keeps focus changes during closing from
 * reopening the editor.
 */
#include "vortan_widgets/DragValWidget.h"

#include "zentavo_objects/IconFiles.h"

#include <QApplication>
#include <QDoubleValidator>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int WheelNotch = 120;
constexpr int FastFactor = 10;

// Converting a NaN or an out-of-range double to int is undefined, so both are dealt with before
// the cast.
int limitToInt(double v)
{
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

} // namespace

// The inverse of displayNumber; half a span added before truncation rounds to the nearest value.
// For 100..1000 shown as 10..100, typing 55.57 gives (900 * 45.57 + 45) / 90 = 456.2, so 556. The
// result may lie outside the range (200 gives 2000); setValue limits it.
int dragValueForNumber(double number, int minimum, int maximum, double displayMinimum, double displayMaximum)
{
    const double span = displayMaximum - displayMinimum;
    // Written as a negation so that a NaN span is caught too.
    if (!(span > 0) || std::isnan(number))
        return minimum;
    const double quotient = ((double(maximum) - double(minimum)) * (number - displayMinimum) + 0.5 * span) / span;
    // Limited in double: a number such as 1e300 has a quotient far outside the int range. The sum is
    // exact in double for every quotient that can still give an int.
    return limitToInt(double(minimum) + std::trunc(quotient));
}

DragValWidget::DragValWidget(QWidget *parent) : QWidget(parent)
{
    m_editor = new QLineEdit(this);
    m_editor->setObjectName(QStringLiteral("dragValEditor"));
    // An explicit hide keeps the editor closed when the widget is shown, and isEditing relies on
    // it.
    m_editor->hide();
    m_editor->installEventFilter(this);
    // Neither a click nor Tab gives the editor focus by itself; setEditing sets it.
    m_editor->setFocusPolicy(Qt::NoFocus);
    connect(m_editor, &QLineEdit::textEdited, this, &DragValWidget::handleEdit);
    connect(m_editor, &QLineEdit::returnPressed, this, &DragValWidget::hideEdit);
    m_validator = new QDoubleValidator(m_editor);
    m_validator->setDecimals(0);
    m_editor->setValidator(m_validator);

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::SizeHorCursor);
    setPixelsPerStep(dpiScaled(1.0));
    // Called from a constructor, the virtual call runs this class's version, not a subclass's
    // override.
    retranslate();
}

DragValWidget::~DragValWidget()
{
    // The editor is destroyed after this object; its last focus change must not reach us.
    m_editor->removeEventFilter(this);
}

// Differences are taken in double, as maximum - minimum can overflow an int. For 100..1000 shown
// as 10..100, 550 gives 90 * 450 / 900 + 10 = 55. An empty range would divide by zero, so it shows
// the lower bound.
double DragValWidget::displayNumber(int value) const
{
    const double range = double(m_maximum) - double(m_minimum);
    if (range <= 0)
        return m_displayMinimum;
    return (m_displayMaximum - m_displayMinimum) * (double(value) - double(m_minimum)) / range + m_displayMinimum;
}

int DragValWidget::steppedValue(double steps) const
{
    return limitToInt(double(m_value) + steps);
}

void DragValWidget::setValue(int v)
{
    const int limited = v < m_minimum ? m_minimum : std::min(v, m_maximum);
    m_editPending = false;
    // clear() leaves m_value at the minimum, so without the m_noValue test setting the minimum
    // afterwards would look like no change and the dashes would stay.
    if (limited == m_value && !m_noValue)
        return;
    m_value = limited;
    m_noValue = false;
    updateEditText();
    update();
    emit valueChanged(m_value);
}

void DragValWidget::setRange(int minimum, int maximum, double displayMinimum, double displayMaximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    m_displayMinimum = displayMinimum;
    m_displayMaximum = displayMaximum;
    // All four bounds must be stored first: setValue formats the text with them and its slots may
    // read them.
    setValue(m_value);
    // The same value may now map onto another number.
    updateEditText();
    update();
    updateGeometry();
}

void DragValWidget::setDecimals(int decimals)
{
    if (decimals == m_decimals)
        return;
    m_decimals = decimals;
    // Otherwise the editor would go on accepting the old number of decimals.
    m_validator->setDecimals(decimals);
    updateGeometry();
    updateEditText();
    update();
}

void DragValWidget::setText(const QString &text)
{
    if (text == m_unitText)
        return;
    m_unitText = text;
    updateGeometry();
    updateEditText();
    update();
}

void DragValWidget::setOption(int bits, bool on)
{
    const int options = on ? (m_options | bits) : (m_options & ~bits);
    if (options == m_options)
        return;
    m_options = options;
    updateGeometry();
    update();
}

// Stores the reciprocal: 4 pixels per step become 0.25 steps per pixel. Zero and values next to it
// must not reach the division.
void DragValWidget::setPixelsPerStep(double pixels)
{
    m_stepsPerPixel = (pixels < 0 || std::fabs(pixels) <= 1e-12) ? 0 : 1 / pixels;
}

void DragValWidget::clear()
{
    if (m_noValue)
        return;
    m_noValue = true;
    // While dashes are shown value() gives the minimum, and a drag or wheel step starts from
    // there.
    m_value = m_minimum;
    updateEditText();
    update();
}

void DragValWidget::handleEdit(QString text)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || std::isnan(number))
        return;
    const int v = dragValueForNumber(number, m_minimum, m_maximum, m_displayMinimum, m_displayMaximum);
    m_editValue = v;
    // Set before setValue, which clears it again: a number committed while typing leaves nothing
    // for closing to apply.
    m_editPending = true;
    if (m_options & CommitWhileTyping) {
        // Without the guard setValue would replace the text under the cursor: with one decimal, a
        // typed "5" would turn into "5.0".
        m_editTextGuard = true;
        setValue(v);
        m_editTextGuard = false;
    }
}

void DragValWidget::hideEdit()
{
    setEditing(false);
}

// Asks whether the editor is shown relative to this widget, so the answer holds while the widget
// itself is hidden.
bool DragValWidget::isEditing() const
{
    return m_editor->isVisibleTo(this);
}

void DragValWidget::setEditing(bool on)
{
    if (isEditing() == on)
        return;
    if (on) {
        // The editor may still hold text as it was typed, so it is refilled from the value before
        // it opens.
        updateEditText();
        m_editor->show();
        m_editor->setFocus(Qt::OtherFocusReason);
        m_editor->selectAll();
        return;
    }
    m_closingEditor = true;
    // Noted before slots of valueChanged or the hiding can move the focus.
    const bool editorHadFocus = m_editor->hasFocus();
    if (m_editPending)
        setValue(m_editValue);
    m_editor->hide();
    // Qt leaves the focus on the hidden editor, where typing would go on changing the value
    // unseen; it comes back to the widget, without reopening the editor.
    if (editorHadFocus && isVisible())
        setFocus(Qt::OtherFocusReason);
    m_closingEditor = false;
}

void DragValWidget::updateEditText()
{
    if (m_editTextGuard)
        return;
    // The earlier blocking state is restored rather than cleared, so a block set elsewhere
    // survives.
    const bool wasBlocked = m_editor->blockSignals(true);
    m_editor->setText(valueText(m_value, true));
    m_editor->blockSignals(wasBlocked);
}

// With two decimals and the unit "%", no value reads "-.--%"; the editor gets no unit because
// handleEdit could not parse it.
QString DragValWidget::valueText(int value, bool forEdit) const
{
    if (m_noValue) {
        if (forEdit)
            return QString();
        if (m_decimals > 0)
            return QStringLiteral("-.") + QString(m_decimals, QLatin1Char('-')) + m_unitText;
        return QStringLiteral("-") + m_unitText;
    }
    const double number = displayNumber(value);
    QString text = QString::number(number, 'f', m_decimals);
    if (number >= 0 && (m_options & ShowPlusSign))
        text.prepend(QLatin1Char('+'));
    if (!forEdit)
        text += m_unitText;
    return text;
}

QSize DragValWidget::sizeHint() const
{
    return minimumSizeHint();
}

QSize DragValWidget::minimumSizeHint() const
{
    const QFontMetrics metrics(m_editor->font());
    const double largest = std::max(std::fabs(m_displayMinimum), std::fabs(m_displayMaximum));
    // Before the first setRange both bounds are 0, whose logarithm has no digits: one digit then.
    const double digits = largest > 0 ? std::log10(largest) + 1 : 1;
    const int numberWidth = int((m_decimals + digits) * metrics.horizontalAdvance(QLatin1Char('0')) +
                                metrics.horizontalAdvance(QLatin1Char('.')));
    const QMargins textMargins = m_editor->textMargins();
    const QMargins contentsMargins = m_editor->contentsMargins();
    const int width = numberWidth + ((m_options & ShowPlusSign) ? metrics.horizontalAdvance(QLatin1Char('+')) : 0) +
        metrics.horizontalAdvance(m_unitText) + textMargins.left() + textMargins.right() + contentsMargins.left() +
        contentsMargins.right() + 8;
    const QSize strut = QApplication::globalStrut();
    const QSize contents(std::max(width, strut.width()), std::max(strut.height(), 0));
    QStyleOptionFrame option;
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_editor);
    const QSize framed = style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, m_editor);
    // The height is the editor's own, so that it fits when it opens over the text.
    return QSize(framed.width(), m_editor->minimumSizeHint().height());
}

void DragValWidget::retranslate()
{
    setStatusTip(tr("Hold %1 to increase sensitivity whilst dragging or scrolling").arg(tr("Ctrl")));
}

bool DragValWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The editor's context menu takes the focus with the popup reason; closing then would end the
    // edit under the menu.
    if (watched == m_editor && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        setEditing(false);
    return QWidget::eventFilter(watched, event);
}

void DragValWidget::mousePressEvent(QMouseEvent *event)
{
    // A range of a single value leaves nothing to drag, and a second held button rules a drag out.
    if (m_minimum == m_maximum || event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_lastX = int(std::lround(event->localPos().x()));
    m_fraction = 0;
    m_dragMoved = false;
    m_pressed = true;
    event->accept();
}

void DragValWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_pressed) {
        event->ignore();
        return;
    }
    if (!m_dragMoved) {
        setCursor(Qt::BlankCursor);
        m_dragMoved = true;
    }
    const int x = int(std::lround(event->localPos().x()));
    double delta = double(x - m_lastX) * m_stepsPerPixel;
    // Only the new movement is multiplied; the carried fraction was scaled when it arose.
    if (event->modifiers() & Qt::ControlModifier)
        delta *= FastFactor;
    delta += m_fraction;
    m_lastX = x;
    // floor keeps the fraction in 0 to 1 for both directions. At 0.25 steps per pixel, 6 pixels
    // give 1.5: one step, 0.5 carried; 2 more pixels complete the next step.
    const double steps = std::floor(delta);
    m_fraction = delta - steps;
    setValue(steppedValue(steps));
}

void DragValWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a move blanks the cursor, so only then is it restored; a press without a move counts as
    // a click.
    if (m_pressed && m_dragMoved)
        setCursor(Qt::SizeHorCursor);
    else
        setEditing(true);
    m_pressed = false;
    event->accept();
}

void DragValWidget::wheelEvent(QWheelEvent *event)
{
    const int angle = event->angleDelta().y() + m_wheelRemainder;
    // Division truncates toward zero, so the rest keeps its sign: 200 gives one step and leaves
    // 80, -60 gives none and leaves -60. Ctrl is applied afterwards, so the rest stays a plain
    // angle.
    int steps = angle / WheelNotch;
    m_wheelRemainder = angle - WheelNotch * steps;
    if (event->modifiers() & Qt::ControlModifier)
        steps *= FastFactor;
    setValue(steppedValue(steps));
    event->accept();
}

void DragValWidget::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (m_closingEditor)
        return;
    // Focus from a mouse click is left out, since the press may start a drag; the release opens
    // the editor instead.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::OtherFocusReason)
        setEditing(true);
}

void DragValWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, valueText(m_value, false));
}

void DragValWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the editor, so its size has to follow by hand.
    m_editor->resize(size());
}

void DragValWidget::hideEvent(QHideEvent *event)
{
    // Hiding thus applies a pending typed number and may emit valueChanged.
    setEditing(false);
    QWidget::hideEvent(event);
}

// Walks the focus chain itself to step over the editor, skipping widgets that are hidden,
// disabled, in another window or without Tab focus. Coming back to this widget means there is no
// candidate.
bool DragValWidget::focusNextPrevChild(bool next)
{
    // Hiding the focused editor asks for the next widget; focus stays where the closing put it.
    if (m_closingEditor)
        return true;
    QWidget *candidate = this;
    for (;;) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == this)
            return false;
        if (candidate == m_editor || candidate->window() != window() || !candidate->isVisibleTo(window()) ||
            !candidate->isEnabled() || !(candidate->focusPolicy() & Qt::TabFocus))
            continue;
        // focusInEvent accepts this reason, so a DragValWidget reached this way opens its editor.
        candidate->setFocus(Qt::OtherFocusReason);
        return true;
    }
}

void DragValWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
