#pragma once
/*
 * The serial-wire debug module in the emulated machine. swd_load loads it
 * first, so that it stays loaded while the FPGA board module is checked;
 * swd_checks then checks its node for the back-end the boot expects
 * ("steppe-eagle", "none" or "kabini", from NERIN_SWD_BACKEND on the kernel
 * command line) and unloads it.
 */

void swd_load(void);
void swd_checks(const char *backend);
