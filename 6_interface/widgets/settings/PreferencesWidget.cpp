#include "widgets/settings/PreferencesWidget.h"

#include "appengine/settings/ZentavoPreferences.h"
#include "vortan_widgets/ActionCheckBox.h"
#include "widgets/language/LanguagePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpacerItem>

#include <initializer_list>

void Ui::PreferencesWidget::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("PreferencesWidget"));
    form->resize(375, 252);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);

    const auto sectionLabel = [form](const char *name) {
        auto *label = new QLabel(form);
        label->setObjectName(QLatin1String(name));
        return label;
    };
    const auto sunkenLine = [form](const char *name) {
        auto *line = new QFrame(form);
        line->setObjectName(QLatin1String(name));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    };
    const auto actionCheckBox = [form](const char *name) {
        auto *box = new ActionCheckBox(form);
        box->setObjectName(QLatin1String(name));
        return box;
    };

    generalLabel = sectionLabel("generalLabel");
    gridLayout->addWidget(generalLabel, 0, 0);
    showStatusBarCheckBox = new QCheckBox(form);
    showStatusBarCheckBox->setObjectName(QStringLiteral("showStatusBarCheckBox"));
    gridLayout->addWidget(showStatusBarCheckBox, 1, 0);
    generalLine = sunkenLine("generalLine");
    gridLayout->addWidget(generalLine, 2, 0);

    canvasLabel = sectionLabel("canvasLabel");
    gridLayout->addWidget(canvasLabel, 3, 0);
    showGridCheckBox = actionCheckBox("showGridCheckBox");
    gridLayout->addWidget(showGridCheckBox, 4, 0);
    snapToGridCheckBox = actionCheckBox("snapToGridCheckBox");
    gridLayout->addWidget(snapToGridCheckBox, 5, 0);
    snapToFixturesCheckBox = actionCheckBox("snapToFixturesCheckBox");
    gridLayout->addWidget(snapToFixturesCheckBox, 6, 0);

    // A row of controls at their own widths, the rest of the row empty.
    const auto leftRow = [](const char *name, std::initializer_list<QWidget *> widgets) {
        auto *layout = new QHBoxLayout;
        layout->setObjectName(QLatin1String(name));
        for (QWidget *widget : widgets)
            layout->addWidget(widget);
        layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        return layout;
    };

    selectionModeLabel = new QLabel(form);
    selectionModeLabel->setObjectName(QStringLiteral("selectionModeLabel"));
    selectionModeCombo = new QComboBox(form);
    selectionModeCombo->setObjectName(QStringLiteral("selectionModeCombo"));
    selectionModeCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (std::size_t i = 0; i < ::PreferencesWidget::selectionModes().size(); ++i)
        selectionModeCombo->addItem(QString());
    selectionModeLayout = leftRow("selectionModeLayout", {selectionModeLabel, selectionModeCombo});
    gridLayout->addLayout(selectionModeLayout, 7, 0);
    canvasLine = sunkenLine("canvasLine");
    gridLayout->addWidget(canvasLine, 8, 0);

    languageLabel = sectionLabel("languageLabel");
    gridLayout->addWidget(languageLabel, 9, 0);
    languagePicker = new LanguagePicker(form);
    languagePicker->setObjectName(QStringLiteral("languagePicker"));
    languageLayout = leftRow("languageLayout", {languagePicker});
    gridLayout->addLayout(languageLayout, 10, 0);

    gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 12, 0);
}

void Ui::PreferencesWidget::retranslateUi(QWidget *)
{
    const auto text = [](const char *source) { return QCoreApplication::translate("PreferencesWidget", source); };
    generalLabel->setText(text("General"));
    showStatusBarCheckBox->setText(text("Show status bar"));
    canvasLabel->setText(text("Canvas"));
    showGridCheckBox->setText(text("Show grid"));
    snapToGridCheckBox->setText(text("Snap to grid"));
    snapToFixturesCheckBox->setText(text("Snap to fixtures"));
    selectionModeLabel->setText(text("Selection mode"));
    selectionModeCombo->setItemText(0, text("Inside selection area"));
    selectionModeCombo->setItemText(1, text("Overlaps selection area"));
    selectionModeCombo->setItemText(2, text("Drag direction mode"));
    languageLabel->setText(text("Language"));
}

const std::array<int, 3> &PreferencesWidget::selectionModes()
{
    static const std::array<int, 3> modes = {0, 1, 2};
    return modes;
}

PreferencesWidget::PreferencesWidget(QWidget *parent) : TranslatableWidget(parent)
{
    ZentavoPreferences *preferences = ZentavoPreferences::instance();
    gridLayout->setContentsMargins(0, 0, 0, 0);
    for (QLabel *label : {generalLabel, canvasLabel, languageLabel})
        label->setProperty("label_style", 1);

    connect(preferences, &Preferences::valueChanged, this, &PreferencesWidget::handlePreferenceValueChange);

    showStatusBarCheckBox->setChecked(preferences->value(ZentavoPreferences::ShowStatusBar).toBool());
    connect(showStatusBarCheckBox, &QCheckBox::toggled, preferences,
            [preferences](bool checked) { preferences->setValue(ZentavoPreferences::ShowStatusBar, checked); });

    const auto &modes = selectionModes();
    for (std::size_t i = 0; i < modes.size(); ++i)
        selectionModeCombo->setItemData(int(i), modes[i], Qt::UserRole);
    selectSelectionMode(preferences->value(ZentavoPreferences::CanvasSelectionMode));
    connect(selectionModeCombo, QOverload<int>::of(&QComboBox::activated), preferences, [preferences](int index) {
        const auto &modes = selectionModes();
        if (index >= 0 && std::size_t(index) < modes.size())
            preferences->setValue(ZentavoPreferences::CanvasSelectionMode, modes[std::size_t(index)]);
    });

    // The actions write preferences 3, 4 and 2; the page never does.
    showGridCheckBox->setAction(ZentavoPreferences::showGridAction());
    snapToGridCheckBox->setAction(ZentavoPreferences::snapToGridAction());
    snapToFixturesCheckBox->setAction(ZentavoPreferences::snapToFixturesAction());
}

void PreferencesWidget::retranslate()
{
    const QSignalBlocker blocker(selectionModeCombo);
    const int current = ZentavoPreferences::instance()->value(ZentavoPreferences::CanvasSelectionMode).toInt();
    const auto &modes = selectionModes();
    for (std::size_t i = 0; i < modes.size(); ++i) {
        selectionModeCombo->setItemData(int(i), modes[i], Qt::UserRole);
        if (current == modes[i])
            selectionModeCombo->setCurrentIndex(int(i));
    }
}

void PreferencesWidget::handlePreferenceValueChange(uint id, const QVariant &value)
{
    if (id == ZentavoPreferences::ShowStatusBar) {
        const QSignalBlocker blocker(showStatusBarCheckBox);
        showStatusBarCheckBox->setChecked(value.toBool());
    } else if (id == ZentavoPreferences::CanvasSelectionMode) {
        selectSelectionMode(value);
    }
}

void PreferencesWidget::selectSelectionMode(const QVariant &value)
{
    // A stored value that is no entry's (outside 0 to 2) leaves no entry current.
    const QSignalBlocker blocker(selectionModeCombo);
    selectionModeCombo->setCurrentIndex(selectionModeCombo->findData(value.toInt(), Qt::UserRole));
}
