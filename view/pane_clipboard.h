#pragma once
// The pane's own clipboard format. Text cut or copied in the pane carries, beside the
// plain text every program reads, the code page 936 bytes it stands for; pasted back
// into a pane, those bytes come in as they went out, so a stand-in stays the byte it
// stood for. Text from anywhere else has only the plain text, and its look-alikes of
// the stand-ins are characters like any other.
#include <QString>

#include <optional>
#include <string>

class QMimeData;

namespace tevra {

constexpr const char* kPaneBytesMimeType = "application/x-tevra-pane-bytes";

// Puts the bytes beside the plain text that data already holds.
void AddPaneBytes(QMimeData& data, const std::string& bytes);

// The pane text of data when it came from a pane: its bytes shown as the pane shows
// them, and only when that is still the plain text beside them (a program that
// replaced the text and kept the format does not pass). Nothing otherwise.
std::optional<QString> PaneTextOf(const QMimeData& data);

}  // namespace tevra
