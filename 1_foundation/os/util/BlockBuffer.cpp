/*
 * Builds a message in a singly linked chain of pool blocks. Opening takes the first block, a write
 * fills the tail and links what more it needs, and closing gives the chain back. Head, tail and
 * total sit behind one pointer, so a swap hands over a whole message without copying. The pool's
 * lock covers taking and releasing blocks, not the chain itself.
 */
#include "os/util/BlockBuffer.h"

#include "os/threads/RecursiveMutex.h"

#include <boost/pool/pool.hpp>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

// With 8-byte pointers this is 8 + 2 + 1014 = 1024; another pointer size stops the build here.
static_assert(sizeof(BlockBuffer::Block) == BlockBuffer::BlockBytes, "a block is exactly one pool chunk");

namespace {

// First refill of the pool in chunks; each later refill doubles, without an upper limit.
constexpr std::size_t FirstRefillChunks = 32;

// The pool and its lock are created on first use and never destroyed: buffers may be released
// by static destructors of other units, and freed chunks are kept for reuse, not returned.
class BlockPool
{
public:
    static BlockPool &instance()
    {
        static BlockPool *pool = new BlockPool;
        return *pool;
    }

    BlockBuffer::Block *take()
    {
        void *chunk = nullptr;
        {
            std::lock_guard<RecursiveMutex> guard(m_lock);
            chunk = m_pool.malloc();
        }
        if (!chunk)
            return nullptr;
        auto *block = static_cast<BlockBuffer::Block *>(chunk);
        // The pool hands out raw memory, so both header fields are set before the block joins a
        // chain.
        block->next = nullptr;
        block->used = 0;
        return block;
    }

    void releaseChain(BlockBuffer::Block *head)
    {
        std::lock_guard<RecursiveMutex> guard(m_lock);
        while (head) {
            // Read before the free, because the pool keeps its own link inside a freed chunk and
            // overwrites this one.
            BlockBuffer::Block *next = head->next;
            m_pool.free(head);
            head = next;
        }
    }

private:
    BlockPool() : m_pool(BlockBuffer::BlockBytes, FirstRefillChunks, 0) { }

    RecursiveMutex m_lock;
    boost::pool<boost::default_user_allocator_malloc_free> m_pool;
};

} // namespace

struct BlockBuffer::BlockList
{
    Block *head = nullptr;
    Block *tail = nullptr;
    uint32_t total = 0;

    void release()
    {
        BlockPool::instance().releaseChain(head);
        head = nullptr;
        tail = nullptr;
        total = 0;
    }
};

BlockBuffer::BlockBuffer(QObject *parent) : QIODevice(parent), m_list(new BlockList) { }

BlockBuffer::~BlockBuffer()
{
    m_list->release();
    delete m_list;
}

bool BlockBuffer::open(OpenMode mode)
{
    if (mode != QIODevice::WriteOnly || isOpen())
        return false;
    m_list->release();
    Block *first = BlockPool::instance().take();
    if (!first)
        return false;
    m_list->head = first;
    m_list->tail = first;
    return QIODevice::open(mode);
}

void BlockBuffer::close()
{
    // The base class emits aboutToClose here, so a directly connected slot can still read the
    // blocks; they go only afterwards.
    QIODevice::close();
    m_list->release();
}

qint64 BlockBuffer::size() const
{
    return qint64(m_list->total);
}

bool BlockBuffer::seek(qint64 position)
{
    if (position != qint64(m_list->total))
        return false;
    return QIODevice::seek(position);
}

bool BlockBuffer::readAt(int position, int length, char *destination) const
{
    if (!destination || position < 0 || length < 0)
        return false;
    if (length == 0)
        return true;
    // The offset skips whole blocks until the start is found, then stays 0. Reading 30 bytes from
    // position 1000 takes 14 from a full first block and 16 from the next.
    int offset = position;
    int copied = 0;
    for (const Block *block = m_list->head; block; block = block->next) {
        const int used = block->used;
        if (offset < used) {
            const int count = std::min(length - copied, used - offset);
            std::memcpy(destination + copied, block->data + offset, size_t(count));
            copied += count;
            if (copied == length)
                return true;
            offset = 0;
        } else {
            offset -= used;
        }
    }
    return false;
}

void BlockBuffer::swap(BlockBuffer &other)
{
    std::swap(m_list, other.m_list);
}

void BlockBuffer::blocks(QList<QPair<const char *, int>> &list) const
{
    list.clear();
    for (const Block *block = m_list->head; block; block = block->next)
        list.append(qMakePair(static_cast<const char *>(block->data), int(block->used)));
}

qint64 BlockBuffer::readData(char *, qint64)
{
    return 0;
}

qint64 BlockBuffer::writeData(const char *source, qint64 length)
{
    if (!m_list->tail)
        return 0;
    if (length <= 0)
        return 0;
    // The 32-bit total is what the conduit announces per packet: a message cannot grow past it.
    if (uint64_t(m_list->total) + uint64_t(length) > UINT32_MAX)
        return -1;
    // Take every block this write needs before copying anything, so that a failed write leaves
    // the message exactly as it was.
    Block *tail = m_list->tail;
    Block *extra = nullptr;
    // Points at the field that receives the next block: first the head, then the last block's
    // next. As take clears next, the chain is terminated at each step and can be released at any
    // failure.
    Block **link = &extra;
    // With 1000 bytes used in the tail and 2000 to write, room runs 14, 1028, 2042, so two blocks
    // are taken.
    for (qint64 room = PayloadBytes - tail->used; room < length; room += PayloadBytes) {
        Block *block = BlockPool::instance().take();
        if (!block) {
            BlockPool::instance().releaseChain(extra);
            return -1;
        }
        *link = block;
        link = &block->next;
    }
    tail->next = extra;
    m_list->total += uint32_t(length);
    qint64 left = length;
    while (left > 0) {
        // Moves on only while bytes are left, so the next block is there. A tail filled exactly
        // stays the tail, and the following write starts with no room.
        if (tail->used == PayloadBytes)
            tail = tail->next;
        const qint64 count = std::min<qint64>(left, PayloadBytes - tail->used);
        std::memcpy(tail->data + tail->used, source, size_t(count));
        tail->used = uint16_t(tail->used + count);
        source += count;
        left -= count;
    }
    m_list->tail = tail;
    return length;
}
