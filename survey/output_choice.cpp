/*
 * Chooses a writer from a file name's extension. NameExtension takes the part after the last dot
 * of the last '/'-separated component. ExtensionsInclude matches it against a blank-separated
 * list. ChooseKind settles among the candidates, and ChooseWriter maps the resulting indices back
 * to the writing rows of the format table.
 */
#include "survey/output_choice.h"

#include <algorithm>

namespace survey {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view NameExtension(std::string_view fileName) {
  // Only '/' separates directories: "a.b/c" has no extension, and "x.tar.gz" gives "gz".
  const std::size_t slash = fileName.find_last_of('/');
  const std::string_view last = slash == std::string_view::npos ? fileName
                                                                : fileName.substr(slash + 1);
  const std::size_t dot = last.find_last_of('.');
  return dot == std::string_view::npos ? std::string_view{} : last.substr(dot + 1);
}

bool ExtensionsInclude(std::string_view extensions, std::string_view ext) {
  if (ext.empty()) return false;
  while (!extensions.empty()) {
    const std::size_t blank = extensions.find(' ');
    const std::string_view own = extensions.substr(0, blank);
    // Only `ext` is lowered, because the table's own extensions are lower case; so "GSI" matches
    // "gsi". An empty ext matches nothing.
    if (std::ranges::equal(own, ext, [](char a, char b) { return a == Lower(b); })) return true;
    if (blank == std::string_view::npos) break;
    extensions.remove_prefix(blank + 1);
  }
  return false;
}

KindChoice ChooseKind(std::string_view fileName, std::span<const std::string_view> kinds,
                      int filter) {
  const std::string_view ext = NameExtension(fileName);
  KindChoice choice;
  for (int kind = 0; kind < static_cast<int>(kinds.size()); ++kind)
    if (ExtensionsInclude(kinds[kind], ext)) choice.sharing.push_back(kind);
  // One match decides alone. No match, or a match list that includes the filter, takes the filter.
  // Otherwise `sharing` is returned with every candidate: "x.gsi" with filter csv leaves gsi8 and
  // gsi16 for the caller.
  if (choice.sharing.size() == 1) {
    choice.kind = choice.sharing.front();
  } else if (choice.sharing.empty() || std::ranges::count(choice.sharing, filter) > 0) {
    choice.kind = filter;
  } else {
    return choice;
  }
  choice.sharing.clear();
  return choice;
}

WriterChoice ChooseWriter(std::string_view fileName, const Format& filter) {
  std::vector<const Format*> writers;
  std::vector<std::string_view> kinds;
  // This stays -1 when the filter row has no writer. A name whose extension fits no writer then
  // leaves no format chosen.
  int filterKind = -1;
  for (const Format& format : Formats()) {
    if (!format.write) continue;
    if (&format == &filter) filterKind = static_cast<int>(writers.size());
    writers.push_back(&format);
    kinds.push_back(format.extensions);
  }
  const KindChoice kind = ChooseKind(fileName, kinds, filterKind);
  WriterChoice choice;
  if (kind.kind >= 0) choice.format = writers[kind.kind];
  for (const int shared : kind.sharing) choice.sharing.push_back(writers[shared]);
  return choice;
}

}  // namespace survey
