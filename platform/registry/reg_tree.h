#pragma once
// The keys and values of the store in memory. Names keep the spelling they were first
// stored with and are found without regard to letter case; keys and values keep the
// order in which they came.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace tevra::win::store {

struct RegValue {
  std::string name;
  DWORD type = 0;
  std::string data;  // raw bytes
};

struct RegNode {
  std::string name;
  std::vector<std::unique_ptr<RegNode>> children;
  std::vector<RegValue> values;

  RegNode* Child(std::string_view childName) const;
  RegNode& ChildOrNew(std::string_view childName, bool* created = nullptr);
  bool RemoveChild(std::string_view childName);
  const RegValue* Value(std::string_view valueName) const;
  // Replaces the type and data of an existing value (its name keeps its spelling) or
  // appends a new one.
  void SetValue(std::string_view valueName, DWORD type, std::string data);
};

class RegTree {
 public:
  RegTree() = default;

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
