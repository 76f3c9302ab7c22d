/*
 * Copies wide text into BSTRs and safe arrays that the caller then owns.
 */
#include "kvnative/utils/automation.h"

#include <algorithm>
#include <memory>
#include <new>
#include <oleauto.h>

namespace kelvane::win {

BSTR makeBstr(std::wstring_view text)
{
    // Copies by length, so embedded null characters are kept.
    const BSTR copy = SysAllocStringLen(text.data(), UINT(text.size()));
    if (!copy)
        throw std::bad_alloc();
    return copy;
}

SAFEARRAY* makeStringArray(std::span<const std::wstring> texts)
{
    if (texts.empty())
        return nullptr;
    SAFEARRAYBOUND bounds = {.cElements = ULONG(texts.size()), .lLbound = 0};
    // If makeBstr throws midway, this destroys the array with the strings made so far; the
    // remaining elements are still null.
    std::unique_ptr<SAFEARRAY, decltype(&SafeArrayDestroy)> array(SafeArrayCreate(VT_BSTR, 1, &bounds),
                                                                  SafeArrayDestroy);
    if (!array)
        throw std::bad_alloc();
    std::ranges::transform(texts, static_cast<BSTR*>(array->pvData), makeBstr);
    return array.release();
}

} // namespace kelvane::win
