#pragma once
// The store file on disk: where it lives, reading it, and changing it atomically under
// an exclusive lock that all writers, in any process, share.
#include <functional>
#include <string>

#include "platform/registry/reg_tree.h"
#include "platform/win_types.h"

namespace tevra::win::store {

// Reads the current store. A missing file is an empty store. Returns ERROR_SUCCESS or
// the error that kept the file from being read (the tree is then empty).
LONG ReadStore(RegTree& tree);

// Locks the store, reads it, lets change() apply a change and rewrites the file when
// change() returned ERROR_SUCCESS and said that it changed something. Returns the
// first error of change() or of the file operations; on any error the file on disk is
// unchanged.
LONG ModifyStore(const std::function<LONG(RegTree&, bool& changed)>& change);

}  // namespace tevra::win::store
