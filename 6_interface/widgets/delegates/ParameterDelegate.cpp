/*
 * Edits table cells with a widget chosen by the kind of value the model returns in the edit role.
 * kindOf makes that choice anew in createEditor, setEditorData and setModelData, so the model has
 * to go on returning the same kind while an editor is open. Editors report through their own
 * signals to commitEditor or commitAndCloseEditor, which emit the delegate signals that make the
 * view call setModelData. Loading a value must not look like a user's change, so signals are
 * blocked or connected late where that could happen.
 */
#include "widgets/delegates/ParameterDelegate.h"

#include "widgets/delegates/DescriptionDelegate.h"
#include "widgets/delegates/PercentEditor.h"
#include "widgets/style/ZentavoStyle.h"

#include "models/ParameterEditValues.h"
#include "vortan_widgets/VortanSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>

namespace {

enum class EditorKind { Standard, NamedId, CentiPercent, DeciPercent, CheckState };

// The first match wins, so a value convertible to several kinds takes the earliest. canConvert
// tells that a conversion between the types exists, not that this value will survive it, which is
// why valueAs has a fallback.
EditorKind kindOf(const QVariant &value)
{
    if (value.canConvert<NamedIdEditValue>())
        return EditorKind::NamedId;
    if (value.canConvert<CentiPercentEditValue>())
        return EditorKind::CentiPercent;
    if (value.canConvert<DeciPercentEditValue>())
        return EditorKind::DeciPercent;
    if (value.userType() == qMetaTypeId<Qt::CheckState>())
        return EditorKind::CheckState;
    return EditorKind::Standard;
}

// The value converted to the kind; the neutral one (limits and value 0, no current id) when that
// fails.
template<typename Value> Value valueAs(const QVariant &value, Value neutral = Value())
{
    if (value.userType() == qMetaTypeId<Value>())
        return value.value<Value>();
    // convert changes the variant in place, so it works on a copy.
    QVariant converted = value;
    if (converted.convert(qMetaTypeId<Value>()))
        return converted.value<Value>();
    return neutral;
}

NamedIdEditValue namedIdsOf(const QVariant &value)
{
    NamedIdEditValue neutral;
    // Ids are quint8, so -1 matches no item and the combo box shows none as current. The default
    // of 0 could select a real id.
    neutral.value = -1;
    return valueAs<NamedIdEditValue>(value, neutral);
}

Qt::CheckState checkStateOf(const QVariant &value)
{
    return value.userType() == qMetaTypeId<Qt::CheckState>() ? value.value<Qt::CheckState>() : Qt::Unchecked;
}

void fillNamedIds(QComboBox *combo, const NamedIdEditValue &named)
{
    std::vector<quint8> ids;
    // Just the counts are compared. With names 1 "A" and 3 "B", the order 3, 1 lists B then A; an
    // order holding 3 alone is dropped and the list runs A, B. An id in the order that has no name
    // still gets an item, with empty text.
    if (!named.order.empty() && named.order.size() == named.names.size()) {
        ids = named.order;
    } else {
        for (const auto &entry : named.names)
            ids.push_back(entry.first);
    }
    for (quint8 id : ids) {
        const auto name = named.names.find(id);
        combo->addItem(QIcon(), name == named.names.end() ? QString() : name->second, int(id));
    }
    const auto &descriptions = named.alternativeNames;
    // Unless there are as many descriptions as names, the combo box keeps its standard delegate
    // and shows plain names.
    if (descriptions.empty() || descriptions.size() != named.names.size())
        return;
    std::vector<QString> texts;
    texts.reserve(ids.size());
    // DescriptionDelegate looks texts up by row, so they must follow the order in which the items
    // were added. A missing description holds its place as an empty text.
    for (quint8 id : ids) {
        const auto description = descriptions.find(id);
        texts.push_back(description == descriptions.end() ? QString() : description->second);
    }
    combo->setItemDelegate(new DescriptionDelegate(texts, combo));
}

} // namespace

ParameterDelegate::ParameterDelegate(QObject *parent, WaitClock &clock) : QStyledItemDelegate(parent), m_clock(clock)
{
    registerParameterEditValues();
}

