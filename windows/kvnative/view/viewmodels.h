// The models of a view, by id. Any thread may call.
//
// The models lock is taken only in here, before the RenderLock, and is never held while the host is called back.
#pragma once

#include "kvcore/mesh/scene.h"
#include "kvnative/model/modelimpl.h"

#include <kelvane/model.h>

#include <map>

namespace kelvane::win {

class ViewModels {
public:
    explicit ViewModels(Scene& scene) : scene_(scene) {}

    HRESULT AddModel(IUnknown* object);
    // The model is hidden at once, but keeps its mesh until the next frame and can be added again until then.
    HRESULT RemoveModel(IUnknown* object);
    // For the start of a frame. Requires the RenderLock.
    void finishRemovals();

    // In the order of their ids.
    std::vector<ComPtr<iModelImpl>> list() const;
    // Null when no model has this id.
    ComPtr<iModelImpl> find(std::uint8_t id) const;

    HRESULT AutoPositionModel(iModel& model, float matrix[16], float spacing) const;
    HRESULT GetModelsBounds(Box& bounds) const;
    HRESULT GetHeightFromBuildPlate(float& height) const;

private:
    using ModelMap = std::map<std::uint8_t, ComPtr<iModelImpl>>;

    ModelMap::const_iterator entryOf(const iModelImpl* model) const;
    std::uint8_t lowestFreeId() const;
    HRESULT putInScene(iModelImpl& model, std::uint8_t id);
    void removeNodeOf(const iModelImpl& model);

    Scene& scene_;
    mutable std::recursive_mutex mutex_; // a logging sink may call the view
    ModelMap models_;
    std::vector<ComPtr<iModelImpl>> removed_; // under the RenderLock
};

} // namespace kelvane::win
