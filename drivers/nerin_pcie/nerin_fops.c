// SPDX-License-Identifier: GPL-2.0
/*
 * The device node: resource requests, register access, DMA transfers, pushes, mmap and poll.
 *
 * Every operation on an open file uses the board inside nerin_enter() and nerin_leave(), which
 * hold life_lock for reading and refuse with -ENODEV once remove has marked the board gone. User
 * memory is copied outside them: mmap takes life_lock under the caller's mmap lock, which a
 * fault in a user copy would take under life_lock.
 */

#include "nerin_pcie.h"

/* 0 with the board in use by the caller, or -ENODEV when the board is gone. */
static int nerin_enter(struct nerin_pcie_device *dev)
{
	down_read(&dev->life_lock);
	if (dev->gone) {
		up_read(&dev->life_lock);
		return -ENODEV;
	}
	return 0;
}

static void nerin_leave(struct nerin_pcie_device *dev)
{
	up_read(&dev->life_lock);
}

static long copy_in(void *to, unsigned long arg, unsigned long size)
{
	unsigned long missed =
		copy_from_user(to, (const void __user *)arg, size);

	if (missed) {
		nerin_log(
			"nerin_pcie Error: some bytes could not be copied (returned %d).\n",
			(int)missed);
		return -EFAULT;
	}
	return 0;
}

static long copy_out(unsigned long arg, const void *from, unsigned long size)
{
	unsigned long missed = copy_to_user((void __user *)arg, from, size);

	if (missed) {
		nerin_log(
			"nerin_pcie Error: some bytes could not be copied (returned %d).\n",
			(int)missed);
		return -EFAULT;
	}
	return 0;
}

static long request_window(struct nerin_file_context *ctx,
			   const struct nerin_resource_request *req)
{
	struct nerin_pcie_device *dev = ctx->device;
	struct nerin_resource *res;
	u32 bar = req->window.bar;
	int result;

	result = nerin_check_window_request(
		req, bar < NERIN_BAR_COUNT && dev->bars[bar].mapped ?
			     dev->bars[bar].length :
			     0);
	if (result)
		return result;
	mutex_lock(&dev->resourceMutex);
	res = kzalloc(sizeof(*res), GFP_KERNEL);
	if (!res) {
		nerin_log(
			"nerin_pcie Error: could not allocate memory for resource.\n");
		goto fail;
	}
	res->kind = NERIN_RESOURCE_REGISTER_WINDOW;
	res->size = req->window.size;
	res->offset = req->window.offset;
	if (add_bar_resource(&dev->resourceMutex, &dev->windows[bar], res))
		goto fail;
	mutex_unlock(&dev->resourceMutex);
	res->mmio = dev->bars[bar].address + res->offset;
	ctx->resource = res;
	return 0;

fail:
	kfree(res);
	mutex_unlock(&dev->resourceMutex);
	nerin_log("nerin_pcie Error: could not allocate bar resource.\n");
	return -1;
}

static long request_dma_buffer(struct nerin_file_context *ctx,
			       const struct nerin_resource_request *req)
{
	struct nerin_pcie_device *dev = ctx->device;
	struct nerin_resource *res;
	int result;

	if (!(dev->board & NERIN_BOARD_DMA)) {
		nerin_log("nerin_pcie Error: image does not have DMA.\n");
		return -1;
	}
	result = nerin_check_dma_request(req);
	if (result)
		return result;
	res = kzalloc(sizeof(*res), GFP_KERNEL);
	if (!res) {
		nerin_log(
			"nerin_pcie Error: could not allocate DMA resource memory.\n");
		goto fail;
	}
	res->kind = NERIN_RESOURCE_DMA_BUFFER;
	res->size = req->dma.size;
	if (res->size) {
		/* Whole pages: that is what gets allocated and what a mapping can reach. */
		res->cpu = dma_alloc_coherent(&dev->pdev->dev,
					      PAGE_ALIGN(res->size), &res->bus,
					      GFP_KERNEL);
		if (!res->cpu) {
			nerin_log(
				"nerin_pcie Error: couldn't allocate contiguous buffer for DMA.\n");
			kfree(res);
			goto fail;
		}
	}
	mutex_lock(&dev->resourceMutex);
	list_add(&res->link, &dev->dma_buffers);
	mutex_unlock(&dev->resourceMutex);
	ctx->resource = res;
	return 0;

fail:
	nerin_log("nerin_pcie Error: could not allocate dma resource.\n");
	return -1;
}

