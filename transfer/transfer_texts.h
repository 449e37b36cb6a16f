#pragma once
// What the transfers say to the user, exactly as the user reads it (UTF-8, as the
// message-box call takes it).

namespace tevra::texts {

inline constexpr const char* kTextNotSaved = "文本尚未存盘,是否继续?";
inline constexpr const char* kDownloadPrompt = "请先在微机上回车,然后在全站仪上回车!";
inline constexpr const char* kUploadPrompt = "请先在全站仪上回车,然后在微机上回车!";
inline constexpr const char* kCommFailed = "通讯失败";
inline constexpr const char* kCommTimedOut = "通讯超时";
inline constexpr const char* kCommFinished = "通讯结束";

}  // namespace tevra::texts
