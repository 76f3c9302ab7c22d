// Unites loops that may overlap, touch and cross themselves into clean outlines, with the Clipper library.
#pragma once

#include "kvcore/crosssection/segments.h"

namespace kelvane {

struct Outline {
    // Counter-clockwise round a solid area, clockwise round a hole.
    Polyline points;
    // The holes of an area, or the islands in a hole.
    std::vector<Outline> children;
};

// Gives the outermost outlines, on a grid of 1/512 mm. When there are none, the log says why: nothing has an area, a
// point lies more than about 90 mm from the origin, or the time ran out.
std::vector<Outline> clipCrossSection(const std::vector<Polyline>& loops, std::uint32_t timeoutMilliseconds);

} // namespace kelvane
