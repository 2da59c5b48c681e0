/*
 * Lays out a settings page and declares the widget that ties it to a property model. The form
 * class creates the widgets, nests their layouts and ends by setting the captions, so the texts
 * can be set again later without building anything anew. The widget class is handed model changes
 * one property at a time, the values apart from the flags, and handles the catalogue's two
 * gestures in methods of their own. The numbers of its property enum are what links the two sides.
 */
#pragma once
// The "Test Patterns" page of the test pattern panel, over the test pattern property model
// (editor id 17): the catalogue of patterns, the global settings (scrolling with its warning,
// the HDR format, the restriction to achievable colours) and the custom settings of the two
// custom patterns (their colours and the gradient's orientation).
//
// A click in the catalogue selects a pattern in the editor (property 6); a double click puts it
// on the output (7), or, when it is there already, switches the output off or on (5). Values come
// from the model with the editors' signals blocked; rows are shown by the model's flags. Binding
// the model reads nothing: the host calls refreshAllProperties. Main thread only.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"
#include "widgets/controls/ColourButton.h"
#include "widgets/presets/TestPatternArrayWidget.h"

#include "vortan_widgets/PopoverHandle.h"
#include "vortan_widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <memory>

class PlatformConfiguration;

namespace Ui {
// Holds plain pointers and owns nothing: the widgets are children of the form passed to setupUi
// and the layouts end up below the form's own layout, so Qt deletes them all with the form. Before
// setupUi has run every pointer is null.
class TestPatternWidget
{
public:
    QGridLayout *gridLayout = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    TestPatternArrayWidget *testPatternArrayWidget = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QLabel *globalSettingsLabel = nullptr;
    QLabel *scrollingTestPatternLabel = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QCheckBox *scrollingTestPatternEdit = nullptr;
    QLabel *dynamicTestPatternErrorDisplay = nullptr;
    QLabel *formatLabel = nullptr;
    SegmentedControl *formatEdit = nullptr;
    QLabel *restrictColoursLabel = nullptr;
    QCheckBox *restrictColoursEdit = nullptr;
    QLabel *testPatternSettingsLabel = nullptr;
    QLabel *foregroundCustomColourLabel = nullptr;
    ColourButton *foregroundCustomColourButton = nullptr;
    QLabel *backgroundCustomColourLabel = nullptr;
    ColourButton *backgroundCustomColourButton = nullptr;
    QLabel *gradientOrientationLabel = nullptr;
    SegmentedControl *gradientOrientationWidget = nullptr;

