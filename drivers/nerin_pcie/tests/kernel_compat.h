#pragma once
/*
 * User-space stand-in for the kernel services that the driver uses, with the kernel's names and
 * calling conventions, so that the driver's sources build unchanged in the test program. Simple
 * helpers are inline here; everything that touches "hardware", memory, time or user copies is
 * implemented by the simulated kernel (FakeKernel.cpp), which records what the driver did and can
 * make any call fail.
 *
 * Only what the drivers use is here: the FPGA board driver and the serial-wire debug driver share
 * it. The tests drive a driver from one thread and the simulated hardware raises its interrupts
 * from inside waits and delays. Sleeping locks are real locks and the simulated kernel's records
 * take a lock of their own, so a test may also run requests from several threads.
 */

#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
/* Before __init is defined below: glibc names a field so. */
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

#include <linux/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef unsigned long long u64;
typedef int8_t s8;
typedef int16_t s16;
typedef int32_t s32;
typedef int64_t s64;
typedef u64 dma_addr_t;
typedef u64 resource_size_t;
typedef unsigned short umode_t;
typedef unsigned int fmode_t;
typedef unsigned int gfp_t;
typedef unsigned int __poll_t;

#define LINUX_VERSION_CODE 0x060100
#define KERNEL_VERSION(a, b, c) (((a) << 16) + ((b) << 8) + (c))

#define __iomem
#define __user
#define __init
#define __exit
#define __printf(a, b) __attribute__((format(printf, a, b)))
#define likely(x) __builtin_expect(!!(x), 1)
#define unlikely(x) __builtin_expect(!!(x), 0)

#define BIT(n) (1ul << (n))
#define ARRAY_SIZE(a) (sizeof(a) / sizeof((a)[0]))
#define container_of(ptr, type, member) ((type *)((char *)(ptr)-offsetof(type, member)))
#define lower_32_bits(n) ((u32)((n)&0xffffffffu))
#define upper_32_bits(n) ((u32)(((u64)(n)) >> 32))
#ifndef __cplusplus
#define min(a, b)                                                                                                      \
    ({                                                                                                                 \
        __typeof__(a) _a = (a);                                                                                        \
        __typeof__(b) _b = (b);                                                                                        \
        _a < _b ? _a : _b;                                                                                             \
    })
#define min_t(type, a, b) min((type)(a), (type)(b))
#define static_assert _Static_assert
#endif

#define READ_ONCE(x) (*(const volatile __typeof__(x) *)&(x))
#define WRITE_ONCE(x, value)                                                                                           \
    do {                                                                                                               \
        *(volatile __typeof__(x) *)&(x) = (value);                                                                     \
    } while (0)
#define smp_wmb() __atomic_thread_fence(__ATOMIC_RELEASE)
#define smp_rmb() __atomic_thread_fence(__ATOMIC_ACQUIRE)
#define wmb() __atomic_thread_fence(__ATOMIC_SEQ_CST)
#define rmb() __atomic_thread_fence(__ATOMIC_SEQ_CST)

#define ERESTARTSYS 512
#define MAX_ERRNO 4095
static inline void *ERR_PTR(long error)
{
    return (void *)error;
}
static inline long PTR_ERR(const void *ptr)
{
    return (long)ptr;
}
static inline bool IS_ERR(const void *ptr)
{
    return (unsigned long)ptr >= (unsigned long)-MAX_ERRNO;
}
static inline bool IS_ERR_OR_NULL(const void *ptr)
{
    return !ptr || IS_ERR(ptr);
}

#define PAGE_SHIFT 12
#define PAGE_SIZE (1ul << PAGE_SHIFT)
#define PAGE_ALIGN(x) (((x) + PAGE_SIZE - 1) & ~(PAGE_SIZE - 1))
#define DMA_BIT_MASK(n) (((n) == 64) ? ~0ull : ((1ull << (n)) - 1))

/* Logging: every line lands in the simulated kernel log. */
#define KERN_DEFAULT ""
#define KERN_ERR ""
__printf(1, 2) int printk(const char *fmt, ...);

/* Memory. */
#define GFP_KERNEL 0u
#define GFP_ATOMIC 1u
void *kmalloc(size_t size, gfp_t flags);
void *kzalloc(size_t size, gfp_t flags);
void *kcalloc(size_t n, size_t size, gfp_t flags);
void kfree(const void *ptr);

