#pragma once
// The combo box that chooses the interface language: "English" (en-GB) and "中文" (zh-CN), each
// with its flag, the code under Qt::UserRole. Choosing an entry stores its code as the language
// preference (id 10); every picker follows that preference, its own signals blocked, so pickers
// and the application stay in step with one change. A code not in the list leaves no entry
// current. A flat picker shows its frame only while hovered or focused. Main thread only.

#include <QComboBox>

class LanguageProxyModel;
class QStandardItemModel;

class LanguagePicker : public QComboBox
{
public:
    explicit LanguagePicker(QWidget *parent = nullptr);
    ~LanguagePicker() override;

    // False: the flags alone.
    void setShowText(bool showText);
    bool isFlat() const { return m_flat; }
    void setFlat(bool flat);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void selectLanguage(const QVariant &code);

    QStandardItemModel *m_languages;
    LanguageProxyModel *m_proxy;
    bool m_flat = false;
};
