#pragma once
// Fills a combo box with enumeration values, each with the display text of its text function and
// the value as its Qt::UserRole data, and sets the texts again on retranslate (the index, the
// count and the data stay). The combo box belongs to its widget tree and outlives nothing it
// does not own: the owner of the combo box owns this object too (TranslatableWidget::enumCombos).
// Main thread.

#include <QComboBox>
#include <QIcon>
#include <QSignalBlocker>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class EnumComboBase
{
public:
    virtual ~EnumComboBase() = default;
    virtual void retranslate() = 0;
};

template<typename T> class EnumCombo : public EnumComboBase
{
public:
    EnumCombo(QComboBox *comboBox, const std::vector<T> &values, std::function<QString(T)> textFunction)
        : comboBox(comboBox), textFunction(std::move(textFunction))
    {
        for (const T &value : values)
            comboBox->insertItem(comboBox->count(), QIcon(), this->textFunction(value), QVariant::fromValue(value));
    }

    void retranslate() override
    {
        const QSignalBlocker blocker(comboBox);
        for (int i = 0; i < comboBox->count(); ++i)
            comboBox->setItemText(i, textFunction(comboBox->itemData(i, Qt::UserRole).template value<T>()));
    }

private:
    QComboBox *comboBox;
    std::function<QString(T)> textFunction;
};
