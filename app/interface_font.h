#pragma once
namespace tevra {

// Gives the application font a Chinese fallback when the desktop's own font has no
// Simplified Chinese: the desktop's families stay first, so Latin text looks as the
// desktop says, and the first installed family of a short list of common Chinese
// interface fonts follows them. Nothing changes when the desktop's font already holds
// Chinese or none of the families is installed.
void UseChineseInterfaceFont();

}  // namespace tevra
