// The members of an owner: in address order, and grouped by class.
#ifndef OVXDE_MEMBERSET_H
#define OVXDE_MEMBERSET_H

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace de {

class Object;
struct ClassRecord;

// Objects ordered by address.
using ObjectOrderedSet = std::set<Object*, std::less<Object*>>;

// The members of one owner, read as an ordered set by address. A figure
// holds tens of thousands of members and some constructions look for its
// members of one class (its planes) at each recomputation, so the members
// are also kept by class: finding those of a class costs the number of
// classes present and of the members found, not a walk over every member.
// Most objects own nothing: the sets are made with the first member, and
// an owner without members holds only a null pointer.
class MemberSet {
public:
    using const_iterator = ObjectOrderedSet::const_iterator;
    using iterator = const_iterator;

    const_iterator begin() const { return all().begin(); }
    const_iterator end() const { return all().end(); }
    bool empty() const { return all().empty(); }
    std::size_t size() const { return all().size(); }
    std::size_t count(Object* member) const { return all().count(member); }

    void insert(Object* member);
    void erase(Object* member);

    // The members whose class is the class or derives from it, by address.
    std::vector<Object*> ofClass(int classId) const;

private:
    struct ClassGroup {
        const ClassRecord* record;
        ObjectOrderedSet members;
    };
    struct Sets {
        ObjectOrderedSet all;
        std::vector<ClassGroup> byClass;  // few: one per class present
    };

    const ObjectOrderedSet& all() const;

    std::unique_ptr<Sets> sets_;
};

}  // namespace de

#endif
