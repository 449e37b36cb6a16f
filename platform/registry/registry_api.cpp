// The registry calls over the store file. Every call sees the file as it is now (the
// parsed store is kept while the file stays the same), and every change goes through
// one locked read-change-replace of the file, or into the thread's transaction, so
// handles hold nothing but a key path and what they may do.
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/registry/key_name.h"
#include "platform/registry/reg_tree.h"
#include "platform/registry/registry.h"
#include "platform/registry/store_file.h"

namespace tevra::win {

struct RegKey {
  std::vector<std::string> path;
  REGSAM access = 0;
};

namespace {

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
// Far above what a settings value needs; keeps one call from bloating the file that
// every later call reads.
constexpr DWORD kLargestValue = 1024 * 1024;

RegKey g_currentUser{{}, KEY_ALL_ACCESS};

// Handles that are open, so a closed or made-up handle is refused, never followed.
class OpenHandles {
 public:
  HKEY Add(std::vector<std::string> path, REGSAM access) {
    auto key = new RegKey{std::move(path), access};
    std::lock_guard lock(mutex_);
    keys_.insert(key);
    return key;
  }
  // Copies what the handle says, so no other thread can pull it away mid-call.
  bool Get(HKEY key, RegKey& copy) {
    if (key == HKEY_CURRENT_USER) {
      copy = g_currentUser;
      return true;
    }
    std::lock_guard lock(mutex_);
    if (!keys_.contains(key)) return false;
    copy = *key;
    return true;
  }
  bool Remove(HKEY key) {
    {
      std::lock_guard lock(mutex_);
      if (keys_.erase(key) == 0) return false;
    }
    delete key;
    return true;
  }

 private:
  std::mutex mutex_;
  std::unordered_set<RegKey*> keys_;
};

OpenHandles& Handles() {
  static OpenHandles handles;
  return handles;
}

// Resolves key + subKey into a full path.
LONG FullPath(HKEY key, const char* subKey, RegKey& base, std::vector<std::string>& path) {
  if (!Handles().Get(key, base)) return ERROR_INVALID_HANDLE;
  std::vector<std::string> parts;
  if (!store::SplitKeyPath(subKey ? subKey : "", parts)) return ERROR_INVALID_PARAMETER;
  if (base.path.size() + parts.size() > store::kDeepestKey) return ERROR_INVALID_PARAMETER;
  path = base.path;
  path.insert(path.end(), parts.begin(), parts.end());
  return ERROR_SUCCESS;
}

bool ValidValueName(const char* name) {
  for (const char* p = name; *p; ++p) {
    if (static_cast<unsigned char>(*p) < 0x20) return false;
  }
  return std::strlen(name) <= 16383;
}

}  // namespace

HKEY const HKEY_CURRENT_USER = &g_currentUser;

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD /*options*/, REGSAM access, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  RegKey base;
  std::vector<std::string> path;
  if (LONG status = FullPath(key, subKey, base, path); status != ERROR_SUCCESS) return status;
  if (LONG status = store::ReadStore([&](const store::RegTree& tree) {
        return tree.Find(path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
      });
      status != ERROR_SUCCESS) {
    return status;
  }
  *result = Handles().Add(std::move(path), access);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD /*reserved*/, const char* /*keyClass*/,
                     DWORD /*options*/, REGSAM access, const void* /*securityAttributes*/,
                     HKEY* result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  RegKey base;
  std::vector<std::string> path;
  if (LONG status = FullPath(key, subKey, base, path); status != ERROR_SUCCESS) return status;

  // An existing key opens without taking the lock, so a read-only store still opens.
  bool created = false;
  const LONG found = store::ReadStore([&](const store::RegTree& tree) {
    return tree.Find(path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
  if (found != ERROR_SUCCESS) {
    LONG status = store::ModifyStore([&](store::RegTree& tree, bool& changed) {
      tree.Create(path, &created);
      changed = created;
      return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS) return status;
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = Handles().Add(std::move(path), access);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size) {
  if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  RegKey handle;
  if (!Handles().Get(key, handle)) return ERROR_INVALID_HANDLE;
  if (!(handle.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  return store::ReadStore([&](const store::RegTree& tree) {
    const store::RegNode* node = tree.Find(handle.path);
    if (!node) return ERROR_FILE_NOT_FOUND;
    const store::RegValue* value = node->Value(valueName ? valueName : "");
    if (!value) return ERROR_FILE_NOT_FOUND;

    if (type) *type = value->type;
    const auto needed = static_cast<DWORD>(value->data.size());
    if (!data) {
      if (size) *size = needed;
      return ERROR_SUCCESS;
    }
    if (*size < needed) {
      *size = needed;
      return ERROR_MORE_DATA;
    }
    std::memcpy(data, value->data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
  });
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size) {
  if (reserved != 0 || (!data && size != 0) || size > kLargestValue) {
    return ERROR_INVALID_PARAMETER;
  }
  const char* name = valueName ? valueName : "";
  if (!ValidValueName(name)) return ERROR_INVALID_PARAMETER;
  RegKey handle;
  if (!Handles().Get(key, handle)) return ERROR_INVALID_HANDLE;
  if (!(handle.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
  return store::ModifyStore([&](store::RegTree& tree, bool& changed) {
    store::RegNode* node = tree.Find(handle.path);
    if (!node) return ERROR_FILE_NOT_FOUND;  // deleted since it was opened
    const store::RegValue* old = node->Value(name);
    changed = !old || old->type != type || old->data != bytes;
    if (changed) node->SetValue(name, type, std::move(bytes));
    return ERROR_SUCCESS;
  });
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  return Handles().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegDeleteTreeA(HKEY key, const char* subKey) {
  RegKey base;
  std::vector<std::string> path;
  if (LONG status = FullPath(key, subKey, base, path); status != ERROR_SUCCESS) return status;
  return store::ModifyStore([&](store::RegTree& tree, bool& changed) {
    store::RegNode* node = tree.Find(path);
    if (!node) return ERROR_FILE_NOT_FOUND;
    if (path.empty()) {
      // The root itself stays; it is emptied.
      changed = !node->children().empty() || !node->values().empty();
      node->Clear();
      return ERROR_SUCCESS;
    }
    std::vector<std::string> parentPath(path.begin(), path.end() - 1);
    changed = tree.Find(parentPath)->RemoveChild(path.back());
    return ERROR_SUCCESS;
  });
}

RegTransaction::RegTransaction() : batch_(std::make_unique<store::Batch>()) {}

RegTransaction::~RegTransaction() = default;

LONG RegTransaction::Commit() { return batch_->Commit(); }

LONG RegQueryInfoKeyA(HKEY key, DWORD* subKeys, DWORD* values) {
  RegKey handle;
  if (!Handles().Get(key, handle)) return ERROR_INVALID_HANDLE;
  return store::ReadStore([&](const store::RegTree& tree) {
    const store::RegNode* node = tree.Find(handle.path);
    if (!node) return ERROR_FILE_NOT_FOUND;
    if (subKeys) *subKeys = static_cast<DWORD>(node->children().size());
    if (values) *values = static_cast<DWORD>(node->values().size());
    return ERROR_SUCCESS;
  });
}

}  // namespace tevra::win
