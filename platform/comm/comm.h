#pragma once
// Serial ports with the calls of the desktop platform's serial communications
// interface, on termios. Only what the transfer sessions rely on is provided.
//
// Error contract: calls that return BOOL give FALSE on failure and never throw;
// CreateFileA gives INVALID_HANDLE_VALUE. A hang-up or I/O error during ReadFile or
// WriteFile is a failure (FALSE), never a count of 0.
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

struct COMMTIMEOUTS {
  DWORD ReadIntervalTimeout;
  DWORD ReadTotalTimeoutMultiplier;
  DWORD ReadTotalTimeoutConstant;
  DWORD WriteTotalTimeoutMultiplier;
  DWORD WriteTotalTimeoutConstant;
};

HANDLE CreateFileA(const char* fileName, DWORD access, DWORD shareMode,
                   const void* securityAttributes, DWORD creation, DWORD flags,
                   HANDLE templateFile);
BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD outQueue);
BOOL GetCommState(HANDLE port, DCB* dcb);
BOOL SetCommState(HANDLE port, DCB* dcb);
BOOL SetCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts);
BOOL ReadFile(HANDLE port, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE port, const void* buffer, DWORD toWrite, DWORD* written, void* overlapped);
BOOL EscapeCommFunction(HANDLE port, DWORD function);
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
