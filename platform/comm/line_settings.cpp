// How the serial line maps onto termios.
//
// Principles of operation: a port is a tty opened non-blocking; every wait is a poll
// on the tty and on the port's cancel descriptor, so time-outs and cancellation are
// the poll's business and the tty itself stays in raw mode (VMIN/VTIME play no part).
// The line parameters go through termios2 so that any baud rate can be asked for:
// rates that have a Bnnn code use it (so tools that only know cfgetospeed read them
// back), any other rate goes as BOTHER with the number in c_ospeed. Input speed always
// follows output speed. Modem lines are ignored (CLOCAL) because instruments are
// usually wired with three wires and the desktop platform's driver ignores DCD too.
#include <array>
#include <utility>

#include "platform/comm/comm_port.h"

namespace tevra::win {
namespace {

constexpr std::array<std::pair<unsigned, tcflag_t>, 31> kStandardRates{{
    {50, B50},
    {75, B75},
    {110, B110},
    {134, B134},
    {150, B150},
    {200, B200},
    {300, B300},
    {600, B600},
    {1200, B1200},
    {1800, B1800},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
    {230400, B230400},
    {460800, B460800},
    {500000, B500000},
    {576000, B576000},
    {921600, B921600},
    {1000000, B1000000},
    {1152000, B1152000},
    {1500000, B1500000},
    {2000000, B2000000},
    {2500000, B2500000},
    {3000000, B3000000},
    {3500000, B3500000},
    {4000000, B4000000},
    {0, B0},
}};

tcflag_t BaudCode(unsigned rate) {
  for (const auto& [value, code] : kStandardRates)
    if (value == rate && rate != 0) return code;
  return BOTHER;
}

// The desktop platform's handshake code for RTS in fRtsControl.
constexpr DWORD kRtsControlHandshake = 2;

}  // namespace

bool RequestLine(const DCB& dcb, const struct termios2& current, struct termios2* out) {
  if (dcb.BaudRate == 0) return false;
  tcflag_t size = 0;
  switch (dcb.ByteSize) {
    case 5:
      size = CS5;
      break;
    case 6:
      size = CS6;
      break;
    case 7:
      size = CS7;
      break;
    case 8:
      size = CS8;
      break;
    default:
      return false;
  }
  tcflag_t parity = 0;
  switch (dcb.Parity) {
    case NOPARITY:
      parity = 0;
      break;
    case ODDPARITY:
      parity = PARENB | PARODD;
      break;
    case EVENPARITY:
      parity = PARENB;
      break;
    case MARKPARITY:
      parity = PARENB | PARODD | CMSPAR;
      break;
    case SPACEPARITY:
      parity = PARENB | CMSPAR;
      break;
    default:
      return false;
  }
  tcflag_t stop = 0;
  switch (dcb.StopBits) {
    case ONESTOPBIT:
      stop = 0;
      break;
    case TWOSTOPBITS:
      stop = CSTOPB;
      break;
    // UARTs send one and a half stop bits for CSTOPB with five data bits, and only then.
    case ONE5STOPBITS:
      if (dcb.ByteSize != 5) return false;
      stop = CSTOPB;
      break;
    default:
      return false;
  }

  struct termios2 tio = current;
  MakeRaw(&tio);
  tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT) | CSIZE | PARENB | PARODD | CMSPAR | CSTOPB |
                   CRTSCTS);
  tio.c_cflag |= BaudCode(dcb.BaudRate) | size | parity | stop;
  tio.c_ispeed = dcb.BaudRate;
  tio.c_ospeed = dcb.BaudRate;
  if (dcb.fOutxCtsFlow || dcb.fRtsControl == kRtsControlHandshake) tio.c_cflag |= CRTSCTS;

  tio.c_iflag &= ~(IXON | IXOFF | INPCK);
  if (dcb.fOutX) tio.c_iflag |= IXON;
  if (dcb.fInX) tio.c_iflag |= IXOFF;
  if (dcb.fParity && dcb.Parity != NOPARITY) tio.c_iflag |= INPCK;
  tio.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
  tio.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
  *out = tio;
  return true;
}

void DescribeLine(const struct termios2& tio, const DCB& extras, DCB* dcb) {
  DCB d = extras;
  d.DCBlength = sizeof(DCB);
  d.fBinary = 1;
  d.BaudRate = tio.c_ospeed;
  switch (tio.c_cflag & CSIZE) {
    case CS5:
      d.ByteSize = 5;
      break;
    case CS6:
      d.ByteSize = 6;
      break;
    case CS7:
      d.ByteSize = 7;
      break;
    default:
      d.ByteSize = 8;
      break;
  }
  if (!(tio.c_cflag & PARENB)) d.Parity = NOPARITY;
  else if (tio.c_cflag & CMSPAR) d.Parity = (tio.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
  else d.Parity = (tio.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
  if (!(tio.c_cflag & CSTOPB)) d.StopBits = ONESTOPBIT;
  else d.StopBits = d.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;

  d.fParity = (tio.c_iflag & INPCK) ? 1 : 0;
  d.fOutX = (tio.c_iflag & IXON) ? 1 : 0;
  d.fInX = (tio.c_iflag & IXOFF) ? 1 : 0;
  d.XonChar = static_cast<char>(tio.c_cc[VSTART]);
  d.XoffChar = static_cast<char>(tio.c_cc[VSTOP]);
  const bool rtscts = (tio.c_cflag & CRTSCTS) != 0;
  d.fOutxCtsFlow = rtscts ? 1 : 0;
  if (rtscts) d.fRtsControl = kRtsControlHandshake;
  else if (d.fRtsControl == kRtsControlHandshake) d.fRtsControl = 1;
  *dcb = d;
}

void MakeRaw(struct termios2* tio) {
  // No software flow control either: Linux starts every terminal with IXON, which
  // would take XON and XOFF out of the data; a port starts without it, and the caller
  // asks for it through the DCB.
  tio->c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                    IXANY | IUCLC | IMAXBEL);
  tio->c_oflag &= ~OPOST;
  tio->c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOKE | ICANON | ISIG | IEXTEN);
  tio->c_cflag |= CREAD | CLOCAL;
  tio->c_cc[VMIN] = 1;
  tio->c_cc[VTIME] = 0;
}

DCB DefaultExtras() {
  DCB d{};
  d.DCBlength = sizeof(DCB);
  d.fBinary = 1;
  d.fDtrControl = 1;  // DTR on while the port is open
  d.fRtsControl = 1;  // RTS on while the port is open
  d.fTXContinueOnXoff = 1;
  d.XonLim = 2048;
  d.XoffLim = 512;
  return d;
}

}  // namespace tevra::win
