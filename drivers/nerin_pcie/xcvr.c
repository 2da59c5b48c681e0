// SPDX-License-Identifier: GPL-2.0
/* Transceiver register sequences: loopback, equaliser, adaptation, tap values, the eye
 * measurement of the on-die instrument and its pictures. */

#include "xcvr_debugfs.h"

/* Registers, by byte offset in a transceiver's window. */
#define XCVR_BUS_REQUEST 0x000
#define XCVR_ODI_COUNT_CLEAR 0x464
#define XCVR_DC_GAIN_LOW 0x468
#define XCVR_CTLE_STAGES 0x46C
#define XCVR_DC_GAIN_HIGH 0x470
#define XCVR_LOOPBACK_474 0x474
#define XCVR_BANDWIDTHS 0x47C
// The low four bits are the enables that xcvr_set_ctle_dfe_mode writes; bit 1 is the one that
// xcvr_get_ctle_dfe_mode tests to see whether the DFE is on.
#define XCVR_DFE_ENABLES 0x48C
#define XCVR_MODE_DONE 0x490
#define XCVR_DFE_READBACK_TAP 0x4C0
#define XCVR_REVERSE_LOOPBACK 0x4C8
#define XCVR_LOOPBACK_4DC 0x4DC
#define XCVR_LINE_LOOPBACK 0x4F0
#define XCVR_LOOPBACK_508 0x508
#define XCVR_ODI_VERTICAL 0x50C
#define XCVR_ODI_SETUP 0x510
#define XCVR_ODI_PHASE 0x514
#define XCVR_TRIGGERED 0x520
#define XCVR_ADAPT_START 0x524
#define XCVR_MODE_52C 0x52C
#define XCVR_TEST_BUS_SELECT 0x530
#define XCVR_DFE_HOLD 0x534
#define XCVR_MANUAL_TAP_1 0x53C /* taps 1 to 7 */
#define XCVR_MANUAL_TAP_8 0x55C /* taps 8 to 11 */
#define XCVR_ADAPT_HOLD 0x56C
#define XCVR_CTLE_MANUAL_578 0x578
#define XCVR_VGA_GAIN 0x580
#define XCVR_CTLE_MODE_58C 0x58C
#define XCVR_S1_AC_GAIN 0x598
#define XCVR_S4_AC_GAIN 0x59C
#define XCVR_ODI_THRESHOLD 0x5A0
#define XCVR_ODI_STROBE 0x5A4
// Written both by the tap readers (bits 1 to 4) and by the measurement setup (bits 0 and 2 to 4),
// so a tap read must not run in the middle of a measurement.
#define XCVR_READBACK_SELECT 0x5C4
#define XCVR_DFE_READBACK 0x5D8
#define XCVR_TEST_BUS 0x5DC
#define XCVR_BUS_STATUS 0xA04
#define XCVR_SERIAL_LOOPBACK 0xB84

#define XCVR_BUS_BUSY BIT(2)

/* Test-bus selects. */
#define XCVR_TB_ADAPTED_CTLE 27
#define XCVR_TB_ADAPTED_VREF 28
#define XCVR_TB_BITS_LOW 41
#define XCVR_TB_BITS_HIGH 42
#define XCVR_TB_ERRORS_LOW 43
#define XCVR_TB_ERRORS_HIGH 44
#define XCVR_TB_ODI_STATUS 45
#define XCVR_ODI_READY BIT(1)

/* Bounds of the waits. The configuration bus settles within microseconds: 10 ms of 1 us polls.
 * An error count may take a while; it is polled at 10 to 20 us sleeps, each count at most
 * XCVR_ODI_COUNT_POLLS times and the whole measurement (4,352 counts) at most
 * XCVR_ODI_MEASUREMENT_POLLS times. */
#define XCVR_SETTLE_POLLS 10000
#define XCVR_ODI_COUNT_POLLS 50000
#define XCVR_ODI_MEASUREMENT_POLLS 500000
// Stored as if it were a count. A cell with this value is never taken as open: bits / 10 is at
// most 6,553, so the cell enters neither area, and xcvr_eye_cell draws it blank.
#define XCVR_ODI_TIMEOUT_ERRORS 0xFFFF

u8 g_xcvr_odi_threshold;
u8 g_xcvr_odi_bw = 2;

// Maps a phase step (the index) to the code written into the 7-bit field of XCVR_ODI_PHASE. The
// codes are not in numeric order, so steps must be counted on the index: step 0 is code 113, step
// 1 is code 112.
const u8 xcvr_horiz_lookup[XCVR_ODI_PHASES] = {
	113, 112, 115, 114, 119, 118, 117, 116, 125, 124, 127, 126, 123,
	122, 121, 120, 105, 104, 107, 106, 111, 110, 109, 108, 101, 100,
	103, 102, 99,  98,  97,	 96,  64,  65,	66,  67,  70,  71,  68,
	69,  76,  77,  78,  79,	 74,  75,  72,	73,  88,  89,  90,  91,
	94,  95,  92,  93,  84,	 85,  86,  87,	82,  83,  80,  81,  17,
	16,  19,  18,  23,  22,	 21,  20,  29,	28,  31,  30,  27,  26,
	25,  24,  9,   8,   11,	 10,  15,  14,	13,  12,  5,   4,   7,
	6,   3,	  2,   1,   0,	 32,  33,  34,	35,  38,  39,  36,  37,
	44,  45,  46,  47,  42,	 43,  40,  41,	56,  57,  58,  59,  62,
	63,  60,  61,  52,  53,	 54,  55,  50,	51,  48,  49,
};

