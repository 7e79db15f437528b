// polynet3: a polyhedron as a kernel net, closed or unfolded, with how it
// was made and the reference polyhedron it was built from. It stores its
// net as the kernel's net text and draws it straight from the net.
#include <ovxbase/DEValues.h>

#include <string>
#include <vector>

#include "Geometry3Classes.h"
#include "ImplicitObjects.h"
#include "ValueKind.h"

namespace de {

namespace {

// The highest type number that has a facet name. It bounds the index into kFacets and marks the
// nets that answer 0 to the area and volume queries.
constexpr int kFolded = 6;

// The polyhedron's side of ValueKindClass: how its rep is made, copied, stored, drawn and
// transformed, and how it answers messages. The rep owns one kernel net; type and referenceSymbol
// are plain numbers that travel with it.
struct Polynet3Kind {
    using Rep = DEPolynet3Info;
    static constexpr int kClassId = DE_ID_POLYNET3;
    static constexpr unsigned kMask = 0x193BF;
    static constexpr int kDimension = 3;
    static constexpr int kLabelClass = DE_ID_LABEL_OF_POLYNET3;
    static constexpr const DEWChar* kCoordinatesFacet = nullptr;
    static constexpr std::array<int, 1> kValueElements{DE_ID_VALUE};

    using Class = ValueKindClass<Polynet3Kind>;

    // Only the net is allocated here. Copying, parsing and transforming all write into an existing
    // net, so this has to succeed before any of them runs.
    static bool create(const MKFunctionTable* mk, Rep& rep) {
        rep.net = MK(mk, MKCreateNet3)();
        return !G3_FAILS(rep.net != 0);
    }
    // A null net counts as success, so a rep whose creation failed can be destroyed too. Clearing
    // the handle makes a second call harmless.
    static bool destroy(const MKFunctionTable* mk, Rep& rep) {
        const int s = rep.net != nullptr ? MK(mk, MKDestroyNet3)(rep.net) : 0;
        rep.net = nullptr;
        return !G3_FAILS(s >= 0);
    }
    // The net, how it was made and its symbol: a copy is the same
    // polyhedron.
    static bool copy(const MKFunctionTable* mk, const Rep& source, Rep& destination) {
        // The type and symbol are taken over only once the net is copied, so a failed copy leaves
        // the destination's old description in place.
        if (MK(mk, MKCopyNet3)(source.net, destination.net) < 0) return false;
        destination.type = source.type;
        destination.referenceSymbol = source.referenceSymbol;
        return true;
    }

    // The value: the net's text. A text the kernel does not read (faces
    // built from point lists are written "G" and do not read back) leaves
    // the polyhedron undefined until its construction recomputes it; the
    // element is read all the same.
    static constexpr bool kRefusedValueIsRead = true;
    static bool writesValue(const Rep&) { return true; }
    // The kernel hands its text to the sink, whose callback appends it to the caller's string;
    // text already in that string stays.
    static bool writeValue(const MKFunctionTable* mk, const Rep& rep, int, WideString& text) {
        MKTextSink sink{&appendTextCallback, &text};
        return MK(mk, MKSerializeNet3)(rep.net, &sink) >= 0;
    }
    static bool readValue(const MKFunctionTable* mk, Rep& rep, int, const DEWChar* text) {
        return MK(mk, MKParseNet3)(rep.net, text, nullptr) >= 0;
    }

    // The whole net, without clipping.
    static int render(const MKFunctionTable* mk, sDEObject* object, Rep& rep, const DEGraphicDevice& dev) {
        // Drawing nothing for an undefined polyhedron is a success, not an error, hence 0 rather
        // than -1.
        if (!isDefined(object)) return 0;
        MKGraphicDevice device = dev.mkDevice;
        return MK(mk, MKDiscretizeGraphicNet3)(rep.net, &device) >= 0 ? 0 : -1;
    }

    // The image is written into the destination's own net. Any status of 0 or more also carries
    // the type and symbol over, so the image of a reference polyhedron still counts as one in
    // typeFacet and dilationFactor. The kernel's status is returned as it is, so a caller can tell
    // 0 from a positive answer.
    static int applyTransfo(const MKFunctionTable* mk, sMKTransfo3* transfo, Rep& source, Rep& destination) {
        const int status = MK(mk, MKGetNetImage3)(transfo, source.net, destination.net);
        if (G3_FAILS(status >= 0)) return -1;
        destination.type = source.type;
        destination.referenceSymbol = source.referenceSymbol;
        return status;
    }

