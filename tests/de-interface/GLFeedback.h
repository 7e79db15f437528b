// The polygons OpenGL feeds back for what a function draws: window
// positions, colours and texture coordinates of every vertex.
#ifndef OVX_TESTS_GLFEEDBACK_H
#define OVX_TESTS_GLFEEDBACK_H

#include <GL/gl.h>

#include <vector>

namespace ovxtest {

struct FeedbackVertex {
    double x, y, z;  // window coordinates, z in [0, 1]
    double colour[4];
    double texture[4];
};

using FeedbackPolygon = std::vector<FeedbackVertex>;

// Runs draw in feedback mode (3D positions, colours, texture coordinates)
// and returns the polygons, after clipping and culling. floats bounds the
// feedback buffer.
template <class F>
std::vector<FeedbackPolygon> feedbackPolygons(F draw, size_t floats = size_t(1) << 21) {
    std::vector<GLfloat> buffer(floats);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint size = glRenderMode(GL_RENDER);
    std::vector<FeedbackPolygon> polygons;
    constexpr int kVertex = 3 + 4 + 4;
    auto vertexAt = [&](GLint i) {
        FeedbackVertex v{};
        v.x = buffer[i];
        v.y = buffer[i + 1];
        v.z = buffer[i + 2];
        for (int k = 0; k < 4; ++k) v.colour[k] = buffer[i + 3 + k];
        for (int k = 0; k < 4; ++k) v.texture[k] = buffer[i + 7 + k];
        return v;
    };
    if (size < 0) return {FeedbackPolygon(1, FeedbackVertex{-1, -1, -1, {}, {}})};  // overflow
    for (GLint i = 0; i < size;) {
        const auto token = static_cast<GLint>(buffer[i]);
        if (token == GL_POLYGON_TOKEN) {
            const auto n = static_cast<GLint>(buffer[i + 1]);
            FeedbackPolygon polygon;
            for (GLint k = 0; k < n; ++k) polygon.push_back(vertexAt(i + 2 + kVertex * k));
            polygons.push_back(polygon);
            i += 2 + kVertex * n;
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            i += 1 + kVertex;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            i += 1 + 2 * kVertex;
        } else {
            i += 2;  // pass-through
        }
    }
    return polygons;
}

// The number of polygons draw feeds back (2D positions only, so that large
// counts fit a small buffer); -1 when the buffer overflows.
template <class F>
int feedbackCount(F draw, size_t floats = size_t(1) << 21) {
    std::vector<GLfloat> buffer(floats);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint size = glRenderMode(GL_RENDER);
    if (size < 0) return -1;
    int count = 0;
    for (GLint i = 0; i < size;) {
        const auto token = static_cast<GLint>(buffer[i]);
        if (token == GL_POLYGON_TOKEN) {
            ++count;
            i += 2 + 2 * static_cast<GLint>(buffer[i + 1]);
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            i += 1 + 2;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            i += 1 + 4;
        } else {
            i += 2;  // pass-through
        }
    }
    return count;
}

}  // namespace ovxtest

#endif
