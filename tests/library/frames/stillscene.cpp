/*
 * Counts the Direct3D calls behind a frame to show that an unchanged scene costs no uploads and no
 * rebuilding. A Spy replaces one entry in a COM class's table of methods with a function that
 * counts and then calls the real method. Objects of the same class share that table, so a
 * throwaway device is enough to reach the engine's calls.
 */
#include "support/windows/viewtest.h"

#include <d3d11.h>

namespace kelvane::test {
namespace {

// Counts the calls of one method on every object of a class, by standing in its table of methods while it lives.
template <int kSlot, class Method>
class Spy;

template <int kSlot, class Interface, class Result, class... Arguments>
class Spy<kSlot, Result (STDMETHODCALLTYPE Interface::*)(Arguments...)> {
public:
    // A COM object begins with the pointer to its table, so reading the specimen as a pointer
    // gives the table, and kSlot steps to the entry.
    Spy(Interface* specimen, int& calls) : entry_(*reinterpret_cast<Function**>(specimen) + kSlot)
    {
        DWORD before;
        // The table may lie in read-only memory. The page stays writable afterwards, which the
        // destructor needs to put the entry back.
        VirtualProtect(entry_, sizeof *entry_, PAGE_EXECUTE_READWRITE, &before);
        // Set before the swap, because count() uses it as soon as the entry points there.
        calls_ = &calls;
        method_ = std::exchange(*entry_, count);
    }
    ~Spy() { *entry_ = method_; }

private:
    using Function = Result(STDMETHODCALLTYPE*)(Interface*, Arguments...);

    // A static function can stand in for the method because the object is passed as an ordinary
    // first argument.
    static Result STDMETHODCALLTYPE count(Interface* self, Arguments... arguments)
    {
        ++*calls_;
        return method_(self, arguments...);
    }

    Function* entry_;
    // Static because count() has no Spy to ask. Only one Spy of the same slot and method may live
    // at a time: a second would store count itself as the method, which would then call itself
    // without end.
    static inline Function method_;
    static inline int* calls_;
};

struct GpuWork {
    int buffersCreated = 0, constantsUploaded = 0, buffersRewritten = 0, shadowsFiltered = 0;

    friend bool operator==(const GpuWork&, const GpuWork&) = default;
};

class StillScene : public ViewTest {
protected:
    GpuWork workOfNextFrame()
    {
        // Only its tables of methods are needed, which it shares with the engine's device.
        ComPtr<ID3D11Device> device;
        ComPtr<ID3D11DeviceContext> context;
        throwIfFailed(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                        device.put(), nullptr, context.put()));
        // Declared before the spies, which keep pointers to its counters.
        GpuWork work;
        const Spy<3, decltype(&ID3D11Device::CreateBuffer)> creations(device.get(), work.buffersCreated);
        const Spy<13, decltype(&ID3D11DeviceContext::Draw)> filters(context.get(), work.shadowsFiltered);
        const Spy<14, decltype(&ID3D11DeviceContext::Map)> maps(context.get(), work.buffersRewritten);
        const Spy<48, decltype(&ID3D11DeviceContext::UpdateSubresource)> updates(context.get(), work.constantsUploaded);
        EXPECT_EQ(view->BeginRender(), S_OK);
        return work;
    }
};

TEST_F(StillScene, UploadsNothingAndRebuildsNothing)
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
    EXPECT_EQ(workOfNextFrame(), GpuWork{.constantsUploaded = 1});
}

} // namespace
} // namespace kelvane::test
