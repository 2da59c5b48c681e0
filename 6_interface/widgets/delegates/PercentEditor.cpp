#include "widgets/delegates/PercentEditor.h"

#include "vortan_widgets/SliderSpinBoxHelper.h"
#include "vortan_widgets/VortanSlider.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include <limits>

namespace {

constexpr int ReportIntervalMs = 250;
constexpr double SingleStepPercent = 0.1;

} // namespace

PercentEditor::PercentEditor(QWidget *parent, WaitClock &clock) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_slider = new VortanSlider(this);
    m_slider->setObjectName(QStringLiteral("percentSlider"));
    m_slider->setOrientation(Qt::Horizontal);
    m_spinBox = new QDoubleSpinBox(this);
    m_spinBox->setObjectName(QStringLiteral("percentSpinBox"));
    m_spinBox->setSuffix(QStringLiteral("%"));
    m_spinBox->setDecimals(1);
    for (QWidget *part : {static_cast<QWidget *>(m_slider), static_cast<QWidget *>(m_spinBox)}) {
        part->setFocusPolicy(Qt::StrongFocus);
        part->installEventFilter(this);
    }
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_spinBox, 0);
    m_helper = new SliderDoubleSpinBoxHelper(m_slider, m_spinBox, this);
    m_helper->setSingleStep(SingleStepPercent);
    connect(m_helper, &AbstractSliderSpinBoxHelper::valueChanged, this, &PercentEditor::handleValueChange);
    m_timer = new ClockTimer(clock, this);
    m_timer->setInterval(ReportIntervalMs);
    m_timer->setSingleShot(true);
    connect(m_timer, &ClockTimer::timeout, this, &PercentEditor::emitValueChange);
}

void PercentEditor::setRange(int minimum, int maximum, double percentMinimum, double percentMaximum)
{
    flushPendingReport();
    {
        // A value the new range clamps is not the user's change: it must not be reported (the
        // editor would write the clamped value over the model's before loading it).
        const QSignalBlocker blocker(m_helper);
        m_helper->setRanges({minimum, maximum}, {percentMinimum, percentMaximum});
    }
    // The slider's page step (the most a wheel step moves it) is mapped through the range: again
    // for the new one, or it stays 0 from the empty range of construction.
    m_helper->setSingleStep(SingleStepPercent);
    if (minimum < 0 && maximum > 0)
        m_slider->addSnapValue(0, QVariant());
    else
        m_slider->clearSnapValues();
}

void PercentEditor::setValue(int value)
{
    flushPendingReport();
    const QSignalBlocker blocker(m_helper);
    if (value == std::numeric_limits<int>::min())
        m_helper->clear();
    else
        m_helper->setValue(value);
}

int PercentEditor::value() const
{
    return m_slider->value();
}

void PercentEditor::handleValueChange(int)
{
    if (!m_timer->isActive())
        m_timer->start();
}

void PercentEditor::emitValueChange()
{
    emit valueChanged(m_slider->value());
}

void PercentEditor::flushPendingReport()
{
    if (!m_timer->isActive())
        return;
    m_timer->stop();
    emitValueChange();
}

bool PercentEditor::eventFilter(QObject *object, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget) {
        switch (event->type()) {
        case QEvent::FocusIn:
            widget->setFocusPolicy(Qt::WheelFocus);
            break;
        case QEvent::FocusOut:
            widget->setFocusPolicy(Qt::StrongFocus);
            break;
        case QEvent::Wheel:
            // The wheel over an unfocused editor scrolls the table around it instead.
            if (!widget->hasFocus()) {
                event->ignore();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(object, event);
}

CentiPercentEditor::CentiPercentEditor(QWidget *parent, WaitClock &clock) : PercentEditor(parent, clock)
{
    setRange(0, 10000, 0.0, 100.0);
}

DeciPercentEditor::DeciPercentEditor(QWidget *parent, WaitClock &clock) : PercentEditor(parent, clock)
{
    setRange(0, 1000, 0.0, 100.0);
}
