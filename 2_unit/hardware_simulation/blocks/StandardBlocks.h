#pragma once
// Attaches the behaviour of every modelled FPGA block to a board, each at its own address range.
// A block joins with one file under blocks/, named after the block, and one line in
// attachStandardBlocks.

namespace Simulation {

class Board;

void attachStandardBlocks(Board &board);

} // namespace Simulation
