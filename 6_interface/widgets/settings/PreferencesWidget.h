#pragma once
// The settings page of the interface preferences: status bar, canvas grid and snapping, the
// canvas's rubber-band selection mode and the interface language. Every control is bound both
// ways to one preference of ZentavoPreferences (ids 1 to 5 and 10); a change takes effect at once
// and a change made elsewhere shows here at once. The page keeps no copy of any value: the canvas
// check boxes follow the preferences' actions, the language picker follows preference 10 itself,
// and only the user's choice in the selection-mode combo writes preference 5 (a programmatic
// index change never does). Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include <QVariant>
#include <QWidget>

#include <array>

class ActionCheckBox;
class LanguagePicker;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;

namespace Ui {
// The form of the preferences page: one column of rows, outer margins 0.
struct PreferencesWidget
{
    QGridLayout *gridLayout = nullptr;
    QLabel *generalLabel = nullptr;
    QCheckBox *showStatusBarCheckBox = nullptr;
    QFrame *generalLine = nullptr;
    QLabel *canvasLabel = nullptr;
    ActionCheckBox *showGridCheckBox = nullptr;
    ActionCheckBox *snapToGridCheckBox = nullptr;
    ActionCheckBox *snapToFixturesCheckBox = nullptr;
    QHBoxLayout *selectionModeLayout = nullptr;
    QLabel *selectionModeLabel = nullptr;
    QComboBox *selectionModeCombo = nullptr;
    QFrame *canvasLine = nullptr;
    QLabel *languageLabel = nullptr;
    QHBoxLayout *languageLayout = nullptr;
    LanguagePicker *languagePicker = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class PreferencesWidget : public TranslatableWidget<QWidget, Ui::PreferencesWidget>
{
    Q_OBJECT

public:
    // The values of the selection-mode combo's entries, by index (item data under Qt::UserRole):
    // 0 inside the selection area, 1 overlapping it, 2 by drag direction.
    static const std::array<int, 3> &selectionModes();

    explicit PreferencesWidget(QWidget *parent = nullptr);

    void retranslate() override;

private:
    void handlePreferenceValueChange(uint id, const QVariant &value);
    void selectSelectionMode(const QVariant &value);
};
