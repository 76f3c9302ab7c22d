// The object behind iModel. It shares its mesh and only watches its scene node, which belongs to the view.
#pragma once

#include "kvcore/mesh/load.h"
#include "kvnative/model/modelimpl.h"

#include <kelvane/model.h>

namespace kelvane::win {

// Made empty by createInstance, and filled by one of Load, loadRaw and copyFrom before anyone else sees it.
class CModel final : public CComRoot<iModel, iModelImpl> {
public:
    HRESULT Load(const wchar_t* path, std::uint8_t options, ProgressCallback progress);
    HRESULT loadRaw(iReadStream* stream, const wchar_t* name, ProgressCallback progress);
    // Becomes a second model over the other's mesh.
    HRESULT copyFrom(iModelImpl* other);

    HRESULT KELVANE_CALL getName(BSTR* name) override;
    HRESULT KELVANE_CALL getLoadInfo(double* scale, LengthUnit* unit) override;
    HRESULT KELVANE_CALL getCenterOfMass(float point[3]) override;
    HRESULT KELVANE_CALL getLowestPoint(const float matrix[16], float point[3]) override;
    HRESULT KELVANE_CALL getWorldTransform(float matrix[16]) override;
    HRESULT KELVANE_CALL getTransform(float matrix[16]) override;
    HRESULT KELVANE_CALL setTransform(const float matrix[16], BOOL check) override;
    HRESULT KELVANE_CALL getLocalBounds(float box[6]) override;
    HRESULT KELVANE_CALL GetTransformedBounds(float box[6]) override;
    HRESULT KELVANE_CALL setDisplayState(DisplayState state) override;
    HRESULT KELVANE_CALL DropOnBasePlate() override;
    HRESULT KELVANE_CALL saveRaw(iWriteStream* stream, ProgressCallback progress) override;
    HRESULT KELVANE_CALL getModelId(std::uint8_t* id) override;
    HRESULT KELVANE_CALL getTriangleCount(std::uint32_t* count) override;

    HRESULT KELVANE_CALL getMaxHeight(float* height) override;
    std::shared_ptr<ModelMesh> getMeshPtr() const override;
    std::wstring getWideName() const override { return name_; }
    void setSceneNode(const std::shared_ptr<SceneNode>& node) override;
    std::shared_ptr<SceneNode> getSceneNode() const override;
    void releaseMesh() override;
    void markRemoved() override { removed_ = true; }

private:
    HRESULT loadImpl(iStreamForRead& stream, MeshFormat format, LoadOptions options, ProgressCallback progress);

    std::wstring name_;
    LoadInfo loadInfo_;
    std::atomic<bool> removed_ = false;

    // The view takes these two away on the thread that draws.
    mutable Mutex mutex_;
    std::shared_ptr<ModelMesh> mesh_;
    std::weak_ptr<SceneNode> node_;
};

} // namespace kelvane::win
