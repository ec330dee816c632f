// The captions of the console's buttons that change with what runs: the
// layout shows the first of each pair, the panels switch them. Marked for
// the console's catalogue context.
#pragma once

#include <QtGlobal>

namespace console_captions {

inline const char* const kOpenPort = QT_TRANSLATE_NOOP("ZelvanDlg", "打开串口");
inline const char* const kClosePort = QT_TRANSLATE_NOOP("ZelvanDlg", "关闭串口");
inline const char* const kStartPolling = QT_TRANSLATE_NOOP("ZelvanDlg", "自动读取实时数据");
inline const char* const kStopPolling = QT_TRANSLATE_NOOP("ZelvanDlg", "停止读取实时数据");
inline const char* const kStartRecording = QT_TRANSLATE_NOOP("ZelvanDlg", "开始记录");
inline const char* const kStopRecording = QT_TRANSLATE_NOOP("ZelvanDlg", "停止记录");

}  // namespace console_captions