/* Frees the ring's list, and its buffers unless an engine may still write into them. */
static void free_push_buffers(struct nerin_pcie_device *dev,
			      struct nerin_resource *res, bool keep_buffers)
{
	u32 i = res->count;

	while (!keep_buffers && i--) {
		if (res->buffers[i].cpu)
			dma_free_coherent(&dev->pdev->dev,
					  PAGE_ALIGN(res->size),
					  res->buffers[i].cpu,
					  res->buffers[i].bus);
	}
	kfree(res->buffers);
}

static long request_push_ring(struct nerin_file_context *ctx,
			      const struct nerin_resource_request *req)
{
	struct nerin_pcie_device *dev = ctx->device;
	struct nerin_async_push_slot *s;
	struct nerin_resource *res;
	u32 slot = req->push.slot;
	int result;
	u32 i;

	result = nerin_check_push_request(req);
	if (result)
		return result;
	if (!dev->push_available) {
		nerin_log(
			"nerin_pcie Error: asynchronous push is not available on this board.\n");
		return -1;
	}
	s = &dev->push[slot];
	mutex_lock(&dev->resourceMutex);
	if (s->in_use) {
		mutex_unlock(&dev->resourceMutex);
		nerin_log("nerin_pcie Error: slot %d already in use.\n",
			  (int)slot);
		nerin_log("nerin_pcie Error: could not allocate resource.\n");
		return -1;
	}
	s->in_use = 1;
	mutex_unlock(&dev->resourceMutex);

	res = kzalloc(sizeof(*res), GFP_KERNEL);
	if (!res) {
		nerin_log(
			"nerin_pcie Error: could not allocate resource memory.\n");
		goto fail;
	}
	res->kind = NERIN_RESOURCE_PUSH_RING;
	res->slot = slot;
	res->size = req->push.buffer_size;
	res->buffers = kcalloc(req->push.buffer_count, sizeof(*res->buffers),
			       GFP_KERNEL);
	if (!res->buffers) {
		nerin_log(
			"nerin_pcie Error: could not allocate async buffer list memory.\n");
		goto fail;
	}
	for (i = 0; i < req->push.buffer_count; i++) {
		res->buffers[i].cpu = dma_alloc_coherent(&dev->pdev->dev,
							 PAGE_ALIGN(res->size),
							 &res->buffers[i].bus,
							 GFP_KERNEL);
		if (!res->buffers[i].cpu) {
			nerin_log(
				"nerin_pcie Error: couldn't allocate buffer for async push.\n");
			res->count = i;
			goto fail;
		}
	}
	res->count = req->push.buffer_count;
	mutex_lock(&dev->resourceMutex);
	list_add(&res->link, &dev->push_rings);
	mutex_unlock(&dev->resourceMutex);
	res->mmap_position = 0;
	res->current_index = 0;
	ctx->resource = res;
	return 0;

fail:
	if (res && res->buffers)
		free_push_buffers(dev, res, false);
	kfree(res);
	mutex_lock(&dev->resourceMutex);
	s->in_use = 0;
	mutex_unlock(&dev->resourceMutex);
	nerin_log("nerin_pcie Error: could not allocate resource.\n");
	return -1;
}