    // The facet "type": how the polyhedron was made, or its reference
    // polyhedron's symbol; a symbol without text gives the kernel's answer.
    static int typeFacet(const MKFunctionTable* mk, const Rep& rep, sDEOutStream* out) {
        // The symbol wins over the type: with a symbol of 1 or more the facet is the symbol's text
        // followed by "_rnet3", and rep.type is not read at all.
        if (rep.referenceSymbol >= 1) {
            WideString text;
            MKTextSink sink{&appendTextCallback, &text};
            const int s = MK(mk, MKSerializeReferencePolyhedronSymbol)(&rep.referenceSymbol, &sink);
            if (s < 0) return s;
            writeToOutStream(out, (text + u"_rnet3").c_str());
            return 1;
        }
        // Indexed by rep.type, so the order of the names is fixed. Type 2 gives "tetra_polynet3"
        // and type 6 "folded_polynet3"; types 0 and 5, and any number outside 0 to 6, give the
        // plain "polynet3".
        static const DEWChar* const kFacets[] = {u"polynet3",        u"empty_polynet3",  u"tetra_polynet3",
                                                 u"xyzbox_polynet3", u"convex_polynet3", u"polynet3",
                                                 u"folded_polynet3"};
        writeToOutStream(out, rep.type >= 0 && rep.type <= kFolded ? kFacets[rep.type] : u"polynet3");
        return 1;
    }

    // The list has count entries even when some creations fail. The caller must check for null
    // before passing it to the kernel, and hand it to release in either case.
    static std::vector<sMKPoint3*> newPoints(const MKFunctionTable* mk, int count) {
        std::vector<sMKPoint3*> points;
        for (int i = 0; i < count; ++i) points.push_back(MK(mk, MKCreatePoint3)());
        return points;
    }
    // Null entries are skipped, so a partly created list can be released. The pointers stay in the
    // vector, which must not be used afterwards.
    static void release(const MKFunctionTable* mk, std::vector<sMKPoint3*>& points) {
        for (sMKPoint3* p : points)
            if (p != nullptr) MK(mk, MKDestroyPoint3)(p);
    }

    // The mean of the distinct vertices.
    static int barycenter(const MKFunctionTable* mk, Rep& rep, sDEObject* target) {
        // The target must be a point3 that gives out its kernel handle. The handle is only tested
        // here; the mean itself is written through the target object by meanOfPoints.
        sMKPoint3* handle = nullptr;
        if (DEIsA(target, DE_ID_POINT3) != 1 || DEProcessMessage(target, DE_ID_GET_MK_HANDLE, &handle) != 1)
            return -1;
        // The kernel is asked twice: with no buffer it gives the number of distinct vertices, then
        // it fills that many points. For a cube the first call gives 8, eight points are created
        // and filled, and their mean goes to the target. Two or fewer vertices are refused.
        const int n = MK(mk, MKGetNetUniqueVertices)(rep.net, 0, nullptr);
        if (n <= 2) return -1;
        std::vector<sMKPoint3*> points = newPoints(mk, n);
        bool made = true;
        for (sMKPoint3* p : points) made = made && p != nullptr;
        // The test of made comes first so that the kernel never receives a list with a null point
        // in it. Both outcomes reach the release below.
        const int answer = made && MK(mk, MKGetNetUniqueVertices)(rep.net, n, points.data()) >= 0
                               ? meanOfPoints(mk, n, points.data(), target)
                               : -1;
        release(mk, points);
        return answer;
    }

    // Two polyhedra of one reference symbol: the ratio of the distances
    // between their first two distinct vertices.
    static int dilationFactor(const MKFunctionTable* mk, Rep& rep, DEGetDilationFactorInfo* gdf) {
        // A negative answer is a failure, 0 means that the two have no common ratio. A polyhedron
        // without a symbol stops at 0 at once, so two polyhedra that both have symbol 0 are not
        // taken for similar ones.
        if (G3_FAILS(gdf != 0)) return -1;
        if (rep.referenceSymbol == 0) return 0;
        DEPolynet3Info other{};
        // The info lends the other polyhedron's net; it is read below and not destroyed here.
        if (DEProcessMessage(gdf->other, DE_ID_GET_POLYNET3_INFO, &other) != 1) return -1;
        if (other.referenceSymbol != rep.referenceSymbol) return 0;
        // The callback is asked for two vertices of one net at a time, index 0 being this
        // polyhedron and any other index the other one. The ratio goes to gdf->factor.
        return firstSideRatio(
            mk,
            [&](int i, sMKPoint3** two) {
                return MK(mk, MKGetNetUniqueVertices)(i == 0 ? rep.net : other.net, 2, two) >= 1;
            },
            gdf->factor);
    }

