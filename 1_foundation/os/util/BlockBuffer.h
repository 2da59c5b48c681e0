#pragma once
// An append-only, write-only device for a message whose length is open until it is complete.
// The bytes live in a chain of fixed 1024-byte blocks from one process-wide pool, so appending
// never moves what was already written and a finished message is handed on block by block (the
// message conduit sends one packet per block) without being joined.
//
// One thread at a time uses a buffer; the pool is shared by every buffer of the process. When
// the pool cannot get memory for a new block the write fails (returns -1) and the bytes of that
// write are not kept.

#include <QIODevice>
#include <QList>
#include <QPair>

#include <cstdint>

class BlockBuffer : public QIODevice
{
    Q_OBJECT

public:
    static constexpr int BlockBytes = 1024;
    static constexpr int PayloadBytes = 1014;

    struct Block
    {
        Block *next;
        uint16_t used; // 0 to PayloadBytes; only the tail block is partly filled
        char data[PayloadBytes];
    };

    explicit BlockBuffer(QObject *parent = nullptr);
    ~BlockBuffer() override;

    // Only exactly WriteOnly opens, and only a closed buffer: the buffer then starts an empty
    // message (dropping any chain a swap left in it). Anything else returns false.
    bool open(OpenMode mode) override;
    // Ends the message and returns every block to the pool.
    void close() override;
    // Bytes written since the buffer was opened.
    qint64 size() const override;
    // Only the end is a valid position: the buffer cannot be rewritten.
    bool seek(qint64 position) override;

    // Copies length bytes from the byte position of the written data; false when the destination
    // is null or the data ends first (bytes already copied stay in the destination).
    bool readAt(int position, int length, char *destination) const;
    // Exchanges the chains of the two buffers; open mode and position of each stay. The buffer
    // left with an empty chain writes nothing until it is closed and opened again.
    void swap(BlockBuffer &other);
    // Empties the list, then lists (data, used bytes) per block, head first. The pointers stay
    // valid until the buffer is closed, swapped away or destroyed.
    void blocks(QList<QPair<const char *, int>> &list) const;

protected:
    qint64 readData(char *destination, qint64 maximum) override;
    qint64 writeData(const char *source, qint64 length) override;

private:
    struct BlockList;
    BlockList *m_list;
};