static long request_file_resource(struct nerin_file_context *ctx,
				  const struct nerin_resource_request *req)
{
	switch (req->kind) {
	case NERIN_RESOURCE_REGISTER_WINDOW:
		return request_window(ctx, req);
	case NERIN_RESOURCE_DMA_BUFFER:
		return request_dma_buffer(ctx, req);
	case NERIN_RESOURCE_PUSH_RING:
		return request_push_ring(ctx, req);
	default:
		nerin_log("nerin_pcie Error: unknown resource kind %u.\n",
			  req->kind);
		return -EINVAL;
	}
}

/* 0 with held telling whether the file holds a resource, or -ENODEV when the board is gone. */
static long file_holds_resource(struct nerin_file_context *ctx, bool *held)
{
	long result = nerin_enter(ctx->device);

	if (result)
		return result;
	*held = ctx->resource != NULL;
	nerin_leave(ctx->device);
	return 0;
}

static long ioctl_request_resource(struct nerin_file_context *ctx,
				   unsigned long arg)
{
	struct nerin_pcie_device *dev = ctx->device;
	struct nerin_resource_request req;
	bool held;
	long result;

	result = file_holds_resource(ctx, &held);
	if (result)
		return result;
	if (held) {
		nerin_log(
			"nerin_pcie Error: there is already a resource allocated to this file descriptor.\n");
		return -1;
	}
	result = copy_in(&req, arg, sizeof(req));
	if (result)
		return result;
	result = nerin_enter(dev);
	if (result)
		return result;
	result = request_file_resource(ctx, &req);
	nerin_leave(dev);
	return result;
}

/* Reads or writes one register of the file's window; 0 or the refusal. */
static long access_register(struct nerin_resource *res,
			    struct nerin_register_access *access, bool write)
{
	if (res->kind != NERIN_RESOURCE_REGISTER_WINDOW) {
		nerin_log(
			"nerin_pcie Error: cannot use register access methods on non register 0x%x in resource 0x%llx, "
			"size 0x%x.\n",
			access->offset, (unsigned long long)res->offset,
			res->size);
		return -1;
	}
	if (!nerin_register_offset_ok(access->offset, res->size)) {
		nerin_log(
			"nerin_pcie Error: tried to %s beyond end of resource 0x%x in resource 0x%llx, size 0x%x.\n",
			write ? "write" : "read", access->offset,
			(unsigned long long)res->offset, res->size);
		return -EFAULT;
	}
	if (write)
		iowrite32(access->value, res->mmio + access->offset);
	else
		access->value = ioread32(res->mmio + access->offset);
	return 0;
}

static long ioctl_register(struct nerin_file_context *ctx, unsigned long arg,
			   bool write)
{
	struct nerin_pcie_device *dev = ctx->device;
	struct nerin_register_access access;
	bool held;
	long result;

	result = file_holds_resource(ctx, &held);
	if (result)
		return result;
	if (!held) {
		nerin_log("nerin_pcie Error: resource not requested yet.\n");
		return -ENXIO;
	}
	result = copy_in(&access, arg, sizeof(access));
	if (result)
		return result;
	/* A resource, once attached, stays until release; only remove takes it, and marks the board
     * gone first. */
	result = nerin_enter(dev);
	if (result)
		return result;
	result = access_register(ctx->resource, &access, write);
	nerin_leave(dev);
	if (result)
		return result;
	return copy_out(arg, &access, sizeof(access));
}

