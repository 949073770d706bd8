// Shared by the picture and chrome tests: a current folder holding the generated picture tree,
// an offscreen context with the window's drawing conventions, and pixel access.
#pragma once

#include <cstdint>     // Required for: uintptr_t
#include <filesystem>  // Required for: temporary folders, the link to res/
#include <random>      // Required for: std::random_device (folder names unique across test processes)
#include <string>      // Required for: std::string
#include <vector>      // Required for: std::vector

#include "gfx/sPictures.h"
#include "gfx/uGLDrive.h"
#include "platform/gl.h"
#include "platform/platform.h"

namespace gfxtest {

namespace fs = std::filesystem;

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

// The picture's pixel at (x, y) with y counted from the top, as on screen.
inline Rgba PictureAt(const sPicture& p, int x, int y) {
    const size_t i = (size_t(p.Height - 1 - y) * p.Width + x) * 4;
    return {p.Pixels[i], p.Pixels[i + 1], p.Pixels[i + 2], p.Pixels[i + 3]};
}

// A frame from offscreen::ReadPixels (top row first).
inline Rgba FrameAt(const std::vector<uint8_t>& frame, int x, int y) {
    const size_t i = (size_t(y) * 1024 + x) * 4;
    return {frame[i], frame[i + 1], frame[i + 2], frame[i + 3]};
}

// Changes into a fresh folder whose res/ is a copy (or link) of the generated picture tree. The name
// must differ across the test processes ctest runs side by side: a shared folder would let one
// test delete pictures through another's link into the build tree.
class PictureFolder {
public:
    explicit PictureFolder(bool copy = false) {
        previous_ = fs::current_path();
        dir_ = fs::temp_directory_path() /
               ("kestrava-gfx-" + std::to_string(std::random_device{}()) + "-" + std::to_string(counter_++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const fs::path res = fs::path(KESTRAVA_BINARY_DIR) / "res";
        if (copy) {
            fs::copy(res, dir_ / "res", fs::copy_options::recursive);
        } else {
            fs::create_directory_symlink(res, dir_ / "res");
        }
        fs::current_path(dir_);
    }
    ~PictureFolder() {
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }
    fs::path Path() const { return dir_; }

private:
    static inline int counter_ = 0;
    fs::path previous_, dir_;
};

// A context with the drawing state the window's start-up sets.
inline void StartWindowGL() {
    plat::GLCreateContext();
    SetDrawingConventions();
}

}  // namespace gfxtest
