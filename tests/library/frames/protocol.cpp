/*
 * Checks what a host sees of the frame protocol: it sets a size, calls BeginRender() and
 * GetFrame(), and takes the surface from GetBackBuffer(). The frame's state tells it whether the
 * surface is new, the same as before or not drawn at all, and a surface that is gone comes back
 * only with a later frame. The tests drive the view through resizing, a missing front buffer, a
 * lost device, a change of view and drawing from a second thread.
 */
#include "support/windows/methodpatch.h"
#include "support/windows/viewtest.h"

#include <d3d9.h>

#include <thread>

namespace kelvane::test {
namespace {

const Lens kSmall = Lens::perspective({96, 64}, {0, -90, kPlate + 50}, {0, 0, kPlate + 5});

class Frames : public ViewTest {
protected:
    std::uint32_t nextFrameState(HRESULT expected = S_OK)
    {
        // A value that GetFrame() has to overwrite, so that a call which leaves it alone is
        // noticed.
        std::uint32_t state = 99;
        EXPECT_EQ(view->BeginRender(), expected);
        EXPECT_EQ(view->GetFrame(&state), expected);
        return state;
    }

    IDirect3DSurface9* backBuffer()
    {
        IDirect3DSurface9* surface = nullptr;
        const HRESULT result = view->GetBackBuffer(&surface);
        // A missing surface must come with E_POINTER and an existing one with S_OK, which is
        // checked on every use.
        EXPECT_EQ(result, surface ? S_OK : E_POINTER);
        return surface;
    }
};

TEST_F(Frames, HostIsToldWheneverTheSurfaceIsANewOne)
{
    // The view has no surface to give before its first frame.
    EXPECT_EQ(backBuffer(), nullptr);
    EXPECT_EQ(nextFrameState(), kFrameNewSurface);
    IDirect3DSurface9* const first = backBuffer();
    EXPECT_EQ(Picture::read(first).size, kFrameSize);

    ASSERT_EQ(view->SetPixelSize(kFrameSize.x, kFrameSize.y), S_OK);
    EXPECT_EQ(nextFrameState(), kFrameDelivered);
    // Setting the size that is already set must keep the surface, or the host would have to attach
    // it again.
    EXPECT_EQ(backBuffer(), first);

    // Rows of this width are padded differently on the two sides.
    ASSERT_EQ(view->SetPixelSize(37, 51), S_OK);
    // A new size drops the old surface at once, and the next frame makes the new one.
    EXPECT_EQ(backBuffer(), nullptr);
    EXPECT_EQ(nextFrameState(), kFrameNewSurface);
    const Picture before = Picture::read(backBuffer());
    EXPECT_EQ(before.size, (Int2{37, 51}));

    ASSERT_EQ(view->SetFrontBufferAvailable(FALSE), S_OK);
    EXPECT_EQ(nextFrameState(S_FALSE), kFrameSkipped);
    EXPECT_EQ(backBuffer(), nullptr);

    ASSERT_EQ(view->SetFrontBufferAvailable(TRUE), S_OK);
    EXPECT_EQ(nextFrameState(), kFrameNewSurface);
    EXPECT_TRUE(Picture::read(backBuffer()) == before);
}

TEST_F(Frames, SizeWithoutPixelsFailsUntilAUsableOneIsSet)
{
    EXPECT_EQ(view->GetFrame(nullptr), E_POINTER);
    EXPECT_EQ(view->GetBackBuffer(nullptr), E_POINTER);

    // What a minimised window reports.
    EXPECT_EQ(view->SetPixelSize(0, 0), S_OK);
    EXPECT_EQ(view->BeginRender(), E_POINTER);

    // The second zero shows that a size which failed is tried and refused again, not taken as
    // already set.
    for (const std::uint32_t height : {0u, 0u, 1'000'000u}) {
        std::uint32_t state;
        EXPECT_TRUE(FAILED(view->SetPixelSize(64, height))) << height;
        EXPECT_EQ(view->BeginRender(), E_POINTER);
        EXPECT_TRUE(FAILED(view->GetFrame(&state)));
    }

    look(kSmall);
    EXPECT_EQ(nextFrameState(), kFrameNewSurface);
}

// A device that is lost for the moment leaves the surface empty, and asking for the same size again does not try
// again: the host makes the front buffer available again, or sets another size, once the device is back.
TEST_F(Frames, LostDeviceLeavesTheSurfaceEmptyUntilTheFrontBufferOrTheSizeChanges)
{
    look(kSmall);
    EXPECT_EQ(nextFrameState(), kFrameNewSurface);
    ComPtr<IDirect3DDevice9> device;
    // The surface leads to the engine's own device, and CheckDeviceState belongs to the Ex
    // interface.
    ASSERT_EQ(backBuffer()->GetDevice(device.put()), S_OK);
    ComPtr<IDirect3DDevice9Ex> deviceEx;
    ASSERT_EQ(device->QueryInterface(IID_PPV_ARGS(deviceEx.put())), S_OK);

    // The method's place in the table of IDirect3DDevice9Ex, counted from IUnknown's first method.
    constexpr int kCheckDeviceState = 128;
    {
        const Failing<kCheckDeviceState, decltype(&IDirect3DDevice9Ex::CheckDeviceState)> lost(deviceEx.get(),
                                                                                               D3DERR_DEVICELOST);
        EXPECT_EQ(view->SetPixelSize(40, 30), S_OK);
        EXPECT_EQ(view->SetPixelSize(40, 30), S_OK);
        // Two calls but one failure in the log: the second found its size already set and did not
        // ask the device.
        EXPECT_EQ(log.count("SetPixelSize() failed 'coz CheckDeviceState said"), 1);
    }
    // The device answers again from here on, yet the same size still brings no surface.
    EXPECT_EQ(view->SetPixelSize(40, 30), S_OK);
    EXPECT_EQ(view->BeginRender(), E_POINTER);

    ASSERT_EQ(view->SetFrontBufferAvailable(TRUE), S_OK);
    EXPECT_EQ(nextFrameState(), kFrameNewSurface);
    EXPECT_EQ(Picture::read(backBuffer()).size, (Int2{40, 30}));
}

TEST_F(Frames, ModelThatOutlivesItsViewLooksTheSameInTheNext)
{
    look(kSmall);
    const Picture empty = frame();
    const ComPtr<iModel> model = addModel(box({-9, -6, kPlate}, {6, 6, kPlate + 12}));
    ASSERT_EQ(model->setDisplayState(DisplayState::Selected), S_OK);
    const Picture first = frame();
    ASSERT_FALSE(first == empty);

    openView();
    look(kSmall);
    ASSERT_EQ(view->AddModel(model.get()), S_OK);
    // Has to follow AddModel(), because a model outside a view refuses a display state.
    ASSERT_EQ(model->setDisplayState(DisplayState::Selected), S_OK);
    EXPECT_TRUE(frame() == first);
}

TEST_F(Frames, MayComeFromAnotherThreadWhileTheSceneChanges)
{
    look(kSmall);
    addModel(box({-20, -5, kPlate}, {-10, 5, kPlate + 9}));
    const Picture before = frame();

    std::atomic<int> framesDrawn = 0;
    std::atomic<bool> stop = false;
    std::thread renderer([&] {
        for (; !stop; ++framesDrawn) {
            drawFrame();
            std::this_thread::yield();
        }
    });
    // Goes on until there were at least six rounds and six finished frames, so a slow renderer
    // still overlaps with changes. Only EXPECT is used until the join: a failed ASSERT would
    // return early, and destroying a thread that is still joinable ends the process.
    for (int round = 0; round < 6 || framesDrawn < 6; ++round) {
        const ComPtr<iModel> model = addModel(sphere({8, 0, kPlate + 6}, 6, 200));
        const POINT mouse{48, 32};
        const double size[] = {48, 27, 80};
        EXPECT_EQ(view->ShowSlice(-0.9f, round % 2, nullptr), S_OK);
        EXPECT_TRUE(SUCCEEDED(view->SetMousePosition(&mouse)));
        EXPECT_EQ(view->SetWorkAreaSize(size), S_OK);
        EXPECT_EQ(view->RemoveModel(model.get()), S_OK);
    }
    stop = true;
    renderer.join();

    ASSERT_EQ(view->ShowSlice(1.01f, FALSE, nullptr), S_FALSE);
    // Equal only if each round left nothing behind: the sphere is removed, the slice is off again
    // and the work area looks as it did at the start.
    EXPECT_TRUE(frame() == before);
}

} // namespace
} // namespace kelvane::test
