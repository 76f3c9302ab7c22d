// The triangles of several meshes, each under its own transform, numbered as one sequence. Reading takes no lock, so
// threads share the work by sharing out the numbers.
#pragma once

#include "kvcore/mesh/mesh.h"
#include "kvcore/utils/matrix.h"

namespace kelvane {

class TransformedTriangleStream {
public:
    // The mesh is a triangle list that does not change while the stream is in use.
    void add(std::shared_ptr<const TriangleMesh> mesh, const Matrix& transform);

    std::size_t triangleCount() const { return entries_.empty() ? 0 : entries_.back().end; }

    Box getSceneBounds() const;

    // Fills `corners` with three points for each of the triangles from number `first` on.
    void read(std::size_t first, std::span<Float3> corners) const;

private:
    struct Entry {
        std::shared_ptr<const TriangleMesh> mesh;
        Matrix transform;
        std::size_t first;
        std::size_t end;
    };

    std::vector<Entry> entries_;
};

} // namespace kelvane
