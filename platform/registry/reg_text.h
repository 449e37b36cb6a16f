#pragma once
// The store's file format: the text of a registry export ("REGEDIT4", one
// [HKEY_CURRENT_USER\...] section per key, "name"="text", dword:, hex:, hex(N):).
// Quoted texts escape only backslash and double quote, byte by byte, so a code page
// 936 character whose second byte is a backslash round-trips as well.
#include <string>
#include <string_view>

#include "platform/registry/reg_tree.h"

namespace tevra::win::store {

struct ParsedStore {
  RegTree tree;
  // Some part of the text could not be read (it is skipped); the text must be kept
  // before the file is rewritten.
  bool damaged = false;
};

ParsedStore ParseRegText(std::string_view text);
std::string FormatRegText(const RegTree& tree);

}  // namespace tevra::win::store
