#include "kvcore/supports/mesh/supportmesh.h"
#include "kvnative/view/buffers/gpubufferinterop.h"
#include "support/coretest.h"
#include "support/shapes.h"

namespace kelvane::test {
namespace {

class GpuBuffers : public CoreTest {
protected:
    GpuBuffers() { win::installGpuBufferFactory(); }
    ~GpuBuffers() override { setGpuBufferFactory(nullptr); }
};

template <class Buffer>
const Buffer* bufferOf(const VisualElement& element)
{
    return dynamic_cast<const Buffer*>(element.gpuBuffer.get());
}

TEST_F(GpuBuffers, WhatAMeshIsChoosesItsBuffer)
{
    const Triangles cube = box({0, 0, 0}, {1, 1, 1});
    const auto model = modelMesh(cube);
    ASSERT_EQ(createGpuBuffer(*model), S_OK);
    ASSERT_TRUE(bufferOf<win::CModelBuffer>(*model));
    EXPECT_FALSE(bufferOf<win::CModelBuffer>(*model)->isEmpty());
    EXPECT_FALSE(bufferOf<win::CModelBuffer>(*model)->bounds().isEmpty());
    EXPECT_EQ(model->boundsMesh.indices.size(), 2u * 12);

    // The wireframe is made once, with the first buffer.
    model->boundsMesh.indices.resize(2);
    ASSERT_EQ(createGpuBuffer(*model), S_OK);
    EXPECT_EQ(model->boundsMesh.indices.size(), 2u);

    SupportMesh support(SupportKind::Tree);
    TriangleMesh platform(VisualKind::BasePlatform);
    for (const Triangle& triangle : cube) {
        appendFlatTriangle(support, triangle);
        appendFlatTriangle(platform, triangle);
    }
    ASSERT_EQ(createGpuBuffer(support), S_OK);
    EXPECT_TRUE(bufferOf<win::CSupportsBuffer>(support));
    ASSERT_EQ(createGpuBuffer(platform), S_OK);
    EXPECT_TRUE(bufferOf<win::CSimpleBuffer>(platform) && !bufferOf<win::CModelBuffer>(platform));

    ModelMesh empty;
    ASSERT_EQ(createGpuBuffer(empty), S_OK);
    ASSERT_TRUE(bufferOf<win::CModelBuffer>(empty));
    EXPECT_TRUE(bufferOf<win::CModelBuffer>(empty)->isEmpty());

    // Sections are drawn from the buffers that the renderer merges, and lose any of their own.
    ColorMesh lines(VisualKind::SectionLines, ConstantBufferMode::Shared, Topology::LineList);
    lines.gpuBuffer = model->gpuBuffer;
    EXPECT_EQ(createGpuBuffer(lines), S_FALSE);
    EXPECT_FALSE(lines.gpuBuffer);
}

} // namespace
} // namespace kelvane::test
