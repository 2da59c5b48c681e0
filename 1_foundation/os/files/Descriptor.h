#pragma once

#include <unistd.h>

// Closes a file descriptor that may be open (-1 when not) and marks it closed.
inline void closeDescriptor(int &descriptor)
{
    if (descriptor != -1)
        ::close(descriptor);
    descriptor = -1;
}
