#pragma once
// The list of the receiver cards' on-screen display pages and font sizes: one button per entry
// that sends its command to the selected panels through the controller, beside the label of the
// application-wide key sequence for the same page or size (Ctrl+Alt+0 to 8, - and =). The
// "Disable OSD" entry shows page 0 (parameter 26), whereas Ctrl+Alt+0 switches the display off
// (parameter 25). Opened in a popover from the on-screen display pad, which owns the list. Main
// thread only.

#include "widgets/base/TranslatableWidget.h"

#include <QWidget>

#include <array>

class PanelOsdController;
class QFormLayout;
class QGridLayout;
class QLabel;
class QSignalMapper;
class QToolButton;
class QVBoxLayout;

namespace Ui {
// The form of the shortcut list.
struct PanelOsdShortcutsWidget
{
    static constexpr int EntryCount = 11;

    QGridLayout *gridLayout = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *container = nullptr;
    QFormLayout *formLayout = nullptr;
    std::array<QToolButton *, EntryCount> buttons{};
    std::array<QLabel *, EntryCount> keyLabels{};

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class PanelOsdShortcutsWidget : public TranslatableWidget<QWidget, Ui::PanelOsdShortcutsWidget>
{
    Q_OBJECT

public:
    // The controller is not owned; null sends nothing.
    explicit PanelOsdShortcutsWidget(PanelOsdController *controller, QWidget *parent = nullptr);
    ~PanelOsdShortcutsWidget() override;

    void retranslate() override;

    QToolButton *button(int entry) const { return buttons[size_t(entry)]; }
    QLabel *keyLabel(int entry) const { return keyLabels[size_t(entry)]; }

private:
    // The code is the character of the key the entry stands for.
    void dispatch(int code);

    PanelOsdController *m_controller;
    QSignalMapper *m_mapper;
};
