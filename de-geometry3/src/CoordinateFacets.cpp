/*
 * Turns coordinates into rich text or a single real, and turns an edited formula back into new
 * coordinates for the object. Reading works on the array the caller passes in, where null stands
 * for an object without coordinates. A typed formula passes through root rewriting, kernel
 * evaluation, a finiteness test and the bound before the set message goes to the object, and
 * setAffine is the step that forwards such a message to the controlling relation. Both writing
 * paths first ask that relation through settableTarget, and an answer other than 1 refuses the
 * edit.
 */
#include "CoordinateFacets.h"

#include <ovxbase/NumberText.h>
#include <ovxde/DEValueText.h>

#include <cmath>
#include <string>

#include "BaseServices.h"

namespace de::coordinates {

namespace {

// The index of the facet "x", "y" or "z"; -1 for any other.
int axisOf(const DEWChar* facet) {
    // The tests run left to right, so facet[1] is read only once facet[0] is known not to be the
    // terminator. A longer name such as "xy" gives -1.
    if (facet == nullptr || facet[0] == 0 || facet[1] != 0) return -1;
    return facet[0] == u'x' ? 0 : facet[0] == u'y' ? 1 : facet[0] == u'z' ? 2 : -1;
}

// "√(" becomes "sqrt(" and "√n" becomes "sqrt(n)".
bool rewriteRoots(std::u16string& text) {
    // Each pass removes one root sign, so searching again from the start comes to an end.
    // "√2+√(3)" becomes "sqrt(2)+√(3)" and then "sqrt(2)+sqrt(3)".
    for (std::size_t at = text.find(u'\u221A'); at != std::u16string::npos; at = text.find(u'\u221A')) {
        if (at + 1 < text.size() && text[at + 1] == u'(') {
            text.replace(at, 1, u"sqrt");
            continue;
        }
        const DEWChar* start = text.c_str() + at + 1;
        const DEWChar* end = nullptr;
        int value = 0;
        // A root sign followed by neither a parenthesis nor an integer fails the whole text, which
        // may by then be partly rewritten; setFromText works on its own copy and drops it.
        if (DEParseInt(start, &end, &value) != 1 || end == nullptr) return false;
        // The closing parenthesis goes in first because it stands further right: putting "sqrt("
        // in first would shift the position taken from end. For "√16+1", at is 0 and the number is
        // 2 long, so the parenthesis lands at 3, giving "√16)+1" and then "sqrt(16)+1".
        text.insert(at + 1 + static_cast<std::size_t>(end - start), u")");
        text.replace(at, 1, u"sqrt(");
    }
    return true;
}

}  // namespace

int settableTarget(sDEObject* object) {
    sDEObject* relation = DEGetControllingRelation(object);
    return relation != nullptr
               ? DEProcessMessage(relation, DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_TARGET, nullptr)
               : 0;
}

bool withinBound(const double xyz[3]) {
    // The comparison is negated so that NaN, which fails both tests, is refused as well; exactly
    // -1000 and 1000 pass.
    for (int i = 0; i < 3; ++i)
        if (!(xyz[i] >= -kBound && xyz[i] <= kBound)) return false;
    return true;
}

int text(sDEObject* object, const double* c, const DEWChar* undefinedKey, DEGetTextFacetInfo* gtf) {
    std::u16string text;
    if (c != nullptr) {
        const int precision = gtf->precision < kMaxNumberPrecision ? gtf->precision : kMaxNumberPrecision;
        text = u"<rxmex>(";
        // Here c holds the four homogeneous coordinates as CoordinateMessages::handle supplies
        // them, not the affine triple the other functions take. The last argument tells the
        // formatter whether the relation accepts new coordinates.
        appendPointCoordinatesText(text, getCoordinatesSeparator(object), c, precision,
                                   gtf->allowApproximation, getDecimalSeparator(object),
                                   settableTarget(object) == 1);
        text += u")</rxmex>";
        appendInputVarNameText(text, object);
    } else {
        g3::appendStringValue(object, undefinedKey, text);
    }
    writeToOutStream(gtf->out, text.c_str());
    return 1;
}

int setFromText(sDEObject* object, const double* xyz, DESetTextFacetInfo* stf) {
    const int axis = axisOf(stf->facet);
    // Every text facet that is set arrives here, so other names such as "coords" are turned down
    // by the axis test. These refusals come before the kernel real exists and have nothing to
    // release.
    if (axis < 0 || stf->text == nullptr || xyz == nullptr || settableTarget(object) != 1) return 0;
    std::u16string text = stf->text;
    if (!rewriteRoots(text)) return 0;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (mk == nullptr) return 0;
    sMKReal* real = MK(mk, MKCreateReal)();
    if (G3_FAILS(real != 0)) return 0;
    double value = 0.0;
    // The double is read only after a successful evaluation. The outcome is kept in a flag rather
    // than returned at once, so that the real is destroyed on both paths.
    const bool evaluated = g3::evaluateExpressionToReal(text.c_str(), real) == 1 &&
                           MK(mk, MKGetRealDoubleValue)(real, &value) >= 0;
    MK(mk, MKDestroyReal)(real);
    if (!evaluated || !std::isfinite(value)) return 0;
    // The message carries a whole triple, so the two coordinates not being edited are copied
    // along. The bound then applies to all three: with (1200, 0, 0), setting y to 5 is refused
    // because of x.
    double changed[3] = {xyz[0], xyz[1], xyz[2]};
    changed[axis] = value;
    if (!withinBound(changed)) return 0;
    // Any answer but 1, including the -1 that setAffine gives on failure, becomes the 0 of a
    // refused text.
    return DEProcessMessage(object, DE_ID_SET_AFFINE_DOUBLE_COORDINATES, changed) == 1 ? 1 : 0;
}

int realFacet(const double* xyz, DEGetRealFacetInfo* grf) {
    // State 2 with answer 1 reports missing coordinates, and this is settled before the facet name
    // is looked at. With coordinates present the state is 0, and the answer is 1 for a value
    // delivered, 0 for an unknown facet and -1 for a failure.
    grf->state = 2;
    if (xyz == nullptr) return 1;
    grf->state = 0;
    const int axis = axisOf(grf->facet);
    if (axis < 0) return 0;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(grf->value != 0) || mk == nullptr) return -1;
    return MK(mk, MKSetRealDoubleValue)(xyz[axis], grf->value) >= 0 ? 1 : -1;
}

// The message must go to the relation and not back to the object, whose handler would call this
// function again. An undefined object, null coordinates, an unwilling relation and a failed set
// all give -1.
int setAffine(sDEObject* object, void* xyz) {
    sDEObject* relation = DEGetControllingRelation(object);
    return isDefined(object) && xyz != nullptr && settableTarget(object) == 1 && relation != nullptr &&
                   DEProcessMessage(relation, DE_ID_SET_AFFINE_DOUBLE_COORDINATES, xyz) == 1
               ? 1
               : -1;
}

}  // namespace de::coordinates
