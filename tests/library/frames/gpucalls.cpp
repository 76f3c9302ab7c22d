// Watches the calls that a frame makes to Direct3D.

#include "support/windows/methodpatch.h"
#include "support/windows/viewtest.h"

#include <d3d11.h>
#include <future>

namespace kelvane::test {
namespace {

// Work that a frame may cause on the GPU, counted by kind. A default object means no work at all,
// which is what an unchanged scene is compared with.
struct GpuWork {
    int buffersCreated = 0, constantsUploaded = 0, buffersRewritten = 0, shadowsFiltered = 0;

    friend bool operator==(const GpuWork&, const GpuWork&) = default;
};

class GpuCalls : public ViewTest {
protected:
    GpuCalls()
    {
        // Created before the spies are in place, so the making of this device is not counted.
        throwIfFailed(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                        device.put(), nullptr, context.put()));
    }

    // Draws one frame with the four methods patched and returns the counts. The spies put the
    // tables back when they go out of scope, so calls between two frames are not counted.
    GpuWork workOfNextFrame()
    {
        GpuWork work;
        // The number is the method's place in the interface's table. IUnknown takes 0 to 2, so
        // CreateBuffer, the first method of ID3D11Device, is 3. A context also has four methods of
        // ID3D11DeviceChild before its own, which start at 7. A wrong number would patch a method
        // with another signature.
        const Spy<3, decltype(&ID3D11Device::CreateBuffer)> creations(device.get(), [&] { ++work.buffersCreated; });
        const Spy<13, decltype(&ID3D11DeviceContext::Draw)> filters(context.get(), [&] { ++work.shadowsFiltered; });
        const Spy<14, decltype(&ID3D11DeviceContext::Map)> maps(context.get(), [&] { ++work.buffersRewritten; });
        const Spy<48, decltype(&ID3D11DeviceContext::UpdateSubresource)> updates(context.get(),
                                                                                 [&] { ++work.constantsUploaded; });
        EXPECT_EQ(view->BeginRender(), S_OK);
        return work;
    }

    // Only their tables of methods are needed, which they share with the engine's.
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
};

TEST_F(GpuCalls, StillSceneUploadsNothingAndRebuildsNothing)
{
    // From the side, so that the height labels show too.
    look(Lens::orthographic({96, 64}, {0, -200, kPlate + 12}, {0, 0, kPlate + 10}, 60));
    addModel(box({-20, -3, kPlate + 2}, {-16, 1, kPlate + 4}));
    const ComPtr<iModel> model = addModel(box({5, -3, kPlate}, {9, 1, kPlate + 4}));
    ASSERT_EQ(model->setDisplayState(DisplayState::Selected), S_OK);
    ASSERT_TRUE(growSupports());
    ASSERT_EQ(view->ShowSlice(-0.93f, FALSE, nullptr), S_OK);

    const GpuWork first = workOfNextFrame();
    EXPECT_GT(first.buffersCreated, 0);
    EXPECT_GT(first.constantsUploaded, 0);
    EXPECT_GT(first.buffersRewritten, 0);
    EXPECT_EQ(first.shadowsFiltered, 1);

    EXPECT_EQ(workOfNextFrame(), GpuWork{});

    ASSERT_EQ(model->setDisplayState(DisplayState::Hovered), S_OK);
    // Another display state is only another set of colours: one upload, with no buffer made or
    // rewritten and the shadow not filtered again.
    EXPECT_EQ(workOfNextFrame(), GpuWork{.constantsUploaded = 1});
}

TEST_F(GpuCalls, WhatAFrameDependsOnWaitsUntilItIsDrawn)
{
    look(Lens::perspective({48, 32}, {0, -90, kPlate + 50}, {0, 0, kPlate}));
    // Only loaded, not added, because AddModel is the first call under test. RemoveModel must stay
    // behind it in the list.
    const ComPtr<iModel> model = loadModel(box({5, -3, kPlate}, {9, 1, kPlate + 4}));
    const float* const identity = &lens.world.rows[0].x;
    const double size[] = {40, 30, 80};
    const POINT mouse{5, 5};
    const std::pair<const char*, std::function<HRESULT()>> calls[] = {
        {"AddModel", [&] { return view->AddModel(model.get()); }},
        {"ShowSlice", [&] { return view->ShowSlice(-0.95f, FALSE, nullptr); }},
        {"SetMousePosition", [&] { return view->SetMousePosition(&mouse); }},
        {"SetMatrices", [&] { return view->SetMatrices(identity, identity, identity); }},
        {"SetPixelSize", [&] { return view->SetPixelSize(32, 32); }},
        {"SetFrontBufferAvailable", [&] { return view->SetFrontBufferAvailable(TRUE); }},
        {"ShowUnsupported", [&] { return view->ShowUnsupported(nullptr); }},
        {"ClearSupports", [&] { return view->ClearSupports(); }},
        {"RemoveModel", [&] { return view->RemoveModel(model.get()); }},
        {"SetWorkAreaSize", [&] { return view->SetWorkAreaSize(size); }},
        {"updateModelColors", [&] { return app->updateModelColors(nullptr); }},
    };

    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        // Declared before the spy, whose callback writes to it, and new in each round so that
        // every call gets a frame of its own.
        std::future<HRESULT> result;
        const Spy<12, decltype(&ID3D11DeviceContext::DrawIndexed)> draws(context.get(), [&] {
            // A frame has many draws, but the call is started only in the first one.
            if (result.valid())
                return;
            result = std::async(std::launch::async, call);
            // This runs inside BeginRender, on the drawing thread. The call must still be waiting
            // after 50 ms, which shows that it cannot change the scene in the middle of a frame.
            EXPECT_EQ(result.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        });
        EXPECT_EQ(view->BeginRender(), S_OK);
        // Fails if the frame drew nothing indexed, since the call would then never have been
        // tried.
        ASSERT_TRUE(result.valid());
        // The frame is over, so the call can finish. S_FALSE counts as success too.
        EXPECT_TRUE(SUCCEEDED(result.get()));
    }
}

} // namespace
} // namespace kelvane::test
