#include "vortan_widgets/SpecialValueTextSelector.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QLineEdit>

SpecialValueTextSelector::SpecialValueTextSelector(QAbstractSpinBox *spinBox) : QObject(spinBox), m_spinBox(spinBox)
{
    if (!spinBox)
        return;
    for (QObject *child : spinBox->children()) {
        if (auto *lineEdit = qobject_cast<QLineEdit *>(child)) {
            m_lineEdit = lineEdit;
            lineEdit->installEventFilter(this);
            break;
        }
    }
}

bool SpecialValueTextSelector::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_lineEdit || watched != m_lineEdit || !m_lineEdit->isEnabled() || event->type() != QEvent::MouseButtonPress)
        return false;
    if (m_lineEdit->text() != m_spinBox->specialValueText())
        return false;
    m_lineEdit->selectAll();
    return true;
}

void installSpecialValueTextSelector(QAbstractSpinBox *spinBox)
{
    new SpecialValueTextSelector(spinBox);
}
