// Small functions every value kind and many constructions use: the defined
// bit, text streams, kernel values of objects of compatible kinds,
// free-translate constraints and the vertex arrays of sub-kinds.
#ifndef OVX_GEOMETRY3_GEOMETRY3UTILS_H
#define OVX_GEOMETRY3_GEOMETRY3UTILS_H

#include <ovxde/DEConsole.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>
#include <ovxgeometry3/DEConstructions3.h>
#include <ovxgeometry3/DEValues3.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace de {

using WideString = std::u16string;

bool isDefined(sDEObject* object);
void setDefined(sDEObject* object, bool flag);

// Sets or clears the defined bit and notifies the observers (event 1);
// false when the notification failed.
bool setDefinedAndNotify(sDEObject* object, bool flag);

sDEOutStream* writeToOutStream(sDEOutStream* stream, const DEWChar* text);
// One message on the engine console: the level's marker, the text, DEEnd.
void writeConsoleLine(int level, const std::u16string& text);
// A write callback appending to the WideString its user pointer designates.
void appendTextCallback(void* user, const DEWChar* text, int count);
// Appends the value text of a point in space, the kernel's text: reading it
// back gives the very same value, so saving a loaded file again writes it
// byte for byte. False when the kernel fails.
bool appendPointValueText(const MKFunctionTable* mk, sMKPoint3* point, WideString& text);
// Value elements written one after the other and handed to an object's
// element together, in order; freed when they are not handed over.
class ValueElementList {
public:
    ValueElementList() = default;
    ValueElementList(const ValueElementList&) = delete;
    ValueElementList& operator=(const ValueElementList&) = delete;
    ~ValueElementList() {
        if (first_ != nullptr) DEDestroyTreeRep(first_);
    }
    // False when the node cannot be made.
    bool add(int id, const WideString& text) {
        sDETreeRep* node = DECreateTreeRep(id, text.c_str());
        if (node == nullptr) return false;
        (last_ != nullptr ? last_->next : first_) = node;
        last_ = node;
        return true;
    }
    void insertInto(sDETreeRep* parent) {
        if (first_ != nullptr) DEInsertTreeRepChild(parent, first_);
        first_ = last_ = nullptr;
    }

private:
    sDETreeRep* first_ = nullptr;
    sDETreeRep* last_ = nullptr;
};

// An enumerator callback appending each object to the std::vector<sDEObject*>
// its user pointer designates.
void appendObjectToList(void* user, void* object);

// Kernel values of objects; null or false when the object is null, the
// kernel table is missing, the class is not accepted or it is not defined.
sMKPoint3* getPointHandle(sDEObject* object);
sMKLine3* getLineHandle(sDEObject* object);
sMKPlane3* getPlaneHandle(sDEObject* object);
// The conic of a conic3 or subconic3.
sMKConic3* getConicHandle(sDEObject* object);
// The record of a defined polynet3: true when get_polynet3_info answered.
bool getPolynet3Info(DEPolynet3Info* out, sDEObject* object);
// A folded net (polynet3 of type 6, defined or not) and the folding context
// its controlling relation keeps.
struct NetFoldingInfo {
    sMKNet3* net;
    sMKNetFoldingContext3* context;
    sDEObject* relation;
};
bool getNetFoldingInfo(sDEObject* object, NetFoldingInfo* out);
bool getSubline3Info(DESubline3Info* out, sDEObject* object);
bool getSubplane3Info(DESubplane3Info* out, sDEObject* object);
bool isLineLike(sDEObject* object);
bool isPlaneLike(sDEObject* object);

// Types the conic an inversion wrote into the destination conic3: the
// kernel's affine kind, a circle (7) or, for a source through the centre, a
// line (6), and computes its plane. 1, or -1 for any other kind (the type
// is then left as it was).
int storeConicInversionImage(const MKFunctionTable* mk, sDEObject* destination, DEConic3Info& image);