// Value 0 is a real entry here, so the closing entry can be told apart only by its NULL name.
const struct named_map_entry xcvr_loopback_mode_names[] = {
	{ 0, "Unknown" },
	{ 1, "Normal" },
	{ 2, "Serial Loopback" },
	{ 3, "Reverse Serial Loopback" },
	{ 0, NULL },
};
const struct named_map_entry xcvr_ctle_mode_names[] = {
	{ 1, "Manual" },
	{ 2, "Triggered" },
	{ 3, "Adaptive" },
	{ 0, NULL },
};
const struct named_map_entry xcvr_dfe_mode_names[] = {
	{ 1, "Disabled" }, { 2, "Manual" }, { 3, "Triggered" },
	{ 4, "Adaptive" }, { 0, NULL },
};
const struct named_map_entry xcvr_ctle_stages_names[] = {
	{ 0, "S4" },
	{ 1, "S1" },
	{ 0, NULL },
};
// The keys are the 12-bit gain that xcvr_get_ctle puts together from two registers. Each further
// stage fills three more bits from the top: 0xE00, 0xFC0, 0xFF8, 0xFFF.
const struct named_map_entry xcvr_dc_gain_names[] = {
	{ 0, "none" },
	{ 0xE00, "stage 1, #6" },
	{ 0xFC0, "stage 2, #13" },
	{ 0xFF8, "stage 3, #20" },
	{ 0xFFF, "stage 4, #27" },
	{ 0, NULL },
};
const struct named_map_entry xcvr_ctle_eq_bw_s4_names[] = {
	{ 0, "medium (3.152GHz)" },
	{ 1, "full (6.25GHz)" },
	{ 0, NULL },
};
const struct named_map_entry xcvr_ctle_eq_bw_s1_names[] = {
	{ 0, "<=5G" },		{ 1, "5G<x<=10G" }, { 2, "10G<x<=20G" },
	{ 3, "20G<x<=25.78G" }, { 0, NULL },
};
const struct named_map_entry xcvr_ctle_vga_bw_names[] = {
	{ 0, "vga bw 1" }, { 1, "vga bw 2" }, { 2, "vga bw 3" },
	{ 3, "vga bw 4" }, { 0, NULL },
};

static u32 xcvr_read(struct xcvr_instance *x, u32 offset)
{
	return ioread32(x->base + x->offset + offset);
}

static void xcvr_write(struct xcvr_instance *x, u32 offset, u32 value)
{
	iowrite32(value, x->base + x->offset + offset);
}

// Bits of value outside mask are dropped, and the register's other bits are written back as read.
// The read and the write are separate accesses and no lock is taken here, so callers that share a
// register must be serialised.
void xcvr_rmw(struct xcvr_instance *x, u32 offset, u32 mask, u32 value)
{
	xcvr_write(x, offset, (value & mask) | (xcvr_read(x, offset) & ~mask));
}

static void xcvr_set_bits(struct xcvr_instance *x, u32 offset, u32 bits)
{
	xcvr_rmw(x, offset, bits, bits);
}

static void xcvr_clear_bits(struct xcvr_instance *x, u32 offset, u32 bits)
{
	xcvr_rmw(x, offset, bits, 0);
}

/* Writes a field, lets it settle and has the configuration bus take it: 0, or -EIO when the bus
 * stays busy. */
static int xcvr_select_and_settle(struct xcvr_instance *x, u32 offset, u32 mask,
				  u32 value)
{
	int polls;

	xcvr_rmw(x, offset, mask, value);
	udelay(20);
	xcvr_write(x, XCVR_BUS_REQUEST, 2);
	// A busy wait without sleeping, 10 ms at most plus the register reads. The first check comes 1
	// us after the request.
	for (polls = 0; polls < XCVR_SETTLE_POLLS; polls++) {
		udelay(1);
		if (!(xcvr_read(x, XCVR_BUS_STATUS) & XCVR_BUS_BUSY))
			return 0;
	}
	nerin_log("transceiver configuration bus stays busy\n");
	return -EIO;
}

void xcvr_instance_init(struct xcvr_instance *x, void __iomem *base, u32 offset)
{
	x->base = base;
	x->offset = offset;
	memset(&x->ctle, 0, sizeof(x->ctle));
	// A NULL pointer lets xcvr_instance_release run even if no measurement was ever stored, since
	// kfree accepts NULL.
	x->odi_data = NULL;
	x->odi_valid = 0;
	x->meas_area = 0;
	x->meas_area10 = 0;
	x->meas_width = 0;
	x->meas_height = 0;
	mutex_init(&x->lock);
}

