// Filled and outlined rectangles; pairs with gfx/uGLRect.h.
#include "gfx/uGLRect.h"

#include "platform/gl.h"

// Right and bottom are exclusive: at one unit a pixel, 10 to 12 fills pixels 10 and 11.
void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    glBegin(GL_QUADS);
    glVertex2i(left, top);
    glVertex2i(left, bottom);
    glVertex2i(right, bottom);
    glVertex2i(right, top);
    glEnd();
}

void OutlineRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    glBegin(GL_LINE_STRIP);
    glVertex2i(left, top);
    glVertex2i(left, bottom);
    glVertex2i(right, bottom);
    glVertex2i(right, top);
    // Without this fifth vertex the top edge would stay undrawn.
    glVertex2i(left, top);
    glEnd();
}
