// A job's archive and the pictures drawn from it. The input is the header record, then the model's frames of layer
// 0, 1, ... each as a little-endian uint32 size and its bytes. The archive answers what it holds, as a host would.
#include "fuzz/fuzzing.h"
#include "kvcore/slicing/layers/layerset.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

using namespace kelvane;

namespace {

// Enough layers for every path of the decoder, few enough to stay fast.
constexpr std::int32_t kLayersDrawn = 24;

class InputArchive final : public iArchiveForRead {
public:
    explicit InputArchive(std::span<const std::uint8_t> input)
    {
        const std::size_t headerSize = std::min(input.size(), sizeof header_);
        std::memcpy(&header_, input.data(), headerSize);
        for (input = input.subspan(headerSize); input.size() >= 4;) {
            std::uint32_t size = 0;
            std::memcpy(&size, input.data(), 4);
            input = input.subspan(4);
            size = std::uint32_t(std::min<std::size_t>(size, input.size()));
            frames_.push_back(input.first(size));
            input = input.subspan(size);
        }
    }

    Status readHeader(LayersHeader& header) override
    {
        header = header_;
        return kOk;
    }

    Status getFrameSize(std::int32_t layer, FrameKind, std::int32_t& size) override
    {
        size = std::int32_t(frameOf(layer).size());
        return kOk;
    }

    Status readFrame(std::int32_t layer, FrameKind, std::span<std::uint8_t> frame) override
    {
        const std::span<const std::uint8_t> stored = frameOf(layer);
        if (frame.size() != stored.size())
            return kInvalidArg;
        std::ranges::copy(stored, frame.begin());
        return kOk;
    }

private:
    std::span<const std::uint8_t> frameOf(std::int32_t layer) const
    {
        return layer >= 0 && std::size_t(layer) < frames_.size() ? frames_[layer] : std::span<const std::uint8_t>();
    }

    LayersHeader header_{.size = 0};
    std::vector<std::span<const std::uint8_t>> frames_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::prepare();
    InputArchive archive({data, size});
    LayerSet layers;
    if (layers.load(archive) != kOk)
        return 0;

    const Int2 visible = layers.viewRect().visibleSize;
    std::vector<std::uint32_t> pixels(std::size_t(visible.x) * visible.y);
    const PictureTarget target{pixels, std::size_t(visible.x)};
    const std::int32_t drawn = std::min(layers.header().layerCount, kLayersDrawn);
    for (std::int32_t layer = -1; layer <= drawn; ++layer) {
        (void)layers.generateProjectorView(layer, ProjectorMode::Layer, target);
        (void)layers.generateProjectorView(layer, ProjectorMode::SupportTips, target);
        (void)layers.generatePreview(layer, target);
    }
    return 0;
}
