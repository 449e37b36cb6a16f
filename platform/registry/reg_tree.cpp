#include "platform/registry/reg_tree.h"

namespace tevra::win::store {

namespace {

// Below this many entries a walk is cheaper than an index, and most keys hold a few
// values and no subkeys at all.
constexpr std::size_t kIndexFrom = 8;

// The position of name among items (compared by how each item's name is read), found
// through the index once it exists, or by a walk before.
template <class Items, class NameOf>
std::size_t Position(const Items& items, const RegNode::NameIndex& index, std::string_view name,
                     NameOf nameOf) {
  if (!index.empty()) {
    auto it = index.find(name);
    return it == index.end() ? items.size() : it->second;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (SameName(nameOf(items[i]), name)) return i;
  }
  return items.size();
}

// Enters the item just appended at the end of items, building the index when the
// items have just grown to need one.
template <class Items, class NameOf>
void Indexed(const Items& items, RegNode::NameIndex& index, NameOf nameOf) {
  if (!index.empty()) {
    index.emplace(nameOf(items.back()), items.size() - 1);
  } else if (items.size() >= kIndexFrom) {
    index.reserve(items.size() * 2);
    for (std::size_t i = 0; i < items.size(); ++i) index.emplace(nameOf(items[i]), i);
  }
}

const std::string& ChildName(const std::unique_ptr<RegNode>& child) { return child->name(); }
const std::string& ValueName(const RegValue& value) { return value.name; }

}  // namespace

RegNode* RegNode::Child(std::string_view childName) const {
  const std::size_t at = Position(children_, childIndex_, childName, ChildName);
  return at == children_.size() ? nullptr : children_[at].get();
}

RegNode& RegNode::ChildOrNew(std::string_view childName, bool* created) {
  const std::size_t at = Position(children_, childIndex_, childName, ChildName);
  if (created) *created = at == children_.size();
  if (at < children_.size()) return *children_[at];
  children_.push_back(std::make_unique<RegNode>(std::string(childName)));
  Indexed(children_, childIndex_, ChildName);
  return *children_.back();
}

bool RegNode::RemoveChild(std::string_view childName) {
  const std::size_t at = Position(children_, childIndex_, childName, ChildName);
  if (at == children_.size()) return false;
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(at));
  if (!childIndex_.empty()) {
    childIndex_.clear();
    for (std::size_t i = 0; i < children_.size(); ++i) childIndex_.emplace(children_[i]->name(), i);
  }
  return true;
}

const RegValue* RegNode::Value(std::string_view valueName) const {
  const std::size_t at = Position(values_, valueIndex_, valueName, ValueName);
  return at == values_.size() ? nullptr : &values_[at];
}

void RegNode::SetValue(std::string_view valueName, DWORD type, std::string data) {
  const std::size_t at = Position(values_, valueIndex_, valueName, ValueName);
  if (at < values_.size()) {
    values_[at].type = type;
    values_[at].data = std::move(data);
    return;
  }
  values_.push_back({std::string(valueName), type, std::move(data)});
  Indexed(values_, valueIndex_, ValueName);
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
