// Translation unit that only carries a shared precompiled header.
