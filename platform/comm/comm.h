#pragma once
// Serial ports with the calls of the desktop platform's serial communications
// interface, on termios. Only what the transfer sessions rely on is provided.
//
// Error contract: calls that return BOOL give FALSE on failure and never throw;
// CreateFileA gives INVALID_HANDLE_VALUE. A hang-up or I/O error during ReadFile or
// WriteFile is a failure (FALSE), never a count of 0. Bytes written may wait in the
// port's output queue (see SetupComm), so a line that went away may show only at
// FlushFileBuffers, DrainCommOutput or CloseHandle: each of them is FALSE when bytes
// written could not be handed on; CloseHandle releases the port all the same.
// Thread safety: a handle belongs to the thread that opened it; only CancelCommIo and
// CancelAllCommIo may be called from another thread.
#include "platform/win_types.h"

namespace tevra::win {

struct CommPort;
using HANDLE = CommPort*;
extern HANDLE const INVALID_HANDLE_VALUE;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD OPEN_EXISTING = 3;

constexpr BYTE NOPARITY = 0;
constexpr BYTE ODDPARITY = 1;
constexpr BYTE EVENPARITY = 2;
constexpr BYTE MARKPARITY = 3;
constexpr BYTE SPACEPARITY = 4;
constexpr BYTE ONESTOPBIT = 0;
constexpr BYTE ONE5STOPBITS = 1;
constexpr BYTE TWOSTOPBITS = 2;

constexpr DWORD SETXOFF = 1;
constexpr DWORD SETXON = 2;

// Line parameters. Laid out like the platform's record: 28 bytes.
struct DCB {
  DWORD DCBlength;
  DWORD BaudRate;
  DWORD fBinary : 1;
  DWORD fParity : 1;
  DWORD fOutxCtsFlow : 1;
  DWORD fOutxDsrFlow : 1;
  DWORD fDtrControl : 2;
  DWORD fDsrSensitivity : 1;
  DWORD fTXContinueOnXoff : 1;
  DWORD fOutX : 1;
  DWORD fInX : 1;
  DWORD fErrorChar : 1;
  DWORD fNull : 1;
  DWORD fRtsControl : 2;
  DWORD fAbortOnError : 1;
  DWORD fDummy2 : 17;
  WORD wReserved;
  WORD XonLim;
  WORD XoffLim;
  BYTE ByteSize;
  BYTE Parity;
  BYTE StopBits;
  char XonChar;
  char XoffChar;
  char ErrorChar;
  char EofChar;
  char EvtChar;
  WORD wReserved1;
};
static_assert(sizeof(DCB) == 28);

// What ClearCommError reports of a port's queues. Laid out like the platform's record.
struct COMSTAT {
  DWORD fCtsHold : 1;
  DWORD fDsrHold : 1;
  DWORD fRlsdHold : 1;
  DWORD fXoffHold : 1;
  DWORD fXoffSent : 1;
  DWORD fEof : 1;
  DWORD fTxim : 1;
  DWORD fReserved : 25;
  DWORD cbInQue;   // bytes received and not yet read: read ahead plus the kernel's queue
  DWORD cbOutQue;  // bytes written and not yet sent: gathered plus the kernel's queue
};

struct COMMTIMEOUTS {
  DWORD ReadIntervalTimeout;
  DWORD ReadTotalTimeoutMultiplier;
  DWORD ReadTotalTimeoutConstant;
  DWORD WriteTotalTimeoutMultiplier;
  DWORD WriteTotalTimeoutConstant;
};

// Opens only a serial port or the slave of a pseudo-terminal, and starts it in raw
// mode without software flow control.
HANDLE CreateFileA(const char* fileName, DWORD access, DWORD shareMode,
                   const void* securityAttributes, DWORD creation, DWORD flags,
                   HANDLE templateFile);
// inQueue sizes the read-ahead buffer; outQueue is how many written bytes are gathered
// before they go to the kernel together (0, as before the first call: none).
BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD outQueue);
BOOL GetCommState(HANDLE port, DCB* dcb);
BOOL SetCommState(HANDLE port, DCB* dcb);
BOOL SetCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts);
BOOL ReadFile(HANDLE port, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
// Succeeds once the port has taken the bytes, into the output queue or the kernel's.
BOOL WriteFile(HANDLE port, const void* buffer, DWORD toWrite, DWORD* written, void* overlapped);
// Hands the gathered bytes to the kernel; it does not wait for them to leave the port.
BOOL FlushFileBuffers(HANDLE port);
// Waits until every byte written has left the port. FALSE when the line is gone, the
// port is cancelled, or the output made no progress for a minute (held by XOFF or a
// dead line); what was still queued is then discarded.
BOOL DrainCommOutput(HANDLE port);
// errors: always 0 (termios keeps no such record). A hung-up line counts no queued bytes
// in the kernel; what was read ahead still counts, as ReadFile still returns it.
BOOL ClearCommError(HANDLE port, DWORD* errors, COMSTAT* stat);
BOOL EscapeCommFunction(HANDLE port, DWORD function);
// How many of the bytes written to the port have left it, as far as the port can tell:
// those the kernel took, less what its output queue still holds, less what a drain
// that gave up or was cancelled threw away, less what the queue held when the line
// went (as last seen: a hung-up line's queue can no longer be read). Gathered bytes
// not yet handed to the kernel count as not sent. Never more than was delivered to the
// line; a pseudo-terminal has no queue, so there it is every byte the kernel took.
BOOL GetCommOutputSent(HANDLE port, std::uint64_t* sent);
// Drains the output first, as DrainCommOutput does, and releases the port whatever
// the drain gave: FALSE tells that bytes written did not all leave the port.
BOOL CloseHandle(HANDLE port);

// Makes a blocked or later ReadFile/WriteFile on this port fail at once. Any thread.
void CancelCommIo(HANDLE port);
// The same for every port open in this process (program exit). Any thread.
void CancelAllCommIo();

// The line errors the driver has counted on this port (TIOCGICOUNT): framing, parity,
// overrun and breaks, each a running count whose difference over a transfer is what
// tells. FALSE when the device keeps no such counts, as pseudo-terminals do.
struct CommLineErrors {
  DWORD frame;
  DWORD parity;
  DWORD overrun;
  DWORD brk;
};
BOOL GetCommLineErrors(HANDLE port, CommLineErrors* counts);

}  // namespace tevra::win
