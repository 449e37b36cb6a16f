#pragma once
// Two store trees are the same when names (spelling included), types, data and the
// order of keys and values all agree.
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/registry/reg_text.h"
#include "platform/registry/reg_tree.h"
#include "platform/registry/registry.h"
#include "platform/registry/store_file.h"

inline bool SameNode(const tevra::win::store::RegNode& a, const tevra::win::store::RegNode& b) {
  if (a.name() != b.name() || a.values().size() != b.values().size() ||
      a.children().size() != b.children().size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.values().size(); ++i) {
    const auto& x = a.values()[i];
    const auto& y = b.values()[i];
    if (x.name != y.name || x.type != y.type || x.data != y.data) return false;
  }
  for (std::size_t i = 0; i < a.children().size(); ++i) {
    if (!SameNode(*a.children()[i], *b.children()[i])) return false;
  }
  return true;
}

inline bool SameTree(const tevra::win::store::RegTree& a, const tevra::win::store::RegTree& b) {
  return SameNode(a.root(), b.root());
}

// Whether the store file itself holds `expected`, read whole (nothing damaged), past
// the tree that the registry calls keep in memory.
inline bool FileIs(const tevra::win::store::RegTree& expected) {
  std::ifstream in(tevra::win::RegistryStorePath(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto parsed = tevra::win::store::ParseRegText(text);
  return !parsed.damaged && SameTree(parsed.tree, expected);
}

// Whether the store as the registry calls see it is the same as `expected`.
inline bool StoreIs(const tevra::win::store::RegTree& expected) {
  bool same = false;
  const auto status = tevra::win::store::ReadStore([&](const tevra::win::store::RegTree& stored) {
    same = SameTree(stored, expected);
    return 0;
  });
  return status == 0 && same;
}
