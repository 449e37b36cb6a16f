#include "platform/registry/reg_tree.h"

namespace tevra::win::store {

RegNode* RegNode::Child(std::string_view childName) const {
  auto it = childIndex_.find(childName);
  return it == childIndex_.end() ? nullptr : children_[it->second].get();
}

RegNode& RegNode::ChildOrNew(std::string_view childName, bool* created) {
  auto [it, added] = childIndex_.try_emplace(std::string(childName), children_.size());
  if (added) children_.push_back(std::make_unique<RegNode>(std::string(childName)));
  if (created) *created = added;
  return *children_[it->second];
}

bool RegNode::RemoveChild(std::string_view childName) {
  auto it = childIndex_.find(childName);
  if (it == childIndex_.end()) return false;
  const std::size_t position = it->second;
  childIndex_.erase(it);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(position));
  for (auto& [name, at] : childIndex_) {
    if (at > position) --at;
  }
  return true;
}

const RegValue* RegNode::Value(std::string_view valueName) const {
  auto it = valueIndex_.find(valueName);
  return it == valueIndex_.end() ? nullptr : &values_[it->second];
}

void RegNode::SetValue(std::string_view valueName, DWORD type, std::string data) {
  auto [it, added] = valueIndex_.try_emplace(std::string(valueName), values_.size());
  if (added) {
    values_.push_back({std::string(valueName), type, std::move(data)});
    return;
  }
  values_[it->second].type = type;
  values_[it->second].data = std::move(data);
}

void RegNode::Clear() {
  children_.clear();
  values_.clear();
  childIndex_.clear();
  valueIndex_.clear();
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
