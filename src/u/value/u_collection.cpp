// Collection functions over arrays and maps.
#include <algorithm>
#include <utility>
#include <vector>

#include "u/value/u_collection.h"

namespace {

// The entries are copied before any function runs: a function that adds keys
// to the map would otherwise end the walk's validity.
std::vector<std::pair<U_val, U_val>> entriesOf(const U_map* m) {
  std::vector<std::pair<U_val, U_val>> entries;
  entries.reserve(m->length());
  for (U_mapIterator it = m->begin(); !it.atEnd(); it.next()) entries.emplace_back(it.getKey(), it.getValue());
  return entries;
}

std::vector<U_val> valuesOf(const U_map* m) {
  std::vector<U_val> values;
  values.reserve(m->length());
  for (U_mapIterator it = m->begin(); !it.atEnd(); it.next()) values.push_back(it.getValue());
  return values;
}

bool isContainer(const U_val& v) { return v.isMap() || v.isArray(); }

const void* identity(const U_val& v) {
  return v.isMap() ? static_cast<const void*>(v.u_.map) : static_cast<const void*>(v.u_.array);
}

class Flattener {
 public:
  Flattener(const U_valFunction& function, U_array* out) : function_(function), out_(out) {}

  void visit(const U_val& container) {
    if (std::find(path_.begin(), path_.end(), identity(container)) != path_.end()) return;
    path_.push_back(identity(container));
    if (container.isArray()) {
      U_array* a = container.u_.array;
      for (uint32_t i = 0; i < a->length(); ++i) visitElement(a->valAtIndex(i));
    } else {
      for (const U_val& v : valuesOf(container.u_.map)) visitElement(v);
    }
    path_.pop_back();
  }

 private:
  const U_valFunction& function_;
  U_array* out_;
  std::vector<const void*> path_;  // the containers being walked, outermost first

  void visitElement(const U_val& v) {
    if (isContainer(v)) visit(v);
    else out_->push(function_(v));
  }
};

}  // namespace

U_val U::map(const U_val& container, const U_valFunction& function) {
  U_VERIFY(container.isMap() || container.isArray());
  if (container.isArray()) {
    U_array* source = container.u_.array;
    U_val result(false, new U_array);
    for (uint32_t i = 0; i < source->length(); ++i) result.u_.array->push(function(source->valAtIndex(i)));
    return result;
  }
  U_val result(false, new U_map);
  for (const auto& [key, value] : entriesOf(container.u_.map)) result.u_.map->setAtKey(key, function(value));
  return result;
}

U_val U::flatMap(const U_val& container, const U_valFunction& function) {
  U_VERIFY(container.isMap() || container.isArray());
  U_val result(false, new U_array);
  Flattener(function, result.u_.array).visit(container);
  return result;
}

U_val U::pushAndReturn(U_array* array, const U_val& value) {
  array->push(value);
  return value;
}

void U_val::push(const U_val& value) const {
  U_VERIFY(isArray());
  u_.array->push(value);
}