// Frees the measurement but not the instance itself. The pointer is cleared, so a second call does
// nothing more.
void xcvr_instance_release(struct xcvr_instance *x)
{
	kfree(x->odi_data);
	x->odi_data = NULL;
	x->odi_valid = 0;
}

/* Loopback. */

u32 xcvr_get_loopback_mode(struct xcvr_instance *x)
{
	// Serial loopback is tested first and hides whatever the reverse loopback field holds. The
	// answer is 1, 2 or 3; the name table's 0 is never returned.
	if (xcvr_read(x, XCVR_SERIAL_LOOPBACK) & BIT(0))
		return 2;
	if (diag_bits(xcvr_read(x, XCVR_REVERSE_LOOPBACK), 4, 2) == 1)
		return 3;
	return 1;
}

// Mode 2 only sets the serial bit and leaves the reverse loopback registers as they are. Modes 1
// and 3 go through the shared sequence below, and any other value writes nothing.
void xcvr_set_loopback_mode(struct xcvr_instance *x, u32 mode)
{
	if (mode == 2) {
		xcvr_set_bits(x, XCVR_SERIAL_LOOPBACK, BIT(0));
		return;
	}
	if (mode == 1)
		xcvr_clear_bits(x, XCVR_SERIAL_LOOPBACK, BIT(0));
	else if (mode != 3)
		return;
	xcvr_clear_bits(x, XCVR_LOOPBACK_4DC, BIT(7));
	xcvr_rmw(x, XCVR_LINE_LOOPBACK, BIT(7), mode == 3 ? BIT(7) : 0);
	// Puts 1 or 0 into bits 4 and 5, the field that xcvr_get_loopback_mode compares with 1 to
	// report mode 3.
	xcvr_rmw(x, XCVR_REVERSE_LOOPBACK, 0x30, mode == 3 ? 0x10 : 0);
	xcvr_clear_bits(x, XCVR_LOOPBACK_508, BIT(4));
	xcvr_clear_bits(x, XCVR_LOOPBACK_474, BIT(0));
}

/* Equaliser. */

void xcvr_get_ctle(struct xcvr_instance *x)
{
	// Only the fields of the stage in use are refreshed; those of the other stage keep what they
	// held before.
	struct xcvr_ctle_settings *s = &x->ctle;
	u32 bandwidths;

	s->stages = diag_bits(xcvr_read(x, XCVR_CTLE_STAGES), 3, 1);
	if (s->stages) {
		s->s1_ac_gain = diag_bits(xcvr_read(x, XCVR_S1_AC_GAIN), 1, 4);
		s->s1_eq_bw = diag_bits(xcvr_read(x, XCVR_BANDWIDTHS), 4, 2);
	} else {
		// The high register gives bits 8 to 11 and the low one bits 0 to 7: 0xE and 0x00 make
		// 0xE00, "stage 1, #6".
		s->dc_gain = diag_bits(xcvr_read(x, XCVR_DC_GAIN_HIGH), 0, 4)
				     << 8 |
			     diag_bits(xcvr_read(x, XCVR_DC_GAIN_LOW), 0, 8);
		s->s4_ac_gain = diag_bits(xcvr_read(x, XCVR_S4_AC_GAIN), 1, 5);
		s->s4_eq_bw = diag_bits(xcvr_read(x, XCVR_BANDWIDTHS), 4, 2);
	}
	bandwidths = xcvr_read(x, XCVR_BANDWIDTHS);
	s->vga_bw = diag_bits(bandwidths, 6, 2);
	s->vga = diag_bits(xcvr_read(x, XCVR_VGA_GAIN), 1, 3);
}

// Writes the settings held in x->ctle to the registers. Gains above the limit are cut in x->ctle
// itself, so the caller finds the value that was really written.
void xcvr_set_ctle(struct xcvr_instance *x)
{
	struct xcvr_ctle_settings *s = &x->ctle;
	u32 bandwidth;

	xcvr_rmw(x, XCVR_CTLE_STAGES, BIT(3), s->stages == 1 ? BIT(3) : 0);
	if (s->stages) {
		// 15 is the largest value of the 4-bit field at bits 1 to 4. Without the cut, the mask
		// would turn 16 into 0.
		if (s->s1_ac_gain > 15)
			s->s1_ac_gain = 15;
		xcvr_rmw(x, XCVR_S1_AC_GAIN, 0x1E, (u32)s->s1_ac_gain << 1);
		bandwidth = s->s1_eq_bw;
	} else {
		xcvr_rmw(x, XCVR_DC_GAIN_HIGH, 0xF, s->dc_gain >> 8);
		xcvr_rmw(x, XCVR_DC_GAIN_LOW, 0xFF, s->dc_gain);
		// The 5-bit field could hold 31, but the setting stops at 28.
		if (s->s4_ac_gain > 28)
			s->s4_ac_gain = 28;
		xcvr_rmw(x, XCVR_S4_AC_GAIN, 0x3E, (u32)s->s4_ac_gain << 1);
		bandwidth = s->s4_eq_bw;
	}
	// Both stages keep their equaliser bandwidth in the same two bits, so only the value of the
	// chosen stage is written.
	xcvr_rmw(x, XCVR_BANDWIDTHS, 0x30, bandwidth << 4);
	xcvr_rmw(x, XCVR_BANDWIDTHS, 0xC0, s->vga_bw << 6);
	xcvr_rmw(x, XCVR_VGA_GAIN, 0x0E, (u32)s->vga << 1);
}

