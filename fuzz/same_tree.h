#pragma once
// Two store trees are the same when names (spelling included), types, data and the
// order of keys and values all agree.
#include <cstddef>

#include "platform/registry/reg_tree.h"

inline bool SameNode(const tevra::win::store::RegNode& a, const tevra::win::store::RegNode& b) {
  if (a.name != b.name || a.values.size() != b.values.size() ||
      a.children.size() != b.children.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.values.size(); ++i) {
    const auto& x = a.values[i];
    const auto& y = b.values[i];
    if (x.name != y.name || x.type != y.type || x.data != y.data) return false;
  }
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    if (!SameNode(*a.children[i], *b.children[i])) return false;
  }
  return true;
}

inline bool SameTree(const tevra::win::store::RegTree& a, const tevra::win::store::RegTree& b) {
  return SameNode(a.root(), b.root());
}
