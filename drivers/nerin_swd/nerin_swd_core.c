// SPDX-License-Identifier: GPL-2.0
/*
 * The serial-wire debug module: its platform driver and device, the choice
 * of the processor's back-end, and the device node with its two requests.
 */

#include "nerin_swd.h"

static const struct nerinswd_backend *const nerinswd_backends[] = {
	&nerinswd_kabini,
	&nerinswd_steppe_eagle,
	&nerinswd_banded_kestrel,
};

const struct nerinswd_backend *nerinswd_backend_for(u8 vendor, u8 family,
						    u8 model)
{
	unsigned int i;

	if (vendor != X86_VENDOR_AMD)
		return NULL;
	for (i = 0; i < ARRAY_SIZE(nerinswd_backends); i++) {
		if (nerinswd_backends[i]->family == family &&
		    nerinswd_backends[i]->model == model)
			return nerinswd_backends[i];
	}
	return NULL;
}

static int nerinswd_open(struct inode *inode, struct file *file)
{
	file->private_data =
		container_of(inode->i_cdev, struct nerinswd_device, cdev);
	return 0;
}

static int nerinswd_close(struct inode *inode, struct file *file)
{
	(void)inode;
	(void)file;
	return 0;
}

/* Without a back-end there are no pins to drive: every request is refused,
 * and the first refusal says why. */
static long refuse_without_backend(struct nerinswd_device *swd)
{
	mutex_lock(&swd->lock);
	if (!swd->refusal_logged) {
		nerinswd_log(
			"nerin-swd Error: no GPIO back-end for processor family 0x%x model 0x%x, requests refused.\n",
			boot_cpu_data.x86, boot_cpu_data.x86_model);
		swd->refusal_logged = true;
	}
	mutex_unlock(&swd->lock);
	return -ENODEV;
}

static long nerinswd_ioctl(struct file *file, unsigned int cmd,
			   unsigned long arg)
{
	struct nerinswd_device *swd = file->private_data;
	void __user *user = (void __user *)arg;
	union {
		struct nerin_swd_transfer transfer;
		struct nerin_swd_turnaround turnaround;
	} request;
	unsigned long left;
	size_t size;
	long result = 0;

	if (!swd->backend)
		return refuse_without_backend(swd);
	if (_IOC_TYPE(cmd) != NERIN_SWD_IOC_MAGIC) {
		nerinswd_log("nerin-swd Error: magic number not correct.\n");
		return -ENOTTY;
	}
	if (cmd == NERIN_SWD_IOC_TRANSFER) {
		size = sizeof(request.transfer);
	} else if (cmd == NERIN_SWD_IOC_TURNAROUND) {
		size = sizeof(request.turnaround);
	} else {
		nerinswd_log("nerin-swd cmd %d unknown\n", (int)cmd);
		return -EINVAL;
	}
	left = copy_from_user(&request, user, size);
	if (left) {
		nerinswd_log(
			"nerin-swd Error: some bytes could not be copied from user (returned %d).\n",
			(int)left);
		return -EFAULT;
	}

	/* One request's pin sequence at a time; no user copy under the lock. */
	if (mutex_lock_interruptible(&swd->lock))
		return -ERESTARTSYS;
	if (cmd == NERIN_SWD_IOC_TRANSFER)
		result = nerinswd_transfer(&swd->pins, &request.transfer);
	else
		nerinswd_turnaround(&swd->pins, &request.turnaround);
	mutex_unlock(&swd->lock);

	if (result || cmd != NERIN_SWD_IOC_TRANSFER ||
	    request.transfer.mode == NERIN_SWD_MODE_WRITE)
		return result;
	left = copy_to_user(user, &request, size);
	if (left) {
		nerinswd_log(
			"nerin-swd Error: some bytes could not be copied to user (returned %d).\n",
			(int)left);
		return -EFAULT;
	}
	return 0;
}

static const struct file_operations nerinswd_fops = {
	.owner = THIS_MODULE,
	.open = nerinswd_open,
	.release = nerinswd_close,
	.unlocked_ioctl = nerinswd_ioctl,
};

#if LINUX_VERSION_CODE >= KERNEL_VERSION(6, 2, 0)
static char *nerinswd_devnode(const struct device *dev, umode_t *mode)
#else
static char *nerinswd_devnode(struct device *dev, umode_t *mode)
#endif
{
	(void)dev;
	/* The node drives chipset pins and the microcontrollers' debug
	 * ports: it is for its owner only. */
	if (mode)
		*mode = 0600;
	return NULL;
}

