#include "widgets/canvas/RectConstrainers.h"

// The constrainers are roles only so far; this unit keeps the header self-contained.
