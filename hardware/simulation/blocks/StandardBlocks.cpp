#include "hardware/simulation/blocks/StandardBlocks.h"

#include "hardware/simulation/Board.h"
#include "hardware/simulation/blocks/IdentWindow.h"

#include <memory>

namespace Simulation {

void attachStandardBlocks(Board &board)
{
    board.attach(IdentWindow::Bar, IdentWindow::Offset, IdentWindow::Bytes, std::make_shared<IdentWindow>());
}

} // namespace Simulation