/* User copies; both return the number of bytes not copied. */
unsigned long copy_to_user(void __user *to, const void *from, unsigned long n);
unsigned long copy_from_user(void *to, const void __user *from, unsigned long n);

/* Register access and time. */
u8 ioread8(const void __iomem *addr);
void iowrite8(u8 value, void __iomem *addr);
u32 ioread32(const void __iomem *addr);
void iowrite32(u32 value, void __iomem *addr);
void udelay(unsigned long us);
/* Sleeps: simulated time passes by the shortest sleep. */
void usleep_range(unsigned long min_us, unsigned long max_us);
void mdelay(unsigned long ms);
void msleep(unsigned int ms);
int cond_resched(void);
#define HZ 1000
static inline unsigned long msecs_to_jiffies(unsigned int ms)
{
    return ms;
}

/* Doubly linked lists with the kernel's interface. */
struct list_head
{
    struct list_head *next, *prev;
};
static inline void INIT_LIST_HEAD(struct list_head *list)
{
    list->next = list;
    list->prev = list;
}
static inline void list_insert_between(struct list_head *entry, struct list_head *prev, struct list_head *next)
{
    next->prev = entry;
    entry->next = next;
    entry->prev = prev;
    prev->next = entry;
}
static inline void list_add(struct list_head *entry, struct list_head *head)
{
    list_insert_between(entry, head, head->next);
}
static inline void list_add_tail(struct list_head *entry, struct list_head *head)
{
    list_insert_between(entry, head->prev, head);
}
static inline void list_del(struct list_head *entry)
{
    entry->next->prev = entry->prev;
    entry->prev->next = entry->next;
    entry->next = NULL;
    entry->prev = NULL;
}
static inline int list_empty(const struct list_head *head)
{
    return head->next == head;
}
#define LIST_HEAD(name) struct list_head name = {&(name), &(name)}
/* Moves the entries of list to the front of head and leaves list empty. */
static inline void list_splice_init(struct list_head *list, struct list_head *head)
{
    if (list_empty(list))
        return;
    list->prev->next = head->next;
    head->next->prev = list->prev;
    head->next = list->next;
    list->next->prev = head;
    INIT_LIST_HEAD(list);
}
#define list_entry(ptr, type, member) container_of(ptr, type, member)
#define list_first_entry(head, type, member) list_entry((head)->next, type, member)
#define list_last_entry(head, type, member) list_entry((head)->prev, type, member)
#define list_prev_entry(pos, member) list_entry((pos)->member.prev, __typeof__(*(pos)), member)
#define list_next_entry(pos, member) list_entry((pos)->member.next, __typeof__(*(pos)), member)
#define list_entry_is_head(pos, head, member) (&(pos)->member == (head))
#define list_for_each_entry(pos, head, member)                                                                         \
    for (pos = list_first_entry(head, __typeof__(*pos), member); !list_entry_is_head(pos, head, member);               \
         pos = list_next_entry(pos, member))
#define list_for_each_entry_safe(pos, n, head, member)                                                                 \
    for (pos = list_first_entry(head, __typeof__(*pos), member), n = list_next_entry(pos, member);                     \
         !list_entry_is_head(pos, head, member); pos = n, n = list_next_entry(n, member))

/* Sleeping locks: real locks that know their owner. Taking one that the same thread holds (a
 * deadlock) and releasing one that it does not hold are faults. A zeroed mutex is unlocked. */
struct mutex
{
    pthread_mutex_t fake_lock;
    uintptr_t fake_owner; /* the holding thread, 0 when free */
};
static inline void mutex_init(struct mutex *lock)
{
    pthread_mutex_init(&lock->fake_lock, NULL);
    lock->fake_owner = 0;
}
void mutex_lock(struct mutex *lock);
int mutex_lock_interruptible(struct mutex *lock);
void mutex_unlock(struct mutex *lock);
static inline bool mutex_is_locked(struct mutex *lock)
{
    return __atomic_load_n(&lock->fake_owner, __ATOMIC_RELAXED) != 0;
}

