#include "kvcore/supports/lattice/latticemesh.h"

#include "kvcore/config/environment.h"
#include "kvcore/mesh/gpubuffer.h"
#include "kvcore/mesh/optimize.h"
#include "kvcore/supports/mesh/supportmesh.h"
#include "kvcore/utils/failure.h"

namespace kelvane {
namespace {

enum Face { Left, Right, Near, Far, Bottom, Top, FaceCount };

// The corners of each face of a post, numbered as in Box::corner, counter-clockwise seen from outside.
constexpr int kFaceCorners[FaceCount][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                            {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};

constexpr std::uint32_t kVerticesPerPost = 4 * FaceCount;
constexpr std::uint32_t kMostIndicesPerPost = 6 * (2 + 4 + 4); // its lid and sole, and two beams

constexpr int axisOf(int face)
{
    return face / 2;
}

class BasePlateLatticeBuilder {
public:
    BasePlateLatticeBuilder(TriangleMesh& mesh, LatticeGrid grid, const LatticeParameters& parameters)
        : mesh_(mesh), grid_(grid), parameters_(parameters)
    {
    }

    Status build()
    {
        const Double2 posts = grid_.last.as<double>() - grid_.first.as<double>() + Double2{1, 1};
        if (posts.x < 2 || posts.y < 2 || posts.x * posts.y * kMostIndicesPerPost > UINT32_MAX)
            return KV_FAIL(kInvalidArg);
        mesh_.vertices.reserve(std::size_t(posts.x * posts.y) * kVerticesPerPost);

        const std::uint32_t rowStride = std::uint32_t(posts.x) * kVerticesPerPost;
        for (std::int32_t y = grid_.first.y; y <= grid_.last.y; ++y) {
            for (std::int32_t x = grid_.first.x; x <= grid_.last.x; ++x) {
                const std::uint32_t post = addPostVertices({x, y});
                addFace(post, Bottom);
                addFace(post, Top);
                if (x == grid_.first.x)
                    addFace(post, Left);
                if (y == grid_.first.y)
                    addFace(post, Near);
                x == grid_.last.x ? addFace(post, Right) : addBeam(post, post + kVerticesPerPost, axisOf(Right));
                y == grid_.last.y ? addFace(post, Far) : addBeam(post, post + rowStride, axisOf(Far));
            }
        }
        return kOk;
    }

private:
    // Returns the index of the first.
    std::uint32_t addPostVertices(Int2 crossing)
    {
        const Float2 middle = crossing.as<float>() * parameters_.pitch;
        const float half = parameters_.width / 2;
        const Box post{{middle.x - half, middle.y - half, plateZ_},
                       {middle.x + half, middle.y + half, plateZ_ + parameters_.height}};

        for (int face = 0; face < FaceCount; ++face) {
            Float3 normal;
            normal[axisOf(face)] = face % 2 ? 1 : -1;
            for (const int corner : kFaceCorners[face])
                mesh_.vertices.push_back({post.corner(corner), packNormal(normal)});
        }
        return std::uint32_t(mesh_.vertices.size()) - kVerticesPerPost;
    }

    void addFace(std::uint32_t post, int face)
    {
        addQuad(face, [=](int) { return post; });
    }

    // Each of a beam's four faces carries a face of the post on to the same face of the next one. It is a box like a
    // post, whose low end is the high end of `post` and whose high end is the low end of `next`.
    void addBeam(std::uint32_t post, std::uint32_t next, int axis)
    {
        for (int face = 0; face < FaceCount; ++face) {
            if (axisOf(face) != axis)
                addQuad(
                    face, [=](int corner) { return corner >> axis & 1 ? next : post; }, 1 << axis);
        }
    }

    // `postOf` tells which post has the vertex for a corner, and `mirror` which of its corners that is.
    template <class PostOf>
    void addQuad(int face, const PostOf& postOf, int mirror = 0)
    {
        const auto& corners = kFaceCorners[face];
        for (const int step : {0, 1, 2, 0, 2, 3}) {
            const auto place = std::ranges::find(corners, corners[step] ^ mirror) - corners;
            mesh_.indices.push_back(postOf(corners[step]) + std::uint32_t(4 * face + place));
        }
    }

    TriangleMesh& mesh_;
    LatticeGrid grid_;
    LatticeParameters parameters_;
    float plateZ_ = -0.5f * float(environment().buildSize().z);
};

} // namespace

Status buildLattice(SupportMesh& mesh, LatticeGrid grid, const LatticeParameters& parameters)
{
    KV_CHECK(BasePlateLatticeBuilder(mesh, grid, parameters).build());
    computeMeshBounds(mesh);
    optimizeForRendering(mesh);
    mesh.partIndexCount = std::uint32_t(mesh.indices.size());
    KV_CHECK(createGpuBuffer(mesh));
    return kOk;
}

} // namespace kelvane
