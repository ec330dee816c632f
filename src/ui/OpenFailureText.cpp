/*
 * Builds the text from a fixed English headline chosen by the error code, followed by the system's
 * own reason when there is one.
 */
#include "ui/OpenFailureText.h"

namespace zelvan {
namespace {

QString Headline(OpenError error) {
  switch (error) {
    case OpenError::kNoSuchPort:
      return QStringLiteral("No such port.");
    case OpenError::kBusy:
      return QStringLiteral("The port is in use by another program.");
    case OpenError::kPermissionDenied:
      return QStringLiteral(
          "Permission denied. Your user must be a member of the port's group "
          "(usually dialout); log in again after joining it.");
    case OpenError::kBadRate:
      return QStringLiteral("The baud rate was refused.");
    case OpenError::kNotATerminal:
      return QStringLiteral("This is not a serial port.");
    case OpenError::kAlreadyOpen:
      return QStringLiteral("The port is already open.");
    // These two, and any value not listed, share the general headline after the switch.
    case OpenError::kNone:
    case OpenError::kOther:
      break;
  }
  return QStringLiteral("The port could not be opened.");
}

}  // namespace

QString OpenFailureText::Describe(OpenError error, const std::string& osReason) {
  QString text = Headline(error);
  // With no reason the text stays a single line, without a trailing line break.
  if (!osReason.empty()) text += QLatin1Char('\n') + QString::fromStdString(osReason);
  return text;
}

}  // namespace zelvan