/* Reader-writer semaphores: a deadlock of the single thread (taking one for writing while it is
 * held, for reading while it is held for writing) and releasing one that is not held are faults. */
struct rw_semaphore
{
    int readers;
    int writer;
};
static inline void init_rwsem(struct rw_semaphore *sem)
{
    sem->readers = 0;
    sem->writer = 0;
}
void down_read(struct rw_semaphore *sem);
void up_read(struct rw_semaphore *sem);
void down_write(struct rw_semaphore *sem);
void up_write(struct rw_semaphore *sem);

/* Wait queues. A wait lets simulated time pass one jiffy at a time; the simulated hardware may
 * raise interrupts meanwhile, and a test may deliver a signal. */
typedef struct wait_queue_head
{
    int wakeups;
} wait_queue_head_t;
static inline void init_waitqueue_head(wait_queue_head_t *wq)
{
    wq->wakeups = 0;
}
void wake_up_interruptible(wait_queue_head_t *wq);
void wake_up(wait_queue_head_t *wq);
/* Lets one jiffy pass; true when an interruptible wait must end for a signal. */
bool fake_wait_tick(wait_queue_head_t *wq, bool interruptible);
#define fake_wait_event(wq, condition, timeout, interruptible)                                                         \
    ({                                                                                                                 \
        long _remaining = (long)(timeout);                                                                             \
        long _result;                                                                                                  \
        for (;;) {                                                                                                     \
            if (condition) {                                                                                           \
                _result = _remaining > 0 ? _remaining : 1;                                                             \
                break;                                                                                                 \
            }                                                                                                          \
            if (_remaining <= 0) {                                                                                     \
                _result = 0;                                                                                           \
                break;                                                                                                 \
            }                                                                                                          \
            if (fake_wait_tick(&(wq), interruptible)) {                                                                \
                _result = -ERESTARTSYS;                                                                                \
                break;                                                                                                 \
            }                                                                                                          \
            _remaining--;                                                                                              \
        }                                                                                                              \
        _result;                                                                                                       \
    })
#define wait_event_interruptible_timeout(wq, condition, timeout) fake_wait_event(wq, condition, timeout, true)
#define wait_event_timeout(wq, condition, timeout) fake_wait_event(wq, condition, timeout, false)

/* The calling task; a fatal signal is pending while the test's signal is (Kernel::signalPending). */
struct task_struct;
#ifndef __cplusplus
#define current ((struct task_struct *)0)
#endif
bool fatal_signal_pending(struct task_struct *task);

/* Modules. */
struct module;
#define THIS_MODULE ((struct module *)0)
#define MODULE_LICENSE(text)
#define MODULE_DESCRIPTION(text)
#define MODULE_AUTHOR(text)
#define MODULE_DEVICE_TABLE(type, name)
#define module_init(fn)                                                                                                \
    int fake_module_init(void)                                                                                         \
    {                                                                                                                  \
        return fn();                                                                                                   \
    }
#define module_exit(fn)                                                                                                \
    void fake_module_exit(void)                                                                                        \
    {                                                                                                                  \
        fn();                                                                                                          \
    }
int fake_module_init(void);
void fake_module_exit(void);

/* "class" is a C++ keyword: the C++ side of the simulation knows the same record and member by
 * other names. */
#ifdef __cplusplus
#define COMPAT_CLASS fake_class
#define COMPAT_CLASS_MEMBER cls
#else
#define COMPAT_CLASS class
#define COMPAT_CLASS_MEMBER class
#endif
struct COMPAT_CLASS;

/* Devices, files and memory maps. A device counts its references (device_initialize gives the
 * first); the last put_device calls release. */
struct device
{
    void *driver_data;
    struct device *parent;
    struct COMPAT_CLASS *COMPAT_CLASS_MEMBER;
    dev_t devt;
    void (*release)(struct device *dev);
    int fake_refs;
    char fake_name[64];
};
void device_initialize(struct device *dev);
__printf(2, 3) int dev_set_name(struct device *dev, const char *fmt, ...);
struct device *get_device(struct device *dev);
void put_device(struct device *dev);