/* Adaptation modes. */

void xcvr_get_ctle_dfe_mode(struct xcvr_instance *x, u32 *ctle, u32 *dfe)
{
	// Modes are inferred from the enable, trigger and hold bits, and adaptive is not told apart
	// from triggered: CTLE mode 3 reads back as 2 and DFE mode 4 as 3. Mixed DFE bits that fit no
	// mode read as 1.
	u32 triggered = xcvr_read(x, XCVR_TRIGGERED);
	u32 hold = xcvr_read(x, XCVR_ADAPT_HOLD);
	u32 manual_dfe = BIT(0) | BIT(2);

	*ctle = (triggered & BIT(4)) && !(hold & BIT(4)) ? 2 : 1;
	if (!(xcvr_read(x, XCVR_DFE_ENABLES) & BIT(1)))
		*dfe = 1;
	else if ((triggered & 0x3) == 0x3 && !(hold & manual_dfe))
		*dfe = 3;
	else if ((hold & manual_dfe) == manual_dfe)
		*dfe = 2;
	else
		*dfe = 1;
}

// Modes are numbered as in the name tables. For ctle 1 and dfe 3, the enables become 0xF, the
// trigger field 0x3 and the adaptation hold just bit 4; bit 0 of the four manual registers is set
// and the DFE hold is cleared.
void xcvr_set_ctle_dfe_mode(struct xcvr_instance *x, u32 ctle, u32 dfe)
{
	static const u32 ctle_manual[] = { XCVR_CTLE_MANUAL_578, XCVR_VGA_GAIN,
					   XCVR_S1_AC_GAIN, XCVR_S4_AC_GAIN };
	u32 manual = ctle <= 1 ? BIT(0) : 0;
	u32 dfe_held = dfe <= 2 ? BIT(0) | BIT(2) : 0;
	size_t i;

	xcvr_rmw(x, XCVR_DFE_ENABLES, 0xF, BIT(0) | (dfe >= 2 ? 0xE : 0));
	xcvr_rmw(x, XCVR_TRIGGERED, 0x1F,
		 (dfe > 2 ? 0x3 : 0) | (ctle >= 2 ? 0x1C : 0));
	xcvr_clear_bits(x, XCVR_MODE_52C, BIT(7));
	xcvr_rmw(x, XCVR_ADAPT_HOLD, BIT(4) | BIT(0) | BIT(2),
		 (ctle < 2 ? BIT(4) : 0) | dfe_held);
	// Bit 0 of the gain registers is the manual switch. The gains start at bit 1, so xcvr_set_ctle
	// and this loop do not disturb each other's bits.
	for (i = 0; i < ARRAY_SIZE(ctle_manual); i++)
		xcvr_rmw(x, ctle_manual[i], BIT(0), manual);
	xcvr_rmw(x, XCVR_CTLE_MODE_58C, 0xE0, ctle >= 2 ? 0xE0 : 0);
	xcvr_rmw(x, XCVR_DFE_HOLD, 0x7, dfe <= 2 ? 0x7 : 0);
	xcvr_set_bits(x, XCVR_MODE_DONE, BIT(5));
}

// Modes above 2 first release the holds, as values that are held could not adapt. Mode 3 sleeps
// and then holds again, while a higher mode leaves adaptation running. The sleep means that the
// caller must be in process context. The result is always 0.
int xcvr_trigger_adaptation(struct xcvr_instance *x, u32 mode)
{
	if (mode > 2) {
		xcvr_clear_bits(x, XCVR_DFE_HOLD, 0x3);
		xcvr_clear_bits(x, XCVR_ADAPT_HOLD, 0x30);
	}
	xcvr_set_bits(x, XCVR_ADAPT_START, BIT(4));
	// Clearing the bit before setting it gives a low-to-high change even when an earlier call left
	// it set. The same goes for bit 5 below.
	xcvr_clear_bits(x, XCVR_ADAPT_START, BIT(6));
	xcvr_set_bits(x, XCVR_ADAPT_START, BIT(6));
	xcvr_clear_bits(x, XCVR_ADAPT_START, BIT(5));
	xcvr_set_bits(x, XCVR_ADAPT_START, BIT(5));
	if (mode == 3) {
		/* Adapt once, then hold what was found. */
		msleep(10);
		xcvr_set_bits(x, XCVR_ADAPT_HOLD, 0x30);
	}
	return 0;
}

/* Adapted values. */

