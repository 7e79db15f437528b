// What the four points placed on a carrier share: a position kept as kernel
// parameters on the carrier (so the point follows it), placement by a pick
// ray or by coordinates, dragging, free translation, animation along the
// carrier and their texts. Each class names its carrier and its kernel
// parameter functions in a small table; its row sends its messages here.
#ifndef OVX_GEOMETRY3_CARRIERPOINT_H
#define OVX_GEOMETRY3_CARRIERPOINT_H

#include <ovxmk/MKValueTexts.h>

#include <cstddef>
#include <string>

#include "Construction.h"

struct DEAnimationDataInfo;

namespace de::carrier {

// The carrier as a point reads it: the dereferenced object and the record of
// its kind.
struct Carrier {
    sDEObject* object = nullptr;
    DESubline3Info line{};
    DESubplane3Info plane{};
    DESubconic3Info conic{};
    DEQuadric3Info quadric{};
    sMKPoint3* fixed = nullptr;  // where a point sits that cannot slide (a line's types 1 and 6)
};

// The data part: the position and the second parameter (a plane point's
// polygon parameter, a conic point's arc parameter; null otherwise).
struct Position {
    void* pos;
    void* second;
};

// One kind of kernel parameter, through the kernel table.
struct ParameterKind {
    void* (*create)(const MKFunctionTable* mk);
    int (*destroy)(const MKFunctionTable* mk, void* parameter);
    int (*copy)(const MKFunctionTable* mk, void* source, void* destination);
    int (*serialize)(const MKFunctionTable* mk, void* parameter, MKTextSink* sink);
    int (*parse)(const MKFunctionTable* mk, void* parameter, const DEWChar* text);
};

template <class P, int Create, int Destroy, int Copy, int Serialize, int Parse>
struct KernelParameter {
    static void* create(const MKFunctionTable* mk) { return DEMathKernelFunction<P* (*)()>(mk, Create)(); }
    static int destroy(const MKFunctionTable* mk, void* p) {
        return DEMathKernelFunction<int (*)(P*)>(mk, Destroy)(static_cast<P*>(p));
    }
    static int copy(const MKFunctionTable* mk, void* from, void* to) {
        return DEMathKernelFunction<int (*)(P*, P*)>(mk, Copy)(static_cast<P*>(from), static_cast<P*>(to));
    }
    static int serialize(const MKFunctionTable* mk, void* p, MKTextSink* sink) {
        return DEMathKernelFunction<int (*)(P*, MKTextSink*)>(mk, Serialize)(static_cast<P*>(p), sink);
    }
    static int parse(const MKFunctionTable* mk, void* p, const DEWChar* text) {
        return DEMathKernelFunction<int (*)(P*, const DEWChar*, const DEWChar**)>(mk, Parse)(
            static_cast<P*>(p), text, nullptr);
    }
    static constexpr ParameterKind kind{&create, &destroy, &copy, &serialize, &parse};
};

// The table of a carrier point class.
struct CarrierTable {
    int classId;
    int carrierAttribute;
    const DEWChar* prompt;        // after the carrier is picked
    const ParameterKind* pos;     // the position's kind
    const ParameterKind* second;  // the second parameter's kind, or null
    // The carrier's record; false when it is missing or of another kind.
    bool (*read)(sDEObject* object, Carrier& carrier);
    // Whether the point may be placed and slide on the carrier.
    bool (*slides)(const Carrier& carrier);
    // The candidate test of constructor input (dereferenced).
    bool (*accepts)(sDEObject* candidate);
    // The point of the position on the carrier; false when it cannot be had.
    bool (*pointOf)(const MKFunctionTable* mk, const Carrier& carrier, const Position& at, sMKPoint3* point);
    // The kernel pick of the ray into a position parameter: its answer.
    int (*pick)(const MKFunctionTable* mk, const Carrier& carrier, MKPickRay* ray, void* pos);
    bool depthTest;  // a hit counts only in [0, 1000] along the ray
    // The position parameter of a point (null: coordinates not handled):
    // above 0 done, 0 refused, below 0 a failure.
    int (*parameterOf)(const MKFunctionTable* mk, const Carrier& carrier, sMKPoint3* point, void* pos);
    // The position clamped into the carrier's subset, and the second
    // parameter renewed from it, after a pick or from coordinates; the same
    // answers. Null: nothing to do.
    int (*clamp)(const MKFunctionTable* mk, const Carrier& carrier, Position& at, bool picked);
    // The direction of the ray that free translation picks with from the
    // translated point; null: not handled.
    bool (*translationRay)(const MKFunctionTable* mk, const Carrier& carrier, const double translation[3],
                           double direction[3]);
    // query_free_translate: the constraint with the point as data; 1 or 0.
    int (*constraint)(const Carrier& carrier, sDEObject* point, DEQueryFreeTranslateConstraintsInfo* out);
    // Animation: whether the carrier animates, and one step of signed arc
    // length from the point into the position (1 done; bounced when it
    // stopped at an end).
    bool (*animates)(const Carrier& carrier);
    int (*step)(const MKFunctionTable* mk, const Carrier& carrier, sMKPoint3* from, double length,
                Position& at, bool& bounced);
    // query_set_affine_double_coordinates_target; null answers 0.
    int (*affineTarget)(sDEObject* relation, const Carrier& carrier);
    bool affineCoordinates;      // set_affine_double_coordinates handled
    bool locusDriver;            // the locus-driver messages handled
    bool scheduleAlways;         // a drag move schedules operate whatever the placement answered
    bool ownTypeFacet;           // implicit_def asks the carrier itself, not its controlling relation
    bool belongsWithoutCarrier;  // does_belong_to without a carrier answers 0, not -1
    // The second parameter: reset to its start (null: made as the kernel
    // makes it), and whether the carrier uses it (null: never); when it
    // does and replacesPosition, only it is written.
    int (*resetSecond)(const MKFunctionTable* mk, void* second);
    bool (*usesSecond)(const Carrier* carrier);
    bool secondReplacesPosition;
};

// The data elements of the position (`which` 0) and the second parameter
// (1): made, freed, copied, read and written by the table's kinds; a text
// that does not parse answers 0 and keeps the parameter.
int initParameter(const CarrierTable& table, int which, const ElementContext& c);
void releaseParameter(const CarrierTable& table, int which, const ElementContext& c);
int copyParameter(const CarrierTable& table, int which, const ElementContext& c, const void* source);
int parseParameter(const CarrierTable& table, int which, const ElementContext& c, const DEWChar* text);
int writeParameter(const CarrierTable& table, int which, const ElementContext& c, std::u16string& text);

template <const CarrierTable& Table>
struct ParameterCodecs {
    template <int Which>
    struct One {
        static int init(const ElementContext& c, void*) { return initParameter(Table, Which, c); }
        static void release(const ElementContext& c) { releaseParameter(Table, Which, c); }
        static int copy(const ElementContext& c, const void* s) { return copyParameter(Table, Which, c, s); }
        static int parse(const ElementContext& c, const DEWChar* t) {
            return parseParameter(Table, Which, c, t);
        }
        static int write(const ElementContext& c, std::u16string& t) {
            return writeParameter(Table, Which, c, t);
        }
        static constexpr ElementCodec codec{&init, &release, &copy, &parse, &write};
    };
    static constexpr const ElementCodec& position = One<0>::codec;
    static constexpr const ElementCodec& second = One<1>::codec;
};

// The pieces of a carrier point's row.
Computed compute(const CarrierTable& table, ConstructionInputs& in);
int constructorInput(const CarrierTable& table, sDEObject* prototype, DEProcessConstructorInputInfo* pci);
int process(const CarrierTable& table, sDEObject* object, int message, void* argument);

// The row of a carrier point class: its carrier, its point, the text keys
// every carrier point shares and its position element, with the hooks going
// to the pieces above with the class's table. A class adds its second
// element, if any, to what `row()` makes.
template <const CarrierTable& Table>
struct CarrierRow {
    static Computed compute(ConstructionInputs& in) { return carrier::compute(Table, in); }
    static int constructorInput(sDEObject* prototype, DEProcessConstructorInputInfo* pci) {
        return carrier::constructorInput(Table, prototype, pci);
    }
    static int messages(sDEObject* object, int message, void* argument, DEMessageProc) {
        return carrier::process(Table, object, message, argument);
    }
    static constexpr ConstructionRow row() {
        ConstructionRow r(Table.classId);
        r.input(Table.carrierAttribute, 1, InputKind::Any);
        r.output(DE_ID_OUT_POINT, DE_ID_POINT3);
        r.descriptionKey = u"fpox3_description_string";
        r.acceptedEvents = 1025;
        r.constructorInput = &constructorInput;
        r.compute = &compute;
        r.messages = &messages;
        r.dataSize(sizeof(Position));
        r.element(DE_ID_POSITION, offsetof(Position, pos), sizeof(void*), ParameterCodecs<Table>::position);
        r.keys({Table.prompt});
        return r;
    }
};

// The carrier of a relation (defined), read by its table; false without one.
bool carrierOf(const CarrierTable& table, sDEObject* relation, Carrier& carrier);

}  // namespace de::carrier

#endif