struct cdev;
/* The mappings of a file's memory into processes. */
struct address_space
{
    int fake_unused;
};
struct inode
{
    void *i_private;
    struct cdev *i_cdev;
    struct address_space *i_mapping;
    int fake_refs; /* references that the driver took with ihold */
};
void ihold(struct inode *inode);
void iput(struct inode *inode);
struct file
{
    void *private_data;
    struct inode *f_inode;
};
static inline struct inode *file_inode(const struct file *file)
{
    return file->f_inode;
}
/* The address space of a process. */
struct mm_struct
{
    int fake_grabs;
    int fake_writer; /* the process holds its mmap lock for writing (inside mmap) */
};
void mmgrab(struct mm_struct *mm);
void mmdrop(struct mm_struct *mm);
void mmap_read_lock(struct mm_struct *mm);
void mmap_read_unlock(struct mm_struct *mm);
/* Takes every user mapping of the address space away; later accesses fault in the process. */
void unmap_mapping_range(struct address_space *mapping, loff_t start, loff_t length, int even_cows);
typedef struct
{
    unsigned long pgprot;
} pgprot_t;
struct vm_area_struct
{
    struct mm_struct *vm_mm;
    struct file *vm_file;
    unsigned long vm_start;
    unsigned long vm_end;
    unsigned long vm_pgoff;
    pgprot_t vm_page_prot;
};
struct poll_table_struct;
typedef struct poll_table_struct poll_table;
void poll_wait(struct file *file, wait_queue_head_t *wq, poll_table *table);
#define EPOLLIN 0x0001u
#define EPOLLERR 0x0008u
#define EPOLLHUP 0x0010u
#define EPOLLRDNORM 0x0040u

struct file_operations
{
    struct module *owner;
    int (*open)(struct inode *, struct file *);
    int (*release)(struct inode *, struct file *);
    ssize_t (*read)(struct file *, char __user *, size_t, loff_t *);
    ssize_t (*write)(struct file *, const char __user *, size_t, loff_t *);
    long (*unlocked_ioctl)(struct file *, unsigned int, unsigned long);
    int (*mmap)(struct file *, struct vm_area_struct *);
    __poll_t (*poll)(struct file *, struct poll_table_struct *);
};
static inline int simple_open(struct inode *inode, struct file *file)
{
    file->private_data = inode->i_private;
    return 0;
}

/* A cdev counts references like a kobject: cdev_init gives the first, which cdev_del drops, and
 * each open file holds one until after its release. A cdev added with a parent holds a reference
 * to the parent until its own last reference goes. */
struct cdev
{
    const struct file_operations *ops;
    struct module *owner;
    dev_t dev;
    struct device *fake_parent;
    int fake_refs;
};
#define MINORBITS 20
#define MKDEV(major, minor) (((dev_t)(major) << MINORBITS) | (minor))
void cdev_init(struct cdev *cdev, const struct file_operations *fops);
int cdev_add(struct cdev *cdev, dev_t dev, unsigned int count);
void cdev_del(struct cdev *cdev);
/* cdev_add with dev as the cdev's parent, then the device itself; undone by cdev_device_del. */
int cdev_device_add(struct cdev *cdev, struct device *dev);
void cdev_device_del(struct cdev *cdev, struct device *dev);
int alloc_chrdev_region(dev_t *dev, unsigned int first_minor, unsigned int count, const char *name);
void unregister_chrdev_region(dev_t dev, unsigned int count);

struct COMPAT_CLASS
{
    const char *name;
    char *(*devnode)(struct device *dev, umode_t *mode);
};
struct COMPAT_CLASS *class_create(struct module *owner, const char *name);
void class_destroy(struct COMPAT_CLASS *cls);
__printf(5, 6) struct device *device_create(struct COMPAT_CLASS *cls, struct device *parent, dev_t devt, void *drvdata,
                                            const char *fmt, ...);
void device_destroy(struct COMPAT_CLASS *cls, dev_t devt);

struct dentry;
struct dentry *debugfs_create_dir(const char *name, struct dentry *parent);
struct dentry *debugfs_create_file(const char *name, umode_t mode, struct dentry *parent, void *data,
                                   const struct file_operations *fops);
void debugfs_remove_recursive(struct dentry *dentry);
/* Number files on a variable: read as "%llu\n", written as a number (decimal or 0x hexadecimal),
 * cut to the variable's width. */
