#pragma once
namespace tevra {

// Gives the application a font that holds Simplified Chinese, when the desktop's own
// does not: the desktop's size and weight in the first installed family of a short list
// of common Chinese interface fonts. Nothing changes when the desktop's font already
// holds Chinese or none of the families is installed.
void UseChineseInterfaceFont();

}  // namespace tevra
