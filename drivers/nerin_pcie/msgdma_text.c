// SPDX-License-Identifier: GPL-2.0
/* Texts and commands of the mSGDMA diagnostics files. */

#include "msgdma_text.h"

#include "diag_file.h"

static const char *const disp_status_flags[] = {
	"busy",	   "desc_empty", "desc_full",  "resp_empty", "resp_full",
	"stopped", "resetting",	 "stop_error", "stop_early", "irq"
};
static const char *const disp_ctrl_flags[] = { "stop",	     "reset",
					       "stop_error", "stop_early",
					       "irq_mask",   "stop_desc" };
static const char *const pf_status_flags[] = { "irq" };
static const char *const pf_ctrl_flags[] = { "run", "poll", "reset", "irq_mask",
					     "park" };

enum text_form {
	FORM_FLAGS, /* "+name" or "-name" per bit */
	FORM_FIELD, /* a 16-bit field in decimal */
	FORM_HEX, /* the register in hexadecimal */
	FORM_NEXT, /* the prefetcher's 64-bit next pointer */
	FORM_CONFIG, /* both configuration registers */
};

/* What each file shows, and the most bytes that one read returns. */
static const struct text_source {
	bool prefetcher;
	u32 reg;
	enum text_form form;
	unsigned int low; /* FORM_FIELD: lowest bit */
	const char *const *flags;
	unsigned int flag_count;
	size_t cap;
} sources[MSGDMA_TEXT_COUNT] = {
	[MSGDMA_TEXT_DISP_STATUS] = { false, MSGDMA_DISP_STATUS, FORM_FLAGS, 0,
				      disp_status_flags,
				      ARRAY_SIZE(disp_status_flags), 200 },
	[MSGDMA_TEXT_DISP_CTRL] = { false, MSGDMA_DISP_CONTROL, FORM_FLAGS, 0,
				    disp_ctrl_flags,
				    ARRAY_SIZE(disp_ctrl_flags), 100 },
	[MSGDMA_TEXT_DISP_FILL_WR] = { false, MSGDMA_DISP_FILL_LEVEL,
				       FORM_FIELD, 16, NULL, 0, 8 },
	[MSGDMA_TEXT_DISP_FILL_RD] = { false, MSGDMA_DISP_FILL_LEVEL,
				       FORM_FIELD, 0, NULL, 0, 8 },
	[MSGDMA_TEXT_DISP_FILL_RESP] = { false, MSGDMA_DISP_RESP_FILL_LEVEL,
					 FORM_FIELD, 0, NULL, 0, 8 },
	[MSGDMA_TEXT_DISP_SEQNO_WR] = { false, MSGDMA_DISP_SEQUENCE, FORM_FIELD,
					16, NULL, 0, 8 },
	[MSGDMA_TEXT_DISP_SEQNO_RD] = { false, MSGDMA_DISP_SEQUENCE, FORM_FIELD,
					0, NULL, 0, 8 },
	[MSGDMA_TEXT_DISP_CONFIG] = { false, MSGDMA_DISP_CONFIG1, FORM_CONFIG,
				      0, NULL, 0, 300 },
	[MSGDMA_TEXT_DISP_VERSION] = { false, MSGDMA_DISP_VERSION, FORM_HEX, 0,
				       NULL, 0, 8 },
	[MSGDMA_TEXT_PF_STATUS] = { true, MSGDMA_PF_STATUS, FORM_FLAGS, 0,
				    pf_status_flags,
				    ARRAY_SIZE(pf_status_flags), 32 },
	[MSGDMA_TEXT_PF_CTRL] = { true, MSGDMA_PF_CONTROL, FORM_FLAGS, 0,
				  pf_ctrl_flags, ARRAY_SIZE(pf_ctrl_flags),
				  100 },
	[MSGDMA_TEXT_PF_NEXT] = { true, MSGDMA_PF_NEXT_LO, FORM_NEXT, 0, NULL,
				  0, 32 },
	[MSGDMA_TEXT_PF_POLLFREQ] = { true, MSGDMA_PF_POLL_FREQ, FORM_FIELD, 0,
				      NULL, 0, 32 },
};

size_t msgdma_text_cap(enum msgdma_text kind)
{
	return sources[kind].cap;
}

static u32 field(u32 value, unsigned int low, unsigned int width)
{
	return (value >> low) & ((1u << width) - 1);
}

