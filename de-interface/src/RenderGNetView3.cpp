// The net view pass: the target polyhedron unfolded flat by the kernel,
// turned to fit the view, its faces and edges drawn in 2D; a pick pass asks
// the kernel whether the ray meets the net.
#include "RenderGNetView3.h"

#include <GL/gl.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEGraphicObject.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/DERendering.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxmk/MKNets.h>

#include <cmath>
#include <cstring>

#include "Picking.h"
#include "RenderPasses.h"
#include "TubeDrawing.h"

namespace de {

namespace {

// The condition passed is the one that must hold, and the result is true when it does not, so
// callers write "if (fails(...)) return false".
bool fails(bool condition, int line, const DEWChar* text) {
    return DEFailsHere(condition, u"RenderGNetView3.cpp", line, text) != 0;
}

// Looks up a kernel function in the table by its slot. The name is used only inside decltype for
// the signature, so it is never called directly.
#define OVX_NET_MK(table, name) DEMathKernelFunction<decltype(&::name)>(table, MK_SLOT_##name)

// The extent and centre of the edge vertices along the direction of angle
// degrees; an empty list has extent -2e10.
void extentAlong(const std::vector<NetVertex2>& vertices, int degrees, double& extent, double& centre) {
    // front() needs at least one vertex. With no edges at all, every direction gets the same
    // extent and centre 0, so fitNetToView settles on angle 0 without a special case.
    if (vertices.empty()) {
        extent = -2e10;
        centre = 0;
        return;
    }
    const double a = degrees * 3.14159265358979323846 / 180;
    const double c = std::cos(a);
    const double s = std::sin(a);
    double low = vertices.front().x * c + vertices.front().y * s;
    double high = low;
    // Projects each vertex on the unit vector (c, s). For an edge from (0, 0) to (2, 0), 0 degrees
    // gives extent 2 and centre 1, while 90 degrees gives about 0 for both.
    for (const NetVertex2& v : vertices) {
        const double t = v.x * c + v.y * s;
        if (t < low) low = t;
        if (t > high) high = t;
    }
    extent = high - low;
    centre = (high + low) / 2;
}

// The kernel's net copy and folding context of one pass.
class FlatNet {
public:
    explicit FlatNet(const MKFunctionTable* mk)
        : mk_(mk),
          net_(OVX_NET_MK(mk, MKCreateNet3)()),
          context_(OVX_NET_MK(mk, MKCreateNetFoldingContext3)()) {}
    // Each handle is tested on its own because one creation may have succeeded where the other
    // failed.
    ~FlatNet() {
        if (net_ != nullptr) OVX_NET_MK(mk_, MKDestroyNet3)(net_);
        if (context_ != nullptr) OVX_NET_MK(mk_, MKDestroyNetFoldingContext3)(context_);
    }
    FlatNet(const FlatNet&) = delete;
    FlatNet& operator=(const FlatNet&) = delete;

    // Must be checked before unfold, which hands both handles to the kernel.
    bool valid() const { return net_ != nullptr && context_ != nullptr; }
    sMKNet3* net() const { return net_; }