/* Runs one transfer on the main engine; the caller holds maindma_mutex. */
static long run_main_dma(struct nerin_pcie_device *dev,
			 struct nerin_resource *res,
			 const struct nerin_dma_transfer *transfer)
{
	struct msgdma_descriptor *desc = dev->maindma_desc;
	struct device *dma_dev = &dev->pdev->dev;
	u64 read_address;
	u64 write_address;
	long waited;
	int tries;

	for (tries = 0; msgdma_busy(dev->maindma); tries++) {
		if (tries == NERIN_DMA_IDLE_WAIT_US) {
			nerin_log(
				"nerin_pcie Error: main DMA engine stays busy.\n");
			return -EBUSY;
		}
		udelay(1);
	}
	if (transfer->direction == NERIN_DMA_DEVICE_TO_MEMORY) {
		read_address = transfer->source;
		write_address = res->bus + transfer->destination;
	} else {
		read_address = res->bus + transfer->source;
		write_address = transfer->destination;
	}
	dma_sync_single_for_cpu(dma_dev, dev->maindma_desc_bus,
				MSGDMA_SINGLE_LIST_BYTES, DMA_BIDIRECTIONAL);
	desc->read_addr_lo = lower_32_bits(read_address);
	desc->read_addr_hi = upper_32_bits(read_address);
	desc->write_addr_lo = lower_32_bits(write_address);
	desc->write_addr_hi = upper_32_bits(write_address);
	desc->length = transfer->length;
	desc->control |= MSGDMA_CTRL_TC_IRQ_EN | MSGDMA_CTRL_ET_IRQ_EN |
			 MSGDMA_CTRL_OWNED_BY_HW | MSGDMA_CTRL_GO;
	dma_sync_single_for_device(dma_dev, dev->maindma_desc_bus,
				   MSGDMA_SINGLE_LIST_BYTES, DMA_BIDIRECTIONAL);

	WRITE_ONCE(dev->maindma_done, 0);
	msgdma_start(dev->maindma, dev->maindma_desc_bus, 0);
	cond_resched();
	waited = wait_event_interruptible_timeout(
		dev->maindma_waitq, READ_ONCE(dev->maindma_done),
		msecs_to_jiffies(NERIN_DMA_TIMEOUT_MS));
	if (waited <= 0) {
		/* The buffer may be freed once this returns: the engine must not go on with it. */
		int stopped = msgdma_stop(dev->maindma);

		if (stopped) {
			nerin_log(
				"nerin_pcie Error: main DMA engine did not stop (%d).\n",
				stopped);
			res->engine_may_write = true;
		}
		if (waited == 0)
			nerin_log(
				"nerin_pcie Error: DMA transfer of %u bytes timed out.\n",
				transfer->length);
	}
	dma_sync_single_for_cpu(dma_dev, dev->maindma_desc_bus,
				MSGDMA_SINGLE_LIST_BYTES, DMA_BIDIRECTIONAL);
	if (waited < 0)
		return -EINTR;
	return waited == 0 ? -ETIMEDOUT : 0;
}

/* 0 when the file holds a DMA buffer, else the refusal. */
static long dma_buffer_check(const struct nerin_resource *res)
{
	if (!res) {
		nerin_log(
			"nerin_pcie Error: no DMA resource associated with this file descriptor.\n");
		return -1;
	}
	if (res->kind != NERIN_RESOURCE_DMA_BUFFER) {
		nerin_log(
			"nerin_pcie Error: cannot use DMA access methods on a non-DMA resource 0x%llx, size 0x%x.\n",
			(unsigned long long)res->offset, res->size);
		return -1;
	}
	return 0;
}

static long ioctl_dma_transfer(struct nerin_file_context *ctx,
			       unsigned long arg)
{
	struct nerin_pcie_device *dev = ctx->device;
	struct nerin_dma_transfer transfer;
	struct nerin_resource *res;
	long result;

	result = nerin_enter(dev);
	if (result)
		return result;
	result = dma_buffer_check(ctx->resource);
	nerin_leave(dev);
	if (result)
		return result;
	result = copy_in(&transfer, arg, sizeof(transfer));
	if (result)
		return result;
	result = nerin_enter(dev);
	if (result)
		return result;
	res = ctx->resource;
	result = nerin_check_transfer(&transfer, res->size);
	if (result)
		goto leave;
	if (mutex_lock_interruptible(&dev->maindma_mutex)) {
		result = -EINTR;
		goto leave;
	}
	result = run_main_dma(dev, res, &transfer);
	mutex_unlock(&dev->maindma_mutex);
leave:
	nerin_leave(dev);
	return result;
}

