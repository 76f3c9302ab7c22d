// The lines in which a horizontal plane meets the triangles of some meshes, and the closed loops that they form.
#pragma once

#include "kvcore/mesh/idtable.h"
#include "kvcore/mesh/scenenode.h"

namespace kelvane {

using Polyline = std::vector<Float2>;

class SectionSegments {
public:
    // Seen from above, the solid lies to the left of a segment.
    struct Segment {
        std::uint32_t from, to;
    };

    explicit SectionSegments(float height) : height_(height) {}

    // Requires a child of the root that shows a triangle mesh. A vertex exactly on the plane counts as below it.
    void sliceMesh(const SceneNode& node);

    // Bridges the gaps that an open mesh leaves, so that as many segments leave each point as arrive at it.
    void chainSegments();

    // The loops of three points or more. Requires chainSegments.
    std::vector<Polyline> polylines() const;

    const std::vector<Float2>& points() const { return points_.keys(); }
    const std::vector<Segment>& segments() const { return segments_; }

private:
    void intersectTriangle(const Triangle& triangle);
    std::uint32_t crossingOf(Float3 a, Float3 b);

    float height_;
    IdTable<Float2> points_;
    std::vector<Segment> segments_;
};

} // namespace kelvane