// compute_distance3 of a line-like object to another: the closest points
// and the distance of the kernel; -1 when a record field is missing or an
// object is not line-like.
int lineLikeDistance(sDEObject* object, DEComputeDistance3Info* acd);
// The objects whose distance a line-like object measures (line-like ones),
// and those a point measures (points, line-like and plane-like objects).
bool isLineLikeDistanceTarget(sDEObject* other);
bool isPointDistanceTarget(sDEObject* other);
// compute_distance3, query_distance3_source and query_distance3_target of
// a line-like kind; false for the other messages.
bool answerLineLikeDistance(sDEObject* object, int message, void* argument, int& answer);

// The ratio of two measures into factor: measure(real, i) writes the
// receiver's measure (i = 0) or the other object's (i = 1) into the real and
// answers whether it did. 1, 0 when a measure is zero, -1 on a failure.
template <class Measure>
int measureRatio(const MKFunctionTable* mk, Measure measure, sMKReal* factor);

// The ratio of the lengths of two segments (records with a line and a
// subset): as measureRatio.
template <class Mine, class Other>
int segmentLengthRatio(const MKFunctionTable* mk, const Mine& mine, const Other& other, sMKReal* factor) {
    if (mk == nullptr) return -1;
    auto length = DEMathKernelFunction<int (*)(sMKLine3*, sMKLineSubset3*, sMKReal*)>(
        mk, MK_SLOT_MKGetLengthOfSubline3);
    return measureRatio(
        mk,
        [&](sMKReal* real, int i) {
            return (i == 0 ? length(mine.line, mine.subset, real) : length(other.line, other.subset, real)) ==
                   1;
        },
        factor);
}

// The type of a quadric a sphere or a plane became in an image: a sphere (4)
// when the kernel reads it as one, a plane (6) when it reads a plane, else -1.
int sphereImageType(const MKFunctionTable* mk, sMKQuadric3* quadric);
// Types the quadric an inversion wrote into the destination quadric3 so:
// 1, or -1 when it is neither (the type is then left as it was).
int storeSphereImageType(const MKFunctionTable* mk, sDEObject* destination, DEQuadric3Info& image);

// Writes the mean of the points' affine places into the target point3:
// 1; 0 when a point lies at infinity; -1 on a failure.
int meanOfPoints(const MKFunctionTable* mk, int count, sMKPoint3* const* points, sDEObject* target);
// The ratio of the distances between the first two of the points that
// firstTwo(i, points) writes for the receiver (i = 0) and the other object
// (i = 1), answering whether it did: as measureRatio.
int firstSideRatio(const MKFunctionTable* mk, const std::function<bool(int, sMKPoint3**)>& firstTwo,
                   sMKReal* factor);

// 1 when both are point3 objects at the same place, 0 when not (or not
// points), -1 on a kernel failure.
int arePointsEqual(sDEObject* a, sDEObject* b);
bool isFreePoint(sDEObject* relation);
// Moves the point of a free-point relation to the place: a point in space
// takes the coordinates, another is placed by the ray along the direction
// from `back` before the place; the relation's operate is scheduled.
void moveFreePointTo(sDEObject* relation, const double place[3], const double direction[3], double back = 0.0);
// Whether a drag may move the point: it is a free point and moving it moves
// none of the relation's inputs at the attributes.
bool movesAlone(sDEObject* relation, sDEObject* point, std::initializer_list<int> attributes);

// A list of objects kept in place while it is short, as the lists of the
// incidence searches are (the objects a curve lies on, those two curves have
// in common): a search runs at every recomputation of an intersection and
// takes no heap memory then. A longer list goes on in a heap block.
class ShortObjectList {
public:
    static constexpr int kInPlace = 8;

    ShortObjectList() = default;
    ShortObjectList(const ShortObjectList&) = delete;
    ShortObjectList& operator=(const ShortObjectList&) = delete;

