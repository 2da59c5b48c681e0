#pragma once
// What a page of a ZentavoPagedToolWidget that edits settings tells the paged widget: whether it
// holds changes not yet committed, and how to commit or drop them when the user answers the
// paged widget's question. Mixed into a page next to its QWidget base; the base answers "no
// changes" and does nothing. Main thread only.

class ZentavoToolPageWidget
{
public:
    virtual ~ZentavoToolPageWidget() = default;

    virtual bool hasUncommittedChanges() const { return false; }
    virtual void commitChanges() { }
    virtual void discardChanges() { }
};