QWidget *ParameterDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    const EditorKind kind = kindOf(value);
    // Set by the two percent cases alone; the others return inside the switch, so the code after
    // it can rely on a percent editor.
    PercentEditor *percent = nullptr;
    switch (kind) {
    case EditorKind::NamedId: {
        auto *combo = new QComboBox(parent);
        fillNamedIds(combo, namedIdsOf(value));
        styleParameterEditor(combo);
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, &ParameterDelegate::commitAndCloseEditor);
        return combo;
    }
    case EditorKind::CentiPercent: {
        const auto limits = valueAs<CentiPercentEditValue>(value);
        percent = new CentiPercentEditor(parent, m_clock);
        // Limits are in hundredths of a percent: 0 to 2500 shows as 0.0 to 25.0. If the value
        // could not be read, both limits are 0.
        percent->setRange(limits.minimum, limits.maximum, limits.minimum / 100.0, limits.maximum / 100.0);
        break;
    }
    case EditorKind::DeciPercent: {
        const auto limits = valueAs<DeciPercentEditValue>(value);
        percent = new DeciPercentEditor(parent, m_clock);
        // Limits are in tenths here: 0 to 250 shows as 0.0 to 25.0.
        percent->setRange(limits.minimum, limits.maximum, limits.minimum / 10.0, limits.maximum / 10.0);
        break;
    }
    case EditorKind::CheckState: {
        auto *box = new QCheckBox(parent);
        box->setPalette(QGuiApplication::palette());
        box->setCheckState(checkStateOf(value));
        styleParameterEditor(box);
        // Connected after the state is set; otherwise the initial state would itself be committed
        // and the editor closed.
        connect(box, &QCheckBox::stateChanged, this, &ParameterDelegate::commitAndCloseEditor);
        return box;
    }
    case EditorKind::Standard: {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The base class can return null, for example for an invalid index.
        if (editor)
            styleParameterEditor(editor);
        return editor;
    }
    }
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.isValid()) {
        // The filled part of the slider takes the parameter's colour (a red, green or blue gain).
        QColor colour;
        if (decoration.userType() == QMetaType::QColor)
            colour = decoration.value<QColor>();
        else if (decoration.canConvert<QColor>())
            colour = decoration.value<QColor>();
        QPalette palette = percent->slider()->palette();
        // A palette holds separate colours for its groups, so all three are set to keep the
        // highlight when the window is inactive or the slider disabled.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::Highlight, colour);
        percent->slider()->setPalette(palette);
    }
    // Commits without closing, so the editor stays open while the slider is dragged.
    connect(percent, &PercentEditor::valueChanged, this, &ParameterDelegate::commitEditor);
    styleParameterEditor(percent);
    return percent;
}

void ParameterDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    switch (kindOf(value)) {
    case EditorKind::NamedId:
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const QSignalBlocker blocker(combo);
            // An id that no item carries gives -1, which leaves the combo box without a current
            // item.
            combo->setCurrentIndex(combo->findData(namedIdsOf(value).value, Qt::UserRole));
        }
        return;
    case EditorKind::CentiPercent:
        // setValue first sends a report that is still pending, so commitEditor can run inside this
        // call.
        if (auto *percent = qobject_cast<PercentEditor *>(editor))
            percent->setValue(valueAs<CentiPercentEditValue>(value).value);
        return;
    case EditorKind::DeciPercent:
        if (auto *percent = qobject_cast<PercentEditor *>(editor))
            percent->setValue(valueAs<DeciPercentEditValue>(value).value);
        return;
    case EditorKind::CheckState:
        if (auto *box = qobject_cast<QCheckBox *>(editor)) {
            // Without the blocker, a state loaded from the model would raise stateChanged, and
            // with it a commit and a close.
            const QSignalBlocker blocker(box);
            const Qt::CheckState state = checkStateOf(value);
            // The third state is enabled just while the model holds it; otherwise the user's
            // clicks switch between checked and unchecked.
            box->setTristate(state == Qt::PartiallyChecked);
            box->setCheckState(state);
        }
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
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const QVariant id = combo->currentData(Qt::UserRole);
            // Without a current item the data is invalid, and the model keeps its value.
            if (id.isValid())
                model->setData(index, id, Qt::EditRole);
        }
        return;
    case EditorKind::CentiPercent:
    case EditorKind::DeciPercent:
        // Writes the plain slider integer in the units of the limits, not the percentage shown:
        // 25.0% goes out as 2500 for hundredths and 250 for tenths.
        if (auto *percent = qobject_cast<PercentEditor *>(editor))
            model->setData(index, percent->value(), Qt::EditRole);
        return;
    case EditorKind::CheckState:
        if (auto *box = qobject_cast<QCheckBox *>(editor)) {
            const Qt::CheckState state = box->checkState();
            if (state == Qt::PartiallyChecked)
                return;
            // Once a full state is accepted, the partial one is no longer offered. After a
            // refusal, the box is loaded from the model again, with its signals blocked so that
            // this does not commit once more.
            if (model->setData(index, QVariant::fromValue(state), Qt::EditRole))
                box->setTristate(false);
            else
                setEditorData(editor, index);
        }
        return;
    case EditorKind::Standard:
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
}

void ParameterDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->decorationSize = QSize(-1, -1);
}

// One slot serves all percent editors and finds the one that changed through sender(), so it has
// to be reached by a signal: a direct call from outside a slot has no sender and commits null.
void ParameterDelegate::commitEditor()
{
    emit commitData(qobject_cast<QWidget *>(sender()));
}

void ParameterDelegate::commitAndCloseEditor()
{
    auto *editor = qobject_cast<QWidget *>(sender());
    // The view must read the editor before it is told to close it.
    emit commitData(editor);
    emit closeEditor(editor);
}

void styleParameterEditor(QWidget *editor)
{
    // Starts from the editor's own palette, so its other colours are kept.
    QPalette palette = editor->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Window, ZentavoStyle::colours().base);
    editor->setPalette(palette);
    // Both settings are needed for the brush to show: the first makes Qt fill the background, the
    // second makes it use the Window colour.
    editor->setAutoFillBackground(true);
    editor->setBackgroundRole(QPalette::Window);
}
