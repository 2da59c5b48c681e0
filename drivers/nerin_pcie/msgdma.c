// SPDX-License-Identifier: GPL-2.0
/* Descriptor layout, start, stop and the status tests of the mSGDMA engines. */

#include "msgdma.h"

static void set_next(struct msgdma_descriptor *desc, dma_addr_t next)
{
	desc->next_lo = lower_32_bits(next);
	desc->next_hi = upper_32_bits(next);
}

static void set_defaults(struct msgdma_descriptor *desc, u16 sequence)
{
	desc->sequence = sequence;
	desc->read_burst = 1;
	desc->write_burst = 1;
	desc->read_stride = 1;
	desc->write_stride = 1;
}

void msgdma_layout_list(struct msgdma_descriptor *cpu, u16 n, dma_addr_t bus)
{
	u16 i;

	for (i = 0; i < n; i++) {
		set_next(&cpu[i],
			 bus + (dma_addr_t)(i + 1) * MSGDMA_DESCRIPTOR_BYTES);
		cpu[i].control |= MSGDMA_CTRL_OWNED_BY_HW;
		if (i + 1 < n)
			cpu[i].control |= MSGDMA_CTRL_EARLY_DONE;
		else
			cpu[i].control &= ~MSGDMA_CTRL_EARLY_DONE;
		set_defaults(&cpu[i], i);
	}
	cpu[n].control &= ~MSGDMA_CTRL_OWNED_BY_HW;
	set_next(&cpu[n], 0);
	set_defaults(&cpu[n], n);
}

void msgdma_layout_ring(struct msgdma_descriptor *cpu, u16 n, dma_addr_t bus)
{
	u16 i;

	for (i = 0; i < n; i++) {
		dma_addr_t next =
			i + 1 < n ? bus + (dma_addr_t)(i + 1) *
						    MSGDMA_DESCRIPTOR_BYTES :
				    bus;

		set_next(&cpu[i], next);
		cpu[i].control |= MSGDMA_CTRL_OWNED_BY_HW |
				  MSGDMA_CTRL_EARLY_DONE;
		set_defaults(&cpu[i], i);
	}
}

struct msgdma_descriptor *msgdma_list_next(struct msgdma_descriptor *desc)
{
	return desc + 1;
}

bool msgdma_list_is_term(const struct msgdma_descriptor *desc)
{
	return !(READ_ONCE(desc->control) & MSGDMA_CTRL_OWNED_BY_HW) &&
	       desc->next_lo == 0 && desc->next_hi == 0;
}

bool msgdma_list_is_last(const struct msgdma_descriptor *desc)
{
	return msgdma_list_is_term(desc + 1);
}

int msgdma_start(const struct msgdma_engine *engine, dma_addr_t bus,
		 u16 poll_freq)
{
	u32 control = MSGDMA_PCTRL_RUN | MSGDMA_PCTRL_GLOBAL_IRQ;

	msgdma_clearint(engine);
	/* Stop on error; the dispatcher's own interrupt stays masked, the prefetcher raises it. */
	msgdma_disp_write(engine, MSGDMA_DISP_CONTROL,
			  MSGDMA_DCTRL_STOP_ON_ERROR);
	msgdma_pf_write(engine, MSGDMA_PF_NEXT_LO, lower_32_bits(bus));
	msgdma_pf_write(engine, MSGDMA_PF_NEXT_HI, upper_32_bits(bus));
	if (poll_freq) {
		msgdma_pf_write(engine, MSGDMA_PF_POLL_FREQ, poll_freq);
		control |= MSGDMA_PCTRL_POLL_EN;
	}
	msgdma_pf_write(engine, MSGDMA_PF_CONTROL, control);
	return 0;
}

/* Stops a busy dispatcher (1 ms sleeps), then resets it (1 ms busy waits): 0, -1 when it never
 * stopped, -2 when the reset never completed. */
