/*
 * Changes the chroma conversion mode while the block is stopped.
 */
#include "hardware/ChromaResampler.h"

namespace Nerin {

void ChromaResampler::setMode(bool is422) const
{
    setGo(false);
    writeRegister(CommitRegister, is422 ? 1 : 0);
    setGo(true);
}

} // namespace Nerin
