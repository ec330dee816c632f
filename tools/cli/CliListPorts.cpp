/*
 * Describes each wanted port through the survey and collects the results before writing anything
 * to out_. The list then goes out in one piece, as table lines or as one JSON document, while
 * missing paths and other notes go to err_, so they never mix with the JSON. TableEntry and
 * JsonEntry build text from a SerialPortInfo alone and touch no stream.
 */
#include "CliListPorts.h"

#include "util/TerminalText.h"
#include "util/JsonText.h"

namespace zelvan::cli {
namespace {

// A device's or the system's text for JSON: escaped as for a terminal
// first, so whatever bytes it holds, the document is valid UTF-8.
std::string JsonText(const std::string& text) { return JsonQuote(TerminalText::Escaped(text)); }

// An empty text stands for an unknown value, so it becomes a bare null and not an empty string.
std::string JsonOrNull(const std::string& text) { return text.empty() ? "null" : JsonText(text); }

}  // namespace

int CliListPorts::Run(const std::vector<std::string>& paths, bool json) {
  const std::vector<std::string> wanted = paths.empty() ? survey_.DevicePaths() : paths;
  std::vector<SerialPortInfo> ports;
  int status = 0;
  int unreadable = 0;
  for (const std::string& path : wanted) {
    std::optional<SerialPortInfo> port = survey_.Describe(path);
    // Read after each Describe, and the largest count is kept, not the sum: counts of 2, 5 and 3
    // are told as 5.
    unreadable = std::max(unreadable, survey_.Unreadable());
    if (port) {
      ports.push_back(std::move(*port));
      continue;
    }
    std::fprintf(err_, "zelvan-cli: no such port: %s\n", TerminalText::Quoted(path).c_str());
    // The loop goes on, so one missing path changes the exit status but not the listing of the
    // others.
    status = 2;
  }
  std::string text;
  if (json) {
    text = "{\"ports\": [";
    for (size_t i = 0; i < ports.size(); ++i) text += (i > 0 ? ", " : "") + JsonEntry(ports[i]);
    text += "]}\n";
  } else {
    for (const SerialPortInfo& port : ports) text += TableEntry(port);
  }
  std::fputs(text.c_str(), out_);
  if (unreadable > 0) {
    std::fprintf(err_, "zelvan-cli: the open files of %d processes of other users could not be read: "
                       "a holder may be among them\n", unreadable);
  }
  if (ports.empty() && paths.empty()) std::fputs("zelvan-cli: no serial port found\n", err_);
  // A missing path outranks the rest: one port listed and one missing give 2, one listed alone
  // gives 0, and 1 is left for a survey that found no paths at all.
  return status != 0 ? status : ports.empty() ? 1 : 0;
}

std::string CliListPorts::TableEntry(const SerialPortInfo& port) {
  std::string line = TerminalText::Escaped(port.path);
  line += "  driver " + (port.driver.empty() ? std::string("unknown") : TerminalText::Escaped(port.driver));
  // The vendor decides whether there is a USB part; without it the maker, product and serial texts
  // are left out too.
  if (!port.usbVendor.empty()) {
    line += "  usb " + TerminalText::Escaped(port.usbVendor) + ":" + TerminalText::Escaped(port.usbProduct);
    for (const std::string* text : {&port.manufacturer, &port.product}) {
      if (!text->empty()) line += " " + TerminalText::Quoted(*text);
    }
    if (!port.serial.empty()) line += " serial " + TerminalText::Quoted(port.serial);
  }
  // The lock's owner comes first, then each process that has the port open, so a result may read
  // "locked by 812, open in 812 (cat)". Only when neither is known does the line say "free".
  std::string holders;
  if (port.lockedBy) holders += "locked by " + std::to_string(*port.lockedBy);
  for (const PortHolder& holder : port.heldBy) {
    holders += (holders.empty() ? "open in " : ", open in ") + std::to_string(holder.pid);
    if (!holder.program.empty()) holders += " (" + TerminalText::Escaped(holder.program) + ")";
  }
  line += "  " + (holders.empty() ? std::string("free") : holders) + "\n";
  for (const std::string& name : port.byId) line += "    " + TerminalText::Escaped(name) + "\n";
  return line;
}

std::string CliListPorts::JsonEntry(const SerialPortInfo& port) {
  std::string byId;
  for (const std::string& name : port.byId) byId += (byId.empty() ? "" : ", ") + JsonText(name);
  std::string usb = "null";
  // As in the table, an empty vendor makes the whole "usb" value null; with a vendor, the other
  // texts may still be null one by one.
  if (!port.usbVendor.empty()) {
    usb = "{\"vendor\": " + JsonText(port.usbVendor) + ", \"product\": " + JsonText(port.usbProduct) +
          ", \"manufacturer\": " + JsonOrNull(port.manufacturer) +
          ", \"productName\": " + JsonOrNull(port.product) + ", \"serial\": " + JsonOrNull(port.serial) + "}";
  }
  std::string held;
  for (const PortHolder& holder : port.heldBy) {
    held += (held.empty() ? "" : ", ") + std::string("{\"pid\": ") + std::to_string(holder.pid) +
            ", \"program\": " + JsonOrNull(holder.program) + "}";
  }
  return "{\"path\": " + JsonText(port.path) + ", \"byId\": [" + byId + "], \"driver\": " +
         JsonOrNull(port.driver) + ", \"usb\": " + usb + ", \"lockedBy\": " +
         (port.lockedBy ? std::to_string(*port.lockedBy) : "null") + ", \"heldBy\": [" + held + "]}";
}

}  // namespace zelvan::cli
