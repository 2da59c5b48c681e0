/*
 * Turns typed digits into a string lookup and draws the result. The tool holds the code twice, as
 * text padded with zeros and as a number of the same value, and a digit count tells typed zeros
 * from padding. Key shortcuts in each widget call the tool, which updates text, count and number
 * together and then signals; the widgets keep no copy and read the tool again when they repaint. A
 * full code is looked up at once, and the answer decides the state and so the colour.
 */
#include "appengine/tools/AcceleratedAssociationTool.h"

#include "appengine/drawing/DrawingUtilities.h"

#include "topology/PanelTopology.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QShortcut>
#include <QShowEvent>
#include <QTextLayout>

#include <cmath>

AcceleratedAssociationTool::AcceleratedAssociationTool(PanelTopology &topology, QObject *parent)
    : QWidgetAction(parent), m_topology(topology)
{
    m_stateCallback = [this](State, State) { emit stateChanged(); };
    clearCode();
    connect(&m_topology, &PanelTopology::stringCodeLengthChanged, this, &AcceleratedAssociationTool::setCodeLength);
}

QWidget *AcceleratedAssociationTool::createWidget(QWidget *parent)
{
    return new AcceleratedAssociationWidget(this, parent);
}

void AcceleratedAssociationTool::setState(State state)
{
    const State old = m_state;
    m_state = state;
    if (old != state && m_stateCallback)
        m_stateCallback(old, state);
}

// Sends no codeChanged, so callers announce the change themselves once their own update is
// complete.
void AcceleratedAssociationTool::clearCode()
{
    m_code = 0;
    m_digitCount = 0;
    m_codeText.fill(QLatin1Char('0'), int(m_codeLength));
    setState(Empty);
}

void AcceleratedAssociationTool::appendDigit(int digit)
{
    if (digit < 0 || digit > 9)
        return;
    // A full code that found its string ignores further digits until one is removed or the code is
    // cleared; after a failed lookup the new digit becomes the first of a fresh code.
    if (m_digitCount == int(m_codeLength)) {
        if (m_state != NotFound)
            return;
        clearCode();
    }
    if (m_codeLength == 0)
        return;
    m_codeText[m_digitCount] = QLatin1Char(char('0' + digit));
    ++m_digitCount;
    // The digit is added at its decimal place: with length 4, typing 1 gives 1000 and then 2 adds
    // 2 * 10^2, giving 1200, which matches the text "1200".
    m_code = quint32(double(m_code) + digit * std::pow(10.0, double(int(m_codeLength) - m_digitCount)));
    emit codeChanged();
    if (m_digitCount != int(m_codeLength)) {
        setState(Partial);
        return;
    }
    // String codes are 16-bit numbers: a longer typed code names no string (its low 16 bits
    // could name another one).
    const quint32 stringId = m_code > 0xFFFF ? PanelTopology::NoId : m_topology.rootForStringCode(quint16(m_code));
    if (stringId == PanelTopology::NoId) {
        setState(NotFound);
        return;
    }
    // Sent before the state changes, so a directly connected slot still reads the previous state
    // here.
    emit stringSelected(stringId);
    setState(Found);
}

void AcceleratedAssociationTool::removeLastDigit()
{
    if (m_digitCount == 0)
        return;
    --m_digitCount;
    m_codeText[m_digitCount] = QLatin1Char('0');
    // The unit covers the removed digit and the padding after it. Removing the 4 from 1234 leaves
    // three digits, the unit is 10, and 1234 / 10 * 10 gives 1230.
    quint64 unit = 1;
    for (int i = m_digitCount; i < int(m_codeLength); ++i)
        unit *= 10;
    m_code = quint32((quint64(m_code) / unit) * unit);
    emit codeChanged();
    setState(m_digitCount > 0 ? Partial : Empty);
}

bool AcceleratedAssociationTool::reset()
{
    if (m_digitCount == 0)
        return false;
    clearCode();
    emit codeChanged();
    return true;
}