static u32 xcvr_test_bus(struct xcvr_instance *x, u32 select)
{
	// The select stays in force after the read, and other functions here change it too. The
	// select, the delay and the read must therefore not be interleaved with another user of the
	// test bus.
	xcvr_write(x, XCVR_TEST_BUS_SELECT, select);
	udelay(20);
	return xcvr_read(x, XCVR_TEST_BUS);
}

int xcvr_read_adp_ctle_acg(struct xcvr_instance *x)
{
	// The 4-bit reading counts in steps of two, so the result is even and lies between 0 and 30: a
	// reading of 7 gives 14.
	return diag_bits(xcvr_test_bus(x, XCVR_TB_ADAPTED_CTLE), 0, 4) * 2;
}

int xcvr_read_adp_ctle_vga(struct xcvr_instance *x)
{
	return diag_bits(xcvr_test_bus(x, XCVR_TB_ADAPTED_CTLE), 4, 3);
}

int xcvr_read_adp_ctle_vref(struct xcvr_instance *x)
{
	return diag_bits(xcvr_test_bus(x, XCVR_TB_ADAPTED_VREF), 0, 5);
}

/* Tap formats: sign-magnitude with the magnitude in the low bits. */
struct xcvr_tap_format {
	u32 magnitude_mask;
	int sign_bit; /* -1: always positive */
	u32 register_mask;
};

// Codes 30 to 40 stand for taps 1 to 11 (code minus 29). NULL for any other code is how the
// functions below recognise an unknown tap.
static const struct xcvr_tap_format *xcvr_tap_format_of(u32 tap_code)
{
	static const struct xcvr_tap_format tap1 = { 0x7F, -1, 0x7F };
	static const struct xcvr_tap_format taps2_3 = { 0x7F, 7, 0xFF };
	static const struct xcvr_tap_format taps4_5 = { 0x3F, 6, 0x7F };
	static const struct xcvr_tap_format taps6_7 = { 0x1F, 5, 0x3F };
	static const struct xcvr_tap_format taps8_11 = { 0x3F, 6, 0x7F };

	switch (tap_code) {
	case 30:
		return &tap1;
	case 31:
	case 32:
		return &taps2_3;
	case 33:
	case 34:
		return &taps4_5;
	case 35:
	case 36:
		return &taps6_7;
	case 37:
	case 38:
	case 39:
	case 40:
		return &taps8_11;
	}
	return NULL;
}

// For code 33, a register value of 0x45 has sign bit 6 set and magnitude 5, which gives -5. An
// unknown code gives 0, the same as a tap at zero.
int xcvr_unpack_tap(u32 tap_code, u32 reg)
{
	const struct xcvr_tap_format *f = xcvr_tap_format_of(tap_code);
	int magnitude;

	if (!f)
		return 0;
	magnitude = (int)(reg & f->magnitude_mask);
	if (f->sign_bit >= 0 && (reg >> f->sign_bit) & 1)
		return -magnitude;
	return magnitude;
}

// The inverse of xcvr_unpack_tap: -5 for code 33 becomes 0x45 with mask 0x7F. Too large a
// magnitude is masked, not limited: 40 for code 35 becomes 8. Tap 1 has no sign bit, so -5 is
// stored as 5. An unknown code is reported by a mask of 0.
u32 xcvr_pack_tap(u32 tap_code, int value, u32 *mask)
{
	const struct xcvr_tap_format *f = xcvr_tap_format_of(tap_code);
	// Only the low byte counts, taken as signed: 251 means -5.
	s8 byte = (s8)(value & 0xFF);
	u32 magnitude = byte < 0 ? (u32)(-(int)byte) : (u32)byte;
	u32 packed;

	if (!f) {
		*mask = 0;
		return 0;
	}
	packed = magnitude & f->magnitude_mask;
	if (f->sign_bit >= 0 && byte < 0)
		packed |= BIT(f->sign_bit);
	*mask = f->register_mask;
	return packed;
}

// Selects the readback source, then the tap on the test bus, and lets the configuration bus settle
// after each. *value is 0 when the bus stays busy, so the return value must be checked; an unknown
// code also gives 0 but returns success.
int xcvr_read_adp_dfe_tap(struct xcvr_instance *x, u32 tap_code, int *value)
{
	int result;

	*value = 0;
	if (!xcvr_tap_format_of(tap_code))
		return 0;
	result =
		xcvr_select_and_settle(x, XCVR_READBACK_SELECT, 0x1E, 0xB << 1);
	if (!result)
		result = xcvr_select_and_settle(x, XCVR_TEST_BUS_SELECT, 0x3F,
						tap_code);
	if (!result)
		*value = xcvr_unpack_tap(tap_code,
					 xcvr_read(x, XCVR_DFE_READBACK));
	return result;
}

