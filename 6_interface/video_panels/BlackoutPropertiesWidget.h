#pragma once
// The blackout panel (editor id 20): the stacking frame with the model's blackout switch in its
// title bar and, as content, the fade time in seconds (property 4, 0.0 to 10.0 s in steps of 0.1),
// written when editing finishes (Return or loss of focus), never while typing or stepping. The
// row is hidden while the model reports property 4 without the visible flag. Main thread.

#include "property_widgets/StackingPropertiesWidgetContainer.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

#include <memory>

class PlatformConfiguration;

namespace Ui {
class BlackoutPropertiesWidget
{
public:
    QGridLayout *gridLayout = nullptr;
    QLabel *blackoutFadeTimeLabel = nullptr;
    QDoubleSpinBox *blackoutFadeTimeSpinBox = nullptr;

    void setupUi(QWidget *form)
    {
        form->setObjectName(QStringLiteral("BlackoutPropertiesWidget"));
        form->resize(400, 300);
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        blackoutFadeTimeLabel = new QLabel(form);
        blackoutFadeTimeLabel->setObjectName(QStringLiteral("blackoutFadeTimeLabel"));
        blackoutFadeTimeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        gridLayout->addWidget(blackoutFadeTimeLabel, 0, 0);
        blackoutFadeTimeSpinBox = new QDoubleSpinBox(form);
        blackoutFadeTimeSpinBox->setObjectName(QStringLiteral("blackoutFadeTimeSpinBox"));
        gridLayout->addWidget(blackoutFadeTimeSpinBox, 0, 1);
        gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
        retranslateUi(form);
    }
    void retranslateUi(QWidget *form)
    {
        form->setWindowTitle(QCoreApplication::translate("BlackoutPropertiesWidget", "Form"));
        blackoutFadeTimeLabel->setText(QCoreApplication::translate("BlackoutPropertiesWidget", "Fade Time"));
    }
};
} // namespace Ui

class BlackoutPropertiesWidget : public StackingPropertiesWidgetContainer, private Ui::BlackoutPropertiesWidget
{
    Q_OBJECT

public:
    enum Property { FadeTimeProperty = 4 };

    BlackoutPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration, QWidget *parent = nullptr);
    ~BlackoutPropertiesWidget() override;

    QLabel *fadeTimeLabel() const { return blackoutFadeTimeLabel; }
    QDoubleSpinBox *fadeTimeSpinBox() const { return blackoutFadeTimeSpinBox; }

    int toolBarActionProperty() const override { return 0; }
    void refreshProperties() override;

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
};
