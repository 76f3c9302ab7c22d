// The side of a model that the view and the tasks use: queryInterface<iModelImpl>(model). Any thread may call.
#pragma once

#include "kvcore/mesh/modelmesh.h"
#include "kvcore/mesh/scenenode.h"
#include "kvnative/utils/comroot.h"

#include <string>

namespace kelvane::win {

struct iModelImpl : IUnknown {
    static constexpr GUID iid = {0x6A3FAFD2, 0x8FC5, 0x4F5A, {0x8F, 0xE1, 0x79, 0x52, 0xF6, 0x8D, 0xE7, 0xD1}};

    // The same method as iModel's.
    virtual HRESULT KELVANE_CALL GetTransformedBounds(float box[6]) = 0;
    // The height of the model's top under its transform; E_POINTER outside a view.
    virtual HRESULT KELVANE_CALL getMaxHeight(float* height) = 0;

    // Null after releaseMesh.
    virtual std::shared_ptr<ModelMesh> getMeshPtr() const = 0;
    virtual std::wstring getWideName() const = 0;

    // The scene owns the node and the model only watches it: null before it is set and after the scene has let it go.
    virtual void setSceneNode(const std::shared_ptr<SceneNode>& node) = 0;
    virtual std::shared_ptr<SceneNode> getSceneNode() const = 0;

    virtual void releaseMesh() = 0;
    // Holds until the model is given a new node.
    virtual void markRemoved() = 0;
};

} // namespace kelvane::win