// Differs from xcvr_read_adp_dfe_tap in where the tap is chosen: here it goes into
// XCVR_DFE_READBACK_TAP, not onto the test bus.
int xcvr_read_dfe_tap(struct xcvr_instance *x, u32 tap_code, int *value)
{
	int result;

	*value = 0;
	if (!xcvr_tap_format_of(tap_code))
		return 0;
	// The two groups use different sources and numbering. Taps 1 to 7 are selected by their number
	// in a 4-bit field (code 36 writes 7), taps 8 to 11 by the whole code in a 6-bit field (code
	// 37 writes 37).
	if (tap_code <= XCVR_TAP_CODE(7)) {
		result = xcvr_select_and_settle(x, XCVR_READBACK_SELECT, 0x1E,
						0xA << 1);
		if (!result)
			result = xcvr_select_and_settle(
				x, XCVR_DFE_READBACK_TAP, 0xF, tap_code - 29);
	} else {
		result = xcvr_select_and_settle(x, XCVR_READBACK_SELECT, 0x1E,
						0xB << 1);
		if (!result)
			result = xcvr_select_and_settle(
				x, XCVR_DFE_READBACK_TAP, 0x3F, tap_code);
	}
	if (!result)
		*value = xcvr_unpack_tap(tap_code,
					 xcvr_read(x, XCVR_DFE_READBACK));
	return result;
}

// The registers form two runs of consecutive words: code 30 gives 0x53C, code 36 gives 0x554, code
// 37 gives 0x55C and code 40 gives 0x568. Nothing is checked here, so callers must rule out
// unknown codes first, or another register would be hit.
static u32 xcvr_manual_tap_register(u32 tap_code)
{
	u32 tap = tap_code - 29;

	return tap <= 7 ? XCVR_MANUAL_TAP_1 + 4 * (tap - 1) :
			  XCVR_MANUAL_TAP_8 + 4 * (tap - 8);
}

// Reads the manual tap register directly, without the readback select or any settling.
int xcvr_read_dfe_tap_bp(struct xcvr_instance *x, u32 tap_code)
{
	if (!xcvr_tap_format_of(tap_code))
		return 0;
	return xcvr_unpack_tap(
		tap_code, xcvr_read(x, xcvr_manual_tap_register(tap_code)));
}

void xcvr_set_dfe_tap_bp(struct xcvr_instance *x, u32 tap_code, int value)
{
	u32 mask;
	u32 packed = xcvr_pack_tap(tap_code, value, &mask);

	// A mask of 0 marks an unknown tap code, for which no register address exists.
	if (mask)
		xcvr_rmw(x, xcvr_manual_tap_register(tap_code), mask, packed);
}

/* The on-die instrument. */

/* Polls left for the current measurement. */
struct xcvr_odi_budget {
	// Signed, because xcvr_get_odi_errorcount sees that it is spent when it drops below 0. All
	// counts of one run draw on the same number.
	long polls;
};

static int xcvr_test_bus_byte(struct xcvr_instance *x, u32 select)
{
	xcvr_write(x, XCVR_TEST_BUS_SELECT, select);
	udelay(10);
	return diag_bits(xcvr_read(x, XCVR_TEST_BUS), 0, 8);
}

/* One error count: 0 and the count in *errors (XCVR_ODI_TIMEOUT_ERRORS when the count is never
 * ready), -ETIMEDOUT when the measurement's polls are spent, -EINTR at a fatal signal. */
static int xcvr_get_odi_errorcount(struct xcvr_instance *x,
				   struct xcvr_odi_budget *budget, u16 *errors)
{
	long polls;

	// Both strobe bits are taken low and then high, bit 1 before bit 0, with time to settle after
	// each write.
	xcvr_clear_bits(x, XCVR_ODI_STROBE, BIT(1));
	udelay(10);
	xcvr_set_bits(x, XCVR_ODI_STROBE, BIT(1));
	udelay(10);
	xcvr_clear_bits(x, XCVR_ODI_STROBE, BIT(0));
	udelay(10);
	xcvr_set_bits(x, XCVR_ODI_STROBE, BIT(0));
	udelay(10);
	// Selected anew for each count, because reading the count bytes moves the test bus to other
	// selects.
	xcvr_write(x, XCVR_TEST_BUS_SELECT, XCVR_TB_ODI_STATUS);
	for (polls = 0;; polls++) {
		if (xcvr_read(x, XCVR_TEST_BUS) & XCVR_ODI_READY)
			break;
		// A count that never gets ready is not a failure: the scan goes on with the marker value.
		// Each such count uses up 50,000 polls of the budget, so after ten of them the next wait
		// ends the measurement.
		if (polls == XCVR_ODI_COUNT_POLLS) {
			nerin_log("timeout waiting for ODI\n");
			*errors = XCVR_ODI_TIMEOUT_ERRORS;
			return 0;
		}
		// Only polls that find the count not ready are charged, so a count that is ready at once
		// costs nothing.
		if (--budget->polls < 0)
			return -ETIMEDOUT;
		if (fatal_signal_pending(current))
			return -EINTR;
		usleep_range(10, 20);
	}
	*errors = (u16)(xcvr_test_bus_byte(x, XCVR_TB_ERRORS_HIGH) << 8);
	*errors |= (u16)xcvr_test_bus_byte(x, XCVR_TB_ERRORS_LOW);
	return 0;
}

