/*
 * Checks how an object id is read from a row's data under Qt::UserRole + 1: text that is no number
 * gives 0, while an unset value or an invalid index gives 0xFFFFFFFF.
 */
#include "property_models/IndexObjectId.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

TEST(IndexObjectId, ReadsTheRowsObjectId)
{
    struct Case
    {
        QVariant data;
        quint32 id;
    };
    const Case cases[] = {
        {QVariant(quint32(7)), 7},
        {QVariant(quint32(0xFFFFFFFEu)), 0xFFFFFFFEu},
        {QVariant(int(12)), 12},
        {QVariant(QStringLiteral("42")), 42},
        {QVariant(QStringLiteral("seven")), 0},
        {QVariant(), 0xFFFFFFFFu},
    };
    // One cell serves the whole table, each case overwriting the last.
    QStandardItemModel model(1, 1);
    for (const Case &c : cases) {
        model.setData(model.index(0, 0), c.data, Qt::UserRole + 1);
        EXPECT_EQ(indexObjectId(model.index(0, 0)), c.id) << c.data.toString().toStdString();
    }
    EXPECT_EQ(indexObjectId(QModelIndex()), 0xFFFFFFFFu);
}

} // namespace
