// A host with a user interface shows the engine's surfaces; this one saves them.
#pragma once

#include <cstdint>
#include <filesystem>

struct IDirect3DSurface9;

// Lays the surface, whose colours are premultiplied, over a background of 0xRRGGBB and writes it as a PNG file.
// Requires COM on the calling thread.
void savePicture(IDirect3DSurface9* surface, std::uint32_t background, const std::filesystem::path& path);
