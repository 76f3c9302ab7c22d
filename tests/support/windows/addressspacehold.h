// A host whose address space is nearly all taken.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

namespace kelvane::test {

// Takes all the address space that is free but for about `left` bytes, and leaves those in the smallest pieces, where
// no thread's stack fits.
class AddressSpaceHold {
public:
    explicit AddressSpaceHold(std::size_t left)
    {
        constexpr std::size_t kSmallest = 64 << 10;
        pieces_.reserve(4096);
        for (std::size_t size = std::size_t(1) << 30; size >= kSmallest; size /= 2) {
            while (pieces_.size() < pieces_.capacity()) {
                void* piece = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
                if (!piece)
                    break;
                pieces_.push_back({piece, size});
            }
        }
        for (std::size_t freed = 0; freed < left && !pieces_.empty(); pieces_.pop_back()) {
            freed += pieces_.back().size;
            VirtualFree(pieces_.back().address, 0, MEM_RELEASE);
        }
    }
    ~AddressSpaceHold() { release(); }

    void release()
    {
        for (const Piece& piece : pieces_)
            VirtualFree(piece.address, 0, MEM_RELEASE);
        pieces_.clear();
    }

private:
    struct Piece {
        void* address;
        std::size_t size;
    };
    std::vector<Piece> pieces_;
};

} // namespace kelvane::test
