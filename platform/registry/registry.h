#pragma once
// Per-user key/value store with the semantics of the desktop registry, kept in one
// text file ($XDG_CONFIG_HOME/tevra/user.reg, a registry export). Callers use the
// registry calls by their usual names and arguments; only what this program relies on
// is provided.
//
// Error contract: every call returns ERROR_SUCCESS (0) or another ERROR_ code and
// never throws. Key paths and value names compare without regard to letter case.
// Thread safety: handles may be used from any thread; each change (or transaction, see
// RegTransaction) is atomic across threads and processes (file lock, temporary file,
// fsync, rename).
#include <memory>
#include <string>

#include "platform/win_types.h"

namespace tevra::win {

namespace store {
class Batch;
}

struct RegKey;
using HKEY = RegKey*;
using REGSAM = DWORD;

// The one predefined root this program uses.
extern HKEY const HKEY_CURRENT_USER;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_CANTWRITE = 1013;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, const char* keyClass,
                     DWORD options, REGSAM access, const void* securityAttributes, HKEY* result,
                     DWORD* disposition);
// data may be null to ask for the size only. When the data do not fit in *size bytes
// the call fails with ERROR_MORE_DATA and sets *size to the size needed.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size);
LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegCloseKey(HKEY key);
// Removes subKey of key (or key itself when subKey is null or empty) with all its
// subkeys and values.
LONG RegDeleteTreeA(HKEY key, const char* subKey);
// Counts of a key's direct subkeys and values; either pointer may be null.
LONG RegQueryInfoKeyA(HKEY key, DWORD* subKeys, DWORD* values);

// Several changes that go to the file as one: all of them or none.
//
// Why an object beside the calls rather than a call of its own: the code that saves
// the settings or the recent-file list stays the plain sequence of RegCreateKeyExA,
// RegSetValueExA and RegCloseKey that it is, and one line around it says that the
// sequence is one change. While a RegTransaction lives, the calls of its thread that
// change the store (RegCreateKeyExA making a key, RegSetValueExA, RegDeleteTreeA)
// still check their arguments and answer for themselves at once, but change the store
// in memory only; reads on that thread see those changes. Commit writes them all with
// one locked, synced, atomic replace of the file and ends the transaction; a
// transaction destroyed without Commit drops them. It holds the store's lock from
// construction to its end, so other threads and processes that use the store wait
// meanwhile: keep it to a few calls. When the lock cannot be taken (the store's folder
// cannot be written), the calls go to the file one by one and Commit returns the
// error. A transaction made while its thread already has one joins that one.
class RegTransaction {
 public:
  RegTransaction();
  ~RegTransaction();
  RegTransaction(const RegTransaction&) = delete;
  RegTransaction& operator=(const RegTransaction&) = delete;

  LONG Commit();

 private:
  std::unique_ptr<store::Batch> batch_;
};

// Where the store file lives for the current user.
std::string RegistryStorePath();

}  // namespace tevra::win
