/*
 * Reads a report through libxml2 and answers simple questions about it. ParseXml gives the
 * document that the other functions take, Count and Text both go through Evaluate, and
 * ValidAgainstSchema loads the schema anew on each call. Smart pointers with libxml2's own free
 * functions release the objects on every return path.
 */
#include "support/JunitXml.h"

#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>

namespace zelvan::plan::test {

namespace {

using XPathResult = std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)>;

// The context is freed on return while the result lives on. Nodes in the result belong to doc, so
// doc must outlive it. An XPath error gives null.
XPathResult Evaluate(xmlDoc* doc, const char* xpath) {
  std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(doc),
                                                                          xmlXPathFreeContext);
  return XPathResult(xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath), context.get()),
                     xmlXPathFreeObject);
}

}  // namespace

XmlDoc ParseXml(const std::string& xml) {
  // XML_PARSE_NONET forbids network access while parsing; "junit.xml" is just the name given to
  // the document.
  return XmlDoc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "junit.xml", nullptr,
                              XML_PARSE_NONET),
                xmlFreeDoc);
}

int Count(xmlDoc* doc, const char* xpath) {
  const XPathResult found = Evaluate(doc, xpath);
  if (!found) return -1;
  // An expression such as count(//a) yields a number, 3.0 becoming 3. A path yields a node set,
  // whose pointer may be null when nothing matched.
  if (found->type == XPATH_NUMBER) return static_cast<int>(found->floatval);
  return found->nodesetval != nullptr ? found->nodesetval->nodeNr : 0;
}

std::string Text(xmlDoc* doc, const char* xpath) {
  const XPathResult found = Evaluate(doc, xpath);
  if (!found || found->nodesetval == nullptr || found->nodesetval->nodeNr == 0) return "(none)";
  // libxml2 allocates this copy, so it is freed with xmlFree once out holds the text.
  xmlChar* text = xmlNodeGetContent(found->nodesetval->nodeTab[0]);
  std::string out = reinterpret_cast<const char*>(text);
  xmlFree(text);
  return out;
}

bool ValidAgainstSchema(xmlDoc* doc) {
  std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> parser(
      xmlSchemaNewParserCtxt(ZELVAN_JUNIT_XSD), xmlSchemaFreeParserCtxt);
  std::unique_ptr<xmlSchema, decltype(&xmlSchemaFree)> schema(xmlSchemaParse(parser.get()),
                                                              xmlSchemaFree);
  // A schema that cannot be loaded gives false, the same as an invalid document.
  if (!schema) return false;
  // Declared after schema and so destroyed before it, since the validation context refers to the
  // schema.
  std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> check(
      xmlSchemaNewValidCtxt(schema.get()), xmlSchemaFreeValidCtxt);
  return xmlSchemaValidateDoc(check.get(), doc) == 0;
}

}  // namespace zelvan::plan::test
