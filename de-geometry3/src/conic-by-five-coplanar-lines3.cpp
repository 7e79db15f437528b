// conic_by_five_coplanar_lines3: the conic tangent to five lines of one
// plane.
#include <algorithm>

#include "ConicConstructions.h"
#include "Geometry3Classes.h"

namespace de {

namespace {

using namespace construction;

// Finds the conic that touches five lines of a plane and compares it with planes and other such
// conics. During picking, step tests each line against the earlier ones and refuses one that is
// not coplanar with them. compute hands two kernel functions to writeConicOfFive, and doesBelongTo
// works on the input lines alone.
Computed compute(ConstructionInputs& in) {
    return writeConicOfFive<sMKLine3>(in, MK(in.mk, MKGetConicByFiveCoplanarLinesSP3),
                                      MK(in.mk, MKGetConicByFiveCoplanarLines3));
}

// Each new line must be coplanar with every earlier one.
Step step(PickState& picks) {
    if (G3_FAILS(picks.mk != 0)) return Step::Fail;
    std::vector<sMKLine3*> lines;
    for (sDEObject* object : picks.objects) {
        DESubline3Info info{};
        if (DEProcessMessage(object, DE_ID_GET_SUBLINE3_INFO, &info) < 0 || info.line == nullptr)
            return Step::Fail;
        lines.push_back(info.line);
    }
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const int coplanar = MK(picks.mk, MKAreLinesCoplanar3)(lines.back(), lines[i]);
        if (coplanar < 0) return Step::Fail;
        // A line that is not coplanar costs only this pick, whereas a kernel error above fails the
        // step.
        if (coplanar == 0) return refusePick(picks);
    }
    return Step::Continue;
}

int doesBelongTo(sDEObject* relation, sDEObject* other);

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_CONIC_BY_FIVE_COPLANAR_LINES3);
    r.input(DE_ID_IN_LINES, 5, InputKind::Line);
    r.output(DE_ID_OUT_CONIC, DE_ID_CONIC3);
    r.prompts(u"cbfcl3_conic_by_x_string", u"cbfcl3_by_x_string", u"cbfcl3_by_x_string",
              u"cbfcl3_by_x_string", u"cbfcl3_and_x_string");
    r.descriptionKey = u"cbfcl3_description_string";
    r.acceptedEvents = 1921;
    r.step = &step;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    return r;
}();

// A plane carrying the five lines, or a conic tangent to the same five.
int doesBelongTo(sDEObject* relation, sDEObject* other) {
    std::vector<sDEObject*> lines;
    // All five lines are needed for either test below, so one missing line gives -1.
    for (int i = 0; i < 5; ++i) {
        lines.push_back(input(relation, DE_ID_IN_LINES, i, true));
        if (lines.back() == nullptr) return -1;
    }
    if (DEIsA(other, DE_ID_PLANE3) == 1) {
        for (sDEObject* line : lines) {
            const int answer = DEProcessMessage(line, DE_ID_DOES_BELONG_TO, other);
            if (answer < 0) return -1;
            if (answer == 0) return 0;
        }
        return 1;
    }
    sDEObject* controller = DEIsA(other, DE_ID_CONIC3) == 1 ? DEGetControllingRelation(other) : nullptr;
    if (controller == nullptr || DEIsA(controller, DE_ID_CONIC_BY_FIVE_COPLANAR_LINES3) != 1) return 0;
    // The order of the lines does not matter, because each of their lines is searched for among
    // all of ours: the same five picked in reverse still match. One line not found settles the
    // answer as 0.
    for (int i = 0; i < 5; ++i) {
        sDEObject* theirs = input(controller, DE_ID_IN_LINES, i, false);
        if (theirs == nullptr) return -1;
        if (std::find(lines.begin(), lines.end(), theirs) == lines.end()) return 0;
    }
    return 1;
}

}  // namespace

bool register_conic_by_five_coplanar_lines3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
