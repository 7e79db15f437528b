// The members of an owner, by address and by class.
#include "MemberSet.h"

#include <algorithm>

#include "ClassRegistry.h"
#include "Object.h"

namespace de {

// Keeps each member in two views, one set of all addresses and one group per exact class record.
// Insertion and removal change both views together, with the full set deciding first whether there
// is anything to do, so a duplicate or an unknown member changes nothing. Class queries then read
// only the groups.
void MemberSet::insert(Object* member) {
    if (!sets_) sets_ = std::make_unique<Sets>();
    if (!sets_->all.insert(member).second) return;
    const ClassRecord* record = member->classRecord;
    std::vector<ClassGroup>& groups = sets_->byClass;
    auto group = std::find_if(groups.begin(), groups.end(), [&](const ClassGroup& g) { return g.record == record; });
    try {
        if (group == groups.end()) group = groups.insert(groups.end(), ClassGroup{record, ObjectChunkedSet()});
        group->members.insert(member);
    } catch (...) {
        // Both views hold the same members, or neither takes the new one.
        sets_->all.erase(member);
        throw;
    }
}

void MemberSet::erase(Object* member) {
    if (!sets_ || sets_->all.erase(member) == 0) return;
    // The member's class record selects its group, so the member must still be alive here and have
    // the same record as when it was inserted.
    const ClassRecord* record = member->classRecord;
    std::vector<ClassGroup>& groups = sets_->byClass;
    auto group = std::find_if(groups.begin(), groups.end(), [&](const ClassGroup& g) { return g.record == record; });
    if (group == groups.end()) return;
    group->members.erase(member);
    // Empty groups are dropped so that class queries visit only classes that are present.
    if (group->members.empty()) groups.erase(group);
    if (sets_->all.empty()) sets_.reset();
}

std::vector<Object*> MemberSet::ofClass(int classId) const {
    std::vector<Object*> found;
    if (!sets_) return found;
    int groupsFound = 0;
    for (const ClassGroup& group : sets_->byClass) {
        // Groups are keyed by exact class, so derived classes are matched here; a member sits in
        // one group and is found once.
        if (!derivesFrom(group.record, classId)) continue;
        found.insert(found.end(), group.members.begin(), group.members.end());
        ++groupsFound;
    }
    // Members of several classes interleave by address.
    if (groupsFound > 1) std::sort(found.begin(), found.end(), std::less<Object*>());
    return found;
}

}  // namespace de
