// The instrument records what the PC sends, as for an upload on the PC.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/station_line.h"
#include "tools/station_options.h"

namespace station {

int Receive(const Options& options, const Line& line) {
  std::ofstream out(options.file, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::perror(("tevra-station: cannot write " + options.file).c_str());
    return 1;
  }
  std::fprintf(stderr, "Waiting for the PC to send (start the upload in TEVRA)...\n");

  using Clock = std::chrono::steady_clock;
  const auto silence = std::chrono::duration<double>(options.silenceSeconds);
  unsigned long long received = 0;
  Clock::time_point lastByte;
  bool xonPending = false;
  Clock::time_point xonDue{};
  bool xoffSent = false;
  char buffer[4096];

  for (;;) {
    if (Interrupted()) break;
    if (options.count && received >= *options.count) break;
    // A silence that the station asked for with XOFF does not count.
    if (received > 0 && !xonPending && Clock::now() - lastByte >= silence) break;
    if (xonPending && Clock::now() >= xonDue) {
      line.Write("\x11");
      xonPending = false;
      lastByte = Clock::now();
      std::fprintf(stderr, "Sent XON.\n");
    }

    const long n = line.Read(buffer, sizeof buffer, 50);
    if (n < 0 && received > 0) break;  // the PC has finished and closed the port
    if (n <= 0) continue;

    std::size_t take = static_cast<std::size_t>(n);
    if (options.count && received + take > *options.count) take = *options.count - received;
    out.write(buffer, static_cast<std::streamsize>(take));
    out.flush();
    received += take;
    lastByte = Clock::now();

    if (options.xoffAfter && !xoffSent && received >= *options.xoffAfter) {
      line.Write("\x13");
      xoffSent = true;
      xonDue = Clock::now() + std::chrono::milliseconds(options.xonAfterMs);
      xonPending = true;
      std::fprintf(stderr, "Sent XOFF after %llu bytes.\n", received);
    }
  }
  if (xonPending) line.Write("\x11");  // never leave the PC's transmitter held
  std::fprintf(stderr, "Received %llu bytes into %s.\n", received, options.file.c_str());
  return Interrupted() ? 130 : 0;
}

}  // namespace station
