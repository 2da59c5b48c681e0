/*
 * Compares the byte count of the text's UTF-8 form, not its character count, with the limit.
 */
#include "property_widgets/Utf8LengthValidator.h"

Utf8LengthValidator::Utf8LengthValidator(int maximumBytes, QObject *parent)
    : QValidator(parent), m_maximumBytes(maximumBytes)
{ }

QValidator::State Utf8LengthValidator::validate(QString &input, int &) const
{
    return input.toUtf8().size() <= m_maximumBytes ? Acceptable : Invalid;
}