void debugfs_create_u8(const char *name, umode_t mode, struct dentry *parent, u8 *value);
void debugfs_create_u16(const char *name, umode_t mode, struct dentry *parent, u16 *value);
/* The part of from (available bytes) at *ppos, at most count bytes; advances *ppos. */
ssize_t simple_read_from_buffer(void __user *to, size_t count, loff_t *ppos, const void *from, size_t available);

/* DMA. */
enum dma_data_direction { DMA_BIDIRECTIONAL = 0, DMA_TO_DEVICE = 1, DMA_FROM_DEVICE = 2 };
int dma_set_mask_and_coherent(struct device *dev, u64 mask);
void *dma_alloc_coherent(struct device *dev, size_t size, dma_addr_t *handle, gfp_t flags);
void dma_free_coherent(struct device *dev, size_t size, void *cpu, dma_addr_t handle);
dma_addr_t dma_map_single(struct device *dev, void *cpu, size_t size, enum dma_data_direction dir);
void dma_unmap_single(struct device *dev, dma_addr_t handle, size_t size, enum dma_data_direction dir);
int dma_mapping_error(struct device *dev, dma_addr_t handle);
void dma_sync_single_for_cpu(struct device *dev, dma_addr_t handle, size_t size, enum dma_data_direction dir);
void dma_sync_single_for_device(struct device *dev, dma_addr_t handle, size_t size, enum dma_data_direction dir);
int dma_mmap_coherent(struct device *dev, struct vm_area_struct *vma, void *cpu, dma_addr_t handle, size_t size);

/* Interrupts. */
typedef int irqreturn_t;
#define IRQ_NONE 0
#define IRQ_HANDLED 1
typedef irqreturn_t (*irq_handler_t)(int, void *);
int request_irq(unsigned int irq, irq_handler_t handler, unsigned long flags, const char *name, void *cookie);
const void *free_irq(unsigned int irq, void *cookie);

/* PCI. */
#define IORESOURCE_IO 0x00000100ul
#define IORESOURCE_MEM 0x00000200ul
#define IORESOURCE_PREFETCH 0x00002000ul
#define IORESOURCE_MUXED 0x00400000ul
#define IORESOURCE_EXCLUSIVE 0x08000000ul
struct resource
{
    resource_size_t start;
    resource_size_t end;
    unsigned long flags;
};
struct pci_bus
{
    unsigned char number;
};
struct pci_dev
{
    struct device dev;
    struct pci_bus *bus;
    unsigned short vendor;
    unsigned short device;
    unsigned int irq;
    struct resource resource[6];
};
struct pci_device_id
{
    u32 vendor, device;
    u32 subvendor, subdevice;
    u32 class_id, class_mask;
    unsigned long driver_data;
};
#define PCI_ANY_ID (~0u)
#define PCI_DEVICE(vend, dev) .vendor = (vend), .device = (dev), .subvendor = PCI_ANY_ID, .subdevice = PCI_ANY_ID
#define PCI_DEVFN(slot, func) ((((slot)&0x1f) << 3) | ((func)&0x07))
#define PCI_IRQ_MSIX (1u << 2)
struct pci_driver
{
    const char *name;
    const struct pci_device_id *id_table;
    int (*probe)(struct pci_dev *dev, const struct pci_device_id *id);
    void (*remove)(struct pci_dev *dev);
};
int pci_register_driver(struct pci_driver *driver);
void pci_unregister_driver(struct pci_driver *driver);
static inline void pci_set_drvdata(struct pci_dev *pdev, void *data)
{
    pdev->dev.driver_data = data;
}
static inline void *pci_get_drvdata(struct pci_dev *pdev)
{
    return pdev->dev.driver_data;
}
static inline resource_size_t pci_resource_len(const struct pci_dev *pdev, int bar)
{
    const struct resource *r = &pdev->resource[bar];
    return r->end == 0 ? 0 : r->end - r->start + 1;
}
int pci_enable_device(struct pci_dev *pdev);
void pci_disable_device(struct pci_dev *pdev);
int pci_request_region(struct pci_dev *pdev, int bar, const char *name);
void pci_release_region(struct pci_dev *pdev, int bar);
void __iomem *pci_iomap_range(struct pci_dev *pdev, int bar, unsigned long offset, unsigned long maxlen);
void pci_iounmap(struct pci_dev *pdev, void __iomem *addr);
void pci_set_master(struct pci_dev *pdev);
void pci_clear_master(struct pci_dev *pdev);
int pci_alloc_irq_vectors(struct pci_dev *pdev, unsigned int min_vecs, unsigned int max_vecs, unsigned int flags);
void pci_free_irq_vectors(struct pci_dev *pdev);
int pci_irq_vector(struct pci_dev *pdev, unsigned int nr);
struct pci_bus *pci_find_bus(int domain, int busnr);
struct resource *pci_bus_resource_n(const struct pci_bus *bus, int n);
int pci_bus_read_config_dword(struct pci_bus *bus, unsigned int devfn, int where, u32 *value);
int pci_bus_write_config_dword(struct pci_bus *bus, unsigned int devfn, int where, u32 value);
#define PCI_BRIDGE_RESOURCE_NUM 4

