/*
 * Adds a display of the profile name to the parameter delegate, for cells whose edit value is, or
 * converts to, a CalvioProfileEditValue. createEditor and setEditorData test for such a value
 * first and pass the rest to ParameterDelegate. The display is loaded from the model but never
 * written back.
 */
#include "widgets/delegates/ProcessorParameterDelegate.h"

#include "models/ParameterEditValues.h"
#include "widgets/calvio/CurrentProfileDisplay.h"

namespace {

// Tells that a conversion exists, not that it succeeds; a value that then fails to convert still
// gets the display, with an empty name.
bool isProfileValue(const QVariant &value)
{
    return value.userType() == qMetaTypeId<CalvioProfileEditValue>() || value.canConvert<CalvioProfileEditValue>();
}

} // namespace

QString profileNameOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<CalvioProfileEditValue>())
        return value.value<CalvioProfileEditValue>().profileName;
    // The conversion runs on a copy because convert alters the variant, and a failed one ends in
    // an empty name.
    QVariant converted = value;
    if (converted.convert(qMetaTypeId<CalvioProfileEditValue>()))
        return converted.value<CalvioProfileEditValue>().profileName;
    return QString();
}

ProcessorParameterDelegate::ProcessorParameterDelegate(Calvio::OperationDelegate *context, QObject *parent)
    : ParameterDelegate(parent), m_context(context)
{ }

QWidget *ProcessorParameterDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                                  const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (!isProfileValue(value))
        return ParameterDelegate::createEditor(parent, option, index);
    auto *display = new Calvio::Widgets::CurrentProfileDisplay(m_context, parent);
    // The name is set here and again by setEditorData, which keeps an open display in step when
    // the model's value changes.
    display->setProfileName(profileNameOf(value));
    styleParameterEditor(display);
    return display;
}

void ProcessorParameterDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (!isProfileValue(value)) {
        ParameterDelegate::setEditorData(editor, index);
        return;
    }
    if (auto *display = qobject_cast<Calvio::Widgets::CurrentProfileDisplay *>(editor))
        display->setProfileName(profileNameOf(value));
}

void ProcessorParameterDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                              const QModelIndex &index) const
{
    // The display has no value of its own: the standard path would write an empty one over the
    // profile when the editor closes.
    if (qobject_cast<Calvio::Widgets::CurrentProfileDisplay *>(editor))
        return;
    // The choice rests on the editor's type, not on the cell's value as in the other two methods,
    // so a display writes nothing even if the value has since changed kind.
    ParameterDelegate::setModelData(editor, model, index);
}
