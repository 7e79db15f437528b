// The gstyle class: a named set of graphic attributes that drawn objects
// inherit from; it also creates the application's style constants.
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEValueText.h>
#include <ovxde/DEXml.h>

#include <cstring>

#include "BaseClasses.h"
#include "GraphicAttributes.h"
#include "GuardedProc.h"

namespace de {

namespace {

// Adds a creation step, an attribute filter and a constants loader to the behaviour of the base
// class. gstyle_proc sees each message first and either answers it or passes it to baseProc, in
// one case with its own argument. Messages without an object concern the class as a whole, and
// loading the style constants is one of them. baseProc is null until registerGstyleClass hands out
// its address, so registration must come before any message.
DEMessageProc baseProc = nullptr;

// The style constants of points, curves and surfaces.
constexpr char kStyleConstants[] =
    "<ovx_objects>"
    "<int><id>no_point_style</id><value>0</value></int>"
    "<int><id>sphere_point_style</id><value>1</value></int>"
    "<int><id>cube_point_style</id><value>2</value></int>"
    "<int><id>diamond_point_style</id><value>3</value></int>"
    "<int><id>no_curve_style</id><value>0</value></int>"
    "<int><id>solid_curve_style</id><value>1</value></int>"
    "<int><id>dash_curve_style</id><value>2</value></int>"
    "<int><id>dot_curve_style</id><value>3</value></int>"
    "<int><id>dash_dot_curve_style</id><value>4</value></int>"
    "<int><id>no_surface_style</id><value>0</value></int>"
    "<int><id>solid_surface_style</id><value>1</value></int>"
    "<int><id>small_dot_surface_style</id><value>2</value></int>"
    "<int><id>large_dot_surface_style</id><value>3</value></int>"
    "<int><id>small_hole_surface_style</id><value>4</value></int>"
    "<int><id>large_hole_surface_style</id><value>5</value></int>"
    "<int><id>small_hatch_surface_style</id><value>6</value></int>"
    "<int><id>large_hatch_surface_style</id><value>7</value></int>"
    "</ovx_objects>";
// Must match the entries above: 4 point, 5 curve and 8 surface styles make 17. Adding a constant
// without raising this makes loading answer -1.
constexpr int kStyleConstantCount = 17;

int loadApplicationConstants(sDEObject* target) {
    if (target == nullptr) return -1;
    sDETreeRep* tree =
        DEParseTreeRepFromString(kStyleConstants, static_cast<int>(std::strlen(kStyleConstants)));
    if (tree == nullptr) return -1;
    const int created = DEParseObjectElements(tree, target, nullptr);
    // The tree is only needed while parsing, so it is freed before the count is judged, on success
    // and failure alike.
    DEDestroyTreeRep(tree);
    return created == kStyleConstantCount ? 0 : -1;
}

int gstyle_proc(sDEObject* object, int message, void* argument) {
    if (object == nullptr) {
        // With no object, the argument is the object that receives the constants.
        if (message == DE_ID_LOAD_APPLICATION_CONSTANTS)
            return loadApplicationConstants(static_cast<sDEObject*>(argument));
        return baseProc(object, message, argument);
    }
    switch (message) {
        case DE_ID_NOTIFY_CREATION: {
            DESetObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED);
            // The base class gets this local mask in place of the caller's argument, so it must
            // not keep the pointer after the call.
            unsigned mask = DE_GA_ALL;
            return baseProc(object, message, &mask);
        }
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* info = static_cast<DEQueryAcceptAttributeInfo*>(argument);
            // Layers are refused here, before the base class is asked.
            if (info != nullptr && info->attributeId == DE_ID_GRAPHIC_LAYERS) return 0;
            return baseProc(object, message, argument);
        }
        default:
            return baseProc(object, message, argument);
    }
}

}  // namespace

int registerGstyleClass() {
    return registerBaseClass(DE_ID_GSTYLE, DE_ID_GOBJECT, 0, &guardedProc<&gstyle_proc>, &baseProc);
}

}  // namespace de
