#pragma once
// A compact field that chooses one stored frame of the frame store: a tool button showing the
// chosen frame's thumbnail (100 x 56) with its name under it. A press opens a popover below the
// button with every stored frame (FramePickerWidget); a pick there reports frameSelected and
// closes the popover. The button never changes its own frame: its owner writes the choice into
// its property model and echoes it back through setFrame, with the button's signals blocked.
// While the picker's signals are blocked, picks report nothing.
//
// The frame list is not owned and held by a guarded pointer: it belongs to the platform
// configuration and goes with it. A destroyed or absent list shows nothing (an empty text, no
// icon, an empty picker). A new list reaches a picker that already exists and shows at once.
// Main thread.

#include "widgets/base/TranslatableWidget.h"

#include "property_models/PropertyValues.h"
#include "vortan_widgets/PopoverHandle.h"

#include <QMetaObject>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <optional>
#include <vector>

class FrameStoreArrayWidget;
class FrameStoreModel;
class QAbstractItemModel;
class QLabel;
class QScrollArea;

// The stored frames under the title "Frame Store", in a scroll area of a fixed width.
class FramePickerWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    FramePickerWidget(QAbstractItemModel *model, int width, QWidget *parent);

    // Follows another list (null: shows nothing); the selected frame and the flag are kept.
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return m_model; }

    void setSelectedFrame(std::optional<FrameId> frame);
    void setArrayFlag(bool flag);
    FrameStoreArrayWidget *array() const { return m_array; }
    QLabel *titleLabel() const { return m_title; }
    QScrollArea *scrollArea() const { return m_scrollArea; }

    void retranslate() override;

signals:
    void frameSelected(FrameId frame);

private:
    void makeArray();

    QPointer<QAbstractItemModel> m_model;
    QMetaObject::Connection m_destroyedConnection;
    QLabel *m_title;
    QScrollArea *m_scrollArea;
    FrameStoreArrayWidget *m_array = nullptr;
    std::optional<FrameId> m_selected;
    bool m_flag = false;
};

class FramePickerButton : public QToolButton
{
    Q_OBJECT

public:
    explicit FramePickerButton(QWidget *parent = nullptr);
    ~FramePickerButton() override;

    // Not owned; may be null. Shows the list's entry of the frame at once.
    void setFrameStoreModel(FrameStoreModel *model);
    // The same for a plain list with the frame store's roles (frame id in Qt::UserRole + 2).
    void setFrameModel(QAbstractItemModel *model);
    QAbstractItemModel *frameModel() const { return m_model; }

    // The shown frame; no frame for nullopt. Also passed on to the picker. Emits nothing.
    void setFrame(std::optional<FrameId> frame);
    std::optional<FrameId> frame() const { return m_frame; }

    void blockPickerSignals(bool block) { m_pickerBlocked = block; }
    bool pickerSignalsBlocked() const { return m_pickerBlocked; }

    // Handed on to the picker's array, where it is recorded only.
    void setPickerFlag(bool flag);
    bool pickerFlag() const { return m_flag; }

    // A pick in the picker: reports frameSelected unless the picker's or the button's signals
    // are blocked, and closes the popover. The shown frame stays.
    void pick(FrameId frame);

    // Created on the first press; null before.
    FramePickerWidget *picker() const { return m_picker; }
    const PopoverHandle &popover() const { return m_popover; }

signals:
    void frameSelected(FrameId frame);

private:
    void showPicker();
    void updateDisplay();

    QPointer<QAbstractItemModel> m_model;
    std::vector<QMetaObject::Connection> m_modelConnections;
    QPointer<FramePickerWidget> m_picker;
    PopoverHandle m_popover;
    std::optional<FrameId> m_frame;
    bool m_flag = false;
    bool m_pickerBlocked = false;
};
