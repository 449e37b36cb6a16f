// tevra-station: a total station on a pseudo-terminal, for trying and testing TEVRA
// without an instrument. See --help.
#include <cstdio>
#include <memory>

#include "tools/station_line.h"
#include "tools/station_options.h"
#include "tools/station_port_map.h"

int main(int argc, char** argv) {
  const station::Options options = station::ParseOptions(argc, argv);
  station::CatchInterrupts();
  station::Line line;

  // The path alone on the first line of standard output, for scripts.
  std::printf("%s\n", line.path().c_str());
  std::fflush(stdout);

  std::unique_ptr<station::PortMapEntry> entry;
  if (options.com) {
    entry = std::make_unique<station::PortMapEntry>(*options.com, line.path());
    if (!entry->entered()) {
      std::fprintf(stderr, "tevra-station: could not enter COM%u in the port map.\n", *options.com);
      return 1;
    }
    std::fprintf(stderr, "COM%u now names %s until the station ends.\n", *options.com,
                 line.path().c_str());
    if (entry->previous() && !entry->previous()->empty())
      std::fprintf(stderr, "(COM%u named %s before; that comes back at the end.)\n", *options.com,
                   entry->previous()->c_str());
  }

  return options.mode == station::Mode::Send ? station::Send(options, line)
                                             : station::Receive(options, line);
}
