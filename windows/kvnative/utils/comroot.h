// The frame of every component object: an atomic reference count, QueryInterface, and the free-threaded marshaler
// that lets the host use the object from any thread. Each interface names its own ID as `static constexpr GUID iid`.
#pragma once

#include "kvnative/utils/comptr.h"

#include <kelvane/host.h>

#include <atomic>
#include <objbase.h>

namespace kelvane::win {

template <class Interface, class... MoreInterfaces>
class CComRoot : public Interface, public MoreInterfaces... {
public:
    CComRoot(const CComRoot&) = delete;
    CComRoot& operator=(const CComRoot&) = delete;

    HRESULT KELVANE_CALL QueryInterface(REFIID iid, void** out) final
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid == IID_IMarshal && marshaler_)
            return marshaler_->QueryInterface(iid, out);

        if (iid == IID_IUnknown || iid == Interface::iid)
            *out = static_cast<Interface*>(this);
        ((iid == MoreInterfaces::iid ? void(*out = static_cast<MoreInterfaces*>(this)) : void()), ...);
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    ULONG KELVANE_CALL AddRef() final { return ++references_; }

    // Not inlined, or the compiler would suspect every use after one of two references is given back.
    [[gnu::noinline]] ULONG KELVANE_CALL Release() final
    {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    // The last step of createInstance.
    HRESULT createMarshaler() { return CoCreateFreeThreadedMarshaler(static_cast<Interface*>(this), marshaler_.put()); }

protected:
    CComRoot() = default;
    virtual ~CComRoot() = default;

private:
    std::atomic<ULONG> references_ = 0;
    ComPtr<IUnknown> marshaler_;
};

// Makes a component object. On failure there is none, and whatever its constructor threw counts as out of memory.
template <class Object, class... Arguments>
HRESULT createInstance(ComPtr<Object>& out, Arguments&&... arguments)
try {
    ComPtr<Object> object(new Object(std::forward<Arguments>(arguments)...));
    KV_CHECK(object->createMarshaler());
    out = std::move(object);
    return S_OK;
} catch (...) {
    return KV_FAIL(E_OUTOFMEMORY);
}

// Null when the object is null or lacks the interface.
template <class Interface>
ComPtr<Interface> queryInterface(IUnknown* object)
{
    ComPtr<Interface> result;
    if (object)
        object->QueryInterface(Interface::iid, result.putVoid());
    return result;
}

} // namespace kelvane::win
