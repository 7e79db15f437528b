// The members of an owner: in address order, and grouped by class.
#ifndef OVXDE_MEMBERSET_H
#define OVXDE_MEMBERSET_H

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "ChunkedSet.h"

namespace de {

class Object;
struct ClassRecord;

// Objects ordered by address.
using ObjectOrderedSet = std::set<Object*, std::less<Object*>>;

struct ObjectKey {
    Object* operator()(Object* object) const { return object; }
};
// Objects by address in sorted arrays: a word or two per object.
using ObjectChunkedSet = ChunkedSet<Object*, ObjectKey>;

// The members of one owner, read as an ordered set by address. A figure
// holds tens of thousands of members and some constructions look for its
// members of one class (its planes) at each recomputation, so the members
// are also kept by class: finding those of a class costs the number of
// classes present and of the members found, not a walk over every member.
// Most objects own nothing: the sets are made with the first member, and
// an owner without members holds only a null pointer. Adding or removing a
// member invalidates the iterators.
class MemberSet {
public:
    using const_iterator = ObjectChunkedSet::const_iterator;
    using iterator = const_iterator;

    const_iterator begin() const { return sets_ ? sets_->all.begin() : const_iterator(); }
    const_iterator end() const { return sets_ ? sets_->all.end() : const_iterator(); }
    bool empty() const { return !sets_ || sets_->all.empty(); }
    std::size_t size() const { return sets_ ? sets_->all.size() : 0; }
    std::size_t count(Object* member) const { return sets_ ? sets_->all.count(member) : 0; }

    void insert(Object* member);
    void erase(Object* member);

    // The members whose class is the class or derives from it, by address.
    std::vector<Object*> ofClass(int classId) const;

private:
    struct ClassGroup {
        const ClassRecord* record;
        ObjectChunkedSet members;
    };
    struct Sets {
        ObjectChunkedSet all;
        std::vector<ClassGroup> byClass;  // few: one per class present
    };

    std::unique_ptr<Sets> sets_;
};

}  // namespace de

#endif
