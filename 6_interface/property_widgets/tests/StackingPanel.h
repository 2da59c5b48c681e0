#pragma once
// A stacking panel for the tests: a check box (property 4) and a spin box (property 5) that send
// their user edits to the model, one action of its own, and the model's action for property 6 in
// its title bar; and the stacking state reported by the shared fake model.

#include "property_widgets/StackingPropertiesWidgetContainer.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "property_models/StackingPropertyModel.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QSpinBox>
#include <QVBoxLayout>

namespace stacking_test {

using panel_testing::FakePropertyModel;

// Mode, group enabled and group active, announced in that order.
inline void reportStackingState(FakePropertyModel &model, StackingMode mode, bool enabled, bool active)
{
    model.announce(StackingPropertyModel::StackingModeProperty, QVariant::fromValue(mode));
    model.announce(StackingPropertyModel::StackGroupEnabledProperty, enabled);
    model.announce(StackingPropertyModel::StackGroupActiveProperty, active);
}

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
        // Wide enough for the whole title bar (the model's action, the title, the toggle with its
        // text, the panel's action, Pin and Close), also on a dense screen.
        resize(int(dpiScaled(300)), int(dpiScaled(200)));
    }

    int toolBarActionProperty() const override { return 6; }

    QCheckBox *lockBox;
    QSpinBox *levelBox;
    QAction *panelAction;
};

} // namespace stacking_test
