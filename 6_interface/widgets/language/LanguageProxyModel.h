#pragma once
// The language list of a picker as the combo box shows it: while showText is off the display role
// gives nothing, so only the flags show; every other role passes through. Main thread only.

#include <QIdentityProxyModel>

class LanguageProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit LanguageProxyModel(QObject *parent = nullptr);

    bool showText() const { return m_showText; }
    // Announces column 0 of every row as changed when the flag changes.
    void setShowText(bool showText);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    bool m_showText = true;
};