static int nerinswd_probe(struct platform_device *pdev)
{
	struct nerinswd_device *swd;
	int result;

	swd = kzalloc(sizeof(*swd), GFP_KERNEL);
	if (!swd) {
		nerinswd_log(
			"nerin-swd Error: could not allocate memory for device structure.\n");
		return -ENOMEM;
	}
	swd->pdev = pdev;
	mutex_init(&swd->lock);
	platform_set_drvdata(pdev, swd);

	if (alloc_chrdev_region(&swd->devt, 0, 1, NERINSWD_NAME)) {
		nerinswd_log(
			"nerin-swd Error: alloc_chrdev_region failed for configuration device node.\n");
		goto free_record;
	}
	swd->backend = nerinswd_backend_for(boot_cpu_data.x86_vendor,
					    boot_cpu_data.x86,
					    boot_cpu_data.x86_model);
	if (swd->backend && swd->backend->setup(swd))
		goto release_devt;

	cdev_init(&swd->cdev, &nerinswd_fops);
	swd->cdev.owner = THIS_MODULE;
	result = cdev_add(&swd->cdev, swd->devt, 1);
	if (result) {
		nerinswd_log("nerin-swd Error: code %d. Couldn't add device.\n",
			     result);
		goto release_backend;
	}
#if LINUX_VERSION_CODE >= KERNEL_VERSION(6, 4, 0)
	swd->class = class_create(NERINSWD_NAME);
#else
	swd->class = class_create(THIS_MODULE, NERINSWD_NAME);
#endif
	if (IS_ERR(swd->class)) {
		nerinswd_log("nerin-swd Error: class_create failed.\n");
		goto delete_cdev;
	}
	swd->class->devnode = nerinswd_devnode;
	swd->node = device_create(swd->class, &pdev->dev, swd->devt, swd,
				  NERINSWD_NAME);
	if (IS_ERR(swd->node)) {
		nerinswd_log("nerin-swd Error: device_create failed.\n");
		goto destroy_class;
	}
	return 0;

destroy_class:
	class_destroy(swd->class);
delete_cdev:
	cdev_del(&swd->cdev);
release_backend:
	if (swd->backend)
		swd->backend->release(swd);
release_devt:
	unregister_chrdev_region(swd->devt, 1);
free_record:
	platform_set_drvdata(pdev, NULL);
	kfree(swd);
	return -ENODEV;
}

/* Undoes probe in reverse. No file of the node is open here: an open file
 * holds the module, and the driver offers no unbind. */
static int nerinswd_remove(struct platform_device *pdev)
{
	struct nerinswd_device *swd = platform_get_drvdata(pdev);

	device_destroy(swd->class, swd->devt);
	class_destroy(swd->class);
	cdev_del(&swd->cdev);
	if (swd->backend)
		swd->backend->release(swd);
	unregister_chrdev_region(swd->devt, 1);
	kfree(swd);
	return 0;
}

static struct platform_driver nerinswd_driver = {
	.probe = nerinswd_probe,
	.remove = nerinswd_remove,
	.driver = {
		.name = NERINSWD_DRIVER_NAME,
		/* An unbind through sysfs would free the record under an
		 * open file. */
		.suppress_bind_attrs = true,
	},
};

static struct platform_device *nerinswd_pdev;

static int __init nerinswd_init(void)
{
	int result;

	nerinswd_log("nerin-swd NERIN SWD Driver v%s\n", NERINSWD_VERSION);
	result = platform_driver_register(&nerinswd_driver);
	if (result) {
		nerinswd_log(
			"nerin-swd Error: platform driver register ret %d.\n",
			result);
		return result;
	}
	nerinswd_pdev = platform_device_register_simple(
		NERINSWD_DRIVER_NAME, PLATFORM_DEVID_NONE, NULL, 0);
	if (IS_ERR(nerinswd_pdev)) {
		result = PTR_ERR(nerinswd_pdev);
		nerinswd_log(
			"nerin-swd Error: platform device register ret %d.\n",
			result);
		platform_driver_unregister(&nerinswd_driver);
		return result;
	}
	return 0;
}

static void __exit nerinswd_exit(void)
{
	platform_device_unregister(nerinswd_pdev);
	platform_driver_unregister(&nerinswd_driver);
}

module_init(nerinswd_init);
module_exit(nerinswd_exit);

MODULE_LICENSE("GPL");
MODULE_DESCRIPTION("Bitbanged SWD platform library");
