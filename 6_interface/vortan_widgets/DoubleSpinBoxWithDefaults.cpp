/*
 * Puts a spin box and a drop-down button into one row and keeps the presets as menu actions. A
 * click runs the menu below the button; the chosen action's data goes to the spin box through
 * setValue, so valueChanged comes from there.
 */
#include "vortan_widgets/DoubleSpinBoxWithDefaults.h"

#include "vortan_widgets/DoubleSpinBoxWithFineControl.h"
#include "vortan_widgets/DropDownToolButton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>

DoubleSpinBoxWithDefaults::DoubleSpinBoxWithDefaults(QWidget *parent)
    : QWidget(parent),
      m_spinBox(new DoubleSpinBoxWithFineControl(this)),
      m_button(new DropDownToolButton(this)),
      m_menu(new QMenu(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_spinBox->setObjectName(QStringLiteral("spinBox"));
    m_button->setObjectName(QStringLiteral("dropDownButton"));
    m_menu->hide();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_spinBox, 1);
    layout->addWidget(m_button, 0);
    QObject::connect(m_button, &QToolButton::clicked, this, [this] { openMenu(); });
    QObject::connect(m_menu, &QMenu::triggered, this,
                     [this](QAction *action) { m_spinBox->setValue(action->data().toDouble()); });
}

void DoubleSpinBoxWithDefaults::setDefaults(const std::vector<double> &values)
{
    // The menu is the parent of its actions, so clear() also deletes the old ones.
    m_menu->clear();
    for (double value : values) {
        auto *action = new QAction(QString::number(value, 'g', 6), m_menu);
        // The full value is kept, not the label: 59.94006 is labelled 59.9401 but passed on whole.
        action->setData(value);
        m_menu->addAction(action);
    }
}

void DoubleSpinBoxWithDefaults::setTrimTrailingZeros(bool trim)
{
    m_spinBox->setTrimTrailingZeros(trim);
}

void DoubleSpinBoxWithDefaults::openMenu()
{
    // Below the button, ending at its right edge.
    m_menu->adjustSize();
    const QRect button = m_button->geometry();
    // Needs the width from adjustSize(): a button ending at 199 and a menu 120 wide give x 79.
    m_menu->exec(mapToGlobal(QPoint(button.right() - m_menu->width(), button.bottom())));
}
