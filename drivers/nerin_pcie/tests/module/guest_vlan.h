#pragma once
/*
 * The panel network's VLAN interfaces in the guest's kernel, which has 8021q: a dummy device
 * stands in for "nerin0" (the stand-in board has no DMA images, so the driver makes no network
 * device), and the "ip link" command lines that the hardware code runs for each product type
 * (the file /vlan_commands, written by the host) are carried out with the kernel's VLAN, name,
 * address and flag requests. "tc" lines are passed over: the token-bucket filters are tested on
 * the host, whose kernel has them.
 */

void vlan_checks(void);
