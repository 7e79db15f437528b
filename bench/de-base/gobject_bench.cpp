// Graphic attribute values of 10,000 drawn objects that share named styles,
// asked for normal drawing (modifier 0), the hint style (1) and hidden parts
// (2), as a renderer asks them once per object and pass.
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEGraphicObject.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>

#include <vector>

namespace {

constexpr int kObjects = 10000;

// Both ids stay 0 until a Scene is built, since the string indexes come from the running engine.
// They must be set before the classes are registered.
int pointClass = 0;
int documentClass = 0;

// Passes messages on to the graphic object class, but on creation puts a mask of its own in place
// of the argument. The mask is a local, which is enough because the base call returns before it
// goes out of scope.
int pointProc(sDEObject* object, int message, void* argument) {
    DEMessageProc base = DEGetClassMessageProc(DE_ID_GOBJECT);
    if (object != nullptr && message == DE_ID_NOTIFY_CREATION) {
        unsigned mask = 0x9007u;
        return base(object, message, &mask);
    }
    return base(object, message, argument);
}

// Accepts whatever member or attribute is offered, so one class can serve both as the application
// that owns styles and values and as the document that owns the points.
int documentProc(sDEObject* object, int message, void* argument) {
    if (object != nullptr &&
        (message == DE_ID_QUERY_ACCEPT_MEMBER || message == DE_ID_QUERY_ACCEPT_ATTRIBUTE))
        return 1;
    return object_proc(object, message, argument);
}

sDEObject* member(sDEObject* owner, const DEWChar* name) {
    return DEGetMemberByID(owner, DEGetStringIndex(name, 0));
}

void setOne(sDEObject* object, int attribute, sDEObject* element) {
    DESetAttribute(object, attribute, 1, &element);
}

// Returns its argument, so that real() and color() can mark an object as defined once its value is
// set and hand it on in one step.
sDEObject* defined(sDEObject* object) {
    DESetObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED);
    return object;
}

sDEObject* real(sDEObject* owner, double value) {
    sDEObject* object = DECreateObject(DE_ID_REAL, owner, nullptr);
    DEProcessMessage(object, DE_ID_SET_REAL_DOUBLE_VALUE, &value);
    return defined(object);
}

sDEObject* color(sDEObject* owner, unsigned char r, unsigned char g, unsigned char b) {
    sDEObject* object = DECreateObject(DE_ID_COLOR, owner, nullptr);
    DEColorValueInfo value{r, g, b, 255};
    DEProcessMessage(object, DE_ID_SET_COLOR_VALUE, &value);
    return defined(object);
}

// An application with the style constants and three named styles of the
// point class, and a document of points styled by them.
struct Scene {
    // The root of the scene: styles, values and the document are created under it, and the points
    // under the document. Destroying it is the scene's whole cleanup of objects.
    sDEObject* application = nullptr;
    // Plain pointers to objects owned by the document; they must not be used once the application
    // is destroyed.
    std::vector<sDEObject*> points;

    // The order matters: the engine and the base module come first, then the classes, whose
    // registration names a base class, then the objects made from them.
    Scene() {
        DEInitialize(u"h64", nullptr);
        DELoadModule(u"base", nullptr, nullptr);
        pointClass = DEGetStringIndex(u"bench_point", 1);
        documentClass = DEGetStringIndex(u"bench_document", 1);
        DERegisterClass(documentClass, DE_ID_OBJECT, 0, &documentProc);
        DERegisterClass(pointClass, DE_ID_GOBJECT, 0, &pointProc);
        application = DECreateObject(documentClass, nullptr, nullptr);
        // Must run before the loop below: the application has no members of its own yet, and
        // member() looks up the point styles there by name.
        DEProcessClassMessage(DE_ID_GSTYLE, DE_ID_LOAD_APPLICATION_CONSTANTS, application);
        const DEWChar* names[3] = {u"default_bench_point_style", u"bench_point_hint_style",
                                   u"bench_point_hidden_style"};
        const DEWChar* pointStyles[3] = {u"sphere_point_style", u"cube_point_style", u"diamond_point_style"};
        // Each style differs in shape, size and color. For i = 2 the hidden style gets the
        // diamond, size 3.0 and the color (200, 100, 0).
        for (int i = 0; i < 3; ++i) {
            sDEObject* style = DECreateObject(DE_ID_GSTYLE, application, nullptr);
            DEAssignSpecificID(style, DEGetStringIndex(names[i], 1));
            setOne(style, DE_ID_POINT_STYLE, member(application, pointStyles[i]));
            setOne(style, DE_ID_POINT_SIZE, real(application, 1.0 + i));
            setOne(style, DE_ID_BASE_POINT_SIZE, real(application, 0.1));
            setOne(style, DE_ID_POINT_COLOR, color(application, 200, static_cast<unsigned char>(50 * i), 0));
        }
        sDEObject* document = DECreateObject(documentClass, application, nullptr);
        for (int i = 0; i < kObjects; ++i) points.push_back(DECreateObject(pointClass, document, nullptr));
        DEProcessTasks(60000.0);
    }
    // Undoes the constructor in reverse: the objects go while their classes and the engine still
    // exist.
    ~Scene() {
        DEDestroyObject(application);
        DEUnloadModule(u"base");
        DETerminate();
    }
};

void AttributeValuesOf10000Points(benchmark::State& state) {
    Scene scene;
    const int modifier = static_cast<int>(state.range(0));
    DEGraphicAttributesValuesInfo values{};
    auto askAll = [&] {
        int answered = 0;
        for (sDEObject* point : scene.points) {
            // Starts from an empty record for each point, so that no value left by the previous
            // point can pass for an answer to this one.
            values = DEGraphicAttributesValuesInfo{};
            values.styleModifier = modifier;
            // The comparison binds before the addition, so a point adds 1 if its answer is exactly
            // 1 and otherwise 0.
            answered += DEProcessMessage(point, DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES, &values) == 1;
        }
        return answered;
    };
    // The first request adopts the styles' attribute objects; the links are
    // then brought up to date, as the document does between events.
    askAll();
    DEProcessTasks(60000.0);
    // A second untimed pass, after the queue has run, so that the loop measures repeated requests
    // and not the first ones.
    askAll();
    for (auto _ : state) {
        const int answered = askAll();
        if (answered != kObjects) state.SkipWithError("a values request failed");
        benchmark::DoNotOptimize(values);
    }
    state.counters["objects"] = kObjects;
}
BENCHMARK(AttributeValuesOf10000Points)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