    void push_back(sDEObject* object) {
        if (size_ < kInPlace) {
            inPlace_[size_++] = object;
            return;
        }
        if (size_ == kInPlace) more_.assign(inPlace_, inPlace_ + kInPlace);
        more_.push_back(object);
        ++size_;
    }
    void clear() {
        size_ = 0;
        more_.clear();
    }
    int size() const { return size_; }
    bool empty() const { return size_ == 0; }
    sDEObject* operator[](int i) const { return begin()[i]; }
    sDEObject* const* begin() const { return size_ <= kInPlace ? inPlace_ : more_.data(); }
    sDEObject* const* end() const { return begin() + size_; }

private:
    sDEObject* inPlace_[kInPlace];
    std::vector<sDEObject*> more_;
    int size_ = 0;
};

// The objects both a and b lie on (duplicates kept); the count, -1 on failure.
int findObjectsOnBoth(std::vector<sDEObject*>& out, sDEObject* a, sDEObject* b);
int findObjectsOnBoth(ShortObjectList& out, sDEObject* a, sDEObject* b);
// Disables, for every point3 already on both a and b, the enabled candidate
// nearest to it. 0, or -1 on failure.
int excludeExistingIntersections(sDEObject* a, sDEObject* b, int stride, int count, const double* candidates,
                                 int* enabled);
sDEObject* findPlaneContainingObject(sDEObject* object);

// Answers to query_free_translate_constraints.
int setLineDirectionConstraint(sDEObject* object, sDEObject* data, DEQueryFreeTranslateConstraintsInfo* out);
int setPlaneConstraint(sDEObject* object, DEQueryFreeTranslateConstraintsInfo* out, sDEObject* data);
int setPlaneNormalConstraint(sDEObject* object, DEQueryFreeTranslateConstraintsInfo* out);

// Vertex arrays of sub-kinds: count handles owned by the array.
void clearVertexArray(const MKFunctionTable* mk, int& count, sMKPoint3**& vertices);
bool resizeVertexArray(const MKFunctionTable* mk, int& count, sMKPoint3**& vertices, int n);
bool copyVertexArray(const MKFunctionTable* mk, int& count, sMKPoint3**& vertices, int sourceCount,
                     sMKPoint3* const* source);

template <class Measure>
int measureRatio(const MKFunctionTable* mk, Measure measure, sMKReal* factor) {
    if (mk == nullptr || factor == nullptr) return -1;
    sMKReal* real = DEMathKernelFunction<sMKReal* (*)()>(mk, MK_SLOT_MKCreateReal)();
    if (real == nullptr) return -1;
    auto isZero = DEMathKernelFunction<int (*)(sMKReal*)>(mk, MK_SLOT_MKIsRealZero);
    auto value = DEMathKernelFunction<int (*)(sMKReal*, double*)>(mk, MK_SLOT_MKGetRealDoubleValue);
    double values[2] = {0.0, 0.0};
    int answer = 1;
    for (int i = 0; i < 2 && answer == 1; ++i) {
        if (!measure(real, i))
            answer = -1;
        else if (isZero(real) == 1)
            answer = 0;
        else if (value(real, &values[i]) < 0)
            answer = -1;
    }
    if (answer == 1)
        answer = DEMathKernelFunction<int (*)(double, sMKReal*)>(mk, MK_SLOT_MKSetRealDoubleValue)(
                     values[0] / values[1], factor) >= 0
                     ? 1
                     : -1;
    DEMathKernelFunction<int (*)(sMKReal*)>(mk, MK_SLOT_MKDestroyReal)(real);
    return answer;
}

}  // namespace de

struct DEPickList;

namespace de {

// Constructor input: whether the pick entry of the candidate holds an
// implicit object other than its first picked object (false on a bad entry).
bool pickEntryObjectsDiffer(const DEProcessConstructorInputInfo* pci);

// The label showing a construction's value: the measure relation, the value
// it computes, the object the label hangs on (or null: a label fixed in the
// view at the click) and the id of the member string holding its markup.
struct ValueLabelInfo {
    sDEObject* relation;
    sDEObject* target;
    sDEObject* anchor;
    int stringId;
};
bool createValueLabel(const ValueLabelInfo& info, DEProcessConstructorInputInfo* pci);
// A measure relation of the class with a real as output, on the first input
// object, and its value label.
bool createMeasureWithLabel(DEProcessConstructorInputInfo* pci, int measureClass, int stringId);

}  // namespace de

#endif