static struct nerin_resource *push_ring_of(struct nerin_file_context *ctx)
{
	struct nerin_resource *res = ctx->resource;

	if (!res) {
		nerin_log(
			"nerin_pcie Error: no resource associated with this file descriptor.\n");
		return NULL;
	}
	if (res->kind != NERIN_RESOURCE_PUSH_RING) {
		nerin_log(
			"nerin_pcie Error: cannot use async push methods on non async push resource.\n");
		return NULL;
	}
	return res;
}

/* Starts the next push of the file's ring: 0 with the buffer's index, or the refusal. */
static long start_push(struct nerin_file_context *ctx, u32 *index)
{
	struct nerin_pcie_device *dev = ctx->device;
	struct nerin_resource *res = push_ring_of(ctx);
	struct nerin_async_push_slot *s;

	if (!res)
		return -1;
	s = &dev->push[res->slot];
	if (READ_ONCE(s->in_progress)) {
		nerin_log(
			"nerin_pcie Error: transfer is already in progress.\n");
		return -1;
	}
	res->current_index =
		nerin_ring_next_index(res->current_index, res->count);
	if (msgdma_busy(s->engine)) {
		nerin_log("nerin_pcie Error: DMA appears busy.\n");
		return -1;
	}
	*index = res->current_index;
	async_push_start(dev, res->slot, res->buffers[*index].bus, res->size);
	return 0;
}

static long ioctl_start_push(struct nerin_file_context *ctx, unsigned long arg)
{
	u32 index = 0;
	long result;

	result = nerin_enter(ctx->device);
	if (result)
		return result;
	result = start_push(ctx, &index);
	nerin_leave(ctx->device);
	if (result)
		return result;
	return copy_out(arg, &index, sizeof(index));
}

static long ioctl_push_status(struct nerin_file_context *ctx, unsigned long arg)
{
	struct nerin_resource *res;
	u32 bytes = 0;
	long result;

	result = nerin_enter(ctx->device);
	if (result)
		return result;
	res = push_ring_of(ctx);
	if (res) {
		smp_rmb();
		bytes = READ_ONCE(ctx->device->push[res->slot].byte_count);
	} else {
		result = -1;
	}
	nerin_leave(ctx->device);
	if (result)
		return result;
	return copy_out(arg, &bytes, sizeof(bytes));
}

static long ioctl_cpu_info(struct nerin_file_context *ctx, unsigned long arg)
{
	struct nerin_cpu_info cpu;
	long result;

	result = nerin_enter(ctx->device);
	if (result)
		return result;
	cpu = ctx->device->cpu;
	nerin_leave(ctx->device);
	return copy_out(arg, &cpu, sizeof(cpu));
}

static long drv_conf_ioctl(struct file *file, unsigned int cmd,
			   unsigned long arg)
{
	struct nerin_file_context *ctx = file->private_data;
	long result;

	/* A file of a board that is gone refuses every request, known or not. */
	result = nerin_enter(ctx->device);
	if (result)
		return result;
	nerin_leave(ctx->device);
	if (_IOC_TYPE(cmd) != NERIN_PCIE_IOC_MAGIC) {
		nerin_log("nerin_pcie Error: magic number not correct.\n");
		return -ENOTTY;
	}
	switch (cmd) {
	case NERIN_IOC_REQUEST_RESOURCE:
		return ioctl_request_resource(ctx, arg);
	case NERIN_IOC_READ_REGISTER:
		return ioctl_register(ctx, arg, false);
	case NERIN_IOC_WRITE_REGISTER:
		return ioctl_register(ctx, arg, true);
	case NERIN_IOC_DMA_TRANSFER:
		return ioctl_dma_transfer(ctx, arg);
	case NERIN_IOC_START_PUSH:
		return ioctl_start_push(ctx, arg);
	case NERIN_IOC_PUSH_STATUS:
		return ioctl_push_status(ctx, arg);
	case NERIN_IOC_CPU_INFO:
		return ioctl_cpu_info(ctx, arg);
	default:
		nerin_log("nerin_pcie Warning: Unhandled ioctl %u\n", cmd);
		return -ENOTTY;
	}
}

