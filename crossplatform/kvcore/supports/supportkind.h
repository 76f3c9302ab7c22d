#pragma once

#include <cstdint>

namespace kelvane {

enum class SupportKind : std::uint8_t {
    Tree = 0,
    Pillar = 1,
    Ring = 2,
    Preview = 3,       // the tip of a manual support that would fit
    FailedPreview = 4, // a lone head where none would
    DoublePillar = 5,
    Lattice = 6,
};

} // namespace kelvane