static void format_flags(char *out, size_t size, u32 value,
			 const char *const *names, unsigned int count)
{
	size_t used = 0;
	unsigned int i;

	out[0] = '\0';
	for (i = 0; i < count && used < size; i++)
		used += snprintf(out + used, size - used, "%s%s%s",
				 diag_flag(value, i), names[i],
				 i + 1 < count ? " " : "\n");
}

static void format_config(const struct msgdma_engine *e, char *out, size_t size)
{
	u32 c1 = msgdma_disp_read(e, MSGDMA_DISP_CONFIG1);
	u32 c2 = msgdma_disp_read(e, MSGDMA_DISP_CONFIG2);

	snprintf(
		out, size,
		"%sburst %sburst_wrap %schannel(%u), data_fifo_depth %u, data_width %u, desc_fifo_depth %u,\n"
		"dma_mode %u, %senhanced, %serror(%u), max_burst %u, max_bytes %u, %sstride(%hu)\n"
		"%spacket %sprefetcher %sprog_burst, resp_port %hu, xfer_type %hu\n",
		diag_flag(c1, 0), diag_flag(c1, 1), diag_flag(c1, 2),
		field(c1, 3, 3), field(c1, 6, 4), field(c1, 10, 3),
		field(c1, 13, 3), field(c1, 16, 2), diag_flag(c1, 18),
		diag_flag(c1, 19), field(c1, 20, 3), field(c1, 23, 4),
		field(c1, 27, 5), diag_flag(c2, 0),
		(unsigned short)field(c2, 1, 15), diag_flag(c2, 16),
		diag_flag(c2, 17), diag_flag(c2, 18),
		(unsigned short)field(c2, 19, 2),
		(unsigned short)field(c2, 21, 2));
}

void msgdma_format_text(const struct msgdma_engine *e, enum msgdma_text kind,
			char *out, size_t size)
{
	const struct text_source *source = &sources[kind];
	u32 value = source->prefetcher ? msgdma_pf_read(e, source->reg) :
					 msgdma_disp_read(e, source->reg);

	switch (source->form) {
	case FORM_FLAGS:
		format_flags(out, size, value, source->flags,
			     source->flag_count);
		break;
	case FORM_FIELD:
		snprintf(out, size, "%hu\n",
			 (unsigned short)field(value, source->low, 16));
		break;
	case FORM_HEX:
		snprintf(out, size, "0x%x\n", value);
		break;
	case FORM_NEXT:
		snprintf(out, size, "0x%llx\n",
			 (unsigned long long)msgdma_pf_read(e,
							    MSGDMA_PF_NEXT_HI)
					 << 32 |
				 value);
		break;
	case FORM_CONFIG:
		format_config(e, out, size);
		break;
	}
}

static void disp_set(const struct msgdma_engine *e, u32 bit)
{
	msgdma_disp_write(e, MSGDMA_DISP_CONTROL,
			  msgdma_disp_read(e, MSGDMA_DISP_CONTROL) | bit);
}

int msgdma_reset_command(const struct msgdma_engine *e, char command)
{
	int result;
	u32 control;

	switch (command) {
	case '1':
		result = msgdma_stop(e);
		if (result)
			nerin_log("failed to stop DMA engine: %d (timeout?)\n",
				  result);
		return result;
	case '2':
		disp_set(e, MSGDMA_DCTRL_STOP_DESCRIPTORS);
		break;
	case '3':
		disp_set(e, MSGDMA_DCTRL_STOP);
		break;
	case '4':
		control = msgdma_pf_read(e, MSGDMA_PF_CONTROL);
		if (control & MSGDMA_PCTRL_POLL_EN)
			msgdma_pf_write(e, MSGDMA_PF_CONTROL,
					control & ~MSGDMA_PCTRL_POLL_EN);
		break;
	case '5':
		msgdma_pf_write(e, MSGDMA_PF_CONTROL,
				msgdma_pf_read(e, MSGDMA_PF_CONTROL) |
					MSGDMA_PCTRL_RESET);
		break;
	case '6':
		disp_set(e, MSGDMA_DCTRL_RESET);
		break;
	case '7':
		msgdma_clearint(e);
		break;
	default:
		nerin_log("unknown reset request type %u. doing nothing\n",
			  (unsigned int)(unsigned char)command - 0x30);
		break;
	}
	return 0;
}
