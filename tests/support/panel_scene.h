// Shared by the panel and fleet overlay tests: an offscreen context with the window's drawing
// conventions and glyph texture, plain-coloured pictures, a fixed clock, and records of what was
// printed (with its raster position and colour) and sent.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>  // Required for: uint8_t
#include <cstdlib>  // Required for: std::abs
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector

#include "data/sDataUnit.h"
#include "support/game_test_support.h"
#include "game/sProgramState.h"
#include "game/sWorldModel.h"
#include "gfx/sPictures.h"
#include "gfx/uGLDrive.h"
#include "map/sMapUnit.h"
#include "net/sNetTread.h"
#include "platform/gl.h"
#include "platform/offscreen/offscreen.h"
#include "support/rgb.h"

namespace maptest {

using ::Near;
using ::Rgb;

using Frame = std::vector<uint8_t>;
inline Rgb At(const Frame& f, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * WindowWidth + x) * 4;
    return {f[i], f[i + 1], f[i + 2]};
}
inline bool Black(Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }
// Whether any pixel of the rectangle (inclusive) is not black.
inline bool AnyLit(const Frame& f, int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (x >= 0 && y >= 0 && x < WindowWidth && y < WindowHeight && !Black(At(f, x, y))) return true;
    return false;
}

// A colour over black with the given alpha, as the blend writes it.
inline Rgb Over(float r, float g, float b, float a) {
    return {int(r * a * 255 + 0.5f), int(g * a * 255 + 0.5f), int(b * a * 255 + 0.5f)};
}

struct Printed {
    std::string text;
    int x = 0, y = 0;  // window pixels, y downward
    Rgb colour;
    float alpha = 0;
    bool valid = false;  // the raster position lay inside the window
};
struct SentCommand {
    uint8_t type, subtype;
    std::string payload;
    bool operator==(const SentCommand&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const SentCommand& c) {
    return out << "(" << int(c.type) << "," << int(c.subtype) << " \"" << c.payload << "\")";
}

inline sPicture Solid(int width, int height, Rgb c) {
    sPicture p{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        p.Pixels.insert(p.Pixels.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255});
    return p;
}

// The fixed clock starts on the 17th at 12:00:00.000 (TimeStamp 1,512,000).
constexpr float kNoon17 = 17 * 86400.0f + 43200.0f;

class PanelScene : public ::testing::Test {
protected:
    static inline LocalClockReading clock{17, 12, 0, 0, 0};

    void SetUp() override {
        gametest::ResetWorld();
        ScreenMode = eScreenMode::InGame;  // logged in: the panels ask for what they lack
        ResetHoverRest();
        MousePos = {};
        clock = {17, 12, 0, 0, 0};
        SetLocalClock([] { return clock; });
        SetSendHookForTest([this](uint8_t type, uint8_t subtype, const std::string& payload) {
            sent.push_back({type, subtype, payload});
        });
        SetPrintHookForTest([this](const std::string& text) { printed.push_back(ReadRaster(text)); });
        offscreen::Reset();
        plat::GLCreateContext();
        SetDrawingConventions();
        PrepareText();
        for (int n = 1; n <= 28; ++n) WindowImages[n] = Solid(32, 32, {255, 255, 255});
        // Sizes as the drawing code uploads them; colours that tell the pictures apart.
        WindowImages[8] = Solid(128, 128, {255, 255, 255});
        WindowImages[10] = Solid(128, 128, {200, 100, 50});
        WindowImages[11] = Solid(128, 128, {50, 100, 200});
        WindowImages[14] = Solid(32, 32, {0, 200, 200});
        WindowImages[15] = Solid(32, 32, {200, 200, 0});
        WindowImages[16] = Solid(32, 32, {200, 0, 200});
        WindowImages[23] = Solid(128, 128, {0, 0, 100});
        WindowImages[28] = Solid(32, 32, {0, 255, 0});
    }
    void TearDown() override {
        SetPrintHookForTest(nullptr);
        SetSendHookForTest(nullptr);
        SetLocalClock(nullptr);
        ReleaseText();
        plat::GLDestroyContext();
        FreeTextures();
        offscreen::Reset();
        ResetHoverRest();
        MousePos = {};
        gametest::ResetWorld();
    }

    // Sets the clock to noon on the 17th plus this many milliseconds.
    static void ClockAt(int64_t ms) {
        const int64_t total = 43200000 + ms;
        clock = {17, int(total / 3600000), int(total / 60000 % 60), int(total / 1000 % 60), int(total % 1000)};
    }

    template <class Drawing>
    Frame Draw(Drawing draw) {
        printed.clear();
        glClear(GL_COLOR_BUFFER_BIT);
        draw();
        plat::GLSwapBuffers();
        return offscreen::ReadPixels();
    }

    // The texts printed so far, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Printed& p : printed) texts.push_back(p.text);
        return texts;
    }
    const Printed* Find(const std::string& text) const {
        for (const Printed& p : printed)
            if (p.text == text) return &p;
        return nullptr;
    }

    std::vector<Printed> printed;
    std::vector<SentCommand> sent;

private:
    static Printed ReadRaster(const std::string& text) {
        GLfloat position[4], colour[4];
        GLboolean valid = GL_FALSE;
        glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
        glGetFloatv(GL_CURRENT_RASTER_COLOR, colour);
        glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
        return {text,
                int(position[0] + 0.5f),
                WindowHeight - int(position[1] + 0.5f),
                {int(colour[0] * 255 + 0.5f), int(colour[1] * 255 + 0.5f), int(colour[2] * 255 + 0.5f)},
                colour[3],
                valid == GL_TRUE};
    }
};

// With MapZoom equal to the viewport's width one map unit is one pixel; this gives the map point
// drawn at window position (x, y) around the camera's centre.
inline void OnePixelPerUnit() { MapCamera.MapZoom = MapCamera.ViewportWidth.load(); }
inline int32_t MapXAt(int x) { return MapCamera.ViewCenterX + (x - kViewportLeft - MapCamera.ViewportWidth / 2); }
inline int32_t MapYAt(int y) { return MapCamera.ViewCenterY + (y - kViewportTop - MapCamera.ViewportHeight / 2); }

}  // namespace maptest
