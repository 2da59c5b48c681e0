#pragma once
/*
 * Diagnostics of the four serial transceivers in BAR 3 (transceiver i at i x 0x1000): their
 * receive equaliser (CTLE, VGA, DFE), adaptation, loopback, the adapted values and the eye and
 * bathtub measurement of the on-die instrument (ODI), under "xcvr/xcvr0" to "xcvr/xcvr3".
 *
 * Many reads write select registers before they read, so every request, read and picture of one
 * transceiver runs under its lock. Waits for the configuration bus are bounded (a request that
 * outlasts the bound fails with -EIO); the eye measurement sleeps between its polls, is bounded as
 * a whole and ends at a fatal signal, leaving no valid data behind.
 */

#include "diag_file.h"
#include "nerin_kernel.h"

#define XCVR_COUNT 4
#define XCVR_STRIDE 0x1000
/* Bytes of BAR 3 that the four transceivers' files reach. */
#define XCVR_BAR_BYTES (3 * XCVR_STRIDE + 0xB88)

#define XCVR_DFE_TAPS 11
#define XCVR_TAP_CODE(tap) (29 + (tap)) /* taps 1 to 11: codes 30 to 40 */

#define XCVR_ODI_ROWS 32
#define XCVR_ODI_COLUMNS 64
#define XCVR_ODI_PHASES 128

/* The equaliser settings as last read, and what the next CTLE write applies. */
struct xcvr_ctle_settings {
	u32 stages; /* 0: four-stage ("S4"), 1: one-stage ("S1") */
	u32 dc_gain; /* 12-bit DC gain of the four-stage setting */
	u8 s1_ac_gain; /* 0-15 */
	u8 s4_ac_gain; /* 0-28 */
	u8 vga; /* 0-7 */
	u32 s4_eq_bw; /* 0-1 */
	u32 s1_eq_bw; /* 0-3 */
	u32 vga_bw; /* 0-3 */
};

struct xcvr_odi_cell {
	u16 errors;
	u16 bits;
};

/* One eye measurement: the upper half (vertical offsets 0x80 + 4 x row) and the lower half
 * (offsets 4 x row), each 32 rows of 64 columns (phase steps of the scan), and its results. */
struct xcvr_odi_data {
	struct xcvr_odi_cell upper[XCVR_ODI_ROWS][XCVR_ODI_COLUMNS];
	struct xcvr_odi_cell lower[XCVR_ODI_ROWS][XCVR_ODI_COLUMNS];
	u16 area;
	u16 area10;
	u8 width;
	u8 height;
};

struct xcvr_instance {
	void __iomem *base;
	u32 offset;
	struct xcvr_ctle_settings ctle;
	struct xcvr_odi_data
		*odi_data; /* from the first measurement request on */
	u8 odi_valid; /* odi_data holds a finished measurement */
	u16 meas_area;
	u16 meas_area10;
	u8 meas_width;
	u8 meas_height;
	struct mutex
		lock; /* every request, read and picture of this transceiver */
};

/* ODI parameters of every transceiver: the threshold (low three bits used, 0 at first) and the
 * bandwidth (low two bits used, 2 at first). */
extern u8 g_xcvr_odi_threshold;
extern u8 g_xcvr_odi_bw;

/* Phase codes in scan order. */
extern const u8 xcvr_horiz_lookup[XCVR_ODI_PHASES];

extern const struct named_map_entry xcvr_loopback_mode_names[];
extern const struct named_map_entry xcvr_ctle_mode_names[];
extern const struct named_map_entry xcvr_dfe_mode_names[];
extern const struct named_map_entry xcvr_ctle_stages_names[];
extern const struct named_map_entry xcvr_dc_gain_names[];
extern const struct named_map_entry xcvr_ctle_eq_bw_s4_names[];
extern const struct named_map_entry xcvr_ctle_eq_bw_s1_names[];
extern const struct named_map_entry xcvr_ctle_vga_bw_names[];

/* Sets the window up (once, before the files exist). */
void xcvr_instance_init(struct xcvr_instance *x, void __iomem *base,
			u32 offset);
/* Frees the measurement; after the files are gone. */
void xcvr_instance_release(struct xcvr_instance *x);
/* Creates the directory name under parent with the transceiver's files. */
void xcvr_debugfs_init(struct list_head *files, struct dentry *parent,
		       const char *name, struct xcvr_instance *x);

/* Register access; the caller holds x->lock. */
void xcvr_rmw(struct xcvr_instance *x, u32 offset, u32 mask, u32 value);

/* Loopback modes: 1 normal, 2 serial, 3 reverse serial. */
u32 xcvr_get_loopback_mode(struct xcvr_instance *x);
void xcvr_set_loopback_mode(struct xcvr_instance *x, u32 mode);
/* Refreshes x->ctle from the hardware; applies the whole of x->ctle. */
void xcvr_get_ctle(struct xcvr_instance *x);
void xcvr_set_ctle(struct xcvr_instance *x);
void xcvr_get_ctle_dfe_mode(struct xcvr_instance *x, u32 *ctle, u32 *dfe);
void xcvr_set_ctle_dfe_mode(struct xcvr_instance *x, u32 ctle, u32 dfe);
/* Mode 3 adapts once for 10 ms, mode 4 keeps adapting. */
int xcvr_trigger_adaptation(struct xcvr_instance *x, u32 mode);
int xcvr_read_adp_ctle_acg(struct xcvr_instance *x);
int xcvr_read_adp_ctle_vga(struct xcvr_instance *x);
int xcvr_read_adp_ctle_vref(struct xcvr_instance *x);
/* Tap values; 0 for a code outside 30 to 40. The reads through the readback select fail with
 * -EIO when the configuration bus stays busy (*value is then 0). */
int xcvr_read_adp_dfe_tap(struct xcvr_instance *x, u32 tap_code, int *value);
int xcvr_read_dfe_tap(struct xcvr_instance *x, u32 tap_code, int *value);
int xcvr_read_dfe_tap_bp(struct xcvr_instance *x, u32 tap_code);
void xcvr_set_dfe_tap_bp(struct xcvr_instance *x, u32 tap_code, int value);
/* The signed value of a tap's register format; 0 for a code outside 30 to 40. */
int xcvr_unpack_tap(u32 tap_code, u32 reg);
/* The register bits of a value (its low 8 bits taken as a signed byte) and their mask. */
u32 xcvr_pack_tap(u32 tap_code, int value, u32 *mask);

/* One eye measurement into data (zeroed by the caller): 0, -ETIMEDOUT when the instrument does
 * not answer within the measurement's bound, -EINTR at a fatal signal. */
int xcvr_run_odi_singleshot(struct xcvr_instance *x, struct xcvr_odi_data *data,
			    u8 threshold, u8 bw);

/* The pictures of a measurement, whole (no terminating zero): XCVR_EYE_BYTES and
 * XCVR_BATH_BYTES. */
#define XCVR_EYE_BYTES (2 * XCVR_ODI_ROWS * (XCVR_ODI_COLUMNS + 1) + 1)
#define XCVR_BATH_LINES 13
#define XCVR_BATH_BYTES (XCVR_BATH_LINES * (XCVR_ODI_COLUMNS + 1) + 1)
void xcvr_render_eye(const struct xcvr_odi_data *data, char *out);
void xcvr_render_bath(const struct xcvr_odi_data *data, char *out);
