// The OpenGL resources every rendering context draws with: pattern textures
// and display lists, cached per context, and the small drawing helpers that
// build the lists.
#ifndef OVXINTERFACE_SRC_SHAREDGLDATA_H
#define OVXINTERFACE_SRC_SHAREDGLDATA_H

#include <map>
#include <unordered_map>
#include <vector>

namespace de {

constexpr int SHARED_GL_TEXTURE_COUNT = 22;
constexpr int SHARED_GL_LIST_COUNT = 9;

// Where one object drew in a view: window pixels, OpenGL rows (y upwards).
// A primitive counts as a thick segment or as a box; one with no bounded
// image makes the object reach everywhere.
struct Footprint {
    struct Shape {
        double x0, y0, x1, y1;  // a segment's ends, or a box's corners
        double radius;          // a segment's half width; a box: negative
    };
    std::vector<Shape> shapes;
    bool everywhere = false;

    void addBox(double left, double bottom, double right, double top);
    void addSegment(double x0, double y0, double x1, double y1, double radius);
    // Whether any shape reaches the pixels of `viewport` (x, y, width,
    // height).
    bool reaches(const int viewport[4]) const;
};

// One resource set: 22 pattern textures and 9 consecutive display lists;
// with them, the footprints of the objects of each 3D view as the last walk
// that noted them drew them in the set's contexts.
struct SharedGLData {
    unsigned textures[SHARED_GL_TEXTURE_COUNT] = {};
    unsigned listBase = 0;  // 0: no lists
    int refCount = 0;       // contexts mapped to this set
    std::map<const void*, std::unordered_map<const void*, Footprint>> footprints;
};

// Rendering context handle to its set; several contexts may share one set.
using SharedGLDataCache = std::map<const void*, SharedGLData*>;

// The process-wide cache, emptied at program exit.
SharedGLDataCache& sharedGLDataCache();

// The handle of the current context: the GLX one, else the EGL one; null
// when none is current.
const void* currentGLContext();

SharedGLData* acquireSharedGLData(SharedGLDataCache& cache);
void releaseSharedGLData(SharedGLDataCache& cache);
void destroyAllSharedGLData(SharedGLDataCache& cache);
void buildSharedGLData(SharedGLData& set);

// The 128 x 128 RGBA texels of pattern k (1D patterns fill every row alike).
void fillPatternTexels(int k, unsigned char* texels);

// sin(2 pi j / m) for j = 0..m-1 with m = 4 level (level clamped to 1..8);
// the cosine is the same table shifted by m / 4 entries.
const std::vector<double>& sineTable(int level);

void bindPatternTexture(const SharedGLData& set, int k);
void endPatternTexture();
void glMapUnitSquareToRect(double x, double y, double w, double h, double rx, double ry, double rw,
                           double rh);

void glDrawBox(const double halfSize[3], const double centre[3], bool normals);
void glDrawOctahedron(double radius, const double centre[3], bool normals);
void glDrawCylinder(int level, int segments, bool normals, bool texCoords, double radius, double s0,
                    double s1, const double end[3], const double start[3]);
void glDrawSphereFace(int face, const double centre[3], int n, bool normals, bool texCoords, double radius);

}  // namespace de

#endif
