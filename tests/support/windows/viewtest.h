// The 3D view as a host uses it: models from triangles, a camera, frames read back, and tasks run to their end.
// With the environment variable KELVANE_PICTURES set to a folder, every frame that is read is also saved there.
#pragma once

#include "support/shapes.h"
#include "support/supportsparameters.h"
#include "support/windows/library.h"
#include "support/windows/picture.h"

#include <kelvane/kelvane.h>

namespace kelvane::test {

inline constexpr Int2 kFrameSize{400, 300};
inline constexpr float kPlate = -40; // the height of the default printer's plate

// Null when the task has failed or has produced nothing.
template <class Interface>
struct TaskOutcome {
    HRESULT code;
    ComPtr<Interface> result;
};

// `start` is given a sink and the place for the task. A refusal to start counts as the task's code.
template <class Interface>
TaskOutcome<Interface> runTask(const std::function<HRESULT(iTaskSink*, ITask**)>& start)
{
    TaskSink sink;
    ComPtr<ITask> task;
    const HRESULT started = start(&sink, task.put());
    return {started == S_OK ? sink.wait() : started, sink.takeResult<Interface>()};
}

// Requires a host with an application by the time it is used. Whatever returns no code must succeed.
class HostView {
public:
    // Has the host's sink serve the label images.
    explicit HostView(Host& host);

    // A slab of 56 x 35 x 6 mm. Every view needs it loaded anew.
    void loadBasePlatform();
    // Replaces `view` by one of kFrameSize that looks at the plate from the front and above.
    void openView();

    ComPtr<iModel> loadModel(const Triangles& triangles);
    ComPtr<iModel> addModel(const Triangles& triangles);
    static void place(const ComPtr<iModel>& model, const Matrix& transform);
    Box modelsBounds(std::uint8_t flags = 0);

    // Sets the size as well as the camera.
    void look(const Lens& through);
    void drawFrame();
    // Draws a frame and reads it back.
    Picture frame();

    // Puts the mouse on a point of the build volume, so that the next pick there answers for it.
    POINT hoverOver(Float3 point);

    TaskOutcome<iLayers> slice(const SlicingParameters& parameters, ProgressCallback progress = nullptr);
    TaskOutcome<iUnsupportedSet> findUnsupported(const SupportsParameters& parameters = defaultSupportsParameters());
    TaskOutcome<iSupportsSet> buildSupports(iUnsupportedSet* areas, std::vector<std::uint8_t> skippedModelIds = {});
    // Searches, builds and refreshes.
    ComPtr<iSupportsSet> growSupports(const SupportsParameters& parameters = defaultSupportsParameters());
    // The support-points file of every model, which must be written whole.
    std::string savePoints();

    const HiddenWindow window;
    ComPtr<iRenderView> view;
    Lens lens{};

private:
    Host& host_;
    int picturesSaved_ = 0;
};

// Starts with the default application and an empty view.
class ViewTest : public LibraryTest, protected HostView {
protected:
    ViewTest() : HostView(static_cast<Host&>(*this)) {}

    void SetUp() override { start(kViewConfig); }
    // For a test with a SetUp of its own.
    void start(const std::string& configuration, bool developerMode = false);
};

} // namespace kelvane::test
