// Pattern textures and display lists shared by the rendering contexts.
#include "SharedGLData.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <ovxde/DEConsole.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdlib>
#include <vector>

namespace de {

namespace {

// Builds one set of pattern textures and display lists per group of OpenGL contexts that share
// objects, and draws the shapes those lists record. acquireSharedGLData looks up the current
// context in the cache, reuses or builds a set and counts the context; releaseSharedGLData undoes
// that, and the last context out deletes the set. Building fills texels on the CPU, uploads them,
// then compiles the box, octahedron, sphere and cylinder helpers into lists, so it needs a current
// context. bindPatternTexture and endPatternTexture bracket drawing with a pattern. Separately,
// Footprint gathers boxes and thick segments in window pixels and tests whether they touch a
// viewport.
constexpr double kTwoPi = 6.283185307179586;

// Empties the cache when the module is unmapped at program exit.
struct CacheHolder {
    SharedGLDataCache cache;
    // The destructor body runs before the member is destroyed, so the map is still usable while
    // its sets are deleted.
    ~CacheHolder() { destroyAllSharedGLData(cache); }
};

// Frees the set and its OpenGL objects. Callers take the set out of the cache first, since the
// pointer dangles afterwards.
void deleteSet(SharedGLData* set) {
    // Deletions reach OpenGL only with a context current; without one the
    // objects went away with their contexts.
    if (currentGLContext() != nullptr) {
        glDeleteTextures(SHARED_GL_TEXTURE_COUNT, set->textures);
        if (set->listBase != 0) glDeleteLists(set->listBase, SHARED_GL_LIST_COUNT);
    }
    delete set;
}

// True when every texture and list of the set is a name of the current
// context, which then shares its objects with the set's first context.
bool setIsShared(const SharedGLData& set) {
    // A set without lists is never shared, because nothing is left to probe but its textures;
    // another context then builds its own.
    if (set.listBase == 0) return false;
    for (int n = 0; n < SHARED_GL_LIST_COUNT; ++n)
        if (glIsList(set.listBase + n) != GL_TRUE) return false;
    for (unsigned texture : set.textures)
        if (glIsTexture(texture) != GL_TRUE) return false;
    return true;
}

bool isOneDimensional(int k) {
    // Patterns 0 to 6 live in 1D textures, the rest in 2D ones. Filling, building and binding all
    // ask here, so a texture is bound to the target it was created with.
    return k <= 6;
}

void setTexel(unsigned char* texel, int r, int g, int b, int a) {
    texel[0] = static_cast<unsigned char>(r);
    texel[1] = static_cast<unsigned char>(g);
    texel[2] = static_cast<unsigned char>(b);
    texel[3] = static_cast<unsigned char>(a);
}

// Whether column x, 0 to 127, of a 1D pattern is opaque. Pattern 1 has 8 opaque texels in every
// 32, pattern 2 has 32 in every 64, and patterns 4 and 5 have one run of 16 in the whole row.
bool opaqueOneDimensional(int k, int x) {
    switch (k) {
        case 0:
            return true;
        case 1:
            return x % 32 < 8;
        case 2:
            return x % 64 < 32;
        case 3:
            // Columns 33 to 95 form a long dash. Columns 124 to 127 and 0 to 4 join across the
            // repeat into a short one of 9 texels.
            return std::abs(x - 64) < 32 || std::abs(x - 64) >= 60;
        case 4:
        case 5:
            return x < 16;
        default:
            return true;
    }
}

// Surface styles 8 to 13 (and 16 to 21, which paint diamonds over them).
bool opaqueSurface(int style, int x, int y) {
    // Squared distance from the texture's centre: 256 is a disc of radius 16 and 1024 one of
    // radius 32. Styles 10 and 11 are the complements of 8 and 9.
    const int d2 = (x - 64) * (x - 64) + (y - 64) * (y - 64);
    // Constant along x - y, which gives diagonal stripes. Adding 128 keeps the remainder from
    // going negative, as x - y can be -127; being a multiple of the period 64, it does not shift
    // the stripes, and they meet across the repeat.
    const int diagonal = (x - y + 128) % 64;
    switch (style) {
        case 8:
            return d2 < 256;
        case 9:
            return d2 < 1024;
        case 10:
            return d2 >= 256;
        case 11:
            return d2 >= 1024;
        case 12:
            return diagonal < 8;
        case 13:
            return diagonal < 32;
        default:
            return true;
    }
}

// Four diamonds per texture, one centred in each 64 x 64 cell. At (36, 35) the sum is 4 + 3 = 7,
// inside; at (36, 36) it is 8, outside.
bool inDiamond(int x, int y) {
    return std::abs(x % 64 - 32) + std::abs(y % 64 - 32) < 8;
}
// Chequers the four cells so that neighbouring diamonds differ in colour: (70, 10) is in cell (1,
// 0), which is odd.
bool oddCell(int x, int y) {
    return (x / 64 + y / 64) % 2 == 1;
}

void drawUnitSphere(int n, bool texCoords) {
    const double origin[3] = {0, 0, 0};
    for (int face = 0; face < 6; ++face) glDrawSphereFace(face, origin, n, true, texCoords, 1.0);
}

}  // namespace

// sin(2 pi j / m) for m = 4 level, level 1 to 8; the cosine is the same
// table shifted by m / 4 entries.
const std::vector<double>& sineTable(int level) {
    // The clamp also keeps callers from the empty table at index 0.
    level = level < 1 ? 1 : (level > 8 ? 8 : level);
    // Built once, on the first call, and never changed, so the returned reference stays valid
    // while the program runs. Level 2 has 8 entries, and the cosine of entry j is entry (j + 2) %
    // 8.
    static const std::vector<std::vector<double>> tables = [] {
        std::vector<std::vector<double>> all(9);
        for (int l = 1; l <= 8; ++l) {
            const int m = 4 * l;
            for (int j = 0; j < m; ++j) all[l].push_back(std::sin(kTwoPi * j / m));
        }
        return all;
    }();
    return tables[level];
}

SharedGLDataCache& sharedGLDataCache() {
    static CacheHolder holder;
    return holder.cache;
}

// The handle serves only as a cache key and as a sign that OpenGL calls have a context to act on.
const void* currentGLContext() {
    if (GLXContext glx = glXGetCurrentContext()) return glx;
    EGLContext egl = eglGetCurrentContext();
    return egl != EGL_NO_CONTEXT ? egl : nullptr;
}

// Returns the current context's set, or null when no context is current. Only the first call in a
// context adds a reference; later calls find the entry and leave the count alone, so one release
// balances any number of acquires. The cache keeps ownership.
SharedGLData* acquireSharedGLData(SharedGLDataCache& cache) {
    const void* context = currentGLContext();
    if (context == nullptr) return nullptr;
    auto found = cache.find(context);
    if (found != cache.end()) return found->second;
    SharedGLData* set = nullptr;
    // Only the first cached set is probed. If its names are unknown to this context, a new set is
    // built even when a later entry would have matched.
    if (!cache.empty() && setIsShared(*cache.begin()->second)) set = cache.begin()->second;
    if (set == nullptr) {
        set = new SharedGLData;
        buildSharedGLData(*set);
    }
    ++set->refCount;
    cache[context] = set;
    return set;
}

// Must run while the context is still current, because the entry is found by the current handle;
// with none current, or none cached, nothing happens.
void releaseSharedGLData(SharedGLDataCache& cache) {
    const void* context = currentGLContext();
    if (context == nullptr) return;
    auto found = cache.find(context);
    if (found == cache.end()) return;
    SharedGLData* set = found->second;
    cache.erase(found);
    if (--set->refCount <= 0) deleteSet(set);
}

void destroyAllSharedGLData(SharedGLDataCache& cache) {
    // Several contexts may map to one set, so each distinct pointer is collected once; deleting
    // per entry would free a shared set twice. Reference counts are ignored here.
    std::vector<SharedGLData*> sets;
    for (auto& entry : cache) {
        bool seen = false;
        for (SharedGLData* s : sets) seen = seen || s == entry.second;
        if (!seen) sets.push_back(entry.second);
    }
    cache.clear();
    for (SharedGLData* set : sets) deleteSet(set);
}

// texels must hold 128 * 128 * 4 = 65536 bytes, written row by row. Patterns 16 to 21 take the
// opacity of styles 8 to 13, and patterns 14 and 15 start fully transparent.
void fillPatternTexels(int k, unsigned char* texels) {
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            unsigned char* texel = texels + 4 * (128 * y + x);
            if (isOneDimensional(k)) {
                const int grey = k == 6 ? 128 : 255;
                setTexel(texel, grey, grey, grey, opaqueOneDimensional(k, x) ? 255 : 0);
            } else if (k == 7) {
                setTexel(texel, 255, 255, 255, 255);
            } else if (k == 14 || k == 15) {
                setTexel(texel, 255, 255, 255, 0);
            } else {
                setTexel(texel, 255, 255, 255, opaqueSurface(k <= 13 ? k : k - 8, x, y) ? 255 : 0);
            }
            // Diamonds go on last and overwrite alpha too, so they show even where the surface
            // below is transparent.
            if (k >= 14 && inDiamond(x, y)) {
                if (k == 14)
                    oddCell(x, y) ? setTexel(texel, 128, 128, 128, 255) : setTexel(texel, 255, 255, 255, 255);
                else
                    oddCell(x, y) ? setTexel(texel, 102, 102, 255, 255) : setTexel(texel, 255, 255, 102, 255);
            }
        }
    }
}

