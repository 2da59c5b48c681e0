#pragma once
/* The texts of an mSGDMA engine's diagnostics files and the commands of its "reset" file. */

#include "msgdma.h"

enum msgdma_text {
	MSGDMA_TEXT_DISP_STATUS,
	MSGDMA_TEXT_DISP_CTRL,
	MSGDMA_TEXT_DISP_FILL_WR,
	MSGDMA_TEXT_DISP_FILL_RD,
	MSGDMA_TEXT_DISP_FILL_RESP,
	MSGDMA_TEXT_DISP_SEQNO_WR,
	MSGDMA_TEXT_DISP_SEQNO_RD,
	MSGDMA_TEXT_DISP_CONFIG,
	MSGDMA_TEXT_DISP_VERSION,
	MSGDMA_TEXT_PF_STATUS,
	MSGDMA_TEXT_PF_CTRL,
	MSGDMA_TEXT_PF_NEXT,
	MSGDMA_TEXT_PF_POLLFREQ,
	MSGDMA_TEXT_COUNT
};

/* Room for the longest text. */
#define MSGDMA_TEXT_MAX_BYTES 320

/* Formats the engine's current register values for one file into out (size bytes, always
 * terminated). */
void msgdma_format_text(const struct msgdma_engine *engine,
			enum msgdma_text kind, char *out, size_t size);
/* The most bytes that one read of the file returns. */
size_t msgdma_text_cap(enum msgdma_text kind);

/* Runs one command of the "reset" file, selected by its first character: 0, or the failure of
 * a stop ('1'). Unknown characters are logged and do nothing. */
int msgdma_reset_command(const struct msgdma_engine *engine, char command);