/* Port and memory ranges of the machine, claimed by name. A claimed range that overlaps another
 * claim is refused (NULL); a muxed port range waits for other muxed users, which one thread never
 * sees. Port accesses outside the port ranges that a driver holds are faults. */
struct resource *request_muxed_region(resource_size_t start, resource_size_t n, const char *name);
void release_region(resource_size_t start, resource_size_t n);
struct resource *request_mem_region_exclusive(resource_size_t start, resource_size_t n, const char *name);
void release_mem_region(resource_size_t start, resource_size_t n);
u8 inb(u16 port);
void outb(u8 value, u16 port);
/* Maps physical memory that the simulated machine backs. */
void __iomem *ioremap(resource_size_t phys, size_t size);
void iounmap(volatile void __iomem *addr);

/* The platform bus: a driver and a device of the same name bind, in whichever order they come. */
#define PLATFORM_DEVID_NONE (-1)
struct device_driver
{
    const char *name;
    struct module *owner;
    bool suppress_bind_attrs; /* no bind and unbind through sysfs */
};
struct platform_device
{
    const char *name;
    int id;
    struct device dev;
};
struct platform_driver
{
    int (*probe)(struct platform_device *pdev);
    int (*remove)(struct platform_device *pdev);
    struct device_driver driver;
};
int platform_driver_register(struct platform_driver *driver);
void platform_driver_unregister(struct platform_driver *driver);
struct platform_device *platform_device_register_simple(const char *name, int id, const struct resource *res,
                                                        unsigned int num);
void platform_device_unregister(struct platform_device *pdev);
static inline void platform_set_drvdata(struct platform_device *pdev, void *data)
{
    pdev->dev.driver_data = data;
}
static inline void *platform_get_drvdata(const struct platform_device *pdev)
{
    return pdev->dev.driver_data;
}

/* The boot processor. */
#define X86_VENDOR_INTEL 0
#define X86_VENDOR_AMD 2
struct cpuinfo_x86
{
    u8 x86; /* family */
    u8 x86_vendor;
    u8 x86_model;
};
extern struct cpuinfo_x86 boot_cpu_data;

/* Interrupt handlers of a vector have finished (the simulated ones run inside the calls). */
void synchronize_irq(unsigned int irq);

/* The network stack, for the panel-network device; FakeNetStack.cpp implements it, and only its
 * test program links that. Spinlocks are flags: the simulated interrupts and the soft interrupts
 * that a test runs come from the one thread, so taking a held lock (a deadlock) is a fault. */
typedef struct
{
    int fake_held;
} spinlock_t;
static inline void spin_lock_init(spinlock_t *lock)
{
    lock->fake_held = 0;
}
void spin_lock(spinlock_t *lock);
void spin_unlock(spinlock_t *lock);
static inline int spin_is_locked(spinlock_t *lock)
{
    return lock->fake_held;
}
#define spin_lock_irqsave(lock, flags)                                                                                 \
    do {                                                                                                               \
        (flags) = 0;                                                                                                   \
        spin_lock(lock);                                                                                               \
    } while (0)
#define spin_unlock_irqrestore(lock, flags)                                                                            \
    do {                                                                                                               \
        (void)(flags);                                                                                                 \
        spin_unlock(lock);                                                                                             \
    } while (0)

