#pragma once
// Which kind of file a save writes. The name's extension decides where it tells one kind
// from the others; the save dialog's filter decides where it does not. Written once here,
// for the points formats and any other set of kinds (the plan's pictures).
#include <span>
#include <string_view>
#include <vector>

#include "survey/format.h"

namespace survey {

// The extension of the last component of a file name, without its dot; empty when the
// name has none.
std::string_view NameExtension(std::string_view fileName);

// Whether extensions (as Format::extensions: lower case, blank-separated) hold ext, in
// any case.
bool ExtensionsInclude(std::string_view extensions, std::string_view ext);

struct KindChoice {
  int kind = -1;             // the kind to write; -1 when the name is refused
  std::vector<int> sharing;  // when refused: the kinds that share the name's extension
};

// kinds holds each kind's extensions; filter is the index of the dialog's choice.
// - A name without an extension, or with one no kind uses, takes the filter's kind.
// - An extension that one kind alone uses chooses that kind.
// - An extension that several kinds share takes the filter's kind when it is one of
//   them, and is refused otherwise: only the user can say which one is meant.
KindChoice ChooseKind(std::string_view fileName, std::span<const std::string_view> kinds,
                      int filter);

struct WriterChoice {
  const Format* format = nullptr;      // nothing when the name is refused
  std::vector<const Format*> sharing;  // when refused: the writers of its extension
};

// ChooseKind over the formats that have a writer, filter being one of them.
WriterChoice ChooseWriter(std::string_view fileName, const Format& filter);

}  // namespace survey
