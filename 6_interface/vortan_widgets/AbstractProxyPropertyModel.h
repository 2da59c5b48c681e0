#pragma once
// A property model in front of another (the source, not owned): every question goes to the
// source, and the source's valueChanged and flagsChanged come out of the proxy for the same id,
// re-read through the proxy's own value and flags, so a subclass that changes either is seen
// with its change. Without a source: no title, invalid values and descriptions, flags 0, edits
// refused, no actions. The source must outlive the proxy or be taken away first. Main thread.

#include "property_model_core/AbstractPropertyModel.h"

#include <QPointer>

class AbstractProxyPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    explicit AbstractProxyPropertyModel(QObject *parent = nullptr);

    // Nothing when it is the current source; otherwise drops every connection from the old one to
    // this proxy and forwards the new one's signals. Emits nothing: bound views refresh themselves.
    void setSourceModel(AbstractPropertyModel *source);
    AbstractPropertyModel *sourceModel() const { return m_source; }

    QString title() const override;
    QVariant value(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    bool stepValue(int property, const QVariant &steps) override;
    QVariant description(int property, int form = 0) const override;
    Flags flags(int property) const override;
    QAction *action(int property) override;
    void retranslate() override;

private:
    QPointer<AbstractPropertyModel> m_source;
};
