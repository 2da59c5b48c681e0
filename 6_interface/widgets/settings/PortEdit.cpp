#include "widgets/settings/PortEdit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QSpinBox>

namespace DirectConnect {

PortEdit::PortEdit(QWidget *parent)
    : TranslatableWidget(parent), m_spinBox(new QSpinBox(this)), m_overrideBox(new QCheckBox(this))
{
    m_spinBox->setObjectName(QStringLiteral("portSpinBox"));
    m_overrideBox->setObjectName(QStringLiteral("portOverrideBox"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_spinBox);
    layout->addWidget(m_overrideBox);
    layout->addStretch(1);
    m_spinBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_overrideBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_spinBox->setRange(LowestPort, HighestPort);
    m_spinBox->setToolTip(
        QCoreApplication::translate("DirectConnect::PortEdit", "Port value below %1 is invalid.").arg(LowestPort));

    connect(m_spinBox, qOverload<int>(&QSpinBox::valueChanged), this, &PortEdit::portChanged);
    connect(m_overrideBox, &QCheckBox::toggled, this, &PortEdit::overrideToggled);
    m_spinBox->installEventFilter(this);
    m_overrideBox->installEventFilter(this);
    retranslate();
}

PortEdit::~PortEdit() = default;

std::optional<quint16> PortEdit::port() const
{
    if (!m_overrideBox->isChecked())
        return std::nullopt;
    return quint16(m_spinBox->value());
}

void PortEdit::setPort(std::optional<quint16> port)
{
    const bool spinWasBlocked = m_spinBox->blockSignals(true);
    const bool boxWasBlocked = m_overrideBox->blockSignals(true);
    const std::optional<quint16> old = this->port();
    m_overrideBox->setChecked(port.has_value());
    m_spinBox->setEnabled(port.has_value());
    m_spinBox->setValue(port ? int(*port) : int(DefaultPort));
    if (old != port)
        emit portChanged();
    m_overrideBox->blockSignals(boxWasBlocked);
    m_spinBox->blockSignals(spinWasBlocked);
}

void PortEdit::retranslate()
{
    m_overrideBox->setText(QCoreApplication::translate("DirectConnect::PortEdit", "Override"));
}

void PortEdit::overrideToggled(bool checked)
{
    m_spinBox->setEnabled(checked);
    if (!checked) {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(DefaultPort);
    }
    emit portChanged();
}

bool PortEdit::childHasFocus() const
{
    return m_spinBox->hasFocus() || m_overrideBox->hasFocus();
}

bool PortEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && (watched == m_spinBox || watched == m_overrideBox)) {
        if (!childHasFocus() && !hasFocus())
            emit editingFinished();
    }
    return TranslatableWidget::eventFilter(watched, event);
}

void PortEdit::focusOutEvent(QFocusEvent *event)
{
    if (!childHasFocus())
        emit editingFinished();
    TranslatableWidget::focusOutEvent(event);
}

} // namespace DirectConnect
