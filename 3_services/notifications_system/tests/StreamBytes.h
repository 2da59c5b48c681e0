#pragma once
// The binary stream form of a value as bytes, and a value read back from bytes, through the
// archive's binary streams on a buffer.

#include "archive/BinaryInStream.h"
#include "archive/BinaryOutStream.h"

#include <QBuffer>
#include <QByteArray>

template<class T> QByteArray streamBytes(const T &value)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out;
    out.setDevice(&buffer);
    out << value;
    return data;
}

// Reads the value from the bytes; returns how many bytes were left over. Stream failures throw.
template<class T> quint64 readStreamBytes(QByteArray data, T &value)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    in >> value;
    return in.bytesLeft();
}
