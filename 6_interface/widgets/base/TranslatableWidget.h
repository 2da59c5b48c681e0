#pragma once
// The base of the application's pages, panels and dialogs: a Qt widget class Base combined with
// a generated form class (or Ui::NoForm). The form is set up before the subclass constructor body
// runs; on every polish and language change the form's texts, the subclass's retranslate() and
// the texts of the owned enumeration combos are set again, with the widget's own signals blocked
// (its children's signals are not, except the enumeration combos' boxes). Main thread.

#include "widgets/base/EnumCombo.h"

#include <QEvent>
#include <QSignalBlocker>

#include <type_traits>
#include <utility>
#include <vector>

class QWidget;

namespace Ui {
// The form of a widget without a generated form.
struct NoForm
{ };
} // namespace Ui

namespace TranslatableWidgetDetail {
template<typename Form, typename = void> struct HasForm : std::false_type
{ };
template<typename Form>
struct HasForm<Form, std::void_t<decltype(std::declval<Form &>().retranslateUi(std::declval<QWidget *>()))>>
    : std::true_type
{ };
} // namespace TranslatableWidgetDetail

template<typename Base, typename Form> class TranslatableWidget : public Base, public Form
{
public:
    template<typename... Args> explicit TranslatableWidget(Args &&...args) : Base(std::forward<Args>(args)...)
    {
        if constexpr (hasForm)
            Form::setupUi(this);
    }
    ~TranslatableWidget() override
    {
        for (EnumComboBase *combo : enumCombos)
            delete combo;
    }
    TranslatableWidget(const TranslatableWidget &) = delete;
    TranslatableWidget &operator=(const TranslatableWidget &) = delete;

    // Sets the texts that are not the form's; the form's are set just before.
    virtual void retranslate() { }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Polish || event->type() == QEvent::LanguageChange) {
            // The former blocking state comes back also when a step throws.
            const QSignalBlocker blocker(this);
            if constexpr (hasForm)
                Form::retranslateUi(this);
            retranslate();
            for (EnumComboBase *combo : enumCombos)
                combo->retranslate();
        }
        return Base::event(event);
    }

    // Owned; each follows every language change.
    std::vector<EnumComboBase *> enumCombos;

private:
    static constexpr bool hasForm = TranslatableWidgetDetail::HasForm<Form>::value;
};
