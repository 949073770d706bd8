// A GL scene for the dialog and map tests: the offscreen context with the program's own drawing
// conventions (SetDrawingConventions) and glyph texture, plain pictures, and pixel read-back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>  // Required for: uint8_t
#include <cstdlib>  // Required for: std::abs
#include <ostream>  // Required for: printing a text in a failure
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector

#include "game/sProgramState.h"
#include "gfx/sPictures.h"
#include "gfx/uGLDrive.h"
#include "platform/gl.h"
#include "platform/offscreen/offscreen.h"
#include "support/rgb.h"

inline Rgb PixelAt(const std::vector<uint8_t>& pixels, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * WindowWidth + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

inline sPicture SolidPicture(int width, int height, Rgb c) {
    sPicture p{width, height, {}};
    p.Pixels.reserve(static_cast<size_t>(width) * height * 4);
    for (int i = 0; i < width * height; ++i)
        p.Pixels.insert(p.Pixels.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255});
    return p;
}

class DialogScene : public ::testing::Test {
protected:
    void SetUp() override {
        offscreen::Reset();
        plat::GLCreateContext();
        SetDrawingConventions();  // the frame's own, so a change there reaches these tests
        PrepareText();
    }
    void TearDown() override {
        ReleaseText();
        plat::GLDestroyContext();
        FreeTextures();
        offscreen::Reset();
    }
    // Draws with DRAW on a cleared buffer and returns the frame.
    template <class Draw>
    static std::vector<uint8_t> Frame(Draw draw) {
        glClear(GL_COLOR_BUFFER_BIT);
        draw();
        plat::GLSwapBuffers();
        return offscreen::ReadPixels();
    }
    // The texts one drawing gives GLPrint, each with the window position it is printed at.
    struct PrintedText {
        std::string text;
        int x = 0, y = 0;  // window pixels, y downward
        bool operator==(const PrintedText&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const PrintedText& p) {
            return out << '"' << p.text << "\" at " << p.x << "," << p.y;
        }
    };
    template <class Draw>
    static std::vector<PrintedText> Printed(Draw draw) {
        std::vector<PrintedText> texts;
        SetPrintHookForTest([&texts](const std::string& text) {
            GLfloat position[4];
            glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
            texts.push_back({text, int(position[0] + 0.5f), WindowHeight - int(position[1] + 0.5f)});
        });
        Frame(draw);
        SetPrintHookForTest(nullptr);
        return texts;
    }
    // The pixels of the rectangle (inclusive) that differ when DRAW is drawn over a white window
    // instead of a black one: what shows through from the layers under it.
    template <class Draw>
    static int ShowingThrough(Draw draw, int left, int top, int right, int bottom) {
        const std::vector<uint8_t> overBlack = Frame(draw);
        const std::vector<uint8_t> overWhite = Frame([&] {
            glDisable(GL_TEXTURE_2D);
            glColor4f(1, 1, 1, 1);
            glBegin(GL_QUADS);
            glVertex2i(0, 0);
            glVertex2i(0, WindowHeight);
            glVertex2i(WindowWidth, WindowHeight);
            glVertex2i(WindowWidth, 0);
            glEnd();
            draw();
        });
        int differing = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) differing += !(PixelAt(overBlack, x, y) == PixelAt(overWhite, x, y));
        return differing;
    }
    // A dialog leaves the colour white and opaque for whatever the frame draws next.
    static void ExpectColourLeftWhite() {
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_EQ(colour[0], 1.0f);
        EXPECT_EQ(colour[3], 1.0f);
    }
};
