#pragma once
// The stored frames as a flowing grid of thumbnail buttons, one FrameButton per row of an item
// model (the frame store's list), kept in step as rows are added, removed mid-list or changed.
// Two marks are independent: the selected frame (a checked, flat button) and the active frame
// (the lit LED of the corner tab). A click reports frameSelected; a double click reports
// frameSelected, frameToggled, frameSelected. The array decides nothing: its owner pushes the
// marks back with setSelectedFrame and setActiveFrame.
//
// Rows are read in column 0: display text (name), Qt::UserRole + 4 (user number, the corner
// text), decoration (thumbnail), Qt::UserRole + 3 (has alpha: the thumbnail is composed over a
// checkerboard or black), Qt::UserRole + 2 (frame id) and the enabled item flag. A mark exists
// only while a button shows its frame; removing that row clears the mark silently. The model is
// not owned and held by a guarded pointer: a destroyed model leaves the buttons as they were,
// following nothing. The array stays visible while empty. Main thread only.

#include "widgets/labels/CornerIndicatorButton.h"
#include "widgets/presets/ArrayFlowLayout.h"
#include "widgets/project/WidgetArray.h"

#include "property_models/PropertyValues.h"

#include <QMetaObject>
#include <QPointer>

#include <optional>
#include <vector>

class QAbstractItemModel;
class QModelIndex;

class FrameButton : public CornerIndicatorButton
{
    Q_OBJECT

public:
    explicit FrameButton(QWidget *parent);

    // All bits set until the first update.
    FrameId frameId() const { return m_frameId; }
    void setFrameId(FrameId frameId) { m_frameId = frameId; }

private:
    FrameId m_frameId = FrameId(-1);
};

using FrameStoreArrayBase = WidgetArray<FrameButton, ArrayFlowLayout, QWidget>;

class FrameStoreArrayWidget : public FrameStoreArrayBase
{
    Q_OBJECT

public:
    enum Role { FrameIdRole = Qt::UserRole + 2, HasAlphaRole = Qt::UserRole + 3, UserNumberRole = Qt::UserRole + 4 };

    // hideIndicators: any value but 0 hides every button's corner tab. checkerboard: frames with
    // alpha over a checkerboard of cell 10 (else over black).
    FrameStoreArrayWidget(int hideIndicators, bool checkerboard, QWidget *parent);

    // Nothing for the bound model; null keeps the buttons as they are.
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return m_model; }

    void setSelectedFrame(std::optional<FrameId> frame);
    void setActiveFrame(std::optional<FrameId> frame);
    std::optional<FrameId> selectedFrame() const;
    std::optional<FrameId> activeFrame() const;
    FrameButton *selectedButton() const { return m_selected ? m_selected->button : nullptr; }
    FrameButton *activeButton() const { return m_active ? m_active->button : nullptr; }

    // Recorded only: neither the display nor the signals depend on it.
    void setEnabledFlag(bool enabled);
    bool enabledFlag() const { return m_enabledFlag; }
    bool checkerboard() const { return m_checkerboard; }

    // The first button in slot order showing the frame, or none.
    FrameButton *findButton(FrameId frame) const;

signals:
    void frameSelected(FrameId frameId);
    void frameToggled(FrameId frameId);

protected:
    void widgetAdded(FrameButton *button) override;
    void widgetAboutToBeRemoved(FrameButton *button) override;

private:
    struct Mark
    {
        FrameId id;
        FrameButton *button;
    };

    void rebuild();
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsRemoved(const QModelIndex &parent, int first, int last);
    void updateButton(int row);
    // Moves a mark to the button of the frame; apply sets or clears the mark's look on a button.
    template<typename Apply> void moveMark(std::optional<Mark> &mark, std::optional<FrameId> frame, Apply apply);

    QPointer<QAbstractItemModel> m_model;
    std::vector<QMetaObject::Connection> m_modelConnections;
    bool m_enabledFlag = false;
    std::optional<Mark> m_selected;
    std::optional<Mark> m_active;
    int m_hideIndicators;
    bool m_checkerboard;
};
