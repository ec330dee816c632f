// Reading a JUnit report back with libxml2, for the tests: parsed as XML
// parsers do, queried by XPath, and checked against the JUnit schema.
#pragma once

#include <libxml/parser.h>

#include <memory>
#include <string>

namespace zelvan::plan::test {

using XmlDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Null when `xml` is not well-formed.
XmlDoc ParseXml(const std::string& xml);
// The number an XPath gives, or the count of the nodes it finds; -1 on error.
int Count(xmlDoc* doc, const char* xpath);
// The text of the first node found; "(none)" when none.
std::string Text(xmlDoc* doc, const char* xpath);
// Valid against tests/plan/junit.xsd, the schema the report viewers read.
bool ValidAgainstSchema(xmlDoc* doc);

}  // namespace zelvan::plan::test
