// Finds the triangles of a mesh that reach a given height without looking at the others.
#pragma once

#include "kvcore/mesh/mesh.h"
#include "kvcore/utils/matrix.h"

#include <mutex>

namespace kelvane {

// Held while any height index is built or read. It comes after every lock of a view.
std::recursive_mutex& meshHeightIndexLock();

// The unit direction, in a mesh's own coordinates, that orders its points by their height under the matrix.
inline Float3 upDirection(const Matrix& matrix)
{
    return normalize(Float3{matrix.rows[0].z, matrix.rows[1].z, matrix.rows[2].z});
}

// An index serves one mesh for its whole life. The height of a point is dot(up(), point).
class MeshHeightIndex {
public:
    // Keeps what it has when `up` is the direction it was last built for. False, and empty, when `up` is not finite.
    bool indexMesh(const TriangleMesh& mesh, Float3 up);

    Float3 up() const { return up_; }

    // Calls visit(triangle number) for every triangle with a point from `low` to `high`, both included.
    template <class Visit>
    void forEachInRange(float low, float high, Visit&& visit) const
    {
        auto record = std::partition_point(records_.begin(), records_.end(),
                                           [high](const Record& candidate) { return candidate.low <= high; });
        while (record != records_.begin() && (--record)->highestSoFar >= low)
            if (record->high >= low)
                visit(record->triangle);
    }

private:
    struct Record {
        std::uint32_t triangle;
        float low, high;
        float highestSoFar; // of this record and all before it
    };

    Float3 up_;
    std::vector<Record> records_; // by `low`, then by triangle
};

} // namespace kelvane