// Two byte reads, high then low: 0x12 and 0x34 give 0x1234. Valid only after
// xcvr_get_odi_errorcount has waited for the count to be ready.
static u16 xcvr_get_odi_bitcount(struct xcvr_instance *x)
{
	u16 bits = (u16)(xcvr_test_bus_byte(x, XCVR_TB_BITS_HIGH) << 8);

	return bits | (u16)xcvr_test_bus_byte(x, XCVR_TB_BITS_LOW);
}

/* A count at the current phase and vertical offset in one eye half. */
static int xcvr_odi_count(struct xcvr_instance *x, struct xcvr_odi_budget *b,
			  bool upper, struct xcvr_odi_cell *cell)
{
	int result;

	xcvr_clear_bits(x, XCVR_ODI_COUNT_CLEAR, BIT(4));
	// Bit 2 chooses the eye half and must be set before the strobes in xcvr_get_odi_errorcount
	// start the count.
	xcvr_rmw(x, XCVR_ODI_SETUP, BIT(2), upper ? BIT(2) : 0);
	result = xcvr_get_odi_errorcount(x, b, &cell->errors);
	if (!result)
		cell->bits = xcvr_get_odi_bitcount(x);
	return result;
}

static void xcvr_odi_setup(struct xcvr_instance *x, u8 threshold, u8 bw)
{
	xcvr_rmw(x, XCVR_ODI_VERTICAL, 0x3, 2);
	xcvr_rmw(x, XCVR_ODI_SETUP, 0x3, 2);
	// The two bits of bw go to different registers: 2 sets bit 7 here and clears bit 7 of
	// XCVR_ODI_PHASE. The scan writes phases under mask 0x7F and so keeps that bit.
	xcvr_rmw(x, XCVR_ODI_SETUP, BIT(7), (bw & 2) ? BIT(7) : 0);
	xcvr_rmw(x, XCVR_ODI_PHASE, BIT(7), (bw & 1) ? BIT(7) : 0);
	xcvr_rmw(x, XCVR_ODI_SETUP, 0x78, 1 << 3);
	// The threshold is cut to three bits and placed at bits 5 to 7: 5 gives 0xA3.
	xcvr_rmw(x, XCVR_ODI_THRESHOLD, 0xE7, 0x3 | (u32)(threshold & 7) << 5);
	xcvr_set_bits(x, XCVR_ODI_STROBE, BIT(2));
	xcvr_rmw(x, XCVR_READBACK_SELECT, 0x1D, BIT(2) | BIT(4));
	// Vertical offset 0, at which the phase sweep of xcvr_odi_scan runs.
	xcvr_rmw(x, XCVR_ODI_VERTICAL, 0xFC, 0);
}

// Two passes: a sweep over the phases finds where the eye lies, then a grid centred on it is
// counted. An error stops the scan at once, leaving the cells partly filled and the summary fields
// unwritten.
static int xcvr_odi_scan(struct xcvr_instance *x, struct xcvr_odi_data *data,
			 struct xcvr_odi_budget *b)
{
	struct xcvr_odi_cell upper, lower;
	unsigned int top = 0, bottom = 0, phase = 0, width;
	bool phase_found = false;
	unsigned int area = 0, area10 = 0, height = 0;
	u8 start;
	int result;
	int i, r, c;

	// Two counts for each of the 128 phases, 256 in all; the grid below adds the other 4,096 of
	// the 4,352.
	for (i = 0; i < XCVR_ODI_PHASES; i++) {
		xcvr_rmw(x, XCVR_ODI_PHASE, 0x7F, xcvr_horiz_lookup[i]);
		result = xcvr_odi_count(x, b, false, &lower);
		if (!result)
			result = xcvr_odi_count(x, b, true, &upper);
		if (result)
			return result;
		top += upper.errors == 0;
		bottom += lower.errors == 0;
		// Keeps the first step at which both halves are free of errors. If there is none, phase
		// stays 0 and the grid is placed from there.
		if (!phase_found && upper.errors == 0 && lower.errors == 0) {
			phase = i;
			phase_found = true;
		}
	}
	/* The sum of two counts up to 128 needs more than 8 bits. */
	width = (top + bottom) / 2;
	// Puts the middle of the upper opening at column 32: phase 40 and top 30 give 40 + 15 - 32 =
	// 23. A negative result wraps in the u8 without harm, since 256 is a multiple of 128: -17
	// becomes 239, which is step 111, the same as 128 - 17.
	start = (u8)(phase + top / 2 - 32);