/* Remembers that mm maps memory of the file, once per address space: 0 or -ENOMEM. The caller
 * holds resourceMutex. */
static int remember_mapper(struct nerin_file_context *ctx, struct mm_struct *mm,
			   struct inode *inode)
{
	struct nerin_mapper *m;

	list_for_each_entry(m, &ctx->mappers, link) {
		if (m->mm == mm)
			return 0;
	}
	m = kzalloc(sizeof(*m), GFP_KERNEL);
	if (!m) {
		nerin_log(
			"nerin_pcie Error: could not allocate memory for the mapping.\n");
		return -ENOMEM;
	}
	mmgrab(mm);
	ihold(inode);
	m->mm = mm;
	m->inode = inode;
	list_add(&m->link, &ctx->mappers);
	return 0;
}

static void forget_mappers(struct list_head *mappers)
{
	struct nerin_mapper *m;
	struct nerin_mapper *next;

	list_for_each_entry_safe(m, next, mappers, link) {
		list_del(&m->link);
		iput(m->inode);
		mmdrop(m->mm);
		kfree(m);
	}
}

/* Maps the file's DMA buffer, or the next buffer of its ring. The caller holds resourceMutex. */
static int map_resource(struct file *file, struct vm_area_struct *vma)
{
	struct nerin_file_context *ctx = file->private_data;
	struct nerin_resource *res = ctx->resource;
	unsigned long length = vma->vm_end - vma->vm_start;
	void *cpu;
	dma_addr_t bus;
	int result;

	if (!res) {
		nerin_log(
			"nerin_pcie Error: no resource allocated for mmap.\n");
		return -1;
	}
	if (res->kind == NERIN_RESOURCE_DMA_BUFFER) {
		if (!res->cpu) {
			nerin_log(
				"nerin_pcie Error: no contiguous memory to mmap.\n");
			return -1;
		}
		cpu = res->cpu;
		bus = res->bus;
	} else if (res->kind == NERIN_RESOURCE_PUSH_RING) {
		u32 position = res->mmap_position;

		if (position >= res->count) {
			nerin_log(
				"nerin_pcie Error: mmap called too many times\n");
			return -1;
		}
		if (!res->buffers[position].cpu) {
			nerin_log(
				"nerin_pcie Error: no contiguous memory on ARM to mmap.\n");
			return -1;
		}
		res->mmap_position = position + 1;
		cpu = res->buffers[position].cpu;
		bus = res->buffers[position].bus;
	} else {
		nerin_log(
			"nerin_pcie Error: undefined/disallowed access type.\n");
		return -1;
	}
	if (!nerin_mmap_span_ok(PAGE_ALIGN(res->size), vma->vm_pgoff, length)) {
		nerin_log(
			"nerin_pcie Error: too small/large a memory span was requested (%d bytes).\n",
			(int)res->size);
		return -1;
	}
	/* Remove must find this mapping to take it away before the memory is freed. */
	result = remember_mapper(ctx, vma->vm_mm, file_inode(file));
	if (result)
		return result;
	if (dma_mmap_coherent(&ctx->device->pdev->dev, vma, cpu, bus,
			      PAGE_ALIGN(res->size))) {
		nerin_log("nerin_pcie Error: remap_pfn_range failed.\n");
		return -EAGAIN;
	}
	return 0;
}

