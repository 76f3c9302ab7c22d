// Draws a cross-section as SVG, in model millimetres: for the models and then for the supports, one layer with the
// bare segments of each node and one with the united outlines.
#pragma once

#include "kvcore/crosssection/outlines.h"
#include "kvcore/utils/streams.h"

#include <string>
#include <string_view>

namespace kelvane {

// The document is put together in memory, so a stream that fails cannot disturb the section.
class SvgWriter {
public:
    explicit SvgWriter(Double2 plateSize);

    // `nodeEnds` tells where each node's segments end and the next one's begin.
    void addSegmentsLayer(const SectionSegments& cut, std::span<const std::size_t> nodeEnds);
    void addOutlinesLayer(const std::vector<Outline>& outlines);

    Status finish(iStreamForWrite& stream);

private:
    void openLayer(const char* name, const char* stroke);
    void closeLayer();
    void addPolygons(const Polyline& points, const std::vector<Outline>& children, bool isHole);
    void addNumber(double value, std::string_view after);

    std::string text_;
};

} // namespace kelvane
