// The host's iLayers: a LayerSet of the core and the two Direct3D views that show it.
// A new object is of use only after `create` or `load` has succeeded.
#pragma once

#include "kvnative/utils/comroot.h"

#include <kelvane/layers.h>

#include <d3d9.h>
#include <memory>

namespace kelvane {
class CSlicerImpl;
class LayerSet;
} // namespace kelvane

namespace kelvane::win {

class CLayers final : public CComRoot<iLayers> {
public:
    CLayers();

    // Requires a slicer that has filled its volume.
    HRESULT create(IDirect3DDevice9Ex* device, std::unique_ptr<CSlicerImpl> slicer);
    // kWrongResolution for a job that was made for another projector.
    HRESULT load(IDirect3DDevice9Ex* device, iLayersArchive* archive);

    HRESULT KELVANE_CALL getInfo(LayersHeader* header) override;
    HRESULT KELVANE_CALL getView(BOOL projector, iLayersView** view) override;
    HRESULT KELVANE_CALL setProjectorGradients(const ProjectorGradientParams* parameters) override;
    HRESULT KELVANE_CALL kompress(ProgressCallback progress) override;
    HRESULT KELVANE_CALL save(iLayersArchive* archive, std::uint64_t hostValue1, std::uint64_t hostValue2) override;
    std::uint64_t KELVANE_CALL getSlicerHandle() override;

private:
    HRESULT createBothViews(IDirect3DDevice9Ex* device);

    std::shared_ptr<LayerSet> layers_; // shared with the views, which the host may release last
    ComPtr<iLayersView> previewView_;
    ComPtr<iLayersView> projectorView_;
};

} // namespace kelvane::win
