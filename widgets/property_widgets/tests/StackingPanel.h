#pragma once
// A stacking panel for the tests: a check box (property 4) and a spin box (property 5) that send
// their user edits to the model, and one action of its own.

#include "widgets/property_widgets/StackingPropertiesWidgetContainer.h"

#include <QAction>
#include <QCheckBox>
#include <QSpinBox>
#include <QVBoxLayout>

namespace stacking_test {

class StackingPanel : public StackingPropertiesWidgetContainer
{
public:
    StackingPanel()
    {
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("content"));
        auto *layout = new QVBoxLayout(content);
        lockBox = new QCheckBox(QStringLiteral("Lock"));
        lockBox->setObjectName(QStringLiteral("lockBox"));
        levelBox = new QSpinBox;
        levelBox->setObjectName(QStringLiteral("levelBox"));
        levelBox->setRange(0, 100);
        layout->addWidget(lockBox);
        layout->addWidget(levelBox);
        layout->addStretch(1);
        setContentWidget(content);
        connect(lockBox, &QCheckBox::stateChanged, this, [this](int state) {
            if (model())
                model()->setValue(4, state == Qt::Checked);
        });
        connect(levelBox, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
            if (model())
                model()->setValue(5, value);
        });
        panelAction = new QAction(QStringLiteral("Reset"), this);
        addAction(panelAction);
        resize(300, 200);
    }

    QCheckBox *lockBox;
    QSpinBox *levelBox;
    QAction *panelAction;
};

} // namespace stacking_test