    // The net copied and unfolded into the plane z = 0.
    bool unfold(sMKNet3* source) {
        // The order matters: the context is derived from the copy, so the copy comes first, and
        // the context is then applied back to that copy. The source is only passed to the copying
        // call.
        if (fails(OVX_NET_MK(mk_, MKCopyNet3)(source, net_) >= 0, __LINE__, u"status >= 0")) return false;
        if (fails(OVX_NET_MK(mk_, MKGetNetFoldingContextFromFace3)(net_, -1, 1.0, context_) >= 0, __LINE__,
                  u"status >= 0"))
            return false;
        if (fails(OVX_NET_MK(mk_, MKSetNetFoldingContextMappingToIdentity3)(context_) >= 0, __LINE__,
                  u"status >= 0"))
            return false;
        return !fails(OVX_NET_MK(mk_, MKOperateNetFoldingContext3)(context_, net_) >= 0, __LINE__,
                      u"status >= 0");
    }

private:
    const MKFunctionTable* mk_;
    sMKNet3* net_;
    sMKNetFoldingContext3* context_;
};

void setColour(unsigned rgba) {
    unsigned char bytes[4];
    // Takes the bytes in memory order, so on a little-endian machine the lowest byte is red:
    // 0xFF0000FF gives red 255, green 0, blue 0, alpha 255.
    std::memcpy(bytes, &rgba, 4);
    glColor4ub(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void drawEdges(const std::vector<NetVertex2>& edges, bool thick, double halfWidth) {
    // Vertices come in pairs, one pair per edge, and the flags of the first decide its class.
    // Testing i + 1 handles an empty list and ignores an unpaired last vertex.
    for (std::size_t i = 0; i + 1 < edges.size(); i += 2) {
        if (((edges[i].flags & MK_VERTEX_NET_BOUNDARY_EDGE) != 0) != thick) continue;
        const double p[2] = {edges[i].x, edges[i].y};
        const double q[2] = {edges[i + 1].x, edges[i + 1].y};
        glDrawThickLine2(p, q, 8, halfWidth);
    }
}

bool drawNet(sDEObject* view, sDEObject* target, const DENetPrimitiveCollector& collector) {
    DEViewInfo info;
    std::memset(&info, 0, sizeof info);
    if (fails(DEProcessMessage(view, DE_ID_GET_VIEW_INFO, &info) > 0, __LINE__, u"status>0")) return false;
    DEGraphicAttributesValuesInfo attributes{};
    DEProcessMessage(target, DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES, &attributes);
    const unsigned char* background = info.attrValues.background_color;
    glClearColor(background[0] / 255.0f, background[1] / 255.0f, background[2] / 255.0f,
                 background[3] / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    // Without a depth test the drawing order decides what is visible: faces first, then inner
    // edges, then the thicker boundary edges on top.
    glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);

    setColour(attributes.surfaceColors1[0]);
    glBegin(GL_TRIANGLES);
    for (const NetVertex2& v : collector.faces) glVertex2d(v.x, v.y);
    glEnd();

    setColour(attributes.curveColors1[0]);
    drawEdges(collector.edges, false, 0.03);
    drawEdges(collector.edges, true, 0.05);
    return true;
}

}  // namespace

// The device keeps a pointer to this very object, so a copied collector would still feed the
// original. The accepted kinds match the two lists that the callback fills.
DENetPrimitiveCollector::DENetPrimitiveCollector() {
    device = MKGraphicDevice{};
    device.displayValue1 = 20.0;
    device.displayValue2 = 2.0;
    device.acceptedKinds = MK_GRAPHIC_ACCEPT_LINES | MK_GRAPHIC_ACCEPT_TRIANGLES;
    device.callback = &collectNetPrimitiveCallback;
    device.user = this;
}

// Works as a small state machine: a begin command stores the primitive kind, the vertices that
// follow are filed under it, and an end command clears it. Unknown commands are ignored but still
// return 1; 0 is returned only for a null argument.
unsigned char collectNetPrimitiveCallback(void* user, const MKGraphicCommand* command) {
    auto* collector = static_cast<DENetPrimitiveCollector*>(user);
    if (collector == nullptr || command == nullptr) return 0;
    switch (command->command) {
        case MK_GRAPHIC_BEGIN:
            collector->currentKind = command->second;
            break;
        case MK_GRAPHIC_END:
            collector->currentKind = 0;
            break;
        case MK_GRAPHIC_VERTEX: {
            if (command->point == nullptr) break;
            // Points are homogeneous, so (4, 2, 0, 2) becomes (2, 1). The z coordinate is dropped
            // because the net already lies in z = 0.
            const double w = command->point[3];
            const NetVertex2 v{command->point[0] / w, command->point[1] / w, command->second, command->third};
            if (collector->currentKind == MK_PRIMITIVE_LINE_PIECES) collector->edges.push_back(v);
            if (collector->currentKind == MK_PRIMITIVE_TRIANGLES) collector->faces.push_back(v);
            break;
        }
        default:
            break;
    }
    return 1;
}

void fitNetToView(DENetPrimitiveCollector& collector, double width, double height) {
    double extent[36];
    double centre[36];
    // Steps of 5 degrees cover the half turn from 0 to 175, and the direction 18 steps on is
    // perpendicular.
    for (int i = 0; i < 36; ++i) extentAlong(collector.edges, 5 * i, extent[i], centre[i]);
    // Zero is the best score and means equal proportions. A net 8 wide and 4 high in a 10 by 6
    // view scores -|0.5 - 0.6| = -0.1.
    auto score = [&](int i) { return -std::fabs(extent[(i + 18) % 36] / extent[i] - height / width); };
    auto fits = [&](int i) { return extent[i] <= width && extent[(i + 18) % 36] <= height; };
    int best = -1;
    // The second pass runs only when no direction fits, and then considers them all, so best is a
    // valid index afterwards. Ties keep the smaller angle.
    for (int pass = 0; pass < 2 && best < 0; ++pass) {
        for (int i = 0; i < 36; ++i) {
            if (pass == 0 && !fits(i)) continue;
            if (best < 0 || score(i) > score(best)) best = i;
        }
    }
    collector.fitAngle = 5.0 * best;
    collector.fitCentreX = centre[best];
    // From 18 on the index wraps to the opposite direction, so the centre changes sign. For best =
    // 20 (100 degrees) the upward axis is at 190, but entry 2 was measured at 10.
    collector.fitCentreY = best >= 18 ? -centre[(best + 18) % 36] : centre[(best + 18) % 36];
}

bool renderGNetView3(sDEObject* view, sDEObject* target, const DEGlrenderViewInfo* rv) {
    if (fails(rv != nullptr && view != nullptr && target != nullptr, __LINE__,
              u"rv != 0 && view != 0 && target != 0"))
        return false;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (fails(mk != nullptr, __LINE__, u"mk != 0")) return false;
    if (DEIsA(target, DE_ID_POLYNET3) <= 0 ||
        DECheckObjectStateBits(target, DE_STATE_DEFINED, DE_STATE_DEFINED) <= 0)
        return false;
    DEPolynet3Info polynet{};
    if (DEProcessMessage(target, DE_ID_GET_POLYNET3_INFO, &polynet) <= 0 || polynet.net == nullptr)
        return false;

    // Owns the kernel copies, so every return below releases them.
    FlatNet flat(mk);
    if (fails(flat.valid(), __LINE__, u"mkNetCopy != 0 && mkContextCopy != 0")) return false;
    if (!flat.unfold(polynet.net)) return false;
    DENetPrimitiveCollector collector;
    // Fills the collector's lists through its callback; the fit below needs them complete.
    if (fails(OVX_NET_MK(mk, MKDiscretizeGraphicNet3)(flat.net(), &collector.device) >= 0, __LINE__,
              u"status >= 0"))
        return false;
    DEViewValuesInfo values{};
    if (fails(DEProcessMessage(view, DE_ID_GET_VIEW_VALUES, &values) >= 0, __LINE__, u"status >= 0"))
        return false;
    fitNetToView(collector, values.width, values.height);

    glMatrixMode(GL_PROJECTION);
    glOrtho(-1, 1, -1, 1, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    // OpenGL applies the last matrix call to a vertex first, so the net is rotated and then
    // shifted. This suits the centre, which is measured along the rotated axes.
    glTranslated(-collector.fitCentreX, -collector.fitCentreY, 0);
    glRotated(-collector.fitAngle, 0, 0, 1);

    if (DEPickList* picks = rv->picks) {
        // Comes before the ray is built, which reads its origin and direction from the pick list.
        computePickRay(rv);
        MKPickRay ray{picks->rayOrigin, picks->rayDirection, 0.3, 200.0};
        int element[2] = {-1, -1};
        // A miss leaves an empty list and still counts as success. A hit reports the whole target,
        // not the element found, and nothing is drawn.
        picks->count = 0;
        if (OVX_NET_MK(mk, MKPickNetElement3)(flat.net(), 3, &ray, element) > 0 && picks->items != nullptr &&
            picks->capacity > 0) {
            picks->items[0] = DEPickInfo{};
            picks->items[0].kind = 21;
            picks->items[0].object = target;
            picks->count = 1;
        }
        return true;
    }
    return drawNet(view, target, collector);
}

}  // namespace de
