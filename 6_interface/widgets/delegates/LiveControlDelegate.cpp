/*
 * Lets a table cell pick its target from a combo box over a shared list, of groups or of video
 * inputs. The constructor fixes the two lists, and targetOf decides from the cell's edit value
 * which one applies. createEditor, setEditorData and setModelData each ask targetOf again, so they
 * agree as long as the cell keeps the same kind of value. Cells without a target go to
 * QStyledItemDelegate throughout.
 */
#include "widgets/delegates/LiveControlDelegate.h"

#include "models/GroupProxyModel.h"
#include "models/VideoInputModels.h"
#include "zentavo_objects/VideoInputKey.h"

#include <QComboBox>

namespace {

constexpr int GroupIdRole = Qt::UserRole + 1;
constexpr int VideoInputKeyRole = Qt::UserRole + 2;

enum class Target { None, Group, VideoInput };

// The first match wins. The exact key type is tested before the number, so a key stays a video
// input even if it could be read as a number. The number test looks at the content: the text "12"
// counts as a group id, while "abc" goes on to the last test.
Target targetOf(const QModelIndex &index)
{
    if (index.column() != 0)
        return Target::None;
    const QVariant value = index.data(Qt::EditRole);
    if (value.userType() == qMetaTypeId<VideoInputKey>())
        return Target::VideoInput;
    bool isNumber = false;
    value.toUInt(&isNumber);
    if (isNumber && value.canConvert<uint>())
        return Target::Group;
    if (value.canConvert<VideoInputKey>())
        return Target::VideoInput;
    return Target::None;
}

VideoInputKey keyOf(const QVariant &value)
{
    // A value that fails to convert reads as no input.
    QVariant converted = value;
    if (converted.userType() != qMetaTypeId<VideoInputKey>() && !converted.convert(qMetaTypeId<VideoInputKey>()))
        return VideoInputKey();
    return converted.value<VideoInputKey>();
}

int rowOfGroup(const QAbstractItemModel &groups, uint id)
{
    for (int row = 0; row < groups.rowCount(); ++row) {
        bool ok = false;
        // toUInt gives 0 when it fails, so without the ok test a row lacking an id would pass for
        // group 0.
        const uint rowId = groups.index(row, 0).data(GroupIdRole).toUInt(&ok);
        if (ok && rowId == id)
            return row;
    }
    return -1;
}

int rowOfVideoInput(const QAbstractItemModel &inputs, const VideoInputKey &key)
{
    for (int row = 0; row < inputs.rowCount(); ++row) {
        const QVariant rowKey = inputs.index(row, 0).data(VideoInputKeyRole);
        // Rows whose data is not exactly a VideoInputKey are passed over; nothing is converted
        // here, unlike in keyOf.
        if (rowKey.userType() == qMetaTypeId<VideoInputKey>() && rowKey.value<VideoInputKey>() == key)
            return row;
    }
    return -1;
}

} // namespace

LiveControlDelegate::LiveControlDelegate(QAbstractItemModel *videoInputs, QObject *parent, QAbstractItemModel *groups)
    : QStyledItemDelegate(parent), m_groups(groups ? groups : GroupProxyModel::instance())
{
    if (auto *inputs = qobject_cast<ItemModels::VideoInputModel *>(videoInputs)) {
        // Either proxy is a child of the delegate and lives as long as it does, whereas the source
        // model stays with the caller.
        auto *proxy = new ItemModels::VideoInputProxyModel(inputs, this);
        proxy->setShowNone(true);
        m_videoInputs = proxy;
    } else {
        // Another list with the same roles is shown whole, its no-input row included.
        m_videoInputs = new QSortFilterProxyModel(this);
        m_videoInputs->setSourceModel(videoInputs);
    }
}

QAbstractItemModel *LiveControlDelegate::videoInputList() const
{
    return m_videoInputs;
}

QWidget *LiveControlDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    const Target target = targetOf(index);
    if (target == Target::None)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *combo = new QComboBox(parent);
    // The combo box shows the same model that setEditorData searches, so a row found there is also
    // the combo box's index.
    combo->setModel(target == Target::Group ? m_groups : static_cast<QAbstractItemModel *>(m_videoInputs));
    // Choosing is the whole edit: the value is written and the editor closed at once.
    auto *self = const_cast<LiveControlDelegate *>(this);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so loading
    // the editor does not commit it. The const_cast is needed because createEditor is const and
    // the signals are not.
    connect(combo, QOverload<int>::of(&QComboBox::activated), self, [self, combo] {
        // The commit has to come first: the view reads the combo box in answer to it, and closing
        // gives the editor up.
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void LiveControlDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const Target target = targetOf(index);
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (target == Target::None || !combo) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QVariant value = index.data(Qt::EditRole);
    const int row =
        target == Target::Group ? rowOfGroup(*m_groups, value.toUInt()) : rowOfVideoInput(*m_videoInputs, keyOf(value));
    // Row -1, for a value not in the list, clears the current item; setModelData then finds no
    // valid data and leaves the cell alone.
    combo->setCurrentIndex(row);
}

void LiveControlDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const Target target = targetOf(index);
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (target == Target::None || !combo) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QVariant data = combo->currentData(target == Target::Group ? GroupIdRole : VideoInputKeyRole);
    if (data.isValid())
        model->setData(index, data, Qt::EditRole);
}