    // The return value tells whether the message was dealt with here, and answer holds the reply.
    // False leaves the message to the caller, so a failure that must be final is reported through
    // answer and not by returning false.
    static bool handle(sDEObject* object, Rep* rep, int message, void* argument, int& answer) {
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        switch (message) {
            case DE_ID_GET_POLYNET3_INFO:
                return answerInfo(argument, *rep, answer);
            // The type and the symbol only.
            case DE_ID_SET_POLYNET3_INFO:
                // The net in the info is ignored: a caller changes the net through the handle it
                // got from get_polynet3_info and uses this message for the two numbers.
                return answerSetInfo<DEPolynet3Info>(argument, answer, [rep](const DEPolynet3Info& info) {
                    rep->type = info.type;
                    rep->referenceSymbol = info.referenceSymbol;
                });
            // Users take the net from get_polynet3_info.
            case DE_ID_GET_MK_HANDLE:
                return answerFailed(answer);
            case DE_ID_GET_TEXT_FACET: {
                auto* gtf = static_cast<DEGetTextFacetInfo*>(argument);
                if (G3_FAILS(gtf != 0) || G3_FAILS(mk != 0)) return answerFailed(answer);
                // Facets other than "type" are left to the caller instead of being answered with a
                // failure.
                if (!isFacet(gtf->facet, u"type")) return false;
                answer = typeFacet(mk, *rep, gtf->out);
                return true;
            }
            case DE_ID_COMPUTE_AREA3: {
                auto* aca = static_cast<DEComputeArea3Info*>(argument);
                if (G3_FAILS(aca != 0) || G3_FAILS(mk != 0)) return answerFailed(answer);
                // A missing result object answers -1, but the message still counts as handled.
                answer = aca->area != nullptr
                             ? MK(mk, MKGetAreaOfPolynet3)(rep->net, aca->computationMethod, aca->area)
                             : -1;
                return true;
            }
            case DE_ID_COMPUTE_VOLUME3: {
                auto* acv = static_cast<DEComputeVolume3Info*>(argument);
                if (G3_FAILS(acv != 0) || G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = acv->volume != nullptr
                             ? MK(mk, MKGetVolumeOfPolynet3)(rep->net, acv->computationMethod, acv->volume)
                             : -1;
                return true;
            }
            // A folded net has neither.
            case DE_ID_QUERY_AREA3_TARGET:
                // The stream is optional: a caller that only wants to know whether there is an
                // area passes null. Nothing is written for a folded net.
                answer = rep->type == kFolded ? 0 : 1;
                if (answer == 1 && argument != nullptr)
                    writeToOutStream(static_cast<sDEOutStream*>(argument), u"surface_area");
                return true;
            case DE_ID_QUERY_VOLUME3_TARGET:
                // Unlike the area query, this one writes no text to the argument.
                answer = rep->type == kFolded ? 0 : 1;
                return true;
            case DE_ID_GET_BARYCENTER:
                if (G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = barycenter(mk, *rep, static_cast<sDEObject*>(argument));
                return true;
            case DE_ID_QUERY_GET_BARYCENTER:
                answer = 1;
                return true;
            case DE_ID_GET_DILATION_FACTOR:
                if (G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = dilationFactor(mk, *rep, static_cast<DEGetDilationFactorInfo*>(argument));
                return true;
            case DE_ID_QUERY_DEFINE_DILATION_FACTOR:
                // The same test on the symbol that makes dilationFactor give 0, so the query and
                // the computation agree on this polyhedron.
                answer = rep->referenceSymbol != 0 ? 1 : 0;
                return true;
            case DE_ID_CREATE_IMPLICIT_OBJECTS:
                return answerImplicit(
                    implicit::forPolynet(object, static_cast<DECreateImplicitObjects*>(argument)), answer);
            default:
                return false;
        }
    }
};

}  // namespace

bool register_polynet3() {
    return Polynet3Kind::Class::registerClass();
}

}  // namespace de
