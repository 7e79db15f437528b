// Activity of objects and the out-of-date flags of computed objects.
#ifndef OVXDE_ACTIVITY_H
#define OVXDE_ACTIVITY_H

#include "Object.h"

namespace de {

int updatePrimitiveActivity(Object* object);
int updateRelationActivity(Object* relation);
// No input of the relation (event 1, action 2) is flagged out of date;
// nothing to read while no object is flagged.
inline bool inputsUpToDate(const Object* relation) {
    if (TaskQueue::instance().flaggedObjects == 0) return true;
    return !relation->subjectLinks.anyOf([](const LinkInfo& link) {
        return link.is(DE_EVENT_VALUE_CHANGED, DE_ACTION_OPERATE) && link.target->outOfDate != 0;
    });
}

// Flags everything computed from the object (not the object itself), which
// the caller has flagged meanwhile.
void flagDependentsOutOfDate(Object* object);

// A relation recomputes from the object, and one of its outputs is not
// flagged yet. A relation whose outputs are known to be flagged
// (Object::outputsFlagged) keeps its links unread; one found so is marked.
inline bool hasUnflaggedDependent(const Object* object) {
    if (!mayBeObserved(object, DE_EVENT_VALUE_CHANGED)) return false;
    return object->observerLinks.anyOf([](const LinkInfo& use) {
        if (!use.is(DE_EVENT_VALUE_CHANGED, DE_ACTION_OPERATE)) return false;
        Object* relation = use.target;
        if (relation->outputsFlagged) return false;
        if (relation->subjectLinks.anyOf([](const LinkInfo& output) {
                return output.event == DE_EVENT_CONTROLLED_OUTPUT && output.target->outOfDate == 0;
            }))
            return true;
        relation->outputsFlagged = true;
        return false;
    });
}

// An output no longer flagged: the relations that control it no longer have
// all their outputs flagged. An object with thousands of observers finds its
// controlling links through the list's kept answer.
inline void unflagControllers(const Object* output) {
    const LinkList& links = output->observerLinks;
    const auto unflag = [](const LinkInfo& link) {
        if (link.event == DE_EVENT_CONTROLLED_OUTPUT && link.target->outputsFlagged)
            link.target->outputsFlagged = false;
    };
    if (links.spanCount() == 1) {
        for (const LinkInfo& link : links.span(0)) unflag(link);
        return;
    }
    size_t left = 0;
    for (LinkList::const_iterator link = links.firstWithEvent(DE_EVENT_CONTROLLED_OUTPUT, &left); left > 0;
         ++link) {
        if (link->event != DE_EVENT_CONTROLLED_OUTPUT) continue;
        unflag(*link);
        --left;
    }
}

// The relation's outputs up to date, everything computed from them flagged.
// Flagging sends no message and changes no link, so the relation's links
// are walked in place. In a recomputation what is computed from an output is
// mostly flagged already: that is found before anything is set up.
inline void markOutputsSynchronized(Object* relation) {
    relation->subjectLinks.anyOf([](const LinkInfo& link) {
        if (link.event != DE_EVENT_CONTROLLED_OUTPUT) return false;
        Object* output = link.target;
        unsigned& flagged = TaskQueue::instance().flaggedObjects;
        if (!mayBeObserved(output, DE_EVENT_VALUE_CHANGED)) {
            // Nothing is computed from it.
            if (output->outOfDate != 0) {
                output->outOfDate = 0;
                --flagged;
                unflagControllers(output);
            }
            return false;
        }
        // Flagged while its dependents are, so that a cycle back to it ends
        // (and counted, as it stays flagged when the walk fails).
        flagged += output->outOfDate == 0 ? 1 : 0;
        output->outOfDate = 1;
        if (hasUnflaggedDependent(output)) flagDependentsOutOfDate(output);
        output->outOfDate = 0;
        --flagged;
        unflagControllers(output);
        return false;
    });
}

}  // namespace de

#endif
