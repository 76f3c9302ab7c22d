/*
 * Fills a model from an STL file, a raw stream or another model, then answers questions about its
 * geometry and moves it through its scene node. Geometry comes from a shared mesh, placement from
 * a node that is held weakly. The queries take their own strong pointers through getMeshPtr and
 * getSceneNode, test them for null and work on them after the mutex is released. A releaseMesh on
 * another thread therefore cannot destroy a mesh that a running call still uses. One of the
 * loading methods has to succeed before the geometry queries have anything to report.
 */
#include "kvnative/model/model.h"

#include "kvcore/config/environment.h"
#include "kvcore/mesh/drop.h"
#include "kvcore/mesh/heightindex.h"
#include "kvcore/mesh/queries.h"
#include "kvcore/mesh/rawmesh.h"
#include "kvcore/platform/filestreams.h"
#include "kvcore/utils/scopedtimer.h"
#include "kvcore/utils/text.h"
#include "kvnative/utils/streamwrappers.h"

#include <oleauto.h>

namespace kelvane::win {
namespace {

// Points into the environment's colour scheme, so the result is not the caller's to free. A value
// outside the three cases gives null, which setDisplayState reports as E_INVALIDARG.
const Material* materialFor(DisplayState state)
{
    const ColorScheme& colors = environment().colors;
    switch (state) {
    case DisplayState::Normal: return &colors.model;
    case DisplayState::Hovered: return &colors.hover;
    case DisplayState::Selected: return &colors.selected;
    default: return nullptr;
    }
}

} // namespace

HRESULT CModel::Load(const wchar_t* path, std::uint8_t options, ProgressCallback progress)
{
    CStreamForRead file;
    KV_CHECK(file.open(path));
    name_ = path;
    // Repair is on unless the caller sets the kLoadWithoutRepair bit: options of 0 gives repair =
    // true. Other bits have no effect here.
    return loadImpl(file, MeshFormat::Stl, {.repair = !(options & kLoadWithoutRepair)}, progress);
}

HRESULT CModel::loadRaw(iReadStream* stream, const wchar_t* name, ProgressCallback progress)
{
    CReadStreamWrapper wrapper(stream);
    name_ = name;
    return loadImpl(wrapper, MeshFormat::Raw, {}, progress);
}

HRESULT CModel::loadImpl(iStreamForRead& stream, MeshFormat format, LoadOptions options, ProgressCallback progress)
{
    // The mesh is built aside and moved into mesh_ only after load succeeds, so a failed load
    // leaves the former mesh in place.
    auto mesh = std::make_shared<ModelMesh>();
    ProgressReporter reporter(progress);
    KV_CHECK(load(*mesh, stream, format, options, loadInfo_, {&reporter}));
    logInfo("Loaded a mesh from %s, %i triangles", toUtf8(name_.c_str()).c_str(), int(mesh->triangleCount()));
    mesh_ = std::move(mesh);
    return S_OK;
}

HRESULT CModel::copyFrom(iModelImpl* other)
{
    // The load information is read through the public interface, the mesh and the name through
    // iModelImpl, so both are needed.
    const ComPtr<iModel> model = queryInterface<iModel>(other);
    if (!model)
        return E_POINTER;
    // Shares the mesh rather than duplicating it. The scene node is not taken over: the new model
    // has none until setSceneNode.
    mesh_ = other->getMeshPtr();
    name_ = other->getWideName();
    return model->getLoadInfo(&loadInfo_.scale, &loadInfo_.unit);
}

HRESULT CModel::getName(BSTR* name)
{
    if (!name)
        return E_POINTER;
    // Frees what the caller's variable holds, so it must be null or a valid BSTR on entry. An
    // uninitialised pointer would be passed to SysFreeString as it is.
    SysFreeString(*name);
    *name = SysAllocStringLen(name_.data(), UINT(name_.size()));
    // An empty name still gives a string of length zero that is not null, so null here means that
    // the allocation failed.
    return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT CModel::getLoadInfo(double* scale, LengthUnit* unit)
{
    if (!scale || !unit)
        return E_POINTER;
    *scale = loadInfo_.scale;
    *unit = loadInfo_.unit;
    return S_OK;
}

HRESULT CModel::getCenterOfMass(float point[3])
try {
    const auto mesh = getMeshPtr();
    if (!point || !mesh)
        return E_POINTER;
    // Stored as the mesh has it: no node transform is applied.
    mesh->centerOfMass.store(point);
    return S_OK;
}
KV_GUARD

HRESULT CModel::getLowestPoint(const float matrix[16], float point[3])
try {
    const auto node = getSceneNode();
    const auto mesh = getMeshPtr();
    if (!matrix || !point || !node || !mesh)
        return E_POINTER;
    // The points are placed by the caller's matrix, not by the node's. The node only has to exist
    // and be visible.
    if (!node->visible())
        return E_INVALIDARG;
    // In step with the supports, which map their points onto models under this lock.
    const std::lock_guard lock(meshHeightIndexLock());
    lowestPoint(*mesh, Matrix::load(matrix)).store(point);
    return S_OK;
}
KV_GUARD

HRESULT CModel::getWorldTransform(float matrix[16])
try {
    const auto node = getSceneNode();
    if (!matrix || !node)
        return E_POINTER;
    node->worldMatrix().store(matrix);
    return S_OK;
}
KV_GUARD

HRESULT CModel::getTransform(float matrix[16])
try {
    const auto node = getSceneNode();
    if (!matrix || !node)
        return E_POINTER;
    node->localMatrix().store(matrix);
    return S_OK;
}
KV_GUARD

HRESULT CModel::setTransform(const float matrix[16], BOOL check)
try {
    const auto node = getSceneNode();
    const auto mesh = getMeshPtr();
    if (!matrix || !node || !mesh)
        return E_POINTER;
    const Matrix transform = Matrix::load(matrix);
    // Tested before the node is touched, so S_FALSE means that the model has not moved. SUCCEEDED
    // accepts S_FALSE, so a caller has to compare for it. Without check, the matrix is applied
    // whatever its bounds.
    if (check && exceedsBuildVolume(*mesh, transform))
        return S_FALSE;
    node->setLocalMatrix(transform);
    return S_OK;
}
KV_GUARD

HRESULT CModel::getLocalBounds(float box[6])
try {
    const auto mesh = getMeshPtr();
    if (!box || !mesh)
        return E_POINTER;
    mesh->bounds.store(box);
    return S_OK;
}
KV_GUARD

HRESULT CModel::GetTransformedBounds(float box[6])
try {
    // Tested apart from the node and mesh because the box is written even when those are absent.
    if (!box)
        return KV_FAIL(E_POINTER);
    const auto node = getSceneNode();
    const auto mesh = getMeshPtr();
    if (!node || !mesh) {
        logWarning("CModel::GetTransformedBounds, scene node is null");
        // A default box replaces whatever the caller's array held, and S_FALSE marks it as no real
        // measurement. getLocalBounds, by contrast, fails without a mesh.
        Box{}.store(box);
        return S_FALSE;
    }
    transformedBounds(*mesh, node->localMatrix()).store(box);
    return S_OK;
}
KV_GUARD

HRESULT CModel::setDisplayState(DisplayState state)
try {
    // The node may still be alive after markRemoved, so the flag is what keeps a removed model
    // from being recoloured.
    if (removed_)
        return S_FALSE;
    const auto node = getSceneNode();
    if (!node)
        return E_POINTER;
    // Looked up before the node changes, so an unknown state leaves both the selection and the
    // material as they were.
    const Material* material = materialFor(state);
    if (!material)
        return E_INVALIDARG;
    // Hovered and Normal both clear the selection.
    node->selected = state == DisplayState::Selected;
    node->setMaterial(*material);
    return S_OK;
}
KV_GUARD

HRESULT CModel::DropOnBasePlate()
try {
    const ScopedTimer timer("CModel::DropOnBasePlate");
    const auto node = getSceneNode();
    const auto mesh = getMeshPtr();
    if (!node || !mesh)
        return E_POINTER;
    // Works on a copy of the matrix and writes it back only after success, so a failed drop leaves
    // the model where it was.
    Matrix transform = node->localMatrix();
    KV_CHECK(dropToBasePlate(*mesh, transform));
    node->setLocalMatrix(transform);
    return S_OK;
}
KV_GUARD

HRESULT CModel::saveRaw(iWriteStream* stream, ProgressCallback progress)
try {
    const auto mesh = getMeshPtr();
    if (!stream || !mesh)
        return E_POINTER;
    CWriteStreamWrapper wrapper(stream);
    ProgressReporter reporter(progress);
    return saveRawBinary(*mesh, wrapper, {&reporter});
}
KV_GUARD

HRESULT CModel::getModelId(std::uint8_t* id)
try {
    const auto node = getSceneNode();
    if (!id || !node)
        return E_POINTER;
    *id = node->modelId;
    return S_OK;
}
KV_GUARD

HRESULT CModel::getTriangleCount(std::uint32_t* count)
try {
    if (!count)
        return E_POINTER;
    // A removed model counts as empty even while its mesh is still held. The count is written
    // either way, and S_FALSE tells "no mesh" from a mesh with 0 triangles.
    const auto mesh = removed_ ? nullptr : getMeshPtr();
    *count = mesh ? std::uint32_t(mesh->triangleCount()) : 0;
    return mesh ? S_OK : S_FALSE;
}
KV_GUARD

HRESULT CModel::getMaxHeight(float* height)
try {
    const auto node = getSceneNode();
    const auto mesh = getMeshPtr();
    if (!height || !node || !mesh)
        return E_POINTER;
    *height = maxTransformedZ(*mesh, node->localMatrix());
    return S_OK;
}
KV_GUARD

std::shared_ptr<ModelMesh> CModel::getMeshPtr() const
{
    // The copy is made under the lock, because releaseMesh may reset the same pointer on another
    // thread.
    const std::lock_guard lock(mutex_);
    return mesh_;
}

void CModel::releaseMesh()
{
    // Drops this model's share only. The mesh is freed when its last holder lets go, be it a model
    // made by copyFrom or a call in progress.
    const std::lock_guard lock(mutex_);
    mesh_.reset();
}

std::shared_ptr<SceneNode> CModel::getSceneNode() const
{
    const std::lock_guard lock(mutex_);
    // Null once the node has expired; otherwise the result keeps the node alive for as long as the
    // caller holds it.
    return node_.lock();
}

void CModel::setSceneNode(const std::shared_ptr<SceneNode>& node)
{
    const std::lock_guard lock(mutex_);
    node_ = node;
    removed_ = false;
}

} // namespace kelvane::win
