#include <cstring>

#include "settings/comm_settings.h"

namespace tevra {

// Only spaces go at the front; spaces and line feeds at the back. A tab, CR or any
// other byte stops the trimming where it stands, so "COM2" CR LF keeps its CR.
void TrimValue(char* text) {
  if (text[0] == ' ') {
    std::size_t lead = std::strspn(text, " ");
    std::memmove(text, text + lead, std::strlen(text + lead) + 1);
  }
  std::size_t length = std::strlen(text);
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\n')) {
    text[--length] = '\0';
  }
}

}  // namespace tevra
