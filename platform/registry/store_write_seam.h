#pragma once
// Test seam: a hook called at each step of a store write, so that a test can kill a
// writing process at that step and check what the file looks like afterwards.
namespace tevra::win::store {

enum class StoreWriteStep {
  kLocked,           // lock taken, nothing read yet
  kRead,             // current file read and changed in memory
  kDamagedKept,      // an unreadable file was kept beside the store
  kTempCreated,      // temporary file exists, empty
  kTempHalfWritten,  // half of the new text is in the temporary file
  kTempWritten,      // all of it, not yet synced
  kTempSynced,       // fsync done
  kRenamed,          // the temporary file is now the store
  kDirSynced,        // the folder entry is on disk
};
constexpr int kStoreWriteStepCount = 9;

using StoreWriteHook = void (*)(StoreWriteStep);
// Null removes the hook. Meant for tests only.
void SetStoreWriteHook(StoreWriteHook hook);

}  // namespace tevra::win::store
