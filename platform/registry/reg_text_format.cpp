#include <string>

#include "platform/registry/reg_text.h"

namespace tevra::win::store {

namespace {

constexpr char kRootName[] = "HKEY_CURRENT_USER";
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::size_t kHexBytesPerLine = 25;

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// A string value is shown as text only when the text says all: printable bytes and
// exactly one terminating zero byte. Everything else is kept as hex bytes.
bool IsPlainText(const RegValue& value) {
  if (value.type != 1 /* REG_SZ */ || value.data.empty() || value.data.back() != '\0') {
    return false;
  }
  for (std::size_t i = 0; i + 1 < value.data.size(); ++i) {
    auto b = static_cast<unsigned char>(value.data[i]);
    if (b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

void AppendHexByte(std::string& out, unsigned char b) {
  out += kHexDigits[b >> 4];
  out += kHexDigits[b & 0x0F];
}

void AppendData(std::string& out, const RegValue& value) {
  if (IsPlainText(value)) {
    AppendQuoted(out, std::string_view(value.data).substr(0, value.data.size() - 1));
    return;
  }
  if (value.type == 4 /* REG_DWORD */ && value.data.size() == 4) {
    out += "dword:";
    for (int i = 3; i >= 0; --i) AppendHexByte(out, static_cast<unsigned char>(value.data[i]));
    return;
  }
  if (value.type == 3 /* REG_BINARY */) {
    out += "hex:";
  } else {
    out += "hex(";
    char number[16];
    std::size_t n = 0;
    DWORD type = value.type;
    do {
      number[n++] = kHexDigits[type & 0x0F];
      type >>= 4;
    } while (type != 0);
    while (n > 0) out += number[--n];
    out += "):";
  }
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    if (i > 0) {
      out += ',';
      if (i % kHexBytesPerLine == 0) out += "\\\n  ";
    }
    AppendHexByte(out, static_cast<unsigned char>(value.data[i]));
  }
}

// path holds the key's full name while its section is written, and its subkeys'
// names are appended to it in turn, so no name is built twice.
void AppendKey(std::string& out, const RegNode& node, std::string& path, bool isRoot) {
  if (!isRoot || !node.values().empty()) {
    out += '[';
    out += path;
    out += "]\n";
    for (const auto& value : node.values()) {
      if (value.name.empty()) {
        out += '@';
      } else {
        AppendQuoted(out, value.name);
      }
      out += '=';
      AppendData(out, value);
      out += '\n';
    }
    out += '\n';
  }
  const std::size_t length = path.size();
  for (const auto& child : node.children()) {
    path += '\\';
    path += child->name();
    AppendKey(out, *child, path, false);
    path.resize(length);
  }
}

}  // namespace

std::string FormatRegText(const RegTree& tree) {
  std::string out = "REGEDIT4\n\n";
  std::string path = kRootName;
  AppendKey(out, tree.root(), path, true);
  return out;
}

}  // namespace tevra::win::store
