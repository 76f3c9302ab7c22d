// A host draws its frames on one thread while another works on the same view.
#include "support/windows/hostarchive.h"
#include "support/windows/viewtest.h"

#include <thread>

namespace kelvane::test {
namespace {

using ConcurrentFrames = ViewTest;

TEST_F(ConcurrentFrames, DoNoHarmToLoadingMovingSupportingAndSlicing)
{
    const auto job = [&] {
        const ComPtr<iModel> model = addModel(box({0, 0, 0}, {1, 0.6f, 2}));
        place(model, Matrix::translation({2, 1, kPlate + 3}));
        growSupports();
        const auto [sliced, layers] = slice(defaultSlicingParameters(4));
        EXPECT_EQ(sliced, S_OK);
        HostArchive archive;
        if (layers) {
            EXPECT_EQ(layers->kompress(nullptr), S_OK);
            EXPECT_EQ(layers->save(&archive, 0, 0), S_OK);
        }
        // The scene is emptied again, so that the second run starts as the first did and their
        // digests can be compared.
        EXPECT_EQ(view->ClearSupports(), S_OK);
        EXPECT_EQ(view->RemoveModel(model.get()), S_OK);
        return archive.memory.digest();
    };
    const std::uint32_t quiet = job();

    std::atomic<bool> done = false;
    // A plain int is enough: only the drawing thread changes it, and it is read after the join.
    int frames = 0;
    std::thread drawer([&] {
        for (; !done; ++frames) {
            std::uint32_t state = 0;
            EXPECT_EQ(view->BeginRender(), S_OK);
            EXPECT_EQ(view->GetFrame(&state), S_OK);
        }
    });
    const std::uint32_t drawnMeanwhile = job();
    done = true;
    drawer.join();

    EXPECT_EQ(drawnMeanwhile, quiet);
    // At least three frames must have been drawn, or equal digests would say little about drawing
    // during the job.
    EXPECT_GT(frames, 2);
    // Both jobs removed their model, so this is the empty scene, and a new box must still change
    // the picture.
    const Picture empty = frame();
    addModel(box({0, 0, kPlate}, {4, 4, kPlate + 4}));
    EXPECT_FALSE(frame() == empty);
}

} // namespace
} // namespace kelvane::test