static int dispatcher_stop_and_reset(const struct msgdma_engine *engine)
{
	int tries;

	if (msgdma_disp_read(engine, MSGDMA_DISP_STATUS) & MSGDMA_STATUS_BUSY) {
		msgdma_disp_write(engine, MSGDMA_DISP_CONTROL,
				  msgdma_disp_read(engine,
						   MSGDMA_DISP_CONTROL) |
					  MSGDMA_DCTRL_STOP);
		for (tries = 0;; tries++) {
			if (tries == MSGDMA_WAIT_TRIES)
				return -1;
			msleep(1);
			if (msgdma_disp_read(engine, MSGDMA_DISP_STATUS) &
			    MSGDMA_STATUS_STOPPED)
				break;
		}
	}
	msgdma_disp_write(engine, MSGDMA_DISP_CONTROL,
			  msgdma_disp_read(engine, MSGDMA_DISP_CONTROL) |
				  MSGDMA_DCTRL_RESET);
	for (tries = 0;; tries++) {
		if (tries == MSGDMA_WAIT_TRIES)
			return -2;
		mdelay(1);
		if (!(msgdma_disp_read(engine, MSGDMA_DISP_STATUS) &
		      MSGDMA_STATUS_RESETTING))
			return 0;
	}
}

static bool prefetcher_reset(const struct msgdma_engine *engine)
{
	int tries;

	msgdma_pf_write(engine, MSGDMA_PF_CONTROL,
			msgdma_pf_read(engine, MSGDMA_PF_CONTROL) |
				MSGDMA_PCTRL_RESET);
	for (tries = 0; tries < MSGDMA_WAIT_TRIES; tries++) {
		mdelay(1);
		if (!(msgdma_pf_read(engine, MSGDMA_PF_CONTROL) &
		      MSGDMA_PCTRL_RESET))
			return true;
	}
	return false;
}

int msgdma_stop(const struct msgdma_engine *engine)
{
	int result;

	if (engine->prefetcher) {
		u32 control = msgdma_pf_read(engine, MSGDMA_PF_CONTROL);

		if (control & MSGDMA_PCTRL_POLL_EN)
			msgdma_pf_write(engine, MSGDMA_PF_CONTROL,
					control & ~MSGDMA_PCTRL_POLL_EN);
		if (!prefetcher_reset(engine)) {
			/* The prefetcher may be waiting on a dispatcher that is still busy: stop that
             * first, then look at the prefetcher once more. */
			result = dispatcher_stop_and_reset(engine);
			if (result)
				return result - 5;
			if (msgdma_pf_read(engine, MSGDMA_PF_CONTROL) &
			    MSGDMA_PCTRL_RESET)
				return MSGDMA_STOP_PREFETCHER_STUCK;
		}
	}
	result = dispatcher_stop_and_reset(engine);
	return result ? result - 10 : 0;
}

void msgdma_dispatcher_reset(const struct msgdma_engine *engine)
{
	msgdma_disp_write(engine, MSGDMA_DISP_CONTROL,
			  msgdma_disp_read(engine, MSGDMA_DISP_CONTROL) |
				  MSGDMA_DCTRL_RESET);
}

int msgdma_busy(const struct msgdma_engine *engine)
{
	return !!(msgdma_disp_read(engine, MSGDMA_DISP_STATUS) &
		  MSGDMA_STATUS_BUSY);
}

int msgdma_stopped(const struct msgdma_engine *engine)
{
	return !!(msgdma_disp_read(engine, MSGDMA_DISP_STATUS) &
		  MSGDMA_STATUS_STOPPED);
}

int msgdma_stopped_on_error(const struct msgdma_engine *engine)
{
	const u32 both = MSGDMA_STATUS_STOPPED | MSGDMA_STATUS_STOPPED_ON_ERROR;

	return (msgdma_disp_read(engine, MSGDMA_DISP_STATUS) & both) == both;
}

int msgdma_irq(const struct msgdma_engine *engine)
{
	return !!(msgdma_pf_read(engine, MSGDMA_PF_STATUS) &
		  MSGDMA_PSTATUS_IRQ);
}

void msgdma_clearint(const struct msgdma_engine *engine)
{
	if (engine->prefetcher)
		msgdma_pf_write(engine, MSGDMA_PF_STATUS, MSGDMA_PSTATUS_IRQ);
	else
		msgdma_disp_write(engine, MSGDMA_DISP_STATUS,
				  MSGDMA_STATUS_IRQ);
}

int msgdma_exist(const struct msgdma_engine *engine)
{
	if (!engine->dispatcher)
		return 0;
	if ((msgdma_disp_read(engine, MSGDMA_DISP_VERSION) & 0xFFFF) !=
	    MSGDMA_VERSION_ID)
		return 0;
	if (msgdma_disp_read(engine, MSGDMA_DISP_CONFIG2) &
	    MSGDMA_CONFIG2_PREFETCHER)
		return engine->prefetcher != 0;
	return 1;
}