/* Tasklets run when the test runs the soft interrupts; killing a scheduled one runs it first, as
 * the kernel's wait for it does. */
struct tasklet_struct
{
    void (*callback)(struct tasklet_struct *t);
    int fake_scheduled;
};
#define DECLARE_TASKLET(name, cb) struct tasklet_struct name = {(cb), 0}
void tasklet_schedule(struct tasklet_struct *t);
void tasklet_kill(struct tasklet_struct *t);

/* Delayed work runs when the test runs the due work. */
struct work_struct
{
    void (*func)(struct work_struct *work);
};
struct delayed_work
{
    struct work_struct work;
    int fake_pending;
    unsigned long fake_delay;
};
#define INIT_DELAYED_WORK(dw, fn)                                                                                      \
    do {                                                                                                               \
        (dw)->work.func = (fn);                                                                                        \
        (dw)->fake_pending = 0;                                                                                        \
    } while (0)
static inline struct delayed_work *to_delayed_work(struct work_struct *work)
{
    return container_of(work, struct delayed_work, work);
}
bool schedule_delayed_work(struct delayed_work *dw, unsigned long delay);
bool cancel_delayed_work_sync(struct delayed_work *dw);

#define ETH_ALEN 6
#define IFF_NOARP 0x80
#define NET_NAME_UNKNOWN 0
#define CHECKSUM_UNNECESSARY 1
typedef enum netdev_tx {
    NETDEV_TX_OK = 0,
} netdev_tx_t;
struct ifmap;
struct net_device_stats
{
    unsigned long rx_packets, tx_packets, rx_bytes, tx_bytes, rx_dropped, tx_dropped;
};
/* A socket buffer: len bytes, of which the last data_len lie in a fragment apart from data. */
struct sk_buff
{
    unsigned char *data;
    unsigned int len;
    unsigned int data_len;
    unsigned char *fake_fragment;
    __be16 protocol;
    u8 ip_summed;
    struct net_device *dev;
};
struct net_device;
struct net_device_ops
{
    int (*ndo_open)(struct net_device *dev);
    int (*ndo_stop)(struct net_device *dev);
    netdev_tx_t (*ndo_start_xmit)(struct sk_buff *skb, struct net_device *dev);
    int (*ndo_set_config)(struct net_device *dev, struct ifmap *map);
    struct net_device_stats *(*ndo_get_stats)(struct net_device *dev);
};
struct net_device
{
    char name[16];
    unsigned int flags;
    const struct net_device_ops *netdev_ops;
    u8 dev_addr[ETH_ALEN];
    struct device *fake_parent;
    int fake_queue_stopped;
    int fake_up;
    void *fake_priv;
};
static inline void *netdev_priv(const struct net_device *dev)
{
    return dev->fake_priv;
}
#define SET_NETDEV_DEV(net, pdev) ((net)->fake_parent = (pdev))
struct net_device *alloc_netdev(int sizeof_priv, const char *name, unsigned char name_assign_type,
                                void (*setup)(struct net_device *dev));
void free_netdev(struct net_device *dev);
int register_netdev(struct net_device *dev);
/* Stops an open device first. */
void unregister_netdev(struct net_device *dev);
void ether_setup(struct net_device *dev);
static inline void eth_hw_addr_set(struct net_device *dev, const u8 *addr)
{
    memcpy(dev->dev_addr, addr, ETH_ALEN);
}
void netif_start_queue(struct net_device *dev);
void netif_stop_queue(struct net_device *dev);
void netif_wake_queue(struct net_device *dev);
static inline bool netif_queue_stopped(const struct net_device *dev)
{
    return dev->fake_queue_stopped != 0;
}
int netif_rx(struct sk_buff *skb);
struct sk_buff *netdev_alloc_skb(struct net_device *dev, unsigned int length);
void *skb_put_data(struct sk_buff *skb, const void *data, unsigned int len);
__be16 eth_type_trans(struct sk_buff *skb, struct net_device *dev);
void dev_kfree_skb_any(struct sk_buff *skb);
int skb_copy_bits(const struct sk_buff *skb, int offset, void *to, int len);
void *skb_header_pointer(const struct sk_buff *skb, int offset, int len, void *buffer);
int net_ratelimit(void);

#ifdef __cplusplus
}
#endif
