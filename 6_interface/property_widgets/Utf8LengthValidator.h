#pragma once
// Accepts a text whose UTF-8 form has at most a given number of bytes; a longer text is refused
// whole, so an edit that would pass the limit leaves the field as it was and no character is ever
// cut in two. Main thread, like the editor it checks.

#include <QValidator>

class Utf8LengthValidator : public QValidator
{
public:
    explicit Utf8LengthValidator(int maximumBytes, QObject *parent = nullptr);

    int maximumBytes() const { return m_maximumBytes; }
    State validate(QString &input, int &position) const override;

private:
    int m_maximumBytes;
};
