/*
 * Gives table cells an editor chosen by the type of the value the model returns for the edit role.
 * The same type test picks the branch when the editor is created, filled and read back, so the
 * three switches must stay in step. User actions on the custom editors reach commitEditor, which
 * makes the view call setModelData; types without a branch of their own go to the base delegate.
 */
#include "widgets/delegates/ParameterDelegate.h"

#include "models/ParameterEditValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>

#include <cmath>

namespace {

enum class EditorKind { Standard, NamedId, CentiPercent, DeciPercent, CheckState };

// Compares exact type ids without conversion, so a plain int or an invalid value counts as
// Standard.
EditorKind kindOf(const QVariant &value)
{
    const int type = value.userType();
    if (type == qMetaTypeId<NamedIdEditValue>())
        return EditorKind::NamedId;
    if (type == qMetaTypeId<CentiPercentEditValue>())
        return EditorKind::CentiPercent;
    if (type == qMetaTypeId<DeciPercentEditValue>())
        return EditorKind::DeciPercent;
    if (type == qMetaTypeId<Qt::CheckState>())
        return EditorKind::CheckState;
    return EditorKind::Standard;
}

// The percent editors in hundredths (scale 100) or tenths (10) of a per cent.
void fillPercent(QDoubleSpinBox *box, int value, int minimum, int maximum, int scale)
{
    // The number of decimals also tells setModelData which scale to use, so 2 must go with 100 and
    // 1 with 10. It is set before the range because the spin box rounds its limits to the current
    // decimals.
    box->setDecimals(scale == 100 ? 2 : 1);
    box->setRange(double(minimum) / scale, double(maximum) / scale);
    box->setSingleStep(1);
    box->setSuffix(QStringLiteral("%"));
    // Panels that disagree show the editor empty at its minimum.
    if (value != int(0x80000000))
        box->setValue(double(value) / scale);
}

} // namespace

ParameterDelegate::ParameterDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    registerParameterEditValues();
}

QWidget *ParameterDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    QWidget *editor = nullptr;
    switch (kindOf(index.data(Qt::EditRole))) {
    case EditorKind::NamedId: {
        auto *combo = new QComboBox(parent);
        // The activated signal comes only from a choice by the user, so filling the list in
        // setEditorData cannot write back to the model.
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, &ParameterDelegate::commitEditor);
        editor = combo;
        break;
    }
    case EditorKind::CentiPercent:
    case EditorKind::DeciPercent: {
        auto *box = new QDoubleSpinBox(parent);
        // Half-typed numbers do not raise value changes; the commit waits for Enter or loss of
        // focus.
        box->setKeyboardTracking(false);
        connect(box, &QDoubleSpinBox::editingFinished, this, &ParameterDelegate::commitEditor);
        editor = box;
        break;
    }
    case EditorKind::CheckState: {
        auto *box = new QCheckBox(parent);
        // The clicked signal, unlike toggled, is not raised by setChecked, so loading the state
        // does not commit it.
        connect(box, &QCheckBox::clicked, this, &ParameterDelegate::commitEditor);
        editor = box;
        break;
    }
    case EditorKind::Standard:
        editor = QStyledItemDelegate::createEditor(parent, option, index);
        break;
    }
    // The base delegate may return no editor for a type it cannot edit.
    if (editor)
        styleParameterEditor(editor);
    return editor;
}

void ParameterDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    switch (kindOf(value)) {
    case EditorKind::NamedId: {
        auto *combo = qobject_cast<QComboBox *>(editor);
        if (!combo)
            return;
        const auto named = value.value<NamedIdEditValue>();
        // Clearing and refilling moves the current index, and listeners should not take that for a
        // choice.
        const QSignalBlocker blocker(combo);
        combo->clear();
        // An explicit order wins; if it is empty, the entries follow the order of the names. Ids
        // without a name are skipped: order 3, 1, 5 with names for 1 and 3 lists 3, then 1.
        std::vector<quint8> order = named.order;
        if (order.empty())
            for (const auto &entry : named.names)
                order.push_back(entry.first);
        for (quint8 id : order) {
            const auto name = named.names.find(id);
            if (name != named.names.end())
                combo->addItem(name->second, int(id));
        }
        // A value missing from the list makes findData return -1, which leaves the box with no
        // selection, and setModelData then writes nothing.
        combo->setCurrentIndex(combo->findData(named.value));
        return;
    }
    case EditorKind::CentiPercent: {
        if (auto *box = qobject_cast<QDoubleSpinBox *>(editor)) {
            const auto percent = value.value<CentiPercentEditValue>();
            fillPercent(box, percent.value, percent.minimum, percent.maximum, 100);
        }
        return;
    }
    case EditorKind::DeciPercent: {
        if (auto *box = qobject_cast<QDoubleSpinBox *>(editor)) {
            const auto percent = value.value<DeciPercentEditValue>();
            fillPercent(box, percent.value, percent.minimum, percent.maximum, 10);
        }
        return;
    }
    case EditorKind::CheckState:
        // A partially checked state shows as unchecked, and writing back yields only checked or
        // unchecked.
        if (auto *box = qobject_cast<QCheckBox *>(editor))
            box->setChecked(value.value<Qt::CheckState>() == Qt::Checked);
        return;
    case EditorKind::Standard:
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
}

void ParameterDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    switch (kindOf(index.data(Qt::EditRole))) {
    case EditorKind::NamedId:
        // The model receives the bare id as an int, not a NamedIdEditValue.
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // No entry chosen (panels that disagree): nothing to write.
            if (combo->currentIndex() >= 0)
                model->setData(index, combo->currentData(Qt::UserRole), Qt::EditRole);
        }
        return;
    case EditorKind::CentiPercent:
    case EditorKind::DeciPercent:
        if (auto *box = qobject_cast<QDoubleSpinBox *>(editor)) {
            // Turns the shown number back into the model's integer units: 12.34 with two decimals
            // becomes 1234, 12.3 with one becomes 123. Rounding matters because the product may
            // fall just below the whole number, and a plain cast would lose a unit.
            const int scale = box->decimals() == 2 ? 100 : 10;
            model->setData(index, int(std::lround(box->value() * scale)), Qt::EditRole);
        }
        return;
    case EditorKind::CheckState:
        if (auto *box = qobject_cast<QCheckBox *>(editor))
            model->setData(index, QVariant::fromValue(box->isChecked() ? Qt::Checked : Qt::Unchecked), Qt::EditRole);
        return;
    case EditorKind::Standard:
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
}

// Must run as a slot of the editor's own signal: on a direct call sender() is null and nothing is
// committed. The editor stays open.
void ParameterDelegate::commitEditor()
{
    if (auto *editor = qobject_cast<QWidget *>(sender()))
        emit commitData(editor);
}

void ParameterDelegate::commitAndCloseEditor()
{
    if (auto *editor = qobject_cast<QWidget *>(sender())) {
        // The commit comes first, because closing lets the view dispose of the editor whose value
        // is still to be read.
        emit commitData(editor);
        emit closeEditor(editor);
    }
}

void styleParameterEditor(QWidget *editor)
{
    QPalette palette = editor->palette();
    // All three groups get the same colour, so the background does not change when the window
    // loses focus or the editor is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Window, QColor(18, 18, 18));
    editor->setPalette(palette);
    // The editor lies over the cell, so it has to fill its own background or the cell's painted
    // text could show through.
    editor->setAutoFillBackground(true);
    editor->setBackgroundRole(QPalette::Window);
}