    // Meant to run once for a form. The first layout is constructed on the form and so installs
    // itself there, and a widget can hold only one layout.
    void setupUi(QWidget *form)
    {
        form->setObjectName(QStringLiteral("TestPatternWidget"));
        form->resize(375, 544);
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        // Made without a parent. The addLayout call near the end hands it to the outer grid, which
        // is also when it comes to belong to the form.
        verticalLayout_3 = new QVBoxLayout();
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        testPatternArrayWidget = new TestPatternArrayWidget(form);
        testPatternArrayWidget->setObjectName(QStringLiteral("testPatternArrayWidget"));
        verticalLayout_3->addWidget(testPatternArrayWidget);
        gridLayout_2 = new QGridLayout();
        gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
        // Column 1 takes the spare width, so the caption column stays as narrow as its widest
        // caption.
        gridLayout_2->setColumnStretch(1, 1);

        // Makes a caption for the left column, aligned right so that it ends next to its editor.
        // The name serves only as the object name; a text comes later.
        const auto label = [form](const char *name) {
            auto *made = new QLabel(form);
            made->setObjectName(QString::fromLatin1(name));
            made->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return made;
        };
        const auto heading = [form](const char *name) {
            auto *made = new QLabel(form);
            made->setObjectName(QString::fromLatin1(name));
            // font() gives read access only, so the font is copied, changed and set again.
            QFont bold = made->font();
            bold.setWeight(75);
            made->setFont(bold);
            // The fixed height keeps a heading from growing, which leaves spare height to the
            // spacer at the foot of the page.
            made->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            return made;
        };
        const auto checkBox = [form](const char *name) {
            auto *made = new QCheckBox(form);
            made->setObjectName(QString::fromLatin1(name));
            made->setMinimumHeight(20);
            return made;
        };

        globalSettingsLabel = heading("globalSettingsLabel");
        gridLayout_2->addWidget(globalSettingsLabel, 0, 0);
        scrollingTestPatternLabel = label("scrollingTestPatternLabel");
        gridLayout_2->addWidget(scrollingTestPatternLabel, 1, 0);
        // The check box and its warning share one grid cell, which takes a layout of their own.
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        scrollingTestPatternEdit = checkBox("scrollingTestPatternEdit");
        horizontalLayout->addWidget(scrollingTestPatternEdit);
        dynamicTestPatternErrorDisplay = new QLabel(form);
        dynamicTestPatternErrorDisplay->setObjectName(QStringLiteral("dynamicTestPatternErrorDisplay"));
        // The warning takes the rest of the row, so the check box beside it keeps its own width at
        // the left edge.
        dynamicTestPatternErrorDisplay->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
        horizontalLayout->addWidget(dynamicTestPatternErrorDisplay);
        gridLayout_2->addLayout(horizontalLayout, 1, 1);
        formatLabel = label("formatLabel");
        gridLayout_2->addWidget(formatLabel, 2, 0);
        formatEdit = new SegmentedControl(form);
        formatEdit->setObjectName(QStringLiteral("formatEdit"));
        // Without the alignment the control would be stretched over the whole of column 1, which
        // receives all the spare width.
        gridLayout_2->addWidget(formatEdit, 2, 1, Qt::AlignLeft);
        restrictColoursLabel = label("restrictColoursLabel");
        gridLayout_2->addWidget(restrictColoursLabel, 3, 0);
        restrictColoursEdit = checkBox("restrictColoursEdit");
        gridLayout_2->addWidget(restrictColoursEdit, 3, 1);
        testPatternSettingsLabel = heading("testPatternSettingsLabel");
        gridLayout_2->addWidget(testPatternSettingsLabel, 4, 0);
        foregroundCustomColourLabel = label("foregroundCustomColourLabel");
        gridLayout_2->addWidget(foregroundCustomColourLabel, 5, 0);
        foregroundCustomColourButton = new ColourButton(form);
        foregroundCustomColourButton->setObjectName(QStringLiteral("foregroundCustomColourButton"));
        gridLayout_2->addWidget(foregroundCustomColourButton, 5, 1, Qt::AlignLeft);
        backgroundCustomColourLabel = label("backgroundCustomColourLabel");
        gridLayout_2->addWidget(backgroundCustomColourLabel, 6, 0);
        backgroundCustomColourButton = new ColourButton(form);
        backgroundCustomColourButton->setObjectName(QStringLiteral("backgroundCustomColourButton"));
        gridLayout_2->addWidget(backgroundCustomColourButton, 6, 1, Qt::AlignLeft);
        gradientOrientationLabel = label("gradientOrientationLabel");
        gridLayout_2->addWidget(gradientOrientationLabel, 7, 0);
        gradientOrientationWidget = new SegmentedControl(form);
        gradientOrientationWidget->setObjectName(QStringLiteral("gradientOrientationWidget"));
        gradientOrientationWidget->setMinimumSize(0, 0);
        gridLayout_2->addWidget(gradientOrientationWidget, 7, 1, Qt::AlignLeft);

        verticalLayout_3->addLayout(gridLayout_2);
        // An expanding spacer below the settings takes up spare height, so the rows stay together
        // under the catalogue when the page is tall.
        verticalLayout_3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        gridLayout->addLayout(verticalLayout_3, 0, 0, 1, 3);
        // Has to come last, because it writes through the label pointers set above.
        retranslateUi(form);
    }
    // Can be called again whenever the language changes. The two colour captions and the segments
    // of the two segmented controls get no text here, so whatever fills them has to renew them
    // itself.
    void retranslateUi(QWidget *form)
    {
        // The context string is part of the lookup key. If it differs from the one in the
        // translation files, the English source text is shown instead.
        const auto tr = [](const char *text) { return QCoreApplication::translate("TestPatternWidget", text); };
        form->setWindowTitle(QString());
        globalSettingsLabel->setText(tr("Global Settings"));
        scrollingTestPatternLabel->setText(tr("Scrolling"));
        scrollingTestPatternEdit->setText(QString());
        dynamicTestPatternErrorDisplay->setText(tr("Dynamic test patterns are disabled"));
        formatLabel->setText(tr("Format"));
        // The line break belongs to the source text, so a translation is found only under the text
        // with the break in it. It also keeps this long caption from widening the column.
        restrictColoursLabel->setText(tr("Restrict To\nAchievable Colours"));
        restrictColoursEdit->setText(QString());
        testPatternSettingsLabel->setText(tr("Custom Settings"));
        gradientOrientationLabel->setText(tr("Gradient Orientation"));
    }
};
} // namespace Ui

// The form class has the same name inside namespace Ui, so the qualified name means the layout and
// the bare one this widget.
class TestPatternWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::TestPatternWidget>
{
    Q_OBJECT

public:
    // The numbers are written out because they are the ids the model uses, running from 4 to 16
    // without a gap. Renumbering one here alone would send its values and edits to another
    // property.
    enum Property {
        ConfigurationVariantProperty = 4,
        OutputEnabledProperty = 5,
        SelectedPatternProperty = 6,
        ActivePatternProperty = 7,
        ScrollingProperty = 8,
        FormatProperty = 9,
        RestrictColoursProperty = 10,
        BitDepthProperty = 11,
        FirstColourLabelProperty = 12,
        SecondColourLabelProperty = 13,
        FirstColourProperty = 14,
        SecondColourProperty = 15,
        GradientOrientationProperty = 16,
    };

    // The configuration is taken by const reference, and this class declares no member of its own
    // that would keep it.
    explicit TestPatternWidget(const std::shared_ptr<PlatformConfiguration> &configuration, QWidget *parent = nullptr);

    // Nothing without a model; otherwise every shown value and flag is read again.
    void refreshAllProperties();

    // The pattern type a value holds; 0 for a stored frame or a value that is no pattern.
    static TestPatternType patternTypeOf(const QVariant &value);

    // Returns a reference to a member, so it must not be used after the widget is gone.
    const PopoverHandle &colourPicker() const { return m_colourPicker; }

    void onTestPatternSelected(TestPatternType type);
    void onTestPatternActivated(TestPatternType type);

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void retranslate() override;
    void hideEvent(QHideEvent *event) override;

private:
    // The property is a parameter, so one routine can serve both colour buttons.
    void setupColourButton(ColourButton *button, int property);

    PopoverHandle m_colourPicker;
};
