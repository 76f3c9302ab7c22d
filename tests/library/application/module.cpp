/*
 * Inspects the loaded library from outside: its export and import tables as they lie in memory,
 * what unloading leaves behind, and exported functions that need no application. The table checks
 * go through the fixture, which turns image offsets into pointers, while the unloading test loads
 * a library of its own in each round.
 */
#include "kvcore/utils/matrix.h"
#include "support/windows/library.h"

#include <gmock/gmock.h>

#include <oleauto.h>

namespace kelvane::test {
namespace {

class Module : public LibraryTest {
protected:
    template <class T>
    const T* at(DWORD offset) const
    {
        return reinterpret_cast<const T*>(reinterpret_cast<const char*>(dll.module()) + offset);
    }

    template <class T>
    const T* directory(int index) const
    {
        // The DOS header at offset 0 leads to the NT headers, and these to the directory. A
        // directory that the image lacks has address 0, which would give the start of the image
        // and not null.
        const auto* headers = at<IMAGE_NT_HEADERS>(at<IMAGE_DOS_HEADER>(0)->e_lfanew);
        return at<T>(headers->OptionalHeader.DataDirectory[index].VirtualAddress);
    }
};

// The fixture has found each of the eleven by its plain name.
TEST_F(Module, ExportsNothingElse)
{
    EXPECT_EQ(directory<IMAGE_EXPORT_DIRECTORY>(IMAGE_DIRECTORY_ENTRY_EXPORT)->NumberOfFunctions, 11u);
}

TEST_F(Module, ImportsOnlySystemLibraries)
{
    const std::vector<std::string> system = {"advapi32.dll", "d3d11.dll",   "d3d9.dll",     "dxgi.dll",
                                             "dxva2.dll",    "gdi32.dll",   "kernel32.dll", "msvcrt.dll",
                                             "ntdll.dll",    "ole32.dll",   "oleaut32.dll", "psapi.dll",
                                             "shell32.dll",  "shlwapi.dll", "user32.dll"};
    // The table ends with an entry whose Name is 0. Case is ignored, since import tables don't
    // spell names uniformly.
    for (auto* entry = directory<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT); entry->Name; ++entry)
        EXPECT_THAT(system, ::testing::Contains(::testing::StrCaseEq(at<char>(entry->Name))));
}

TEST(Unloading, SilentlyGivesTheSinkBackAndAllowsAFreshStart)
{
    HostLog log;
    for (int round = 0; round < 10; ++round) {
        {
            Host host;
            host.dll.initLogger(&log, 3);
            ASSERT_EQ(host.createApplication(), S_OK);
            // Emptied while the host still lives, so that a line found afterwards can only come
            // from unloading.
            log.clear();
        }
        EXPECT_EQ(log.references(), 0);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST_F(Module, MatricesMapTheirVolumesOntoClipSpace)
{
    float m[16];
    const auto maps = [&](Float3 from, Float3 to) {
        return length(transformPoint(from, Matrix::load(m)) - to) < 1e-5f;
    };
    const float eye[] = {5, 0, 1}, at[] = {0, 0, 1}, up[] = {0, 0, 2};

    // The view runs along -x from x = 5, so {1, -2, 4} lies 4 deep, 3 up and 2 to the right. `up`
    // has length 2 to show that it gets normalized.
    dll.matrixLookAtLH(eye, at, up, m);
    EXPECT_TRUE(maps({5, 0, 1}, {0, 0, 0}) && maps({1, -2, 4}, {2, 3, 4}));
    dll.matrixPerspectiveFovLH(1.5707964f, 2, 1, 10, m);
    EXPECT_TRUE(maps({2, 1, 1}, {1, 1, 0}) && maps({-20, -10, 10}, {-1, -1, 1}));
    dll.matrixOrthographicLH(8, 4, 1, 10, m);
    EXPECT_TRUE(maps({4, 2, 1}, {1, 1, 0}) && maps({-4, -2, 10}, {-1, -1, 1}));
    dll.matrixOrthographicOffCenterLH(1, 3, 4, 8, 2, 10, m);
    EXPECT_TRUE(maps({3, 8, 2}, {1, 1, 0}) && maps({1, 4, 10}, {-1, -1, 1}));
    // Eye and target coincide, so there is no direction to normalize; the result must still be a
    // definite matrix, without NaNs.
    dll.matrixLookAtLH(eye, eye, up, m);
    EXPECT_EQ(Matrix::load(m), Matrix::scaling({0, 0, 0}));

    dll.matrixLookAtLH(eye, at, up, nullptr);
    dll.matrixPerspectiveFovLH(1, 1, 1, 2, nullptr);
    dll.matrixOrthographicLH(1, 1, 1, 2, nullptr);
    dll.matrixOrthographicOffCenterLH(0, 1, 0, 1, 1, 2, nullptr);
}

// Wine describes no physical monitor, so there the list is empty.
TEST_F(Module, MonitorsAreListedInPairs)
{
    SAFEARRAY unwritten;
    // Starts at a dummy, so that a null written by the call can be told from nothing written. The
    // ASSERT_NE keeps the dummy from being destroyed below.
    SAFEARRAY* names = &unwritten;
    ASSERT_EQ(dll.getMonitorNames(&names), S_OK);
    ASSERT_NE(names, &unwritten);
    EXPECT_TRUE(!names || names->rgsabound[0].cElements % 2 == 0);
    SafeArrayDestroy(names);
}

} // namespace
} // namespace kelvane::test
