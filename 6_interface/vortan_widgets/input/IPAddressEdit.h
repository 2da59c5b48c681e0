#pragma once
// A one-line editor of an IPv4 address that always shows four dotted decimal octets and edits
// them octet by octet: the octet under work is selected, typing replaces it, a digit that would
// take it above 255 or to a fourth digit moves on to the next octet (and is dropped at the last
// one), "." and the arrow keys move between octets and Backspace steps back through them. Every
// key press is taken here; none reaches the parent. addressEdited is emitted after a key press
// changed an octet, never for setAddress, the options, paste or focus changes.
//
// Text can only change by these rules: the context menu offers Copy and Paste (Paste is paste(),
// which takes a whole address or nothing), drops, middle-button pastes and input-method commits
// are refused. Addresses are host-order values, octet 0 the most significant. Main thread only.

#include <QLineEdit>

#include <array>

class QMenu;

class IPAddressEdit : public QLineEdit
{
    Q_OBJECT

public:
    enum Option {
        // Octet 0 stays within 224 to 239 (224 otherwise).
        MulticastRange = 1,
        // Octets 2 and 3 are 255; only octets 0 and 1 can be edited.
        LastTwoOctetsFixed = 2,
        // 0.0.0.0 shows as an empty field while the editor has no focus.
        BlankWhenZero = 4,
    };

    explicit IPAddressEdit(QWidget *parent = nullptr);
    IPAddressEdit(quint32 address, QWidget *parent);
    ~IPAddressEdit() override;

    void setAddress(quint32 address);
    quint32 address() const;
    void setOption(Option option, bool on);
    int options() const { return m_options; }
    // The octet under work, 0 to 3.
    int currentOctet() const { return m_current; }

    // The editor's context menu (Copy, and Paste through paste()); the caller owns it.
    QMenu *createContextMenu();

public slots:
    // The clipboard's text, when it is a whole address, becomes the address and the text as it
    // is (leading zeros stay visible); octet 0 is selected. Otherwise nothing changes.
    void paste();

signals:
    void addressEdited();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    int lastEditableOctet() const;
    void rewriteText();
    void selectOctet(int index);
    void replaceOctetText(int index, unsigned value);
    void clampOctet(int index);
    void clampAll();
    bool nextOctet();
    bool previousOctet();
    void typeDigit(QKeyEvent *event);
    void backspace(QKeyEvent *event);
    // Reads the current octet's text into the stored octet; emits addressEdited when it changed.
    void storeCurrentOctet();

    std::array<unsigned, 4> m_octets{};
    int m_current = 0;
    int m_options = 0;
    bool m_edited = false;
};
