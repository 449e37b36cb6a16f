// The set-up that both transfer sessions start with.
#include <cstring>

#include "platform/ui/message_box.h"
#include "transfer/transfer.h"

namespace tevra {

using namespace win;

win::HANDLE OpenCommPort(const CommSettings& settings, XonXoff xonXoff) {
  HANDLE port = CreateFileA(settings.m_strPort.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) {
    AfxMessageBox("无法创建通讯口!", MB_OK);
    return INVALID_HANDLE_VALUE;
  }

  if (!SetupComm(port, 128, 128)) {
    AfxMessageBox("无法创建缓冲区!", MB_OK);
    CloseHandle(port);
    return INVALID_HANDLE_VALUE;
  }

  // Zeroed first: should GetCommState fail, the fields it did not fill are 0 rather
  // than whatever the stack held.
  DCB dcb{};
  GetCommState(port, &dcb);
  dcb.DCBlength = sizeof(DCB);
  dcb.BaudRate = static_cast<DWORD>(DecimalValue(settings.m_strBaudRate.c_str()));
  dcb.ByteSize = static_cast<BYTE>(DecimalValue(settings.m_strByteSize.c_str()));
  dcb.StopBits = std::strcmp(settings.m_strStopBits.c_str(), "2") == 0 ? TWOSTOPBITS : ONESTOPBIT;
  const char* parity = settings.m_strParity.c_str();
  dcb.Parity = std::strcmp(parity, "Even") == 0  ? EVENPARITY
               : std::strcmp(parity, "Odd") == 0 ? ODDPARITY
                                                 : NOPARITY;
  // The port's own software flow control is not kept: Linux starts terminals with it
  // on, and it would take 0x11 and 0x13 out of a download. Input flow control stays
  // off in both directions (a download never writes, an upload never reads). Hardware
  // flow control stays as the device has it.
  dcb.fOutX = xonXoff == XonXoff::kOnSending ? 1 : 0;
  dcb.fInX = 0;
  dcb.XonChar = 0x11;
  dcb.XoffChar = 0x13;
  if (!SetCommState(port, &dcb)) {
    AfxMessageBox("无法设置通讯参数!", MB_OK);
    CloseHandle(port);
    return INVALID_HANDLE_VALUE;
  }

  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = 0;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(settings.m_nTimeout) * 1000u;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = 0;
  SetCommTimeouts(port, &timeouts);
  return port;
}

}  // namespace tevra
