// zlib as released, built under names of its own beside the copy that the engine uses.
#define Z_PREFIX
#include <zlib.h>

#include "deflatepieces.h"

namespace kelvane::test {

std::vector<std::uint8_t> deflateAsReleased(std::span<const std::uint8_t> input, const DeflateSettings& settings)
{
    return deflateInPieces(input, settings);
}

} // namespace kelvane::test
