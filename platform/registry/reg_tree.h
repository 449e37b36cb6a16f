#pragma once
// The keys and values of the store in memory. Names keep the spelling they were first
// stored with and are found without regard to letter case, through an index once a
// key has more than a few subkeys or values, so a key with many costs no walk; keys
// and values keep the order in which they came.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/registry/key_name.h"
#include "platform/win_types.h"

namespace tevra::win::store {

struct RegValue {
  std::string name;
  DWORD type = 0;
  std::string data;  // raw bytes
};

class RegNode {
 public:
  explicit RegNode(std::string name = {}) : name_(std::move(name)) {}
  RegNode(const RegNode&) = delete;
  RegNode& operator=(const RegNode&) = delete;
  RegNode(RegNode&&) = default;
  RegNode& operator=(RegNode&&) = default;

  const std::string& name() const { return name_; }
  const std::vector<std::unique_ptr<RegNode>>& children() const { return children_; }
  const std::vector<RegValue>& values() const { return values_; }

  RegNode* Child(std::string_view childName) const;
  RegNode& ChildOrNew(std::string_view childName, bool* created = nullptr);
  bool RemoveChild(std::string_view childName);
  const RegValue* Value(std::string_view valueName) const;
  // Replaces the type and data of an existing value (its name keeps its spelling) or
  // appends a new one.
  void SetValue(std::string_view valueName, DWORD type, std::string data);
  // Removes every subkey and value.
  void Clear();

  // Name -> position; empty while a walk is cheaper.
  using NameIndex = std::unordered_map<std::string, std::size_t, NameHasher, NameEqual>;

 private:
  std::string name_;
  std::vector<std::unique_ptr<RegNode>> children_;
  std::vector<RegValue> values_;
  NameIndex childIndex_;
  NameIndex valueIndex_;
};

class RegTree {
 public:
  RegNode& root() { return root_; }
  const RegNode& root() const { return root_; }

  RegNode* Find(const std::vector<std::string>& path);
  const RegNode* Find(const std::vector<std::string>& path) const;
  // Makes every missing key along the path; *created tells whether the last one was new.
  RegNode& Create(const std::vector<std::string>& path, bool* created);

 private:
  RegNode root_;
};

}  // namespace tevra::win::store
