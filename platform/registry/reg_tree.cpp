#include "platform/registry/reg_tree.h"

#include <algorithm>

#include "platform/registry/key_name.h"

namespace tevra::win::store {

RegNode* RegNode::Child(std::string_view childName) const {
  for (const auto& child : children) {
    if (SameName(child->name, childName)) return child.get();
  }
  return nullptr;
}

RegNode& RegNode::ChildOrNew(std::string_view childName, bool* created) {
  if (RegNode* child = Child(childName)) {
    if (created) *created = false;
    return *child;
  }
  children.push_back(std::make_unique<RegNode>());
  children.back()->name = std::string(childName);
  if (created) *created = true;
  return *children.back();
}

bool RegNode::RemoveChild(std::string_view childName) {
  auto it = std::find_if(children.begin(), children.end(), [&](const auto& child) {
    return SameName(child->name, childName);
  });
  if (it == children.end()) return false;
  children.erase(it);
  return true;
}

const RegValue* RegNode::Value(std::string_view valueName) const {
  for (const auto& value : values) {
    if (SameName(value.name, valueName)) return &value;
  }
  return nullptr;
}

void RegNode::SetValue(std::string_view valueName, DWORD type, std::string data) {
  for (auto& value : values) {
    if (SameName(value.name, valueName)) {
      value.type = type;
      value.data = std::move(data);
      return;
    }
  }
  values.push_back({std::string(valueName), type, std::move(data)});
}

RegNode* RegTree::Find(const std::vector<std::string>& path) {
  RegNode* node = &root_;
  for (const auto& part : path) {
    node = node->Child(part);
    if (!node) return nullptr;
  }
  return node;
}

const RegNode* RegTree::Find(const std::vector<std::string>& path) const {
  return const_cast<RegTree*>(this)->Find(path);
}

RegNode& RegTree::Create(const std::vector<std::string>& path, bool* created) {
  RegNode* node = &root_;
  bool last = false;
  for (const auto& part : path) node = &node->ChildOrNew(part, &last);
  if (created) *created = last;
  return *node;
}

}  // namespace tevra::win::store