static int drv_conf_mmap(struct file *file, struct vm_area_struct *vma)
{
	struct nerin_file_context *ctx = file->private_data;
	struct nerin_pcie_device *dev = ctx->device;
	int result;

	result = nerin_enter(dev);
	if (result)
		return result;
	mutex_lock(&dev->resourceMutex);
	result = map_resource(file, vma);
	mutex_unlock(&dev->resourceMutex);
	nerin_leave(dev);
	return result;
}

static __poll_t poll_resource(struct file *file, struct nerin_file_context *ctx,
			      struct poll_table_struct *wait)
{
	struct nerin_resource *res = ctx->resource;
	struct nerin_async_push_slot *s;

	if (!res) {
		nerin_log(
			"nerin_pcie Error: no resource allocated for poll.\n");
		return (__poll_t)~0u;
	}
	if (res->kind != NERIN_RESOURCE_PUSH_RING) {
		nerin_log(
			"nerin_pcie Error: could not find resource to poll.\n");
		return 0;
	}
	s = &ctx->device->push[res->slot];
	poll_wait(file, &s->waitQ, wait);
	if (READ_ONCE(s->in_progress))
		return 0;
	smp_rmb();
	return EPOLLIN;
}

static __poll_t drv_conf_poll(struct file *file, struct poll_table_struct *wait)
{
	struct nerin_file_context *ctx = file->private_data;
	struct nerin_pcie_device *dev = ctx->device;
	__poll_t events;

	/* Every poller waits for the board to go as well: remove wakes this queue. */
	poll_wait(file, &dev->life_waitq, wait);
	if (nerin_enter(dev))
		return EPOLLERR | EPOLLHUP;
	events = poll_resource(file, ctx, wait);
	nerin_leave(dev);
	return events;
}

static int drv_conf_open(struct inode *inode, struct file *file)
{
	/* The cdev that the open came through holds the record, also once the board is gone. */
	struct nerin_pcie_device *dev =
		container_of(inode->i_cdev, struct nerin_pcie_device, cdev);
	struct nerin_file_context *ctx;
	int result;

	result = nerin_enter(dev);
	if (result)
		return result;
	ctx = kzalloc(sizeof(*ctx), GFP_KERNEL);
	if (!ctx) {
		nerin_leave(dev);
		nerin_log(
			"nerin_pcie Error: could not allocate file pointer.\n");
		return -ENOMEM;
	}
	ctx->device = dev;
	INIT_LIST_HEAD(&ctx->mappers);
	get_device(&dev->node);
	mutex_lock(&dev->resourceMutex);
	list_add(&ctx->link, &dev->files);
	mutex_unlock(&dev->resourceMutex);
	nerin_leave(dev);
	file->private_data = ctx;
	return 0;
}

static void wipe_dma_resource(struct nerin_pcie_device *dev,
			      struct nerin_resource *res)
{
	if (!mutex_is_locked(&dev->resourceMutex))
		nerin_log(
			"nerin_pcie Error: wipe_dma_resource - mutex must be locked!\n");
	if (res->cpu && res->engine_may_write)
		nerin_log(
			"nerin_pcie Error: DMA buffer stays allocated, the engine may still write to it.\n");
	else if (res->cpu)
		dma_free_coherent(&dev->pdev->dev, PAGE_ALIGN(res->size),
				  res->cpu, res->bus);
	list_del(&res->link);
	kfree(res);
}

static void wipe_asyncpush_resource(struct nerin_pcie_device *dev,
				    struct nerin_resource *res)
{
	bool keep;

	if (!mutex_is_locked(&dev->resourceMutex))
		nerin_log(
			"nerin_pcie Error: wipe_asyncpush_resource - mutex must be locked!\n");
	/* The engine writes into the ring by itself: it stops before the buffers go. */
	keep = async_push_stop(dev, res->slot) != 0;
	if (keep)
		nerin_log(
			"nerin_pcie Error: push ring stays allocated, the engine may still write to it.\n");
	free_push_buffers(dev, res, keep);
	dev->push[res->slot].in_use = 0;
	list_del(&res->link);
	kfree(res);
}

