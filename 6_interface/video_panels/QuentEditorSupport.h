#pragma once
// Helpers of the shutter synchronisation editors: reading the output model's enumerations and
// durations out of a QVariant (the stored type, or a plain number for a value from elsewhere),
// choosing a combo entry or a segment by its data with the control's signals blocked, and the
// width of a label column over several grids. Main thread.

#include "property_models/OutputPropertyModel.h"
#include "vortan_widgets/SegmentedControl.h"
#include "zentavo_objects/QuentSettings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QSignalBlocker>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace QuentEditorSupport {

// The enumeration's number: the stored value, or a number the variant converts to; nothing else.
template<class Enum> std::optional<int> enumNumber(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<Enum>())
        return int(value.value<Enum>());
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// As enumNumber, 0 when the value does not convert.
template<class Enum> int enumNumberOrZero(const QVariant &value)
{
    return enumNumber<Enum>(value).value_or(0);
}

// The variant that carries number as the stored enumeration, as the entries' data do; invalid
// for a value that does not convert.
template<class Enum> QVariant enumData(const QVariant &value)
{
    const std::optional<int> number = enumNumber<Enum>(value);
    return number ? QVariant::fromValue(Enum(*number)) : QVariant();
}

// Milliseconds held as a duration or as a plain number; nothing when the value does not convert.
inline std::optional<double> optionalMilliseconds(const QVariant &value)
{
    using Ms = QuentSettings::MsAsDouble;
    if (value.userType() == qMetaTypeId<Ms>())
        return value.value<Ms>().count();
    if (value.userType() == qMetaTypeId<std::optional<Ms>>()) {
        const auto held = value.value<std::optional<Ms>>();
        return held ? std::optional<double>(held->count()) : std::nullopt;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

inline double milliseconds(const QVariant &value)
{
    return optionalMilliseconds(value).value_or(0.0);
}

// Selects the entry whose data equals data (none for an invalid one), sending no signal.
inline void selectComboData(QComboBox *box, const QVariant &data)
{
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(data.isValid() ? box->findData(data) : -1);
}

inline void selectSegmentData(SegmentedControl *control, const QVariant &data)
{
    const QSignalBlocker blocker(control);
    control->setCurrentIndex(data.isValid() ? control->findData(data) : -1);
}

// The natural width of a grid's label column: the widest size hint among the widgets that stand
// in column 0 alone, hidden ones included, so that the column does not jump when rows of another
// mode are shown.
inline int labelColumnWidth(const QGridLayout *grid)
{
    int width = 0;
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        QWidget *widget = grid->itemAt(i)->widget();
        if (widget && column == 0 && columnSpan == 1)
            width = std::max(width, widget->sizeHint().width());
    }
    return width;
}

// The widest label column of the grids after their minimum widths are released.
inline int labelColumnWidth(const std::vector<QGridLayout *> &grids)
{
    int width = 0;
    for (QGridLayout *grid : grids) {
        grid->setColumnMinimumWidth(0, 0);
        grid->invalidate();
        grid->activate();
        width = std::max(width, labelColumnWidth(grid));
    }
    return width;
}

inline void setLabelColumnWidth(const std::vector<QGridLayout *> &grids, int width)
{
    for (QGridLayout *grid : grids)
        grid->setColumnMinimumWidth(0, std::max(width, 0));
}

} // namespace QuentEditorSupport
