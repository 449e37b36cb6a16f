#pragma once
// The store file on disk: where it lives, reading it, and changing it atomically under
// an exclusive lock that all writers, in any process, share.
//
// The parsed store is kept in memory and read again only when the file has changed:
// its device, inode, size, modification and status-change times (to the nanosecond)
// say so. A file whose times lie close to the moment it was last read could change
// again without its times showing it (timestamps come from a coarse clock, some file
// systems keep whole seconds), so while that holds (50 ms; 2 s for times in whole
// seconds) its bytes are read again and compared by hash before the kept tree is
// trusted.
#include <functional>
#include <memory>
#include <string>

#include "platform/registry/reg_tree.h"
#include "platform/win_types.h"

namespace tevra::win::store {

// Lets look() see the current store; a missing file is an empty store. Returns the
// error that kept the file from being read, or else look()'s result. look() must not
// call back into the store.
LONG ReadStore(const std::function<LONG(const RegTree&)>& look);

// Locks the store, reads it, lets change() apply a change and rewrites the file when
// change() returned ERROR_SUCCESS and said that it changed something. Returns the
// first error of change() or of the file operations; on any error the file on disk is
// unchanged. Within a Batch on this thread the change goes to the batch instead.
LONG ModifyStore(const std::function<LONG(RegTree&, bool& changed)>& change);

// Changes gathered and written to the file once. While a batch lives it holds the
// store's lock (other threads and processes wait) and every ReadStore and ModifyStore
// of its thread works on its tree. Commit writes the file when anything changed and
// ends the batch; a batch that ends without Commit drops its changes. A batch made
// while its thread already has one joins that one. When the lock cannot be taken the
// batch does not start: started() is false and the calls go to the file one by one.
class Batch {
 public:
  Batch();
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  bool started() const { return state_ != nullptr; }
  LONG Commit();

  struct State;

 private:
  std::unique_ptr<State> state_;
  LONG startStatus_ = 0;
};

}  // namespace tevra::win::store