// Fills an empty set in the current context. The unpack alignment stays at 1 afterwards, and both
// texture bindings end at 0.
void buildSharedGLData(SharedGLData& set) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(SHARED_GL_TEXTURE_COUNT, set.textures);
    std::vector<unsigned char> texels(128 * 128 * 4);
    for (int k = 0; k < SHARED_GL_TEXTURE_COUNT; ++k) {
        fillPatternTexels(k, texels.data());
        const GLenum target = isOneDimensional(k) ? GL_TEXTURE_1D : GL_TEXTURE_2D;
        glBindTexture(target, set.textures[k]);
        glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        // The 1D upload reads only the first 128 texels, which is row 0 of the filled square.
        if (target == GL_TEXTURE_1D)
            glTexImage1D(target, 0, GL_RGBA8, 128, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        else
            glTexImage2D(target, 0, GL_RGBA8, 128, 128, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
    glBindTexture(GL_TEXTURE_1D, 0);
    glBindTexture(GL_TEXTURE_2D, 0);

    set.listBase = glGenLists(SHARED_GL_LIST_COUNT);
    // glGenLists returns 0 on failure. The textures stay usable, and the zero base tells deleteSet
    // and setIsShared that there are no lists.
    if (set.listBase == 0) return;
    const double origin[3] = {0, 0, 0};
    const double ones[3] = {1, 1, 1};
    // GL_COMPILE records without drawing, and the values are computed now, so replaying a list
    // does not run these helpers again.
    glNewList(set.listBase + 0, GL_COMPILE);
    glDrawBox(ones, origin, true);
    glEndList();
    glNewList(set.listBase + 1, GL_COMPILE);
    for (int face = 0; face < 6; ++face) glDrawSphereFace(face, origin, 4, true, false, 1.2);
    glEndList();
    glNewList(set.listBase + 2, GL_COMPILE);
    glDrawOctahedron(1.5, origin, true);
    glEndList();
    for (int n = 3; n <= 7; ++n) {
        glNewList(set.listBase + n, GL_COMPILE);
        // Lists 3 to 7 hold the unit sphere with 8, 16, 32, 64 and 128 divisions along a face
        // edge. unitSphereList returns one of these offsets, so the order here must match it.
        drawUnitSphere(8 << (n - 3), true);
        glEndList();
    }
    const double end[3] = {1, 0, 0};
    glNewList(set.listBase + 8, GL_COMPILE);
    // Sixteen sides, one segment, radius 1, along x from 0 to 1, with s running from 0 to 1 over
    // the length.
    glDrawCylinder(4, 1, true, true, 1.0, 0.0, 1.0, end, origin);
    glEndList();
}

// Leaves the texture enabled and the matrix mode at GL_MODELVIEW; an index out of range changes no
// state.
void bindPatternTexture(const SharedGLData& set, int k) {
    if (k < 0 || k >= SHARED_GL_TEXTURE_COUNT) return;
    const GLenum target = isOneDimensional(k) ? GL_TEXTURE_1D : GL_TEXTURE_2D;
    // Decal mixes the texture over the object's colour and keeps the object's alpha, so
    // transparent texels show that colour. Modulate multiplies alpha, so transparent texels end at
    // 0 and the alpha test below cuts them out.
    const GLint mode = (k >= 4 && k <= 6) || k == 14 || k == 15 ? GL_DECAL : GL_MODULATE;
    glEnable(target);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
    const GLfloat white[4] = {1, 1, 1, 1};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
    glBindTexture(target, set.textures[k]);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Halving s stretches a 1D pattern over 2 units of the coordinate; a 2D pattern repeats every
    // unit.
    if (target == GL_TEXTURE_1D) glScaled(0.5, 0.5, 0.5);
    glMatrixMode(GL_MODELVIEW);
}

void endPatternTexture() {
    // Both targets are switched off because the pattern index is not known here. Texture matrix,
    // environment mode and blend factors stay as they were set.
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
}

void glMapUnitSquareToRect(double x, double y, double w, double h, double rx, double ry, double rw,
                           double rh) {
    // OpenGL applies these in reverse: the square centred on the origin is sized, moved, then
    // scaled so that the area (x, y, w, h) fills -1 to 1. With x = 0, w = 100, rx = 25 and rw =
    // 50, its sides land at -0.5 and 0.5. w and h must not be 0.
    glScaled(2.0 / w, 2.0 / h, 1.0);
    glTranslated(rw / 2 + rx - (w / 2 + x), rh / 2 + ry - (h / 2 + y), 0.0);
    glScaled(rw, rh, 1.0);
}

void glDrawBox(const double halfSize[3], const double centre[3], bool normals) {
    glBegin(GL_QUADS);
    for (int a = 0; a < 3; ++a) {
        // The cyclic order makes axis b crossed with axis c point along +a, so the corner order
        // faces outwards for s = 1 and is reversed for s = -1.
        const int b = (a + 1) % 3;
        const int c = (a + 2) % 3;
        for (int s = 1; s >= -1; s -= 2) {
            double normal[3] = {0, 0, 0};
            normal[a] = s;
            if (normals) glNormal3dv(normal);
            // Corners counter-clockwise seen from outside.
            const int corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int i = 0; i < 4; ++i) {
                const int k = s > 0 ? i : 3 - i;
                double p[3];
                p[a] = centre[a] + s * halfSize[a];
                p[b] = centre[b] + corners[k][0] * halfSize[b];
                p[c] = centre[c] + corners[k][1] * halfSize[c];
                glVertex3dv(p);
            }
        }
    }
    glEnd();
}

void glDrawOctahedron(double radius, const double centre[3], bool normals) {
    glBegin(GL_TRIANGLES);
    for (int sx = 1; sx >= -1; sx -= 2)
        for (int sy = 1; sy >= -1; sy -= 2)
            for (int sz = 1; sz >= -1; sz -= 2) {
                if (normals) glNormal3d(sx, sy, sz);
                double px[3] = {centre[0] + sx * radius, centre[1], centre[2]};
                double py[3] = {centre[0], centre[1] + sy * radius, centre[2]};
                double pz[3] = {centre[0], centre[1], centre[2] + sz * radius};
                // Counter-clockwise seen from the octant's side.
                if (sx * sy * sz > 0) {
                    glVertex3dv(px);
                    glVertex3dv(py);
                    glVertex3dv(pz);
                } else {
                    glVertex3dv(px);
                    glVertex3dv(pz);
                    glVertex3dv(py);
                }
            }
    glEnd();
}

// Draws only the side wall, without end caps. Note that end comes before start in the arguments.
void glDrawCylinder(int level, int segments, bool normals, bool texCoords, double radius, double s0,
                    double s1, const double end[3], const double start[3]) {
    level = level < 1 ? 1 : (level > 8 ? 8 : level);
    if (segments < 1) segments = 1;
    const int m = 4 * level;
    const double v[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Written this way so that a NaN length returns as well as a zero one; the divisions below
    // need a positive length.
    if (!(length > 0.0)) return;
    // u1: v crossed with the axis least aligned with it; u2 = v x u1.
    int least = 0;
    // The smallest component holds at most a third of the squared length, so the cross product
    // cannot come near zero and n1 is fit to divide by.
    for (int i = 1; i < 3; ++i)
        if (std::fabs(v[i]) < std::fabs(v[least])) least = i;
    double axis[3] = {0, 0, 0};
    axis[least] = 1;
    double u1[3] = {v[1] * axis[2] - v[2] * axis[1], v[2] * axis[0] - v[0] * axis[2],
                    v[0] * axis[1] - v[1] * axis[0]};
    const double n1 = std::sqrt(u1[0] * u1[0] + u1[1] * u1[1] + u1[2] * u1[2]);
    for (double& c : u1) c /= n1;
    double u2[3] = {(v[1] * u1[2] - v[2] * u1[1]) / length, (v[2] * u1[0] - v[0] * u1[2]) / length,
                    (v[0] * u1[1] - v[1] * u1[0]) / length};
    const std::vector<double>& sine = sineTable(level);
    auto direction = [&](int k, double out[3]) {
        // The index wraps, so the last side ends on exactly the direction the first began with and
        // leaves no crack. At level 4, k = 3 reads sine entry 3 and cosine entry 7.
        const double s = sine[k % m];
        const double c = sine[(k + m / 4) % m];
        for (int i = 0; i < 3; ++i) out[i] = u1[i] * c + u2[i] * s;
    };
    for (int k = 0; k < m; ++k) {
        double nk[3];
        double nk1[3];
        direction(k, nk);
        direction(k + 1, nk1);
        glBegin(GL_QUAD_STRIP);
        for (int i = 0; i <= segments; ++i) {
            const double f = static_cast<double>(i) / segments;
            const double s = s0 + f * (s1 - s0);
            if (normals) glNormal3dv(nk);
            if (texCoords) glTexCoord2d(s, static_cast<double>(k) / m);
            glVertex3d(start[0] + f * v[0] + radius * nk[0], start[1] + f * v[1] + radius * nk[1],
                       start[2] + f * v[2] + radius * nk[2]);
            if (normals) glNormal3dv(nk1);
            // Runs on to 1 at the last side instead of wrapping to 0, which would squeeze the
            // whole texture backwards into that side.
            if (texCoords) glTexCoord2d(s, static_cast<double>(k + 1) / m);
            glVertex3d(start[0] + f * v[0] + radius * nk1[0], start[1] + f * v[1] + radius * nk1[1],
                       start[2] + f * v[2] + radius * nk1[2]);
        }
        glEnd();
    }
}

void glDrawSphereFace(int face, const double centre[3], int n, bool normals, bool texCoords, double radius) {
    // All four conditions are evaluated before the return, so each failing one goes through
    // DEFailsHere, not just the first.
    const bool faceOk =
        !DEFailsHere(face >= 0 && face < 6, u"SharedGLData.cpp", __LINE__, u"face >= 0 && face < 6");
    const bool countOk = !DEFailsHere(n > 0, u"SharedGLData.cpp", __LINE__, u"n>0");
    const bool centreOk = !DEFailsHere(centre != nullptr, u"SharedGLData.cpp", __LINE__, u"center != 0");
    const bool radiusOk = !DEFailsHere(radius > 0.0, u"SharedGLData.cpp", __LINE__, u"radius > 0.0");
    if (!faceOk || !countOk || !centreOk || !radiusOk) return;
    // Faces 0 to 2 are the +x, +y and +z sides of a cube, 3 to 5 the negative ones. Face 4 gives a
    // = 1, b = 2, c = 0 and s = -1.
    const int a = face % 3;
    const int b = (a + 1) % 3;
    const int c = (a + 2) % 3;
    const double s = face < 3 ? 1.0 : -1.0;
    for (int i = 0; i < n; ++i) {
        glBegin(GL_QUAD_STRIP);
        for (int j = 0; j <= n; ++j) {
            for (int column = i; column <= i + 1; ++column) {
                double q[3];
                q[a] = s;
                q[b] = 2.0 * column / n - 1.0;
                // Mirroring c on the negative faces keeps the strips wound outwards there too.
                q[c] = s * (2.0 * j / n - 1.0);
                // Dividing by the length pushes the cube point onto the unit sphere. One
                // coordinate is 1 or -1, so the length is at least 1.
                const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
                const double normal[3] = {q[0] / length, q[1] / length, q[2] / length};
                if (normals) glNormal3dv(normal);
                // Uses the flat cube coordinates, from -radius to radius, without the mirroring,
                // so a pattern is spread evenly over the cube face rather than over the sphere.
                if (texCoords) glTexCoord2d(radius * q[b], radius * (2.0 * j / n - 1.0));
                glVertex3d(centre[0] + radius * normal[0], centre[1] + radius * normal[1],
                           centre[2] + radius * normal[2]);
            }
        }
        glEnd();
    }
}

namespace {

// The distance from (x, y) to the segment from (x0, y0) to (x1, y1).
double distanceToSegment(double x, double y, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double squared = dx * dx + dy * dy;
    // The clamp holds the nearest point between the ends, and a segment of no length counts as its
    // start point. From (13, 4) to the segment (0, 0) to (10, 0), t is cut from 1.3 to 1 and the
    // distance is 5.
    const double t = squared > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / squared, 0.0, 1.0) : 0.0;
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
}

// The distance from (x, y) to the box [left, right] x [bottom, top].
double distanceToBox(double x, double y, double left, double bottom, double right, double top) {
    return std::hypot(std::max({left - x, 0.0, x - right}), std::max({bottom - y, 0.0, y - top}));
}

// Whether the segment passes through the box, its edges included.
bool segmentCrossesBox(const Footprint::Shape& s, double left, double bottom, double right, double top) {
    // Narrows the part of the segment, as fractions of its length, that lies within both ranges of
    // the box. From (0, 0) to (10, 5) against [4, 6] x [0, 1], x leaves 0.4 to 0.6 and y allows at
    // most 0.2, so it misses.
    double from = 0, to = 1;
    const double start[2] = {s.x0, s.y0};
    const double d[2] = {s.x1 - s.x0, s.y1 - s.y0};
    const double low[2] = {left, bottom};
    const double high[2] = {right, top};
    for (int axis = 0; axis < 2; ++axis) {
        // Parallel to this axis there is nothing to divide by; the segment is inside the range for
        // its whole length or not at all.
        if (d[axis] == 0) {
            if (start[axis] < low[axis] || start[axis] > high[axis]) return false;
            continue;
        }
        const double a = (low[axis] - start[axis]) / d[axis];
        const double b = (high[axis] - start[axis]) / d[axis];
        from = std::max(from, std::min(a, b));
        to = std::min(to, std::max(a, b));
        if (from > to) return false;
    }
    return true;
}

bool finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

void Footprint::addBox(double left, double bottom, double right, double top) {
    // Comparisons with NaN are false, so such a shape would silently count as reaching nothing;
    // marking the whole footprint errs towards reaching. The corners must come in order, left <=
    // right and bottom <= top.
    if (!finite({left, bottom, right, top})) {
        everywhere = true;
        return;
    }
    shapes.push_back({left, bottom, right, top, -1.0});
}

void Footprint::addSegment(double x0, double y0, double x1, double y1, double radius) {
    if (!finite({x0, y0, x1, y1, radius})) {
        everywhere = true;
        return;
    }
    // A negative radius marks a box, so a segment's is raised to at least 0.
    shapes.push_back({x0, y0, x1, y1, std::max(radius, 0.0)});
}

// Touching an edge counts as reaching, and a footprint with no shapes reaches nothing unless
// everywhere is set.
bool Footprint::reaches(const int viewport[4]) const {
    if (everywhere) return true;
    // The pixel of column c covers [c, c + 1].
    const double left = viewport[0], bottom = viewport[1];
    const double right = left + viewport[2], top = bottom + viewport[3];
    for (const Shape& s : shapes) {
        if (s.radius < 0) {
            if (s.x0 <= right && s.x1 >= left && s.y0 <= top && s.y1 >= bottom) return true;
            continue;
        }
        if (segmentCrossesBox(s, left, bottom, right, top)) return true;
        // Apart, a segment and a box are nearest at an end or a corner.
        double nearest = std::min(distanceToBox(s.x0, s.y0, left, bottom, right, top),
                                  distanceToBox(s.x1, s.y1, left, bottom, right, top));
        // Needed when a slanted segment passes a corner: for the box [0, 1] x [0, 1] and the
        // segment (0, 3) to (3, 0), both ends are 2 away but the corner (1, 1) only about 0.71.
        for (const double x : {left, right})
            for (const double y : {bottom, top}) nearest = std::min(nearest, distanceToSegment(x, y, s.x0, s.y0, s.x1, s.y1));
        if (nearest <= s.radius) return true;
    }
    return false;
}

}  // namespace de