void AcceleratedAssociationTool::setCodeLength(uint length)
{
    if (length == m_codeLength)
        return;
    // New places are added on the left as typed zeros, which keeps the number: "1200" with two
    // digits typed becomes "01200" with three at length 5.
    if (length > m_codeLength) {
        m_codeText = m_codeText.rightJustified(int(length), QLatin1Char('0'));
        m_digitCount = int(length) + m_digitCount - int(m_codeLength);
        m_codeLength = length;
        emit codeLengthChanged();
        return;
    }
    // Read before clearCode() sets the count to zero. A shorter length always discards the typed
    // digits.
    const bool typed = m_digitCount > 0;
    m_codeLength = length;
    clearCode();
    emit codeLengthChanged();
    if (typed)
        emit codeChanged();
}

AcceleratedAssociationWidget::AcceleratedAssociationWidget(AcceleratedAssociationTool *tool, QWidget *parent)
    : QWidget(parent), m_tool(tool)
{
    for (int digit = 0; digit <= 9; ++digit) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::Key_0 + digit), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, m_tool, [this, digit] { m_tool->appendDigit(digit); });
    }
    auto *backspace = new QShortcut(QKeySequence(Qt::Key_Backspace), this);
    backspace->setContext(Qt::WidgetWithChildrenShortcut);
    connect(backspace, &QShortcut::activated, m_tool, &AcceleratedAssociationTool::removeLastDigit);
    // The keys reach the code only through the focus: a click on the code takes it, and so does
    // the code's appearing (its tool bar shown as the user starts choosing a string).
    setFocusPolicy(Qt::ClickFocus);

    QFont large = font();
    large.setPointSizeF(large.pointSizeF() * 2);
    setFont(large);

    connect(m_tool, &AcceleratedAssociationTool::codeLengthChanged, this, [this] {
        // An invalid size makes minimumSizeHint() measure again, since the cached one fits the old
        // number of digits.
        m_minimumSize = QSize(-1, -1);
        updateGeometry();
    });
    connect(m_tool, &AcceleratedAssociationTool::codeChanged, this, qOverload<>(&QWidget::update));
    connect(m_tool, &AcceleratedAssociationTool::stateChanged, this, qOverload<>(&QWidget::update));
}

QSize AcceleratedAssociationWidget::minimumSizeHint() const
{
    if (m_minimumSize.width() < 0 || m_minimumSize.height() < 0) {
        const QFontMetricsF metrics(font());
        m_minimumSize = QSize(int(metrics.horizontalAdvance(m_tool->codeText()) + dpiScaled(8)), int(metrics.height()));
    }
    return m_minimumSize;
}

void AcceleratedAssociationWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; these must not pull the focus here.
    if (!event->spontaneous())
        setFocus(Qt::OtherFocusReason);
}

void AcceleratedAssociationWidget::paintEvent(QPaintEvent *)
{
    const QColor typedColour = m_tool->state() == AcceleratedAssociationTool::NotFound
        ? QColor(ErrorRed)
        : palette().brush(QPalette::Current, QPalette::WindowText).color();
    const QString text = m_tool->codeText();
    const int typed = m_tool->digitCount();

    QTextLayout layout(text, font());
    QTextOption option(Qt::AlignHCenter | Qt::AlignVCenter);
    layout.setTextOption(option);
    QVector<QTextLayout::FormatRange> formats;
    if (typed > 0) {
        QTextLayout::FormatRange range;
        range.start = 0;
        range.length = typed;
        range.format.setForeground(QBrush(typedColour));
        formats.append(range);
    }
    QTextLayout::FormatRange remaining;
    remaining.start = typed;
    remaining.length = text.size() - typed;
    remaining.format.setForeground(QBrush(QColor(RemainingGrey)));
    formats.append(remaining);
    layout.setFormats(formats);

    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The line needs the full width for the horizontal centring to work; the vertical centring
    // comes from the offset passed to draw().
    if (line.isValid())
        line.setLineWidth(width());
    layout.endLayout();
    if (!line.isValid())
        return;
    QPainter painter(this);
    layout.draw(&painter, QPointF(0, (height() - line.height()) / 2));
}