	for (c = 0; c < XCVR_ODI_COLUMNS; c++) {
		u32 code = xcvr_horiz_lookup[(start + c) % XCVR_ODI_PHASES];

		for (r = 0; r < XCVR_ODI_ROWS; r++) {
			// Upper rows start at 0x80 and lower rows at 0, both in steps of 4 because the offset
			// field begins at bit 2. Row 31 gives 0xFC, the last value that fits.
			xcvr_rmw(x, XCVR_ODI_VERTICAL, 0xFC, 0x80 + 4 * r);
			xcvr_rmw(x, XCVR_ODI_PHASE, 0x7F, code);
			result = xcvr_odi_count(x, b, true, &data->upper[r][c]);
			if (result)
				return result;
		}
		for (r = 0; r < XCVR_ODI_ROWS; r++) {
			xcvr_rmw(x, XCVR_ODI_VERTICAL, 0xFC, 4 * r);
			xcvr_rmw(x, XCVR_ODI_PHASE, 0x7F, code);
			result =
				xcvr_odi_count(x, b, false, &data->lower[r][c]);
			if (result)
				return result;
		}
		for (r = 0; r < XCVR_ODI_ROWS; r++) {
			const struct xcvr_odi_cell *cells[2] = {
				&data->upper[r][c], &data->lower[r][c]
			};
			int h;

			for (h = 0; h < 2; h++) {
				// The two areas do not overlap: area counts cells without errors, area10 those
				// with errors in at most a tenth of the bits. With 1,000 bits, 1 to 100 errors
				// count for area10.
				if (!cells[h]->errors)
					area++;
				else if (cells[h]->bits / 10 >=
					 cells[h]->errors)
					area10++;
			}
		}
	}
	// The height is taken in a single column near the middle, adding the error-free rows of both
	// halves.
	for (r = 0; r < XCVR_ODI_ROWS; r++) {
		height += data->upper[r][31].errors == 0;
		height += data->lower[r][31].errors == 0;
	}
	data->area = (u16)area;
	data->area10 = (u16)area10;
	data->width = (u8)width;
	data->height = (u8)height;
	nerin_log(
		"eye open for T %3d, B %3d steps, start phase %3d, area %6d, area10 %6d, height %3d\n",
		top, bottom, phase, area, area10, height);
	return 0;
}

// Fills data, which the caller provides and may use only when the result is 0. It sleeps between
// polls, possibly for seconds in total, and takes no lock itself.
int xcvr_run_odi_singleshot(struct xcvr_instance *x, struct xcvr_odi_data *data,
			    u8 threshold, u8 bw)
{
	struct xcvr_odi_budget budget = { XCVR_ODI_MEASUREMENT_POLLS };
	int result;

	xcvr_odi_setup(x, threshold, bw);
	result = xcvr_odi_scan(x, data, &budget);
	if (result == -ETIMEDOUT)
		nerin_log("ODI measurement took too long\n");
	/* The instrument leaves measurement mode in every case. */
	xcvr_rmw(x, XCVR_ODI_VERTICAL, 0x3, 0);
	return result;
}

/* Pictures. */

static char xcvr_eye_cell(const struct xcvr_odi_cell *cell)
{
	// With 1,000 bits, 0 errors give 'X', 1 to 9 'o', 10 to 99 '-', 100 to 999 '.', and more a
	// blank. The divisions are whole-number ones, so 'o' cannot appear below 200 bits.
	if (!cell->errors)
		return 'X';
	if (cell->errors < cell->bits / 100)
		return 'o';
	if (cell->errors < cell->bits / 10)
		return '-';
	if (cell->errors < cell->bits)
		return '.';
	return ' ';
}

// Writes one character per cell, a newline per row and a final newline, without a terminating
// zero. The caller's buffer must hold 2 * XCVR_ODI_ROWS * (XCVR_ODI_COLUMNS + 1) + 1 bytes.
void xcvr_render_eye(const struct xcvr_odi_data *data, char *out)
{
	int r, c;

	// Upper rows are drawn from the last down to 0 and lower rows from 0 up, so that the two rows
	// 0 meet in the middle of the picture.
	for (r = XCVR_ODI_ROWS - 1; r >= 0; r--) {
		for (c = 0; c < XCVR_ODI_COLUMNS; c++)
			*out++ = xcvr_eye_cell(&data->upper[r][c]);
		*out++ = '\n';
	}
	for (r = 0; r < XCVR_ODI_ROWS; r++) {
		for (c = 0; c < XCVR_ODI_COLUMNS; c++)
			*out++ = xcvr_eye_cell(&data->lower[r][c]);
		*out++ = '\n';
	}
	*out = '\n';
}

void xcvr_render_bath(const struct xcvr_odi_data *data, char *out)
{
	// Keeps the comparison in integers. Two 16-bit counts add up to at most 131,070, and that
	// times 10^13 is about 1.3 * 10^18, which fits in 64 bits.
	static const u64 scale = 10000000000000ull; /* 10^13 */
	u64 divisor = 1;
	int k, c;

	for (k = 0; k < XCVR_BATH_LINES; k++, divisor *= 10) {
		for (c = 0; c < XCVR_ODI_COLUMNS; c++) {
			u64 errors = (u64)data->upper[0][c].errors +
				     data->lower[0][c].errors;
			u64 bits = (u64)data->upper[0][c].bits +
				   data->lower[0][c].bits;

			*out++ = errors * scale >= bits * scale / divisor ?
					 '*' :
					 ' ';
		}
		*out++ = '\n';
	}
	*out = '\n';
}