/* Frees one resource of a file. The caller holds resourceMutex. */
static void wipe_resource(struct nerin_pcie_device *dev,
			  struct nerin_resource *res)
{
	if (res->kind == NERIN_RESOURCE_REGISTER_WINDOW)
		wipe_bar_resource(&dev->resourceMutex, res);
	else if (res->kind == NERIN_RESOURCE_DMA_BUFFER)
		wipe_dma_resource(dev, res);
	else
		wipe_asyncpush_resource(dev, res);
}

static int drv_conf_close(struct inode *inode, struct file *file)
{
	struct nerin_file_context *ctx = file->private_data;
	struct nerin_pcie_device *dev = ctx->device;

	(void)inode;
	/* Also once the board is gone: remove has freed the resource then, and only the file's own
     * records and its reference are left. */
	down_read(&dev->life_lock);
	mutex_lock(&dev->resourceMutex);
	if (ctx->resource)
		wipe_resource(dev, ctx->resource);
	ctx->resource = NULL;
	list_del(&ctx->link);
	mutex_unlock(&dev->resourceMutex);
	up_read(&dev->life_lock);
	forget_mappers(&ctx->mappers);
	kfree(ctx);
	put_device(&dev->node);
	return 0;
}

void nerin_files_disconnect(struct nerin_pcie_device *dev,
			    struct list_head *mappers)
{
	struct nerin_file_context *ctx;

	down_write(&dev->life_lock);
	mutex_lock(&dev->resourceMutex);
	dev->gone = true;
	list_for_each_entry(ctx, &dev->files, link)
		list_splice_init(&ctx->mappers, mappers);
	mutex_unlock(&dev->resourceMutex);
	up_write(&dev->life_lock);
	wake_up_interruptible(&dev->life_waitq);
}

void nerin_files_unmap(struct list_head *mappers)
{
	struct nerin_mapper *m;

	list_for_each_entry(m, mappers, link) {
		/* An mmap that got past the check before the board went holds its mmap lock until its
         * mapping is linked into the inode's mappings, where unmap_mapping_range finds it. No
         * lock of the driver is held here: that mmap may wait for life_lock. */
		mmap_read_lock(m->mm);
		mmap_read_unlock(m->mm);
		unmap_mapping_range(m->inode->i_mapping, 0, 0, 1);
	}
	forget_mappers(mappers);
}

void nerin_files_release_resources(struct nerin_pcie_device *dev)
{
	struct nerin_file_context *ctx;
	struct nerin_resource *res;
	struct nerin_resource *next;
	int bar;

	mutex_lock(&dev->resourceMutex);
	/* The newest file first. */
	list_for_each_entry(ctx, &dev->files, link) {
		if (ctx->resource)
			wipe_resource(dev, ctx->resource);
		ctx->resource = NULL;
	}
	/* Left over only when two requests of one file raced: no file holds these. */
	list_for_each_entry_safe(res, next, &dev->push_rings, link)
		wipe_asyncpush_resource(dev, res);
	list_for_each_entry_safe(res, next, &dev->dma_buffers, link)
		wipe_dma_resource(dev, res);
	for (bar = 0; bar < NERIN_BAR_COUNT; bar++) {
		list_for_each_entry_safe(res, next, &dev->windows[bar], link)
			wipe_bar_resource(&dev->resourceMutex, res);
	}
	mutex_unlock(&dev->resourceMutex);
}

const struct file_operations drv_conf_fops = {
	.owner = THIS_MODULE,
	.open = drv_conf_open,
	.release = drv_conf_close,
	.unlocked_ioctl = drv_conf_ioctl,
	.mmap = drv_conf_mmap,
	.poll = drv_conf_poll,
};
