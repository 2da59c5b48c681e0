#pragma once
// What the selected objects have in common for one property: nothing yet (None, also the state
// of an empty selection), one value all of them share (Single), or disagreement (Mixed). Merging
// is independent of order; values compare exactly (operator==). Property models report None and
// Mixed as an invalid QVariant. A plain value; any thread.

#include <utility>

template<class T> class SelectionSummary
{
public:
    enum State { None, Mixed, Single };

    SelectionSummary() = default;
    static SelectionSummary single(T value)
    {
        SelectionSummary summary;
        summary.merge(std::move(value));
        return summary;
    }

    void merge(const T &value)
    {
        if (m_state == None) {
            m_state = Single;
            m_value = value;
        } else if (m_state == Single && !(m_value == value)) {
            m_state = Mixed;
            m_value = T();
        }
    }

    State state() const { return m_state; }
    bool isSingle() const { return m_state == Single; }
    // The shared value; meaningful only when Single.
    const T &value() const { return m_value; }

    // Equal states, and equal values when both are Single.
    bool operator==(const SelectionSummary &other) const
    {
        return m_state == other.m_state && (m_state != Single || m_value == other.m_value);
    }
    bool operator!=(const SelectionSummary &other) const { return !(*this == other); }

private:
    State m_state = None;
    T m_value = T();
};
