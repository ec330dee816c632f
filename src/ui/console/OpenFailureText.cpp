/*
 * Builds the message for a failed open from an error code and the system's reason. Describe takes
 * one translated sentence from Headline's switch and, when the reason is not empty, adds it on a
 * second line behind a translated lead. All these strings pass through Tr, which does the lookup
 * at run time.
 */
#include "ui/console/OpenFailureText.h"

#include <QCoreApplication>

namespace zelvan {
namespace {

// The context here must equal the one in each QT_TRANSLATE_NOOP below: the macro only marks a
// literal for extraction, and with another context the lookup would fall back to the source text.
QString Tr(const char* text) { return QCoreApplication::translate("OpenFailureText", text); }

QString Headline(OpenError error) {
  switch (error) {
    case OpenError::kNoSuchPort:
      return Tr(QT_TRANSLATE_NOOP("OpenFailureText", "没有这个串口。"));
    case OpenError::kBusy:
      return Tr(QT_TRANSLATE_NOOP("OpenFailureText", "串口正被另一个程序使用。"));
    case OpenError::kPermissionDenied:
      return Tr(QT_TRANSLATE_NOOP("OpenFailureText",
                                "没有权限。用户须是串口所属组（通常是 dialout）的成员，加入后重新登录。"));
    case OpenError::kBadRate:
      return Tr(QT_TRANSLATE_NOOP("OpenFailureText", "串口不接受这个波特率。"));
    case OpenError::kNotATerminal:
      return Tr(QT_TRANSLATE_NOOP("OpenFailureText", "这不是串口。"));
    case OpenError::kAlreadyOpen:
      return Tr(QT_TRANSLATE_NOOP("OpenFailureText", "串口已经打开。"));
    case OpenError::kBadAddress:
      return Tr(QT_TRANSLATE_NOOP("OpenFailureText",
                                "这不是有效的端口名。网络端口写作 tcp://主机:端口、socket://主机:端口 或 rfc2217://主机:端口。"));
    case OpenError::kUnknownHost:
      return Tr(QT_TRANSLATE_NOOP("OpenFailureText", "找不到这个主机：名称无法解析。"));
    case OpenError::kRefused:
      return Tr(QT_TRANSLATE_NOOP("OpenFailureText", "连接被拒绝：这个地址和端口上没有服务在监听。"));
    case OpenError::kUnreachable:
      return Tr(QT_TRANSLATE_NOOP("OpenFailureText", "网络或主机不可达。"));
    case OpenError::kTimedOut:
      return Tr(QT_TRANSLATE_NOOP("OpenFailureText", "连接超时：主机在规定时间内没有应答。"));
    case OpenError::kNegotiation:
      return Tr(QT_TRANSLATE_NOOP("OpenFailureText", "串口服务器没有按 RFC 2217 设置它的串口。"));
    case OpenError::kCancelled:
      return Tr(QT_TRANSLATE_NOOP("OpenFailureText", "连接已取消。"));
    // These two leave the switch for the general sentence after it. With no default label, the
    // compiler can warn when an enumerator is added without a case.
    case OpenError::kNone:
    case OpenError::kOther:
      break;
  }
  return Tr(QT_TRANSLATE_NOOP("OpenFailureText", "无法打开串口。"));
}

}  // namespace

QString OpenFailureText::Describe(OpenError error, const std::string& osReason) {
  QString text = Headline(error);
  // The system's own words stay as it gives them, after a lead in the
  // window's language.
  if (!osReason.empty()) text += QLatin1Char('\n') + Tr(QT_TRANSLATE_NOOP("OpenFailureText", "系统的说明：%1")).arg(QString::fromStdString(osReason));
  return text;
}

}  // namespace zelvan
